// Message indexes given on the command line (INDEX, ITEM...).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tallow::cli {

// An unsigned decimal number; false for anything else (signs, blanks,
// hexadecimal, values past 64 bits).
bool ParseIndex(const std::string& text, uint64_t& index);

// The ITEM arguments as indexes below `count`, in the order given; every
// index 0 .. count - 1 when there are none. False with the reason for the
// first argument that is not such an index.
bool ParseItems(const std::vector<std::string>& arguments, uint64_t count, std::vector<uint64_t>& items,
                std::string& error);

}  // namespace tallow::cli
