#pragma once
// CNBReqBuffer: a message in memory. An 11-byte header (marker "g", int32
// sequence, int16 type, int32 flags; little-endian) followed by typed fields
// appended in order and read back in the same order. Reading past the end
// yields 0 and empty texts and leaves the position, so a short message is
// handled with zero values rather than an error.

#include <cstdint>

#include "common/nb_buffer.h"

class CNBString;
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
    // Zero-filled block, marker "g", type 0; position and length 11.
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
    void WriteByte(uint8_t v);
    void WriteShort(int16_t v);
    void WriteLong(int32_t v);
    void WriteDouble(double v);
    void AppendCounted(const void* bytes, int32_t n);
    // A missing text is written as count 0.
    void WriteString(const char* text);
    void WriteNBString(const CNBString& s);
    void WriteDropdownData(const CNBDropdownData* data);
    void WriteListboxData(const CNBListboxData* data);

    // Short reads give zeros and leave the position; ReadBytes then answers 0.
    int32_t ReadBytes(void* target, int32_t n);
    uint8_t ReadByte();
    int16_t ReadShort();
    int32_t ReadLong();
    double ReadDouble();
    void ReadString(CNBString& s);
    bool ReadDropdownData(CNBDropdownData& data);
    bool ReadListboxData(CNBListboxData& data);
    // Create the object and let it read itself; on failure none is stored.
    void ReadNewDropdownData(CNBDropdownData** target);
    void ReadNewListboxData(CNBListboxData** target);

    // Takes a received message; 0 for 10 bytes or fewer, and for a marker
    // other than "g" (the bytes are kept then).
    int32_t LoadReceived(const void* bytes, int32_t n);
    // Used bytes whose lowest bit is 1: the frame checksum.
    int32_t CountOddBytes() const;
    bool IsEqual(const CNBReqBuffer& other) const;

    int32_t GetPosition() const { return m_nPosition; }
    void SetPosition(int32_t position) { m_nPosition = position; }
    // Back to the first body byte, for reading what was written.
    void RewindToBody() { m_nPosition = kHeaderSize; }
    int32_t GetRemaining() const;
    // Whether the rest of the message can hold count items of at least
    // bytesEach bytes; counts read from a message are checked with it before
    // anything is reserved or created.
    bool CanHold(int64_t count, int32_t bytesEach) const;
    void SetGrowthStep(int32_t step) { m_nGrowthStep = step > 0 ? step : 1024; }
    int32_t GetGrowthStep() const { return m_nGrowthStep; }
    void SetThrowOnShortRead(bool on) { m_bThrowOnShortRead = on; }

private:
    // Makes room for n more bytes at the position; `extra` more must stay free.
    uint8_t* Reserve(int32_t n, int32_t extra = 0);
    void Advance(int32_t n);
    void ShortRead() const;
    void EnsureHeaderBlock();

    bool m_bThrowOnShortRead = false;
    int32_t m_nPosition = kHeaderSize;
    int32_t m_nUsedLength = kHeaderSize;
    int32_t m_nGrowthStep = 1024;
};

// A process-wide sequence counter starting at 1, for senders that do not
// number their messages themselves.
int32_t NextRequestSequence();
