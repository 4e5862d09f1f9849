#include "scan/BoundaryScan.h"

namespace tallow {

bool MailboxFile::ScanFromLines() {
    // A boundary is the LF or CR that precedes a "From " line.
    BoundaryScanner::Run(*this, "From ", true, [this](uint64_t p) {
        m_offsets.push_back(p);
        if (m_followScan) m_followScan(*this);
    });
    return true;
}

}  // namespace tallow
