#pragma once
// One row of the message list as a listing hands it over: the message's index
// in its mailbox's offset table and the texts of its columns.

#include <cstdint>
#include <string>

struct MessageListRow {
    uint64_t item = 0;  // index of the message in the mailbox's offset table
    std::u16string to, from, subject, date;
    bool hasAttachments = false;
};
