// The four header texts and the attachment flag that a listing row and the
// preview's header box show for one message.
#pragma once

#include <cstdint>
#include <string>

namespace tallow {

struct MessageSummary {
    std::u16string To;
    std::u16string From;
    std::u16string Subject;
    std::u16string Date;
    uint8_t hasAttachments = 0;

    bool operator==(const MessageSummary&) const = default;
};

}  // namespace tallow
