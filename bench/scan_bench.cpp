// Scan throughput on generated mailboxes written to $TMPDIR (page cache warm
// after the first iteration). The side-by-side comparison with grep and the
// harness's counter is in docs/benchmarks.md.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "scan/MailboxFile.h"
#include "text/TextCodec.h"

namespace {

std::string TempPath(const char* name) {
    const char* tmp = std::getenv("TMPDIR");
    // TMPDIR when it is set and not empty, otherwise /tmp; the process id keeps runs at the same
    // time apart. With TMPDIR unset and pid 4242, "from.mbox" gives
    // "/tmp/tallow-scan-bench-4242-from.mbox".
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/tallow-scan-bench-" + std::to_string(::getpid()) + "-" + name;
}

// Messages of header lines and 76-column body lines, LF ends, ~10 KB each.
std::string MakeMbox(size_t bytes) {
    std::string message =
        "From sender@example.com Wed May  6 18:57:21 2009\n"
        "From: Sender <sender@example.com>\nTo: r@example.com\nSubject: hello\n"
        "MIME-Version: 1.0\nContent-Type: text/plain\n\n";
    // 128 lines of 77 bytes (75 copies of a letter from A to Z, then 'F' and LF). Every 26th line,
    // the one with letter F, starts with 'F' without being a "From " line.
    for (int i = 0; i < 128; ++i) message += std::string(75, static_cast<char>('A' + i % 26)) + "F\n";
    std::string file;
    while (file.size() < bytes) file += message;
    return file;
}

// LF-only ".imm" messages whose header lines lie too far below the MIME line:
// every candidate takes the backward search.
std::string MakeFailingImm(size_t bytes) {
    std::string message = "X-Id: 1\nMIME-Version: 1.0\n";
    // Nine Received lines separate MIME-Version from the From, To and Subject lines.
    for (int i = 0; i < 9; ++i) message += "Received: by host\n";
    message += "From: a@b\nTo: c@d\nSubject: s\n\n";
    for (int i = 0; i < 128; ++i) message += std::string(76, 'x') + "\n";
    std::string file;
    while (file.size() < bytes) file += message;
    return file;
}

// Writes the bytes when built and deletes the file when destroyed. Held as function-local statics,
// so each file is made on that benchmark's first run and removed at program exit.
struct ScratchFile {
    ScratchFile(const char* name, const std::string& bytes) : path(TempPath(name)) {
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ~ScratchFile() { std::remove(path.c_str()); }
    std::string path;
};

// Keeps only the last step value, so that the progress variant pays for the calls and little more.
struct CountingSink : tallow::ProgressSink {
    uint64_t last = 0;
    void ProgressReset(uint64_t, uint64_t) override {}
    void ProgressStep(uint64_t value) override { last = value; }
};

void RunScan(benchmark::State& state, const std::string& path, bool imm, bool withSink) {
    // Converted once, outside the timed loop.
    const std::u16string path16 = tallow::text::Utf8ToUtf16(path);
    CountingSink sink;
    uint64_t bytes = 0;
    // A new MailboxFile per iteration, so each timing includes the Open as well as the scan.
    for (auto _ : state) {
        tallow::MailboxFile file;
        if (withSink) file.m_hOwner = &sink;
        file.Open(path16);
        if (imm) file.ScanMimeVersion(path16);
        else file.ScanFromLines();
        // Keeps the offset table from being treated as unused.
        benchmark::DoNotOptimize(file.m_offsets.data());
        bytes += file.Length();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_ScanFromLines(benchmark::State& state) {
    // 256 MiB, made once and shared by both progress arguments.
    static const ScratchFile file("from.mbox", MakeMbox(size_t{256} << 20));
    // Arg 0 runs without a sink, Arg 1 with one.
    RunScan(state, file.path, false, state.range(0) != 0);
}
BENCHMARK(BM_ScanFromLines)->Arg(0)->Arg(1)->ArgName("progress")->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_ScanMimeVersionAllCandidatesFailForward(benchmark::State& state) {
    static const ScratchFile file("failing.imm", MakeFailingImm(size_t{64} << 20));
    RunScan(state, file.path, true, false);
}
BENCHMARK(BM_ScanMimeVersionAllCandidatesFailForward)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_AppendAttachmentReferences(benchmark::State& state) {
    std::string message;
    // Alternates a plain CRLF line with a marker line until at least 1 MiB.
    while (message.size() < (size_t{1} << 20))
        message +=
            "line of text that is no marker at all, just words\r\n"
            "[%ImFilePath%]C:\\Users\\x\\Attachments\\report.pdf\r\n";
    for (auto _ : state) {
        tallow::MailboxFile file;
        benchmark::DoNotOptimize(file.AppendAttachmentReferences(message.data(), message.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * message.size()));
}
BENCHMARK(BM_AppendAttachmentReferences)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
