/*
 * Turns mailbox records into flat little-endian snapshot bytes and back. SnapshotEncoder writes
 * the record count when constructed, and each AddRecord appends one record. TakeBytes hands the
 * bytes over, and EncodeSnapshot drives it over a vector. DecodeSnapshot reads through a
 * ByteReader that gives zeros past the end. It checks each count against the bytes left before it
 * reserves or loops, and stops at the first bad count with its position.
 */
#include "snapshot/SnapshotFormat.h"

#include "snapshot/ByteBuffer.h"

#include <algorithm>

namespace tallow::snapshot {

namespace {

// For example TooBig("the path length", 9, "bytes left", 10) gives "the path length 9 needs more
// bytes than the 10 bytes left".
std::string TooBig(const char* what, uint64_t count, const char* unit, uint64_t left) {
    return std::string(what) + " " + std::to_string(count) + " needs more bytes than the " + std::to_string(left) +
           " " + unit;
}

}  // namespace

SnapshotEncoder::SnapshotEncoder(uint32_t recordCount) {
    ByteWriter writer;
    writer.PutU32(recordCount);
    m_bytes = writer.TakeBytes();
}

void SnapshotEncoder::AddRecord(std::u16string_view path, bool bIsImm, bool bHasAttachmentsDir,
                                const std::vector<uint64_t>& offsets) {
    ByteWriter writer;
    // The size is 4 for C, 2 per code unit, 2 flag bytes, 8 for M and 8 per offset.
    writer.Reserve(4 + 2 * path.size() + 2 + 8 + 8 * offsets.size());
    writer.PutU32(static_cast<uint32_t>(path.size()));
    for (char16_t unit : path) writer.PutU16(unit);
    writer.PutU8(bIsImm ? 1 : 0);
    writer.PutU8(bHasAttachmentsDir ? 1 : 0);
    writer.PutU64(offsets.size());
    for (uint64_t offset : offsets) writer.PutU64(offset);
    m_bytes += writer.Bytes();
}

std::string SnapshotEncoder::TakeBytes() { return std::move(m_bytes); }

std::string EncodeSnapshot(const std::vector<SnapshotRecord>& records) {
    SnapshotEncoder encoder(static_cast<uint32_t>(records.size()));
    for (const SnapshotRecord& record : records)
        encoder.AddRecord(record.strPath, record.bIsImm, record.bHasAttachmentsDir, record.offsets);
    return encoder.TakeBytes();
}

DecodedSnapshot DecodeSnapshot(std::string_view bytes) {
    DecodedSnapshot result;
    ByteReader reader(bytes);

    // A record takes at least 14 bytes, so N records need 14 x N bytes after
    // the count; with at most kMaxSnapshotRecords of them, a file of zeros or
    // a huge count cannot make the load allocate or loop without bound.
    const uint32_t recordCount = reader.ReadU32();
    // A record with an empty path and table has 4 bytes of C, 2 flag bytes and 8 bytes of M; N = 3
    // needs 42 bytes after the count, so 40 left gives damage at position 0.
    constexpr uint64_t kSmallestRecord = 4 + 2 + 8;
    if (recordCount > kMaxSnapshotRecords) {
        result.damage = SnapshotDamage{0, "the record count " + std::to_string(recordCount) + " is more than " +
                                              std::to_string(kMaxSnapshotRecords)};
        return result;
    }
    // kSmallestRecord is 64-bit, so the product is computed in 64 bits.
    if (kSmallestRecord * recordCount > reader.Remaining()) {
        result.damage =
            SnapshotDamage{0, TooBig("the record count", recordCount, "bytes after it", reader.Remaining())};
        return result;
    }
    result.records.reserve(recordCount);

    for (uint32_t i = 0; i < recordCount; ++i) {
        SnapshotRecord record;

        const uint64_t pathLengthAt = reader.Position();
        const uint32_t pathLength = reader.ReadU32();
        // C = 5 needs 10 bytes; with 9 left the damage is at this C's position.
        if (2 * uint64_t(pathLength) > reader.Remaining()) {
            result.damage =
                SnapshotDamage{pathLengthAt, TooBig("the path length", pathLength, "bytes left", reader.Remaining())};
            return result;
        }
        // The path ends at its first zero code unit, as a C string would.
        bool ended = false;
        record.strPath.reserve(pathLength);
        // All C units are read even after a zero, so the reader stays at the flag bytes.
        for (uint32_t unit = 0; unit < pathLength; ++unit) {
            const char16_t c = reader.ReadU16();
            ended = ended || c == 0;
            if (!ended) record.strPath.push_back(c);
        }

        record.bIsImm = reader.ReadU8() != 0;
        record.bHasAttachmentsDir = reader.ReadU8() != 0;

        const uint64_t tableSizeAt = reader.Position();
        const uint64_t tableSize = reader.ReadU64();
        // Dividing the bytes left by 8 keeps a huge M from wrapping when multiplied; with 20 bytes
        // left, M may be at most 2.
        if (tableSize > reader.Remaining() / 8) {
            result.damage = SnapshotDamage{
                tableSizeAt, TooBig("the offset table size", tableSize, "bytes left", reader.Remaining())};
            return result;
        }
        record.offsets.reserve(tableSize);
        for (uint64_t entry = 0; entry < tableSize; ++entry) record.offsets.push_back(reader.ReadU64());

        result.records.push_back(std::move(record));
    }
    return result;
}

}  // namespace tallow::snapshot
