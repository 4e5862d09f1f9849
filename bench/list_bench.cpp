// One listed message's summary: the listing's shortcut (CR LF in place,
// bare-LF single-part messages rewritten only through their header) against
// the full extraction that rewrites the whole message, and one 50 MB message.
#include <benchmark/benchmark.h>

#include <string>

#include "presentation/SummaryExtractor.h"

namespace {

// Every test message starts with a bare newline and a From_ line, uses bare LF throughout, and
// ends its header with an empty line. Only contentType changes between messages.
std::string Header(const std::string& contentType) {
    return "\nFrom a@example.com Mon Jan  6 09:15:00 2025\nFrom: Alice <a@example.com>\n"
           "To: Bob <b@example.com>\nSubject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=\nDate: Mon, 6 Jan 2025 09:15:00 +0100\n"
           "Message-ID: <x@example.com>\nMIME-Version: 1.0\nContent-Type: " +
           contentType + "\n\n";
}

// Appends whole 73-byte lines until the size reaches bytes, so the result can overshoot. For
// example, 9000 needs 124 lines, which is 9052 bytes.
std::string Lines(size_t bytes) {
    std::string body;
    while (body.size() < bytes) body += "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod.\n";
    return body;
}

std::string SinglePart() { return Header("text/plain; charset=utf-8") + Lines(9000); }

// Two parts of about 4000 and 5000 bytes under boundary "b", closed by "--b--".
std::string Alternative() {
    return Header("multipart/alternative; boundary=\"b\"") + "--b\nContent-Type: text/plain\n\n" + Lines(4000) +
           "--b\nContent-Type: text/html\n\n" + Lines(5000) + "--b--\n";
}

// Puts a CR before every LF, so the output grows by one byte per line.
std::string CrLf(std::string m) {
    std::string out;
    for (char c : m) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// 77-byte lines of 'Q' are added until the size reaches 50 << 20 = 52,428,800 bytes. That takes
// 680,894 lines, or 52,428,838 bytes.
std::string BigAttachment() {
    return Header("multipart/mixed; boundary=\"b\"") + "--b\nContent-Type: text/plain\n\nsee file\n" +
           "--b\nContent-Type: application/octet-stream; name=\"big.bin\"\nContent-Transfer-Encoding: base64\n\n" +
           [] {
               std::string s;
               const std::string line = std::string(76, 'Q') + "\n";
               while (s.size() < (50u << 20)) s += line;
               return s;
           }() +
           "--b--\n";
}

void Run(benchmark::State& state, const std::string& message, bool shortcut) {
    // scratch lives outside the loop, so the listing path reuses its storage across iterations.
    std::string scratch;
    for (auto _ : state) {
        if (shortcut) {
            benchmark::DoNotOptimize(tallow::SummarizeUnixMessage(message, scratch));
        } else {
            // The full path gets a fresh copy of the message in every iteration, and the copy's
            // cost is timed as well.
            std::string buffer = message;
            benchmark::DoNotOptimize(tallow::ExtractMessageSummary(buffer, false, {}));
        }
    }
    // The throughput counts the message's bytes once per iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * message.size()));
}

void BM_SinglePartLf_Listing(benchmark::State& s) {
    // Each message is a function-local static, so it is built once, on the first call, outside the
    // timed loop.
    static const auto m = SinglePart();
    Run(s, m, true);
}
void BM_SinglePartLf_Full(benchmark::State& s) {
    static const auto m = SinglePart();
    Run(s, m, false);
}
void BM_AlternativeLf_Listing(benchmark::State& s) {
    static const auto m = Alternative();
    Run(s, m, true);
}
void BM_AlternativeLf_Full(benchmark::State& s) {
    static const auto m = Alternative();
    Run(s, m, false);
}
void BM_AlternativeCrLf_Listing(benchmark::State& s) {
    // The CR LF and 50 MB messages are measured only on the listing path.
    static const auto m = CrLf(Alternative());
    Run(s, m, true);
}
void BM_Attachment50MB_Listing(benchmark::State& s) {
    static const auto m = BigAttachment();
    Run(s, m, true);
}

BENCHMARK(BM_SinglePartLf_Listing);
BENCHMARK(BM_SinglePartLf_Full);
BENCHMARK(BM_AlternativeLf_Listing);
BENCHMARK(BM_AlternativeLf_Full);
BENCHMARK(BM_AlternativeCrLf_Listing);
// Milliseconds suit this case, since one iteration walks more than 50 MB.
BENCHMARK(BM_Attachment50MB_Listing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
