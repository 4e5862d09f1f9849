// Hostile messages: listing and previewing them costs O(S log S) processor
// time in their size S, and Stop ends either within a moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <thread>

#include "HostileInputs.h"
#include "TempMailbox.h"
#include "mime/RunFlag.h"
#include "presentation/BrowserDocument.h"
#include "presentation/MessagePreview.h"
#include "presentation/MessageRow.h"

namespace tallow::testing {
namespace {

const std::string kFromLine = "From hostile@example.com Sat Jan  1 00:00:00 2000\n";

// ThreadSanitizer slows every memory access by an order of magnitude and
// unevenly: its build checks these paths for races, not for time.
#if defined(__SANITIZE_THREAD__)
constexpr bool kTimed = false;
#else
constexpr bool kTimed = true;
#endif

struct HostileInput {
    const char* name;
    std::function<std::string(size_t)> make;  // the message at a size step
    size_t small, large, largest;             // steps: the timed pair, and the one Stop is tried on
};

const HostileInput kInputs[] = {
    // Sizes well beyond the caches: below them a doubling costs more than twice.
    {"unclosed encoded words", UnclosedEncodedWords, 16u << 20, 32u << 20, 32u << 20},
    {"nested related parts", [](size_t depth) { return NestedRelatedParts(static_cast<int>(depth)); }, 500, 1000, 1000},
    {"nested parts around dash lines", [](size_t bytes) { return NestedPartsAroundDashLines(1000, bytes); }, 16u << 20,
     32u << 20, 32u << 20},
    // Sizes whose tables are both well beyond the processor's caches.
    {"many cid references", ManyContentIdReferences, 600000, 1200000, 1200000},
};

// The two operations a viewer user starts on one message.
void List(MailboxFile& file) { ListMessageRow(file, 0, false); }

void Preview(MailboxFile& file, const TempFolder& work) {
    const PreviewResult preview = RenderMessagePreview(file, 0, false, work.Path16());
    if (file.m_bRun == 0) return;                     // the worker ends here once Stop is confirmed
    const mime::RunFlagScope stoppable(file.m_bRun);  // as the preview worker builds the browser's document
    BuildBrowserDocument(ReadFile(text::Utf16ToUtf8(preview.strMhtPath)));
}

// Processor time per call: the best of three, each repeating the call until
// it has used a measurable amount.
double CpuSecondsPerCall(const std::function<void()>& call) {
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        const std::clock_t start = std::clock();
        int calls = 0;
        double used = 0;
        do {
            call();
            ++calls;
            used = double(std::clock() - start) / CLOCKS_PER_SEC;
        } while (used < 0.05);
        best = std::min(best, used / calls);
    }
    return best;
}

TEST(HostileInput, ProcessorTimeAtMostAboutDoublesWhenTheSizeDoubles) {
    if (!kTimed) GTEST_SKIP() << "timings mean nothing under ThreadSanitizer";
    for (const HostileInput& input : kInputs) {
        SCOPED_TRACE(input.name);
        TempFolder folder, work;
        double seconds[2][2];  // [size][list, preview]
        const size_t sizes[2] = {input.small, input.large};
        for (int s = 0; s < 2; ++s) {
            auto file = OpenMailbox(folder, kFromLine + input.make(sizes[s]));
            seconds[s][0] = CpuSecondsPerCall([&] { List(*file); });
            seconds[s][1] = CpuSecondsPerCall([&] { Preview(*file, work); });
        }
        const char* ops[2] = {"list", "preview"};
        for (int op = 0; op < 2; ++op) {
            // A busy machine can spoil one pair of figures; a growth faster
            // than linear shows in every retry.
            for (int retry = 0; retry < 4 && seconds[1][op] > 2.5 * seconds[0][op] + 0.002; ++retry) {
                for (int s = 0; s < 2; ++s) {
                    auto file = OpenMailbox(folder, kFromLine + input.make(sizes[s]));
                    seconds[s][op] = CpuSecondsPerCall([&] { op == 0 ? List(*file) : Preview(*file, work); });
                }
            }
            std::printf("[ timing   ] %s, %s: %.4f s -> %.4f s (x%.2f)\n", input.name, ops[op], seconds[0][op],
                        seconds[1][op], seconds[1][op] / seconds[0][op]);
            // The small constant absorbs the clock's granularity on fast cases.
            EXPECT_LE(seconds[1][op], 2.5 * seconds[0][op] + 0.002) << ops[op];
        }
    }
}

// Stop clears the mailbox's run flag from another thread; the operation must
// end within a moment even inside one large message.
TEST(HostileInput, StopEndsListAndPreviewPromptly) {
    for (const HostileInput& input : kInputs) {
        SCOPED_TRACE(input.name);
        TempFolder folder, work;
        auto file = OpenMailbox(folder, kFromLine + input.make(input.largest));
        const std::function<void()> operations[] = {[&] { List(*file); }, [&] { Preview(*file, work); }};
        for (const auto& operation : operations) {
            file->m_bRun = 1;
            std::atomic<bool> done{false};
            std::thread worker([&] {
                operation();
                done = true;
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            file->m_bRun = 0;
            const auto stopped = std::chrono::steady_clock::now();
            worker.join();
            const double latency = std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count();
            std::printf("[ stop     ] %s: returned %.3f s after Stop\n", input.name, latency);
            if (kTimed) {
                EXPECT_LT(latency, 2.0);  // generous: the machine may be busy
            }
            file->m_bRun = 1;
        }
    }
}

}  // namespace
}  // namespace tallow::testing
