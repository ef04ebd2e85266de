#pragma once
// CNBReqBuffer: a message in memory. An 11-byte header (marker "g", int32
// sequence, int16 type, int32 flags; little-endian) followed by typed fields
// appended in order and read back in the same order. Reading past the end
// yields 0 and empty texts and leaves the position, so a short message is
// handled with zero values rather than an error.

#include <bit>
#include <cstdint>
#include <cstring>

#include "common/nb_buffer.h"

class CNBString;
class CHVBaseDateTime;
class CNBDropdownData;
class CNBListboxData;

// Header flag bits.
enum : int32_t {
    kMsgFlagResponse = 0x1,
    kMsgFlagValidated = 0x2,
    kMsgFlagProgress = 0x4,
    kMsgFlagFileFollows = 0x10,
    kMsgFlagSubMessages = 0x20,
    kMsgFlagCompressionAllowed = 0x40,
    kMsgFlagNotificationsWaiting = 0x100,
    kMsgFlagLookupsChanged = 0x200,
    kMsgFlagError = static_cast<int32_t>(0x80000000u),
};

// Raised by a short read when the buffer is set to throw; carries 0.
struct CNBShortReadError {
    int32_t code = 0;
};

class CNBReqBuffer : public CNBBuffer {
public:
    static constexpr int32_t kHeaderSize = 11;
    static constexpr char kMarker = 'g';

    CNBReqBuffer();
    ~CNBReqBuffer() override = default;

    // The used length, header included.
    virtual int32_t GetLength() const { return m_nUsedLength; }
    // Marker "g", type 0, every byte the buffer has held zeroed; position and length 11.
    void Reset() override;

    void SetHeaderMarker(char marker);
    void SetHeaderSequence(int32_t sequence);
    void SetHeaderType(int16_t type);
    void SetHeaderFlags(int32_t flags);
    // '0' and 0 when the block is shorter than a header.
    char GetHeaderMarker() const;
    int32_t GetHeaderSequence() const;
    int16_t GetHeaderType() const;
    int32_t GetHeaderFlags() const;

    // Each write advances the position and cuts the message there.
    void AppendBytes(const void* bytes, int32_t n);
    void WriteByte(uint8_t v) { WriteFixed(v); }
    void WriteShort(int16_t v) { WriteFixed(v); }
    void WriteLong(int32_t v) { WriteFixed(v); }
    void WriteDouble(double v) { WriteFixed(v); }
    void AppendCounted(const void* bytes, int32_t n);
    // A missing text is written as count 0.
    void WriteString(const char* text);
    void WriteNBString(const CNBString& s);
    void WriteDateTime(const CHVBaseDateTime& value);
    void WriteDropdownData(const CNBDropdownData* data);
    void WriteListboxData(const CNBListboxData* data);

    // Short reads give zeros and leave the position; ReadBytes then answers 0.
    int32_t ReadBytes(void* target, int32_t n);
    uint8_t ReadByte() { return ReadFixed<uint8_t>(); }
    int16_t ReadShort() { return ReadFixed<int16_t>(); }
    int32_t ReadLong() { return ReadFixed<int32_t>(); }
    double ReadDouble() { return ReadFixed<double>(); }
    // The next n bytes, moving past them; null, and the position left, when
    // fewer remain. A reader checks a run of fixed fields once with it and
    // takes them with NBLoadWire.
    const uint8_t* ReadSpan(int32_t n) {
        if (n < 0 || m_nUsedLength - m_nPosition < n) {
            return nullptr;
        }
        const uint8_t* span = m_pData + m_nPosition;
        m_nPosition += n;
        return span;
    }
    // False (text empty) for a count the rest of the message cannot hold;
    // a message that ends before the count reads as an empty text.
    bool ReadString(CNBString& s);
    bool ReadDateTime(CHVBaseDateTime& value);
    bool ReadDropdownData(CNBDropdownData& data);
    bool ReadListboxData(CNBListboxData& data);
    // Create the object and let it read itself; on failure none is stored.
    void ReadNewDropdownData(CNBDropdownData** target);
    void ReadNewListboxData(CNBListboxData** target);

