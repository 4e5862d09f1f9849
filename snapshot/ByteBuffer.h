// Little-endian byte writer and reader for the snapshot format.
//
// The reader never fails: a field that lies (partly) past the end of the
// bytes reads as if the missing bytes were zero, the way the viewer has always
// read a snapshot into zero-initialised integers. Its position stops at the
// end, so a reader that has run out of bytes costs nothing per further read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tallow::snapshot {

class ByteWriter {
  public:
    void PutU8(uint8_t value) { m_bytes.push_back(static_cast<char>(value)); }
    void PutU16(uint16_t value) { PutLittleEndian(value, 2); }
    void PutU32(uint32_t value) { PutLittleEndian(value, 4); }
    void PutU64(uint64_t value) { PutLittleEndian(value, 8); }

    const std::string& Bytes() const { return m_bytes; }
    std::string TakeBytes() { return std::move(m_bytes); }
    void Reserve(size_t n) { m_bytes.reserve(n); }

  private:
    void PutLittleEndian(uint64_t value, int width) {
        for (int i = 0; i < width; ++i) m_bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }

    std::string m_bytes;
};

class ByteReader {
  public:
    explicit ByteReader(std::string_view bytes) : m_bytes(bytes) {}

    uint64_t Position() const { return m_pos; }
    uint64_t Remaining() const { return m_bytes.size() - m_pos; }

    uint8_t ReadU8() { return static_cast<uint8_t>(ReadLittleEndian(1)); }
    uint16_t ReadU16() { return static_cast<uint16_t>(ReadLittleEndian(2)); }
    uint32_t ReadU32() { return static_cast<uint32_t>(ReadLittleEndian(4)); }
    uint64_t ReadU64() { return ReadLittleEndian(8); }

  private:
    uint64_t ReadLittleEndian(int width) {
        uint64_t value = 0;
        for (int i = 0; i < width && m_pos < m_bytes.size(); ++i, ++m_pos)
            value |= uint64_t(static_cast<unsigned char>(m_bytes[m_pos])) << (8 * i);
        return value;
    }

    std::string_view m_bytes;
    size_t m_pos = 0;
};

}  // namespace tallow::snapshot
