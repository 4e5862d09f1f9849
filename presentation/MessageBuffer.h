// The bytes of one large message in a buffer that grows with realloc: for a
// large buffer the C library moves pages instead of copying bytes, so
// rewriting its line ends in place never holds two copies of the message.
#pragma once

#include <cstddef>
#include <string_view>

namespace tallow {

class MessageBuffer {
  public:
    MessageBuffer() = default;
    ~MessageBuffer();
    MessageBuffer(const MessageBuffer&) = delete;
    MessageBuffer& operator=(const MessageBuffer&) = delete;

    char* data() { return m_data; }
    const char* data() const { return m_data; }
    size_t size() const { return m_size; }
    std::string_view view() const { return {m_data, m_size}; }

    // New bytes are not initialised. Throws std::bad_alloc when the memory
    // cannot be had; the buffer is then unchanged.
    void resize(size_t size);

    // Frees the memory.
    void clear();

  private:
    char* m_data = nullptr;
    size_t m_size = 0;
};

}  // namespace tallow
