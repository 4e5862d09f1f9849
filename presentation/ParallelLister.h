// Lists the messages of a mailbox on a pool of threads and hands the rows
// over in table order. `tallow-mbox list` and the viewer's listing worker
// both list through here.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "presentation/MessageRow.h"
#include "scan/MailboxFile.h"

namespace tallow {

// One lister thread per core, at most 16.
unsigned DefaultListingJobs();

enum class ListingEnd {
    Complete,     // every message has its row
    Stopped,      // keepGoing said no, or deliver did: the rows handed over are a prefix
    OutOfMemory,  // the rows handed over are a prefix; there was no room to store the next
};

struct ListingCallbacks {
    // Tested before each message, from any lister thread. Optional.
    std::function<bool()> keepGoing;
    // Takes the next rows in table order, on the calling thread; may take
    // them out of the vector. False stops the listing.
    std::function<bool(std::vector<MessageRow>& rows)> deliver;
    // Runs first on each lister thread the pool starts (not on the calling
    // thread). Optional: the viewer lowers their priority below its window's.
    std::function<void()> onThreadStart;
    // Runs on the lister thread on each piece's rows before they wait for
    // the hand-over: work per row that needs no order (tallow-mbox writes
    // each row's line into `MessageRow::text` here). Optional; may leave
    // rows undone.
    std::function<void(std::vector<MessageRow>& rows)> prepare;
};

// Lists messages 0 .. count - 1 of `file` (count = offsets - 1) with `jobs`
// lister threads (0: DefaultListingJobs; 1: on the calling thread alone).
// Consecutive messages go to one thread at a time in pieces of about a
// megabyte, each read with one large read, so the file is read once and in
// order. The threads run ahead of the hand-over by a few pieces at most, so
// memory stays bounded whatever the mailbox's size.
ListingEnd ListMessagesInOrder(const MailboxFile& file, bool bIsImm, unsigned jobs, const ListingCallbacks& callbacks);

}  // namespace tallow
