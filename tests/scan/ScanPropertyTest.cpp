// Compares the fast scans with a literal byte-by-byte reading of the rules on
// random byte soups made of the tokens that matter, with read buffers from one
// byte up, so that every window is also seen split across two reads.
#include <gtest/gtest.h>

#include <random>

#include "TestFiles.h"

namespace tallow::test {
namespace {

using Calls = std::vector<std::pair<char, uint64_t>>;

// The rules, one position at a time. stopAt: the position at which the run
// flag is found 0 (none when beyond the file).
class LiteralScan {
  public:
    // Keeps a reference to the soup, so the string must outlive this object; every caller keeps
    // its soup in scope for that long.
    explicit LiteralScan(const std::string& d) : d_(d) {}

    // Walks every position in order to build the expected table and progress calls. These are a
    // reset with 1000, a step of 0, a step at each multiple of 100 worth p*1000/L per mille, and a
    // final 1000. For a 250-byte file the steps are 0, 0, 400, 800 and 1000.
    std::vector<uint64_t> Run(bool imm, uint64_t stopAt, Calls& calls) const {
        const uint64_t L = d_.size();
        std::vector<uint64_t> t;
        // The reset and the first zero step come before any position, so an empty file also
        // records them.
        calls = {{'R', 1000}, {'S', 0}};
        uint64_t matches = 0;
        bool stopped = false;
        for (uint64_t p = 0; p < L; ++p) {
            // The stop test comes first at p, so a stopped scan keeps neither an entry at p nor
            // the final length. It still ends with the 1000 step.
            if (p == stopAt) {
                stopped = true;
                break;
            }
            if (p % 100 == 0) calls.emplace_back('S', p * 1000 / L);
            if (p == 0) t.push_back(0);
            if (!imm) {
                // In mbox mode a boundary is a CR or LF followed by 'From ', recorded at the
                // break's own offset. The p+6 bound keeps the six-byte window inside the file.
                if (p + 6 <= L && (d_[p] == '\n' || d_[p] == '\r') && d_.compare(p + 1, 5, "From ") == 0)
                    t.push_back(p);
            } else if (p + 18 <= L && d_.compare(p, 18, "\nMIME-Version: 1.0") == 0) {
                // In imm mode the first MIME-Version match begins the message already recorded at
                // 0, so it adds nothing. Each later match adds the match itself when a header line
                // follows it, and otherwise adds the result of the backward search.
                if (++matches > 1) t.push_back(IsHeaderStart(p) ? p : FindHeaderStart(p));
            }
        }
        // The length closes the table even for an empty file, whose table is {0}, because the
        // entry at position 0 is never reached.
        if (!stopped) t.push_back(L);
        calls.emplace_back('S', 1000);
        return t;
    }

    // Examines up to ten lines from p, cutting each at its LF and dropping one trailing CR. It is
    // true when a line begins with Subject:, To: or From:. Because p is the LF of a match, the
    // first line examined is empty.
    bool IsHeaderStart(uint64_t p) const {
        size_t pos = p;
        for (int line = 0; line < 10; ++line) {
            // Running out of data before a header line means p is no header start.
            if (pos >= d_.size()) return false;
            const size_t lf = d_.find('\n', pos);
            std::string text = d_.substr(pos, lf == std::string::npos ? std::string::npos : lf - pos);
            if (!text.empty() && text.back() == '\r') text.pop_back();
            if (text.rfind("Subject:", 0) == 0 || text.rfind("To:", 0) == 0 || text.rfind("From:", 0) == 0) return true;
            if (lf == std::string::npos) return false;
            pos = lf + 1;
        }
        return false;
    }

