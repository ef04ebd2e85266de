#pragma once
// CDelimitedLineSplitter: one line of an import file cut into its fields.
// The splitter keeps its own copy of the line and cuts it in place. With the
// quote flag a delimiter between double quotes stays in its field, and the
// quotes stay too; the last field the splitter cuts (the 128th unless set
// otherwise) takes the rest of the line.
//
//     CDelimitedLineSplitter splitter;          // TAB-delimited
//     splitter.SetText(line, length, true);
//     CNBString field;
//     while (splitter.GetNextField(field)) { ... }

#include <cstdint>
#include <memory>

#include "common/nb_string.h"

class CDelimitedLineSplitter {
public:
    static constexpr int16_t kMaxFields = 128;
    // The import preview cuts at up to 128 delimiters, so 129 fields.
    static constexpr int16_t kFieldCapacity = 129;

    CDelimitedLineSplitter() = default;
    CDelimitedLineSplitter(const CDelimitedLineSplitter&) = delete;
    CDelimitedLineSplitter& operator=(const CDelimitedLineSplitter&) = delete;

    void SetDelimiter(char delimiter) { m_cDelimiter = delimiter; }
    // The most fields SetText cuts, 1 to kFieldCapacity.
    void SetMaxFields(int16_t n) {
        m_nMaxFields = n < 1 ? 1 : n > kFieldCapacity ? kFieldCapacity : n;
    }
    // Replaces the line by a copy of `length` bytes of the text and splits it;
    // an empty line is one empty field. Nothing is split for a null text, a
    // negative length or a copy that cannot be allocated.
    void SetText(const char* text, int32_t length, bool honourQuotes);
    // The current field into the target (emptied first), then the next one;
    // false when no field is left.
    bool GetNextField(CNBString& target);
    void Rewind() { m_nCurrentField = 0; }
    void Clear();
    int16_t GetFieldCount() const { return m_nFieldCount; }

private:
    void Split(bool honourQuotes);

    int16_t m_nCurrentField = 0;
    int16_t m_nFieldCount = 0;
    // Offsets into the copy, so the table never points at a freed block.
    int32_t m_fieldStarts[kFieldCapacity] = {};
    int16_t m_nMaxFields = kMaxFields;
    char m_cDelimiter = '\t';
    std::unique_ptr<char[]> m_pLine;
    int32_t m_nLength = 0;
};
