#pragma once
// Assembles one message of a POP3 multi-line answer (RETR, CAPA) from the
// bytes as they arrive, in pieces of any size. Lines keep their CR LF; a
// leading dot is removed from a stuffed line; the line holding a single dot
// ends the message and the bytes after it are left to the caller (the next
// status line).
//
//     CNBPopMessageReader reader(listSize, GetMaxAttachmentBytes());
//     while (!reader.IsDone()) {
//         const size_t used = reader.Feed(bytes, n);   // rest: after the end line
//     }
//     if (reader.GetLongLineLength() == 0 && !reader.IsOverLimit()) {
//         Process(reader.GetMessage());
//     }
//
// Nothing the server says about the size is trusted: the announced size is
// only a first allocation (at most 1 MiB) and the buffer grows as data
// arrives. A line longer than the line limit, or a message that passes the
// byte limit, is still read to its end line but no longer kept, so the
// exchange can go on with the next message.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CNBPopMessageReader {
public:
    // Characters a line may hold before its LF, its CR counted.
    static constexpr size_t kMaxLineLength = 1001;
    static constexpr size_t kMaxFirstAllocation = size_t{1} << 20;

    CNBPopMessageReader(int64_t announcedSize, int64_t limitBytes);

    // Takes bytes up to and including the end line; returns how many it used.
    size_t Feed(const char* data, size_t n);
    bool IsDone() const { return m_bDone; }

    // The first over-long line's length before its LF (0: none). Its
    // message is not kept.
    size_t GetLongLineLength() const { return m_nLongLine; }
    // The message passed the byte limit and was dropped.
    bool IsOverLimit() const { return m_bOverLimit; }
    // The bytes the message held, also those not kept.
    uint64_t GetReceivedBytes() const { return m_nReceived; }
    const std::string& GetMessage() const { return m_message; }
    std::string& GetMessage() { return m_message; }

private:
    // line: what was kept of it (all of a short one); length: all of it.
    void EndLine(std::string_view line, size_t length);
    bool Keeping() const { return m_nLongLine == 0 && !m_bOverLimit; }

    std::string m_message;
    std::string m_line;        // the line so far, while it is short enough
    size_t m_nLineLength = 0;  // the line's length so far, also when not kept
    size_t m_nLongLine = 0;
    uint64_t m_nReceived = 0;
    uint64_t m_nLimit;
    bool m_bOverLimit = false;
    bool m_bDone = false;
};