    // Walks back from P, counting CR LF pairs, up to ten of them. At each pair the result becomes
    // the CR, or the line after it when that line starts with To:, From: or Subject:. The lowest
    // pair reached therefore decides the result. The walk ends early once all three names have
    // been seen. With no CR LF before P, the result stays P.
    uint64_t FindHeaderStart(uint64_t P) const {
        uint64_t result = P;
        if (P == 0) return 0;
        int pairs = 0;
        bool to = false, from = false, subject = false;
        uint64_t q = P;
        for (;;) {
            if (pairs == 10) break;
            --q;
            // d_[q+1] is in range because q starts below P and P lies inside the data.
            if (d_[q] == '\r' && d_[q + 1] == '\n') {
                ++pairs;
                result = q;
                const uint64_t s = q + 2;
                if (At(s, "To:")) {
                    result = s;
                    to = true;
                }
                if (At(s, "From:")) {
                    result = s;
                    from = true;
                }
                if (At(s, "Subject:")) {
                    result = s;
                    subject = true;
                }
                if (to && from && subject) break;
            }
            // q is unsigned, so the walk must end at 0 before the next decrement would wrap.
            if (q == 0) break;
        }
        return result;
    }

  private:
    // The bounds check keeps a word at the very end of the data from matching partially.
    bool At(uint64_t s, const std::string& word) const {
        return s + word.size() <= d_.size() && d_.compare(s, word.size(), word) == 0;
    }
    const std::string& d_;
};

// longLines adds runs of 2,500 bytes, so that lines cross the checks' reads.
std::string RandomSoup(std::mt19937& rng, bool longLines = false) {
    // Near-misses of the patterns that matter: case variants, truncated and wrong versions, lone
    // CR or LF, and CR LF beside LF CR, so both scans meet every edge of the rules.
    static const std::vector<std::string> tokens = {"\n",
                                                    "\r",
                                                    "\r\n",
                                                    "\n\r",
                                                    "From ",
                                                    "From",
                                                    "From:",
                                                    "From: a",
                                                    "from ",
                                                    " ",
                                                    "x",
                                                    "abc",
                                                    "MIME-Version: 1.0",
                                                    "MIME-Version: 1.1",
                                                    "MIME-Version: 1.",
                                                    "To:",
                                                    "To: b",
                                                    "Subject:",
                                                    "Subject: c",
                                                    "[%ImFilePath%]",
                                                    ">From ",
                                                    "\nFrom ",
                                                    "\r\nMIME-Version: 1.0\r\n",
                                                    "\nMIME-Version: 1.0\n"};
    // With longLines the range reaches one past the last token, and that extra index stands for a
    // 2,500-byte run of 'y'.
    std::uniform_int_distribution<size_t> pick(0, tokens.size() - (longLines ? 0 : 1));
    // A soup may hold no tokens at all, so empty files are covered too.
    std::uniform_int_distribution<int> count(0, 160);
    std::string soup;
    for (int n = count(rng); n > 0; --n) {
        const size_t i = pick(rng);
        soup += i < tokens.size() ? tokens[i] : std::string(2500, 'y');
    }
    return soup;
}

// Stops the scan the way Stop would: the run flag is cleared during the
// progress step of position stopAfter, and seen at the next position.
struct StopSink : RecordingSink {
    MailboxFile* file = nullptr;
    uint64_t stopAfter = UINT64_MAX;
    uint64_t next = 0;
    int steps = 0;
    // Ignores the first step (the 0 before any position) and the final 1000. Each remaining step
    // matches the next multiple of 100, tracked by next. The flag is cleared during the step at
    // stopAfter, and the scan sees it at the following position.
    void ProgressStep(uint64_t wParam) override {
        RecordingSink::ProgressStep(wParam);
        if (steps++ == 0 || wParam == 1000) return;
        if (next == stopAfter) file->m_bRun = 0;
        next += 100;
    }
};

// Each soup is scanned in both modes with buffers from one byte up to the default, and both the
// table and the exact progress calls must match. The file name's suffix alternates by round, but
// the imm flag decides the scan. The fallback path is checked only for its table.
TEST(ScanProperty, FastScansEqualTheLiteralRules) {
    std::mt19937 rng(20261212);
    // 17 and 18 sit just below and at the 18-byte length of the LF plus MIME-Version pattern.
    const size_t bufferSizes[] = {1, 2, 3, 5, 17, 18, 64, 4096, MailboxFile::kDefaultScanBufferSize};
    for (int round = 0; round < 600; ++round) {
        const std::string soup = RandomSoup(rng);
        const std::string path = WriteScratchFile(round % 2 ? "soup.imm" : "soup.mbox", soup);
        const LiteralScan literal(soup);
        for (bool imm : {false, true}) {
            Calls expectedCalls;
            const auto expected = literal.Run(imm, UINT64_MAX, expectedCalls);
            for (size_t size : bufferSizes) {
                MailboxFile file;
                file.SetScanBufferSize(size);
                RecordingSink sink;
                file.m_hOwner = &sink;
                ASSERT_EQ(ScanFile(file, path, imm), expected)
                    << "imm " << imm << " buffer " << size << " soup " << testing::PrintToString(soup);
                ASSERT_EQ(sink.calls, expectedCalls) << "buffer " << size;
            }
            MailboxFile fallback;
            fallback.ForceScanFallback(true);
            fallback.SetScanBufferSize(3);
            ASSERT_EQ(ScanFile(fallback, path, imm), expected);
        }
    }
}

TEST(ScanProperty, ImmScansWithLinesLongerThanTheChecksReadEqualTheLiteralRules) {
    // The checks read the scan's own buffer when it holds their bytes, and the
    // file otherwise: buffers larger and smaller than the checks' reads.
    std::mt19937 rng(4242);
    for (int round = 0; round < 150; ++round) {
        const std::string soup = RandomSoup(rng, true);
        const std::string path = WriteScratchFile("longsoup.imm", soup);
        Calls expectedCalls;
        const auto expected = LiteralScan(soup).Run(true, UINT64_MAX, expectedCalls);
        for (size_t size : {size_t{3000}, size_t{4096 + 17}, size_t{9000}, MailboxFile::kDefaultScanBufferSize}) {
            MailboxFile file;
            file.SetScanBufferSize(size);
            ASSERT_EQ(ScanFile(file, path, true), expected) << "buffer " << size;
        }
    }
}

// stopAfter is a random multiple of 100 below the length, because a stop can only be injected from
// a progress step and steps come at those positions.
TEST(ScanProperty, StoppedScansEqualTheLiteralRules) {
    // With one position per read the run flag is tested at every position,
    // so a stop lands exactly where the literal rules put it.
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        const std::string soup = RandomSoup(rng);
        if (soup.size() < 2) continue;
        const std::string path = WriteScratchFile("stopsoup", soup);
        const uint64_t stopAfter = std::uniform_int_distribution<uint64_t>(0, (soup.size() - 1) / 100)(rng) * 100;
        for (bool imm : {false, true}) {
            Calls expectedCalls;
            // The literal stop position is stopAfter + 1, the first position that sees the cleared
            // flag.
            const auto expected = LiteralScan(soup).Run(imm, stopAfter + 1, expectedCalls);
            MailboxFile file;
            file.SetScanBufferSize(1);
            StopSink sink;
            sink.file = &file;
            sink.stopAfter = stopAfter;
            file.m_hOwner = &sink;
            ASSERT_EQ(ScanFile(file, path, imm), expected) << "stop after " << stopAfter;
            ASSERT_EQ(sink.calls, expectedCalls);
            ASSERT_EQ(file.m_bRun.load(), soup.size() > stopAfter + 1 ? 1 : 0);
        }
    }
}

// Calls the file's own checks directly on every LF. Odd rounds shuffle the LFs, so a check cannot
// rely on calls arriving in file order, and every third soup carries long runs.
TEST(ScanProperty, CandidateChecksEqualTheLiteralRules) {
    // Every LF of every soup as a candidate, in file order and out of order.
    std::mt19937 rng(99);
    for (int round = 0; round < 300; ++round) {
        const std::string soup = RandomSoup(rng, round % 3 == 0);
        const std::string path = WriteScratchFile("checks.imm", soup);
        const LiteralScan literal(soup);
        MailboxFile file;
        ASSERT_TRUE(file.Open(U16(path)));
        std::vector<uint64_t> lfs;
        for (size_t p = 0; p < soup.size(); ++p)
            if (soup[p] == '\n') lfs.push_back(p);
        if (round % 2) std::shuffle(lfs.begin(), lfs.end(), rng);
        for (uint64_t p : lfs) {
            ASSERT_EQ(file.IsHeaderStart(p, U16(path)), literal.IsHeaderStart(p)) << p;
            ASSERT_EQ(file.FindHeaderStart(p, U16(path)), literal.FindHeaderStart(p)) << p;
        }
    }
}

}  // namespace
}  // namespace tallow::test
