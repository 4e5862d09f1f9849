// Arbitrary bytes as a snapshot file: decoded in memory and loaded from disk.
//
// Checks beyond "no crash, no leak": nothing is allocated beyond what the
// input can hold (every offset and path unit came from the file), the records
// kept before damage re-encode and decode to themselves, and the load from
// disk rebuilds exactly the decoded records.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "MemoryFile.h"
#include "snapshot/SnapshotFile.h"
#include "snapshot/SnapshotFormat.h"
#include "text/TextCodec.h"

namespace {

using namespace tallow::snapshot;

const MemoryFile& InputFile() {
    static const MemoryFile file("snapshot_fuzz");
    return file;
}

const std::string& SnapshotPath() { return InputFile().Path(); }

void WriteSnapshot(std::string_view bytes) { InputFile().Write(bytes); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const DecodedSnapshot decoded = DecodeSnapshot(bytes);

    // Every path unit and offset was read from the input.
    uint64_t payload = 0;
    for (const SnapshotRecord& record : decoded.records)
        payload += 2 * record.strPath.size() + 8 * record.offsets.size();
    if (payload > size) std::abort();
    if (decoded.damage && decoded.damage->position > size) std::abort();

    const DecodedSnapshot again = DecodeSnapshot(EncodeSnapshot(decoded.records));
    if (again.damage || again.records != decoded.records) std::abort();

    // Loading from disk opens whatever the paths name; keep that to small
    // inputs so each run stays quick.
    if (size <= 4096) {
        WriteSnapshot(bytes);
        const SnapshotLoadResult loaded = LoadSnapshot(tallow::text::Utf8ToUtf16(SnapshotPath()));
        if (loaded.status == SnapshotLoadStatus::NotOpened) std::abort();
        if ((loaded.status == SnapshotLoadStatus::Damaged) != decoded.damage.has_value()) std::abort();
        if (loaded.entries.size() != decoded.records.size()) std::abort();
        for (size_t i = 0; i < loaded.entries.size(); ++i) {
            if (loaded.entries[i].strPath != decoded.records[i].strPath ||
                loaded.entries[i].pFile->m_offsets != decoded.records[i].offsets)
                std::abort();
        }
    }
    return 0;
}
