/*
 * Manages one malloc block together with its byte count; a null pointer goes with size 0. Growth
 * that keeps the contents runs through GrowTo and realloc, while Allocate drops the old block
 * before it gets a new one. EnsureSize sits in front of both and leaves a block alone that is
 * already large enough. A failed allocation throws std::bad_alloc.
 */
#include "common/nb_buffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

CNBBuffer::CNBBuffer(int32_t n) {
    if (n > 0) {
        Allocate(n);
    }
}

CNBBuffer::~CNBBuffer() {
    std::free(m_pData);
}

CNBBuffer::CNBBuffer(const CNBBuffer& other) {
    CopyFrom(other);
}

CNBBuffer& CNBBuffer::operator=(const CNBBuffer& other) {
    if (this != &other) {
        CopyFrom(other);
    }
    return *this;
}

void CNBBuffer::Reset() {
    if (m_pData) {
        std::memset(m_pData, 0, static_cast<size_t>(m_nSize));
    }
}

// The block must come from malloc, as AllocBlock's does, because Free and the destructor pass it
// to std::free.
void CNBBuffer::Attach(uint8_t* block, int32_t size) {
    m_pData = block;
    m_nSize = block ? size : 0;
}

bool CNBBuffer::AllocBlock(uint8_t*& block, int32_t n) {
    block = n > 0 ? static_cast<uint8_t*>(std::malloc(static_cast<size_t>(n))) : nullptr;
    return block != nullptr;
}

void CNBBuffer::FreeBlock(uint8_t* block) {
    std::free(block);
}

void CNBBuffer::GrowTo(int64_t capacity) {
    if (capacity > INT32_MAX) {
        throw std::bad_alloc();
    }
    // The result goes into a local first: when realloc fails, the old block is still valid and
    // m_pData must keep owning it.
    void* p = std::realloc(m_pData, static_cast<size_t>(capacity));
    if (!p) {
        throw std::bad_alloc();
    }
    m_pData = static_cast<uint8_t*>(p);
    m_nSize = static_cast<int32_t>(capacity);
}

bool CNBBuffer::Resize(int32_t n) {
    if (n == m_nSize) {
        return m_pData != nullptr;
    }
    if (n <= 0) {
        Free();
        return false;
    }
    GrowTo(n);
    return true;
}

bool CNBBuffer::Allocate(int32_t n) {
    if (n == m_nSize) {
        return m_pData != nullptr;
    }
    // A new string has no block: no call to free one.
    if (m_pData != nullptr) {
        Free();
    }
    if (n <= 0) {
        return false;
    }
    // On failure AllocBlock has set m_pData to null and the size is already 0, so the object is a
    // valid empty buffer when the exception leaves.
    if (!AllocBlock(m_pData, n)) {
        throw std::bad_alloc();
    }
    m_nSize = n;
    return true;
}

bool CNBBuffer::EnsureSize(int32_t n, bool keep) {
    if (m_nSize >= n) {
        return true;
    }
    return keep ? Resize(n) : Allocate(n);
}

void CNBBuffer::Append(const void* bytes, int32_t n) {
    if (n <= 0 || bytes == nullptr) {
        return;
    }
    int32_t old = m_nSize;
    // The sum is formed in 64 bits, so GrowTo can reject a total above INT32_MAX instead of seeing
    // a wrapped one.
    GrowTo(static_cast<int64_t>(old) + n);
    std::memcpy(m_pData + old, bytes, static_cast<size_t>(n));
}

void CNBBuffer::Free() {
    std::free(m_pData);
    m_pData = nullptr;
    m_nSize = 0;
}

void CNBBuffer::TakeFrom(CNBBuffer& other) {
    if (&other == this) {
        return;
    }
    Free();
    m_pData = other.m_pData;
    m_nSize = other.m_nSize;
    other.m_pData = nullptr;
    other.m_nSize = 0;
}

void CNBBuffer::SetText(const char* text) {
    if (!text) {
        return;
    }
    size_t n = std::strlen(text) + 1;
    if (n > INT32_MAX) {
        throw std::bad_alloc();
    }
    EnsureSize(static_cast<int32_t>(n), true);
    std::memcpy(m_pData, text, n);
}

void CNBBuffer::CopyFrom(const CNBBuffer& other) {
    if (&other == this) {
        return;
    }
    Free();
    if (other.m_pData && other.m_nSize > 0) {
        Allocate(other.m_nSize);
        std::memcpy(m_pData, other.m_pData, static_cast<size_t>(other.m_nSize));
    }
}
