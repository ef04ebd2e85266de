#include "server/app/mail/pop_message_reader.h"

#include <algorithm>
#include <cstring>

CNBPopMessageReader::CNBPopMessageReader(int64_t announcedSize, int64_t limitBytes)
    : m_nLimit(limitBytes > 0 ? static_cast<uint64_t>(limitBytes) : 0) {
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
        // Only what fits a line is kept; a longer one is counted on.
        if (m_nLineLength <= kMaxLineLength) {
            m_line.append(start, std::min(span, kMaxLineLength + 1 - m_nLineLength));
        }
        m_nLineLength += span;
        used += span;
        if (lf != nullptr) {
            ++used;
            EndLine();
        }
    }
    m_nReceived += used;
    return used;
}

void CNBPopMessageReader::EndLine() {
    const size_t length = m_nLineLength;
    m_nLineLength = 0;
    if (m_line == ".\r" || m_line == ".") {
        m_bDone = true;
        m_line.clear();
        return;
    }
    if (length > kMaxLineLength && m_nLongLine == 0) {
        m_nLongLine = length;
        std::string().swap(m_message);
    }
    if (Keeping()) {
        const size_t skip = m_line.compare(0, 2, "..") == 0 ? 1 : 0;
        const size_t add = m_line.size() - skip + 1;
        if (m_nLimit != 0 && m_message.size() + add > m_nLimit) {
            m_bOverLimit = true;
            std::string().swap(m_message);
        } else {
            m_message.append(m_line, skip, std::string::npos);
            m_message.push_back('\n');
        }
    }
    m_line.clear();
}
