/*
 * Cuts a private copy of a line in place: each cutting delimiter becomes a NUL and the offset
 * behind it is noted, so fetching a field means measuring from a stored offset to the next NUL.
 * SetText has to come before GetNextField, which finds no fields after Clear.
 */
#include "common/delimited_line_splitter.h"

#include <cstring>
#include <new>

#include "common/log_hook.h"

void CDelimitedLineSplitter::Clear() {
    m_pLine.reset();
    m_nLength = 0;
    m_nCurrentField = 0;
    m_nFieldCount = 0;
}

void CDelimitedLineSplitter::SetText(const char* text, int32_t length, bool honourQuotes) {
    try {
        Clear();
        if (text == nullptr || length < 0) {
            return;
        }
        m_pLine.reset(new (std::nothrow) char[static_cast<size_t>(length) + 1]);
        if (!m_pLine) {
            return;
        }
        std::memcpy(m_pLine.get(), text, static_cast<size_t>(length));
        m_pLine[length] = '\0';
        m_nLength = length;
        Split(honourQuotes);
    } catch (...) {
        LogUnexpectedError(kLogError, "CDelimitedLineSplitter::SetText");
        Clear();
    }
}

void CDelimitedLineSplitter::Split(bool honourQuotes) {
    char* line = m_pLine.get();
    bool insideQuotes = false;
    m_fieldStarts[0] = 0;
    m_nFieldCount = 1;
    for (int32_t position = 0; position < m_nLength; ++position) {
        const char c = line[position];
        if (honourQuotes && c == '"') {
            insideQuotes = !insideQuotes;
        } else if (c == m_cDelimiter && !insideQuotes && m_nFieldCount < m_nMaxFields) {
            // For "a\tb" this puts a NUL at 1 and notes start 2; once the field limit is reached,
            // later delimiters stay as text.
            line[position] = '\0';
            m_fieldStarts[m_nFieldCount++] = position + 1;
        }
    }
}

bool CDelimitedLineSplitter::GetNextField(CNBString& target) {
    target.Empty();
    if (m_nCurrentField >= m_nFieldCount) {
        return false;
    }
    const int32_t start = m_fieldStarts[m_nCurrentField++];
    const char* field = m_pLine.get() + start;
    // After a trailing delimiter the start equals the line length, so the bound is 0 and the field
    // is empty.
    target.AppendText(field,
                      static_cast<int32_t>(strnlen(field, static_cast<size_t>(m_nLength - start))));
    return true;
}
