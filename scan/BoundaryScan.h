// The engine shared by the two boundary scans. A boundary is a line-break
// byte followed by a needle ("From ", "MIME-Version: 1.0"); the window is the
// break plus the needle and must lie inside the file.
//
// The file is read through one buffer; the last window-1 bytes of a read are
// kept for the next one, so a window split across reads is still seen. Each
// read covers a block of test positions. The run flag is tested once per block,
// at its first position: a stop seen there leaves exactly the entries of the
// positions below that block, as a test at every position would if the flag
// had been cleared just before it. Progress values are computed
// arithmetically between candidates, in the order a byte-by-byte scan sends them.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "scan/LineBreakSearch.h"
#include "scan/MailboxFile.h"

namespace tallow {

// Sends WM_PROGRESS_STEP for every position that is a multiple of 100, with
// (p * 1000) / L, without a division per call.
class ProgressCounter {
  public:
    ProgressCounter(ProgressSink* sink, uint64_t length)
        : m_sink(sink),
          m_length(length),
          m_quotient(length ? 100000 / length : 0),
          m_remainderStep(length ? 100000 % length : 0) {}

    // Sends every step for positions up to and including p.
    void Through(uint64_t p) {
        if (!m_sink) return;
        while (m_next <= p) {
            m_sink->ProgressStep(m_value);
            m_next += 100;
            m_value += m_quotient;
            m_remainder += m_remainderStep;
            if (m_remainder >= m_length) {
                m_remainder -= m_length;
                ++m_value;
            }
        }
    }

  private:
    ProgressSink* m_sink;
    uint64_t m_length;
    uint64_t m_quotient;
    uint64_t m_remainderStep;
    uint64_t m_next = 0;       // next position that sends a step
    uint64_t m_value = 0;      // (m_next * 1000) / L
    uint64_t m_remainder = 0;  // (m_next * 1000) % L
};

class BoundaryScanner {
  public:
    static constexpr size_t kFallbackBufferSize = 4096;
    static constexpr size_t kHoleProbeMinimum = 65536;

    // Runs the scan loop over file; onBoundary(p) is called for each position
    // whose window matches, in ascending order, after the progress of p.
    // Appends 0 at position 0 and L at a complete end. Returns false when stopped.
    template <class OnBoundary>
    static bool Run(MailboxFile& file, std::string_view needle, bool crStartsLine, OnBoundary&& onBoundary) {
        const uint64_t length = file.Length();
        ProgressSink* sink = file.m_hOwner;
        if (sink) {
            sink->ProgressReset(0, 1000);
            sink->ProgressStep(0);
        }
        ProgressCounter progress(sink, length);

        const size_t overlap = needle.size();  // window size - 1
        size_t block = file.m_scanBufferSize;
        std::unique_ptr<char[]> large;
        std::array<char, kFallbackBufferSize> small;
        char* buffer = nullptr;
        if (!file.m_forceFallback) large.reset(new (std::nothrow) char[block + overlap]);
        if (large) {
            buffer = large.get();
        } else {
            // The large buffer could not be had: same loop through a small one.
            block = std::min(block, small.size() - overlap);
            buffer = small.data();
        }

        // The candidate checks of the ".imm" scan read from this buffer while
        // it holds their bytes; it is forgotten when the scan returns.
        struct Exposed {
            MailboxFile& file;
            ~Exposed() {
                file.m_scanBytes = nullptr;
                file.m_scanBytesCount = 0;
            }
        } exposed{file};

        bool stopped = false;
        uint64_t bufferStart = 0;  // file position of buffer[0]
        size_t have = 0;           // valid bytes in buffer
        bool atEnd = false;        // a read came up short: no more bytes
        uint64_t holeEnd = 0;      // bytes below this, from the last probe on, are a hole
        for (uint64_t a = 0; a < length;) {
            if (file.m_bRun.load(std::memory_order_relaxed) == 0) {
                file.m_bRun.store(1, std::memory_order_relaxed);
                stopped = true;
                break;
            }
            const uint64_t b = a + std::min<uint64_t>(block, length - a);
            const uint64_t needEnd = std::min<uint64_t>(b + overlap, length);

            // Keep the tail of the previous read (at most overlap bytes; none
            // when a short read left the buffer ending before a).
            const uint64_t bufferEnd = bufferStart + have;
            const size_t keep = bufferEnd > a ? static_cast<size_t>(bufferEnd - a) : 0;
            if (keep) std::memmove(buffer, buffer + (a - bufferStart), keep);
            bufferStart = a;
            have = keep;
            bool readOnlyZeros = false;
            if (!atEnd && bufferStart + have < needEnd) {
                const uint64_t readFrom = bufferStart + have;
                const size_t want = static_cast<size_t>(needEnd - readFrom);
                // Holes of a sparse file read as zeros, which match nothing:
                // fill them in instead of reading them.
                if (want >= kHoleProbeMinimum && readFrom >= holeEnd) {
                    const off_t data = ::lseek(file.m_fd, static_cast<off_t>(readFrom), SEEK_DATA);
                    if (data < 0 && errno == ENXIO) holeEnd = length;
                    else if (data > 0 && static_cast<uint64_t>(data) > readFrom) holeEnd = static_cast<uint64_t>(data);
                }
                const size_t zeros =
                    readFrom < holeEnd ? static_cast<size_t>(std::min<uint64_t>(want, holeEnd - readFrom)) : 0;
                std::memset(buffer + have, 0, zeros);
                have += zeros;
                readOnlyZeros = zeros == want;
                if (zeros < want) {
                    const size_t got = file.ReadAt(readFrom + zeros, buffer + have, want - zeros);
                    have += got;
                    atEnd = got < want - zeros;
                }
            }

            file.m_scanBytes = buffer;
            file.m_scanBytesStart = bufferStart;
            file.m_scanBytesCount = have;

            if (a == 0) {
                progress.Through(0);
                file.m_offsets.push_back(0);
            }

            // Positions p in [a, b) whose whole window lies in the bytes read.
            size_t regionEnd = std::min<size_t>(static_cast<size_t>(needEnd - a), have);
            if (readOnlyZeros)  // only windows that start in the kept bytes can match
                regionEnd = std::min(regionEnd, keep + overlap);
            const size_t window = overlap + 1;
            if (regionEnd >= window) {
                const size_t count = regionEnd - window + 1;
                for (size_t p = FindBreakFollowedBy(buffer, count, needle[0], crStartsLine); p < count;
                     p += 1 + FindBreakFollowedBy(buffer + p + 1, count - p - 1, needle[0], crStartsLine)) {
                    if (std::memcmp(buffer + p + 2, needle.data() + 1, needle.size() - 1) == 0) {
                        progress.Through(a + p);
                        onBoundary(a + p);
                    }
                }
            }
            progress.Through(b - 1);
            a = b;
        }
        if (!stopped) file.m_offsets.push_back(length);
        if (sink) sink->ProgressStep(1000);
        return !stopped;
    }
};

}  // namespace tallow
