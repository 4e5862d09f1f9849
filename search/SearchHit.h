// What a search finds of one message: its place and its list row's texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tallow::search {

struct SearchHit {
    uint64_t item = 0;
    uint64_t offset = 0;
    std::u16string subject;  // the list row's texts
    std::u16string from;
    std::u16string date;
    std::u16string to;
    bool hasAttachments = false;
};

// A hit as the index holds it: UTF-8 texts valid during the visit only.
struct SearchHitText {
    uint64_t item = 0;
    uint64_t offset = 0;
    std::string_view subject, from, date, to;
    bool hasAttachments = false;
};

}  // namespace tallow::search
