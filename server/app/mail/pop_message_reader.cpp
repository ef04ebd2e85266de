/*
 * Turns a POP3 multi-line answer, fed in pieces of any size, back into the message text. Feed
 * splits at LF and keeps an unfinished line in m_line until its end comes; EndLine then spots the
 * end line, undoes the dot doubling and appends. Feed stops right after the end line and returns
 * the bytes used, so the caller can keep the rest.
 */
#include "server/app/mail/pop_message_reader.h"

#include <algorithm>
#include <cstring>

CNBPopMessageReader::CNBPopMessageReader(int64_t announcedSize, int64_t limitBytes)
    : m_nLimit(limitBytes > 0 ? static_cast<uint64_t>(limitBytes) : 0) {
    // The size is only a hint, capped so that a huge one cannot set the allocation.
    if (announcedSize > 0) {
        m_message.reserve(std::min(static_cast<size_t>(announcedSize) + 1, kMaxFirstAllocation));
    }
}

size_t CNBPopMessageReader::Feed(const char* data, size_t n) {
    size_t used = 0;
    while (used < n && !m_bDone) {
        const char* start = data + used;
        const auto* lf = static_cast<const char*>(std::memchr(start, '\n', n - used));
        const size_t span = lf != nullptr ? static_cast<size_t>(lf - start) : n - used;
        used += span;
        if (lf != nullptr && m_nLineLength == 0) {
            // A whole line in this piece: taken from it without a copy.
            ++used;
            EndLine(std::string_view(start, span), span);
            continue;
        }
        // Only what fits a line is kept; a longer one is counted on.
        if (m_nLineLength <= kMaxLineLength) {
            m_line.append(start, std::min(span, kMaxLineLength + 1 - m_nLineLength));
        }
        m_nLineLength += span;
        if (lf != nullptr) {
            ++used;
            const size_t length = m_nLineLength;
            EndLine(m_line, length);
        }
    }
    m_nReceived += used;
    return used;
}

void CNBPopMessageReader::EndLine(std::string_view line, size_t length) {
    m_nLineLength = 0;
    // Compared before the dots are undone, so a text line sent as "..\r" is not taken for the end.
    if (line == ".\r" || line == ".") {
        m_bDone = true;
        m_line.clear();
        return;
    }
    if (length > kMaxLineLength && m_nLongLine == 0) {
        m_nLongLine = length;
        std::string().swap(m_message);
    }
    if (Keeping()) {
        const size_t skip = line.starts_with("..") ? 1 : 0;
        // One more for the LF: "..dot\r" adds 6 - 1 + 1 = 6 bytes.
        const size_t add = line.size() - skip + 1;
        if (m_nLimit != 0 && m_message.size() + add > m_nLimit) {
            m_bOverLimit = true;
            std::string().swap(m_message);
        } else {
            m_message.append(line.substr(skip));
            m_message.push_back('\n');
        }
    }
    m_line.clear();
}
