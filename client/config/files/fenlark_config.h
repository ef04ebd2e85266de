#pragma once
// What the bug reporter is configured with, shared by its Windows program's
// settings block (fenlark_settings_block.h), its Palm OS configuration
// database (fenlark_config_db.h) and the two dialogs that edit them: the six
// customisable fields, in the order every array and record group below
// uses, and one configuration as both file formats carry it.
//
//     NBFenlarkConfig config;
//     NBLoadFenlarkDefaultValues(config);     // type, severity, reproduced
//     config.m_values[kFenlarkFieldVersion].AppendText("2.1");

#include <cstdint>

#include "common/l_array.h"
#include "common/nb_string.h"

inline constexpr int32_t kFenlarkFieldCount = 6;
inline constexpr int32_t kFenlarkFieldVersion = 3;
// Longest value either file keeps (a short text of the block).
inline constexpr int32_t kFenlarkMaxValueLength = 255;

struct NBFenlarkField {
    // The project's label of the field and the same label as a macro.
    int32_t m_nLabelId;
    const char* m_pLabelMacro;
    // The four-letter code of the project's pop-up item list.
    const char* m_pListCode;
    // The issue field whose required flag the project settings give.
    int32_t m_nIssueFieldId;
    // The name used where a file carries none.
    const char* m_pDefaultName;
    // Offered when a program carries no values; null-terminated.
    const char* const* m_pDefaultValues;
};

extern const NBFenlarkField kFenlarkFields[kFenlarkFieldCount];

// A field's values, in the order the bug reporter shows them: an LList of
// owned NUL-terminated texts (1-based), as the draggable value table
// reorders them in place.
class CNBFenlarkValueList : public LList {
public:
    CNBFenlarkValueList() = default;
    ~CNBFenlarkValueList() override;

    // Copies of the other's texts replace these.
    void CopyFrom(const CNBFenlarkValueList& other);
    void AppendText(const char* text);
    void AppendBytes(const char* bytes, int32_t n);
    // index is 1-based; nothing for an index out of range.
    void ReplaceText(ArrayIndexT index, const char* text);
    void RemoveText(ArrayIndexT index);
    void RemoveAllTexts();
    // Null for an index out of range.
    const char* TextAt(ArrayIndexT index) const { return PtrAt<const char>(index); }
    // Whether a value equals the text, ignoring letter case.
    bool ContainsNoCase(const char* text) const;
};

struct NBFenlarkConfig {
    CNBFenlarkValueList m_values[kFenlarkFieldCount];
    // Each 0 or not 0.
    uint16_t m_freeForm[kFenlarkFieldCount] = {};
    uint16_t m_visible[kFenlarkFieldCount] = {};
    uint16_t m_required[kFenlarkFieldCount] = {};
    CNBString m_names[kFenlarkFieldCount];
    CNBString m_strTitle;
    // Lines end in CR LF, as the edit box shows them.
    CNBString m_strInstructions;
    CNBString m_strPrefix;

    void CopyFrom(const NBFenlarkConfig& other);
    // Both fields' values, flags and names, and the three texts, equal.
    bool Equals(const NBFenlarkConfig& other) const;
};

// The default values of each field replace its values.
void NBLoadFenlarkDefaultValues(NBFenlarkConfig& config);
// The default names, every field visible and none required.
void NBLoadFenlarkDefaultFieldSettings(NBFenlarkConfig& config);
