/*
 * Holds a byte buffer grown with realloc. Resizing to zero frees it through clear, and a failed
 * realloc throws before m_data or m_size change.
 */
#include "presentation/MessageBuffer.h"

#include <cstdlib>
#include <new>

namespace tallow {

MessageBuffer::~MessageBuffer() { clear(); }

void MessageBuffer::resize(size_t size) {
    if (size == 0) {
        clear();
        return;
    }
    void* grown = std::realloc(m_data, size);
    if (!grown) throw std::bad_alloc();
    m_data = static_cast<char*>(grown);
    m_size = size;
}

void MessageBuffer::clear() {
    std::free(m_data);
    m_data = nullptr;
    m_size = 0;
}

}  // namespace tallow
