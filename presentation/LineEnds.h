// Line-end rewriting of message buffers. The MIME parser needs CR LF line
// ends; mbox files usually hold bare LF, some old Mac files bare CR.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tallow {

// True when the text before the first 0 byte holds a CR LF pair.
bool HasCrLfBeforeNul(std::string_view bytes);

// The LFs that do not follow a CR; `afterCr` says whether the byte before
// `bytes` was a CR.
size_t CountBareLf(std::string_view bytes, bool afterCr = false);

// The CR bytes.
size_t CountCr(std::string_view bytes);

// Rewrites data[0, length) in place with a CR before every LF that does not
// follow a CR. The buffer has room for length + inserted bytes, and
// `inserted` is CountBareLf of the bytes. Runs from the end backwards, so
// nothing is copied twice and no second buffer is needed.
void InsertCrBeforeBareLfInPlace(char* data, size_t length, size_t inserted);

// Rewrites data[0, length) in place with a LF after every CR; the buffer has
// room for length + crs bytes, and `crs` is CountCr of the bytes.
void InsertLfAfterEveryCrInPlace(char* data, size_t length, size_t crs);

// Inserts a CR before every LF that does not follow a CR. Returns whether it
// inserted anything; `bytes` is left untouched when it did not.
bool InsertCrBeforeBareLf(std::string& bytes);

// Appends `in` to `out` with a CR before every LF that does not follow a CR;
// `afterCr` says whether the byte before `in` was a CR. Returns the number
// of CRs inserted.
size_t AppendCrBeforeBareLf(std::string_view in, bool afterCr, std::string& out);

// Copies `in`, which holds no CR, to `out` with a CR before every LF, and
// returns the bytes written. `out` has room for 2 * in.size() + 32 bytes
// (up to 32 past the written ones may be overwritten).
size_t CopyWithCrBeforeEveryLf(std::string_view in, char* out);

// Writes a LF after every CR (existing CR LF pairs gain a second LF).
void AppendLfAfterEveryCr(std::string& bytes);

// The two passes: CR before bare LF; when that inserted nothing, LF after
// every CR. The whole buffer is rewritten, 0 bytes included. `Bytes` is a
// std::string or any buffer with data(), size() and resize(); the buffer
// grows by the inserted bytes only.
template <class Bytes>
void NormalizeLineEnds(Bytes& bytes) {
    const size_t length = bytes.size();
    const std::string_view view(bytes.data(), length);
    if (const size_t crs = CountBareLf(view)) {
        bytes.resize(length + crs);
        InsertCrBeforeBareLfInPlace(bytes.data(), length, crs);
    } else if (const size_t lfs = CountCr(view)) {
        bytes.resize(length + lfs);
        InsertLfAfterEveryCrInPlace(bytes.data(), length, lfs);
    }
}

}  // namespace tallow
