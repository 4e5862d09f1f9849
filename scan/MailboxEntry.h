// One loaded mailbox as the main frame keeps it, in load order.
#pragma once

#include <memory>
#include <string>

#include "scan/MailboxFile.h"

namespace tallow {

struct MailboxEntry {
    std::unique_ptr<MailboxFile> pFile;
    std::u16string strPath;
    bool bIsImm = false;
    bool bHasAttachmentsDir = false;
};

}  // namespace tallow
