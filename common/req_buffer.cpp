/*
 * Builds, receives and reads back messages held in one growable block. Writes go through a
 * reservation that may move the block, then advance the position and end the message there; reads
 * check the used length and advance the same position, so a written message must be rewound before
 * it is read. A separate high-water mark remembers how far the block was filled, even after a
 * message is cut, so that a reset can wipe old contents without clearing a large block in full.
 * Received bytes arrive either by one copying load or by prepare, optional grow and commit, in
 * that order.
 */
#include "common/req_buffer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "common/dropdown_data.h"
#include "common/nb_string.h"
#include "common/nb_util.h"
#include "common/time/date_time.h"

namespace {

constexpr int32_t kFirstBlock = 512;

template <class T>
void PutLE(uint8_t* p, T v) {
    using U = std::make_unsigned_t<T>;
    // Going through the unsigned type keeps the shifts free of sign extension: an int16 of -2
    // becomes 0xFFFE and is stored as FE FF.
    U u = static_cast<U>(v);
    for (size_t i = 0; i < sizeof(T); ++i) {
        p[i] = static_cast<uint8_t>(u >> (8 * i));
    }
}

template <class T>
T GetLE(const uint8_t* p) {
    using U = std::make_unsigned_t<T>;
    U u = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
        // The byte is widened to U before the shift, so the top byte of an int32 is not shifted
        // into the sign bit of an int. The outer casts bring 16-bit values back from the promotion
        // to int.
        u = static_cast<U>(u | static_cast<U>(static_cast<U>(p[i]) << (8 * i)));
    }
    return static_cast<T>(u);
}

std::atomic<int32_t> g_nextSequence{1};

}  // namespace

int32_t NextRequestSequence() {
    // Relaxed order is enough because the number orders no other data; the atomic add alone keeps
    // two threads from getting the same one. It returns the value before the add, so the first
    // caller gets 1.
    return g_nextSequence.fetch_add(1, std::memory_order_relaxed);
}

CNBReqBuffer::CNBReqBuffer() {
    Allocate(kFirstBlock);
    // Marks the whole first block as written, so the Reset that follows clears all 512 bytes and
    // not just the header.
    m_nHighWater = kFirstBlock;
    Reset();
}

void CNBReqBuffer::Reset() {
    EnsureHeaderBlock();
    // Bytes past the high-water mark were never written by this buffer; a
    // reused large buffer need not wipe its whole block.
    int32_t wipe = std::max(m_nHighWater, m_nUsedLength);
    // Wipes at least a header and at most the block. After 5000 body bytes, a rewind and one
    // int32, the used length is 15 but the mark is still 5011, so 5011 bytes are cleared.
    std::memset(m_pData, 0, static_cast<size_t>(std::min(std::max(wipe, kHeaderSize), m_nSize)));
    m_nHighWater = kHeaderSize;
    m_pData[0] = kMarker;
    m_nPosition = kHeaderSize;
    m_nUsedLength = kHeaderSize;
}

void CNBReqBuffer::EnsureHeaderBlock() {
    EnsureSize(kHeaderSize, true);
}

void CNBReqBuffer::SetHeaderMarker(char marker) {
    EnsureHeaderBlock();
    m_pData[0] = static_cast<uint8_t>(marker);
}

void CNBReqBuffer::SetHeaderSequence(int32_t sequence) {
    EnsureHeaderBlock();
    // The header fields sit unaligned at offsets 1, 5 and 7, so they are stored byte by byte and
    // not through a typed pointer. The position and used length do not change.
    PutLE(m_pData + 1, sequence);
}

void CNBReqBuffer::SetHeaderType(int16_t type) {
    EnsureHeaderBlock();
    PutLE(m_pData + 5, type);
}

void CNBReqBuffer::SetHeaderFlags(int32_t flags) {
    EnsureHeaderBlock();
    PutLE(m_pData + 7, flags);
}

char CNBReqBuffer::GetHeaderMarker() const {
    return m_nSize < kHeaderSize ? '0' : static_cast<char>(m_pData[0]);
}

int32_t CNBReqBuffer::GetHeaderSequence() const {
    return m_nSize < kHeaderSize ? 0 : GetLE<int32_t>(m_pData + 1);
}

int16_t CNBReqBuffer::GetHeaderType() const {
    return m_nSize < kHeaderSize ? 0 : GetLE<int16_t>(m_pData + 5);
}

int32_t CNBReqBuffer::GetHeaderFlags() const {
    return m_nSize < kHeaderSize ? 0 : GetLE<int32_t>(m_pData + 7);
}

