// The listing of a whole mailbox on 1, 2 and 4 lister threads, rows handed
// over in table order: wall time per run and messages per second. The
// mailbox (about 64 MB of varied messages, bare LF and CR LF) is generated
// into $TMPDIR once.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "presentation/ParallelLister.h"
#include "text/TextCodec.h"

namespace {

// Seed 3 makes every run produce the same mailbox. Every third message is multipart/mixed with a
// small PDF part. Every fifth message is rewritten to CR LF. Each message is followed by one extra
// LF.
std::string Generate(size_t bytes) {
    std::mt19937 rng(3);
    const std::string words[] = {"alpha", "=?UTF-8?Q?Gr=C3=BC=C3=9Fe?=", "beta", "delta", "gamma"};
    // text(n) adds random words, each followed by a space, until the string has at least n bytes.
    const auto text = [&](size_t n) {
        std::string s;
        while (s.size() < n) s += words[rng() % 5] + " ";
        return s;
    };
    std::string box;
    // The loop stops after the message that brings the mailbox to at least bytes, so the file is
    // slightly larger.
    for (unsigned i = 0; box.size() < bytes; ++i) {
        std::string m = "From s@example.com Mon Jan  6 09:15:00 2025\nFrom: S <s" + std::to_string(i) +
                        "@example.com>\nTo: t@example.com\nSubject: " + text(40) +
                        "\nDate: Mon, 6 Jan 2025 09:15:00 +0100\nMIME-Version: 1.0\n";
        std::string body;
        // Bodies have from 20 to 169 lines.
        for (size_t k = 0, n = 20 + rng() % 150; k < n; ++k) body += text(60) + "\n";
        if (i % 3 == 0) {
            m += "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\nContent-Type: text/plain\n\n" + body +
                 "--b\nContent-Type: application/pdf; name=\"a.pdf\"\n\nJVBERi0xLjQK\n--b--\n";
        } else {
            m += "Content-Type: text/plain; charset=utf-8\n\n" + body;
        }
        // The CR LF rewrite comes after the multipart choice, so messages 0, 15, 30 and so on are
        // CR LF multipart.
        if (i % 5 == 0) {
            std::string crlf;
            for (char c : m) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
            m.swap(crlf);
        }
        // The separating newline is a bare LF, even after a CR LF message.
        box += m + "\n";
    }
    return box;
}

// As a function-local static, the corpus is written, opened and scanned once per process, before
// any timed run, and its destructor deletes the file at exit.
struct Corpus {
    tallow::MailboxFile file;
    std::string path;
    Corpus() {
        const char* tmp = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp.
        path = std::string(tmp && *tmp ? tmp : "/tmp") + "/tallow-lister-bench.mbox";
        std::ofstream(path, std::ios::binary) << Generate(size_t{64} << 20);
        if (!file.Open(tallow::text::Utf8ToUtf16(path))) std::abort();
        file.ScanFromLines();
    }
    ~Corpus() { ::unlink(path.c_str()); }
};

void BM_ListMailbox(benchmark::State& state) {
    static Corpus corpus;
    const unsigned jobs = static_cast<unsigned>(state.range(0));
    size_t rows = 0;
    for (auto _ : state) {
        tallow::ListingCallbacks callbacks;
        callbacks.deliver = [&](std::vector<tallow::MessageRow>& batch) {
            rows += batch.size();
            return true;
        };
        tallow::ListMessagesInOrder(corpus.file, false, jobs, callbacks);
    }
    // kIsRate divides rows, summed over all iterations, by the elapsed time, giving messages per
    // second.
    state.counters["msgs/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus.file.Length()));
}

// Real time is measured because the work runs on up to four threads, and the calling thread's CPU
// time alone would not show it.
BENCHMARK(BM_ListMailbox)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
