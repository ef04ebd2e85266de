#pragma once
// CNBBuffer: a growable block of bytes that owns its memory; the base of
// CNBString and CNBReqBuffer.

#include <cstdint>

class CNBBuffer {
public:
    CNBBuffer() = default;
    // A block of n bytes with undefined contents.
    explicit CNBBuffer(int32_t n);
    virtual ~CNBBuffer();
    CNBBuffer(const CNBBuffer& other);
    CNBBuffer& operator=(const CNBBuffer& other);

    virtual int32_t GetSize() const { return m_nSize; }
    // Fills the whole block with zeros.
    virtual void Reset();

    uint8_t* GetData() const { return m_pData; }

    // Takes the block as it is; the old block is not freed.
    void Attach(uint8_t* block, int32_t size);
    static bool AllocBlock(uint8_t*& block, int32_t n);
    static void FreeBlock(uint8_t* block);
    // A block of n bytes keeping the first min(old, n); 0 frees. True when a block exists.
    bool Resize(int32_t n);
    // A block of n bytes with undefined contents. True when a block exists.
    bool Allocate(int32_t n);
    // At least n bytes; keeps the contents when asked.
    bool EnsureSize(int32_t n, bool keep);
    // A block of size + n with the new bytes behind the old ones.
    void Append(const void* bytes, int32_t n);
    void Free();
    // Takes the other's block and size and leaves it empty.
    void TakeFrom(CNBBuffer& other);
    // Copies a NUL-terminated text with its NUL, growing when too small.
    void SetText(const char* text);
    void CopyFrom(const CNBBuffer& other);

protected:
    // Grows the block to `capacity` bytes keeping its contents (capacity > size).
    void GrowTo(int64_t capacity);

    int32_t m_nSize = 0;
    uint8_t* m_pData = nullptr;
};