    // Takes a received message; 0 for 10 bytes or fewer, and for a marker
    // other than "g" (the bytes are kept then).
    int32_t LoadReceived(const void* bytes, int32_t n);
    // A block of exactly n bytes for a received body to be read into; null
    // when none can be had. CommitReceived(n) then makes them the message,
    // whatever their marker.
    uint8_t* PrepareReceive(int32_t n);
    // Grows a prepared block to n bytes, keeping what it holds; null when
    // no such block can be had (the old one stays).
    uint8_t* GrowReceive(int32_t n);
    void CommitReceived(int32_t n);
    // Used bytes whose lowest bit is 1: the frame checksum.
    int32_t CountOddBytes() const;
    bool IsEqual(const CNBReqBuffer& other) const;

    int32_t GetPosition() const { return m_nPosition; }
    // Kept within the message.
    void SetPosition(int32_t position) {
        // A write after moving back cuts the message: remember how far it went.
        m_nHighWater = m_nUsedLength > m_nHighWater ? m_nUsedLength : m_nHighWater;
        m_nPosition = position < 0 ? 0 : (position > m_nUsedLength ? m_nUsedLength : position);
    }
    // Back to the first body byte, for reading what was written.
    void RewindToBody() { SetPosition(kHeaderSize); }
    int32_t GetRemaining() const;
    // Whether the rest of the message can hold count items of at least
    // bytesEach bytes; counts read from a message are checked with it before
    // anything is reserved or created.
    bool CanHold(int64_t count, int32_t bytesEach) const;
    // Whether the next int32 is -1, the count of a list sent as absent; the
    // position stays.
    bool IsAbsentListNext() const;
    void SetGrowthStep(int32_t step) { m_nGrowthStep = step > 0 ? step : 1024; }
    int32_t GetGrowthStep() const { return m_nGrowthStep; }
    void SetThrowOnShortRead(bool on) { m_bThrowOnShortRead = on; }

private:
    // Numbers are stored in the machine's order, which is the wire's.
    static_assert(std::endian::native == std::endian::little);

    // Inline: messages are written and read a field at a time.
    template <class T>
    void WriteFixed(T v) {
        if (m_nPosition >= m_nSize - static_cast<int32_t>(sizeof(T))) {
            Reserve(sizeof(T));
        }
        std::memcpy(m_pData + m_nPosition, &v, sizeof(T));
        Advance(sizeof(T));
    }
    template <class T>
    T ReadFixed() {
        T v{};
        if (m_nUsedLength - m_nPosition >= static_cast<int32_t>(sizeof(T))) {
            std::memcpy(&v, m_pData + m_nPosition, sizeof(T));
            m_nPosition += sizeof(T);
        } else {
            ShortRead();
        }
        return v;
    }

    // Makes room for n more bytes at the position; `extra` more must stay free.
    uint8_t* Reserve(int32_t n, int32_t extra = 0);
    void Advance(int32_t n) {
        m_nPosition += n;
        m_nUsedLength = m_nPosition;
    }
    void ShortRead() const;
    void EnsureHeaderBlock();

    bool m_bThrowOnShortRead = false;
    int32_t m_nPosition = kHeaderSize;
    // Kept apart from the position: side by side, the compiler merges their
    // stores into one vector store, which stalls the next field's load.
    int32_t m_nGrowthStep = 1024;
    int32_t m_nUsedLength = kHeaderSize;
    // The most bytes written since the last reset: what Reset must wipe.
    int32_t m_nHighWater = kHeaderSize;
};

// A number at p in the wire's order, which is the machine's.
template <class T>
T NBLoadWire(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// A process-wide sequence counter starting at 1, for senders that do not
// number their messages themselves.
int32_t NextRequestSequence();

// Reads a list that a peer may send as absent: the count -1, which is also how
// peers write an empty one. A list's reader answers false for -1 having read
// the count alone; here that is an absent list and the caller reads on. Any
// other refusal stays false.
template <class List>
bool NBReadListOrAbsent(List& list, CNBReqBuffer& buffer) {
    const bool absent = buffer.IsAbsentListNext();
    const int32_t start = buffer.GetPosition();
    return list.ReadFromReqBuffer(buffer) || (absent && buffer.GetPosition() == start + 4);
}
