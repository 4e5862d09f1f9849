// Parse speed of the MIME library on whole messages. MIME_BENCH_MBOX names a
// mailbox to take the messages from (split at "From " lines, given CR LF line
// ends); without it a small synthetic set is used.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mime/MimeMessage.h"

namespace {

using tallow::mime::CMimeBody;
using tallow::mime::CMimeHeader;
using tallow::mime::CMimeMessage;

// Puts a CR before each LF that does not already follow one, so lines that already end in CR LF
// keep a single CR: "a\nb\r\n" becomes "a\r\nb\r\n". The extra room reserved allows one CR per 32
// bytes; text with shorter lines only makes the string grow once more.
std::string WithCrlf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (size_t i = 0; i < text.size(); ++i) {
        // The i == 0 test keeps an LF at the very start from reading text[-1].
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

// Two messages share one header block, with a folded To and six Received headers: a single
// quoted-printable text part, and a multipart/mixed message holding that text and a base64 part of
// about 200 KB.
std::vector<std::string> SyntheticMessages() {
    std::string header =
        "From: =?ISO-8859-1?Q?Jos=E9_Garc=EDa?= <a@example.com>\n"
        "To: \"Bob\" <b@example.org>,\n \"Carol\" <c@example.org>\n"
        "Subject: =?UTF-8?Q?Re:_caf=C3=A9?= =?UTF-8?B?IG1lZXRpbmc=?=\n"
        "Date: Sun, 22 Feb 2009 05:12:44 +0000\n"
        "Message-ID: <1d1fccee8e3b.af5e70d@example.com>\n";
    for (int i = 0; i < 6; ++i)
        header += "Received: from mail" + std::to_string(i) +
                  ".example.com (mail.example.com [203.0.113.27])\n\tby mx.example.org (Postfix)\n";
    std::string text;
    while (text.size() < 8000) text += "Lorem ipsum dolor sit amet, caf=E9 consectetur adipiscing.\n";
    std::string attachment;
    while (attachment.size() < 200000) attachment += std::string(76, 'Q') + "\n";
    return {
        WithCrlf(header + "Content-Type: text/plain\nContent-Transfer-Encoding: quoted-printable\n\n" + text),
        WithCrlf(header +
                 "Content-Type: multipart/mixed; boundary=\"=_b\"\n\n--=_b\n"
                 "Content-Type: text/plain\n\n" +
                 text +
                 "--=_b\n"
                 "Content-Type: application/pdf; name=\"r.pdf\"\n"
                 "Content-Transfer-Encoding: base64\n\n" +
                 attachment + "--=_b--\n"),
    };
}

// Splits at each "\nFrom " and drops the From line itself. For "From x\nA\nFrom y\nB\n" next is 8
// and body 6, giving "A"; then next is the end (18) and body 15, giving "B\n". The last message
// keeps its final newline, and the others lose the one before the next "From ". An empty or
// unreadable file gives no messages.
std::vector<std::string> MailboxMessages(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string all = ss.str();
    std::vector<std::string> out;
    size_t start = 0;
    while (start < all.size()) {
        // Searching from start + 1 keeps the "\nFrom " found at start from matching again, which
        // would leave start unchanged and loop forever.
        size_t next = all.find("\nFrom ", start + 1);
        if (next == std::string::npos) next = all.size();
        // Skip the "From " line itself, as the list does after its line break.
        const size_t body = all.find('\n', start + 1);
        // Also skips a From line with nothing after it, since body is then npos or not below next.
        if (body < next) out.push_back(WithCrlf(std::string_view(all).substr(body + 1, next - body - 1)));
        start = next;
    }
    return out;
}

const std::vector<std::string>& Messages() {
    // Built once, on first use, so MIME_BENCH_MBOX is read once and every benchmark in the run
    // parses the same set.
    static const std::vector<std::string> messages = [] {
        const char* path = std::getenv("MIME_BENCH_MBOX");
        return path ? MailboxMessages(path) : SyntheticMessages();
    }();
    return messages;
}

template <typename Parse>
void RunOverMessages(benchmark::State& state, Parse parse) {
    const auto& messages = Messages();
    size_t bytes = 0, count = 0, i = 0;
    // Each iteration parses the next message, wrapping round to the first, so a long run weights
    // the messages evenly.
    for (auto _ : state) {
        const std::string& m = messages[i];
        parse(m);
        bytes += m.size();
        ++count;
        if (++i == messages.size()) i = 0;
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    // kIsRate divides the count by the elapsed time, giving messages per second next to the bytes
    // per second.
    state.counters["msgs/s"] = benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsRate);
}

void BM_Load(benchmark::State& state) {
    RunOverMessages(state, [](const std::string& m) {
        CMimeMessage msg;
        benchmark::DoNotOptimize(msg.Load(m.data(), m.size()));
    });
}

void BM_LoadStructure(benchmark::State& state) {
    RunOverMessages(state, [](const std::string& m) {
        CMimeMessage msg;
        benchmark::DoNotOptimize(msg.LoadStructure(m.data(), m.size()));
        std::vector<const CMimeBody*> leaves;
        msg.CollectLeafParts(leaves);
        bool any = false;
        // Once one leaf is an attachment, || skips IsAttachment for the remaining leaves.
        for (const CMimeBody* p : leaves) any = any || p->IsAttachment();
        benchmark::DoNotOptimize(any);
    });
}

void BM_HeaderOnly(benchmark::State& state) {
    RunOverMessages(state, [](const std::string& m) {
        CMimeHeader header;
        // The whole message is passed, and its full size is counted, so bytes per second here
        // compares directly with BM_Load.
        benchmark::DoNotOptimize(header.Load(m.data(), m.size()));
    });
}

BENCHMARK(BM_Load);
BENCHMARK(BM_LoadStructure);
BENCHMARK(BM_HeaderOnly);

}  // namespace

BENCHMARK_MAIN();