uint8_t* CNBReqBuffer::Reserve(int32_t n, int32_t extra) {
    // The block always stays larger than what it holds.
    int64_t needed = static_cast<int64_t>(m_nPosition) + n + extra + 1;
    if (needed > INT32_MAX) {
        throw std::bad_alloc();
    }
    if (m_nSize < needed) {
        GrowTo(static_cast<int64_t>(GrowCapacity(static_cast<size_t>(m_nSize),
                                                 static_cast<size_t>(needed),
                                                 static_cast<size_t>(m_nGrowthStep))));
    }
    // Taken after any growth, since growing can move the block; a pointer from an earlier call
    // must not be used past this one.
    return m_pData + m_nPosition;
}

void CNBReqBuffer::AppendBytes(const void* bytes, int32_t n) {
    if (n <= 0) {
        return;
    }
    uint8_t* p = Reserve(n);
    if (bytes) {
        std::memcpy(p, bytes, static_cast<size_t>(n));
    } else {
        // A null source still takes up n bytes, as zeros, so the fields after it keep their
        // offsets.
        std::memset(p, 0, static_cast<size_t>(n));
    }
    Advance(n);
}

void CNBReqBuffer::AppendCounted(const void* bytes, int32_t n) {
    // A null source or a negative length still writes a count of 0, so the reader finds a count
    // where it expects one.
    if (n < 0 || bytes == nullptr) {
        n = 0;
    }
    // Count and bytes are reserved together, which lets both be written through p before the
    // position moves.
    uint8_t* p = Reserve(n, 4);
    PutLE(p, n);
    if (n > 0) {
        std::memcpy(p + 4, bytes, static_cast<size_t>(n));
    }
    Advance(n + 4);
}

void CNBReqBuffer::WriteString(const char* text) {
    size_t n = text ? std::strlen(text) : 0;
    if (n > INT32_MAX) {
        throw std::bad_alloc();
    }
    AppendCounted(text, static_cast<int32_t>(n));
}

void CNBReqBuffer::WriteNBString(const CNBString& s) {
    AppendCounted(s.GetText(), s.GetLength());
}

void CNBReqBuffer::WriteDateTime(const CHVBaseDateTime& value) {
    value.WriteToReqBuffer(*this);
}

bool CNBReqBuffer::ReadDateTime(CHVBaseDateTime& value) {
    return value.ReadFromReqBuffer(*this);
}

void CNBReqBuffer::WriteDropdownData(const CNBDropdownData* data) {
    if (data) {
        data->WriteToReqBuffer(*this);
    } else {
        // A lone -1 stands for the absent list; IsAbsentListNext looks for this count.
        WriteLong(-1);
    }
}

void CNBReqBuffer::WriteListboxData(const CNBListboxData* data) {
    if (data) {
        data->WriteToReqBuffer(*this);
    } else {
        WriteLong(-1);
    }
}

int32_t CNBReqBuffer::GetRemaining() const {
    return m_nUsedLength > m_nPosition ? m_nUsedLength - m_nPosition : 0;
}

bool CNBReqBuffer::CanHold(int64_t count, int32_t bytesEach) const {
    // The product is formed in 64 bits, so a count read as an int32 cannot overflow it. With 12
    // bytes left, 2 items of 6 fit and 3 do not. An item size below 1 counts as 1.
    return count >= 0 && count * (bytesEach > 0 ? bytesEach : 1) <= GetRemaining();
}

bool CNBReqBuffer::IsAbsentListNext() const {
    int32_t count = 0;
    if (GetRemaining() < 4) {
        return false;
    }
    std::memcpy(&count, m_pData + m_nPosition, sizeof(count));
    return count == -1;
}

void CNBReqBuffer::ShortRead() const {
    if (m_bThrowOnShortRead) {
        throw CNBShortReadError{0};
    }
}

int32_t CNBReqBuffer::ReadBytes(void* target, int32_t n) {
    if (n <= 0) {
        return 0;
    }
    if (static_cast<int64_t>(m_nPosition) + n > m_nUsedLength) {
        // The target is zeroed before ShortRead, which may throw, so the caller never sees stale
        // bytes in it.
        if (target) {
            std::memset(target, 0, static_cast<size_t>(n));
        }
        ShortRead();
        return 0;
    }
    if (target) {
        std::memcpy(target, m_pData + m_nPosition, static_cast<size_t>(n));
    }
    m_nPosition += n;
    return n;
}

bool CNBReqBuffer::ReadString(CNBString& s) {
    if (GetRemaining() < 4) {
        ShortRead();
        s.Empty();
        return true;
    }
    // As an unsigned number a negative count is larger than any remainder: -5 becomes 4294967291,
    // and one comparison refuses it. The position is already past the count by then and stays
    // there.
    uint32_t count = static_cast<uint32_t>(GetLE<int32_t>(m_pData + m_nPosition));
    m_nPosition += 4;
    if (count > static_cast<uint32_t>(GetRemaining())) {
        s.Empty();
        ShortRead();
        return false;
    }
    if (count == 0) {
        if (!s.IsEmpty()) {
            s.Clear(1);
        }
        return true;
    }
    s.AssignBytes(reinterpret_cast<const char*>(m_pData + m_nPosition),
                  static_cast<int32_t>(count));
    m_nPosition += static_cast<int32_t>(count);
    return true;
}

