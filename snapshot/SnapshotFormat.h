// The snapshot file format: a flat little-endian list of mailbox records,
// with no header, magic number, version or checksum.
//
//   N                 u32   number of records
//   per record:
//     C               u32   path length in UTF-16 code units
//     path            2*C   UTF-16LE, no terminator
//     imm flag        u8    1 or 0 (written, ignored when loading)
//     attachments     u8    1 or 0 (written, ignored when loading)
//     M               u64   number of offset table entries
//     offsets         8*M   u64 each, in table order
//
// Encoding and decoding are pure functions over bytes; snapshot/SnapshotFile.h
// puts them on disk and rebuilds mailboxes from them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallow::snapshot {

struct SnapshotRecord {
    std::u16string strPath;
    bool bIsImm = false;
    bool bHasAttachmentsDir = false;
    std::vector<uint64_t> offsets;

    bool operator==(const SnapshotRecord&) const = default;
};

// Where a damaged snapshot stops making sense: the byte position of the count
// (N, C or M) that asks for more bytes than the file has left.
struct SnapshotDamage {
    uint64_t position = 0;
    std::string reason;

    bool operator==(const SnapshotDamage&) const = default;
};

struct DecodedSnapshot {
    std::vector<SnapshotRecord> records;  // complete records read before any damage
    std::optional<SnapshotDamage> damage;
};

// Appends one record to a snapshot being built; the caller writes N first.
class SnapshotEncoder {
  public:
    explicit SnapshotEncoder(uint32_t recordCount);
    void AddRecord(std::u16string_view path, bool bIsImm, bool bHasAttachmentsDir,
                   const std::vector<uint64_t>& offsets);
    std::string TakeBytes();

  private:
    std::string m_bytes;
};

std::string EncodeSnapshot(const std::vector<SnapshotRecord>& records);

// A snapshot never holds more records than this.
inline constexpr uint32_t kMaxSnapshotRecords = 65536;

// Reads records until N are read or the file proves damaged:
// - N greater than kMaxSnapshotRecords, or 14 x N (the smallest records)
//   greater than the number of bytes after N,
// - 2 x C or 8 x M greater than the number of bytes left where it is read.
// Otherwise every field that lies past the end reads as 0, so a snapshot cut
// short by a tail gives records with an empty path or an empty table. Work and
// memory are bounded by the size of the input: N, C and M are checked against
// it before anything is allocated or looped over.
DecodedSnapshot DecodeSnapshot(std::string_view bytes);

}  // namespace tallow::snapshot