bool CNBReqBuffer::ReadDropdownData(CNBDropdownData& data) {
    return data.ReadFromReqBuffer(*this);
}

bool CNBReqBuffer::ReadListboxData(CNBListboxData& data) {
    return data.ReadFromReqBuffer(*this);
}

void CNBReqBuffer::ReadNewDropdownData(CNBDropdownData** target) {
    if (!target) {
        return;
    }
    // Owned here until it has read itself, so a refusal or an exception frees it. On success the
    // caller owns the object; the pointer *target held before is overwritten without a delete.
    auto data = std::make_unique<CNBDropdownData>();
    *target = data->ReadFromReqBuffer(*this) ? data.release() : nullptr;
}

void CNBReqBuffer::ReadNewListboxData(CNBListboxData** target) {
    if (!target) {
        return;
    }
    auto data = std::make_unique<CNBListboxData>();
    *target = data->ReadFromReqBuffer(*this) ? data.release() : nullptr;
}

int32_t CNBReqBuffer::LoadReceived(const void* bytes, int32_t n) {
    if (n <= 10 || bytes == nullptr) {
        return 0;
    }
    // Keep the block larger than the message so the next write needs no copy.
    Allocate(n + 1);
    std::memcpy(m_pData, bytes, static_cast<size_t>(n));
    m_pData[n] = 0;
    m_nUsedLength = n;
    // The load did not clear the block, so all of it counts as written and the next Reset wipes it
    // whole.
    m_nHighWater = m_nSize;
    m_nPosition = kHeaderSize;
    return m_pData[0] == kMarker ? n : 0;
}

uint8_t* CNBReqBuffer::PrepareReceive(int32_t n) {
    try {
        // Allocation can fail by answering false or by throwing; both become null for the caller.
        if (n <= 0 || !Allocate(n)) {
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // Until CommitReceived sets the length the message is empty, so reads find nothing in the
    // half-filled block.
    m_nUsedLength = 0;
    m_nHighWater = m_nSize;
    m_nPosition = 0;
    return m_pData;
}

uint8_t* CNBReqBuffer::GrowReceive(int32_t n) {
    try {
        if (n > m_nSize) {
            Resize(n);
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    m_nHighWater = m_nSize;
    return m_pData;
}

void CNBReqBuffer::CommitReceived(int32_t n) {
    // The length is held between 0 and the block size, so a wrong byte count cannot make reads
    // leave the block.
    m_nUsedLength = n < 0 ? 0 : (n > m_nSize ? m_nSize : n);
    m_nHighWater = m_nSize;
    // A body shorter than a header leaves the position at its end: 5 bytes give position 5 and
    // nothing remaining.
    m_nPosition = m_nUsedLength < kHeaderSize ? m_nUsedLength : kHeaderSize;
}

int32_t CNBReqBuffer::CountOddBytes() const {
    const uint8_t* p = m_pData;
    int32_t n = m_nUsedLength < m_nSize ? m_nUsedLength : m_nSize;
    int32_t odd = 0;
    int32_t i = 0;
    // The low bits of eight bytes at a time, summed by one multiply into the
    // top byte (at most 8): the build targets no popcount instruction, and
    // the library's popcount is a call per word over megabytes of answer.
    constexpr uint64_t kLowBits = 0x0101010101010101ull;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        // Eight bytes of 0xFF mask to 0x0101010101010101; the product is 0x0807060504030201, whose
        // top byte is 8. No byte sum exceeds 8, so nothing carries into the next byte.
        odd += static_cast<int32_t>(((w & kLowBits) * kLowBits) >> 56);
    }
    // Takes the up to seven bytes left over; a bare 11-byte header leaves three.
    for (; i < n; ++i) {
        odd += p[i] & 1;
    }
    return odd;
}

// Compares header and body bytes alone; position, growth step and block size may differ between
// equal buffers.
bool CNBReqBuffer::IsEqual(const CNBReqBuffer& other) const {
    if (m_nUsedLength != other.m_nUsedLength) {
        return false;
    }
    if (m_nUsedLength == 0) {
        return true;
    }
    if (!m_pData || !other.m_pData) {
        return m_pData == other.m_pData;
    }
    return std::memcmp(m_pData, other.m_pData, static_cast<size_t>(m_nUsedLength)) == 0;
}
