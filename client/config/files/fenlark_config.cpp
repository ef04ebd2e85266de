/*
 * Holds the default field table and the operations on value lists and whole configurations. A list
 * entry is a malloc'd text whose pointer sits in an LList slot, so the list methods free the text
 * before its slot is dropped or overwritten. Copying, comparing and loading defaults walk the
 * fields by index, and that index also picks the row of the field table.
 */
#include "client/config/files/fenlark_config.h"

#include <strings.h>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

const char* const kFenlarkTypeValues[] = {"Crash - Data Loss",       "Crash - No Data Loss",
                                          "Incorrect Functionality", "Cosmetic",
                                          "Feature Request",         nullptr};
const char* const kFenlarkSeverityValues[] = {"Causes Crash", "No Workaround", "Workaround",
                                              "Cosmetic", nullptr};
const char* const kFenlarkReproducedValues[] = {"Always",    "Sometimes",    "Rarely",
                                                "Could Not", "I Didn't Try", nullptr};
// Even a field without defaults needs the null entry, because the loader reads the first entry to
// decide whether to stop.
const char* const kFenlarkNoValues[] = {nullptr};

// Copies n bytes and adds the NUL itself, so the source need not be terminated. The caller owns
// the result and must release it with free, not delete.
char* FenlarkCopyBytes(const char* bytes, size_t n) {
    auto* copy = static_cast<char*>(std::malloc(n + 1));
    if (copy == nullptr) {
        throw std::bad_alloc();
    }
    std::memcpy(copy, bytes, n);
    copy[n] = '\0';
    return copy;
}

}  // namespace

const NBFenlarkField kFenlarkFields[kFenlarkFieldCount] = {
    {26008, "%TYPE_L%", "type", 4, "Type", kFenlarkTypeValues},
    {26014, "%SEVR_L%", "sevr", 33, "Severity", kFenlarkSeverityValues},
    {26011, "%PROD_L%", "prod", 3, "Product", kFenlarkNoValues},
    {26022, "%VERS_L%", "vrsn", 12, "Version", kFenlarkNoValues},
    {26024, "%REPR_L%", "rpro", 11, "Reproduced", kFenlarkReproducedValues},
    {26012, "%COMP_L%", "comp", 24, "Component", kFenlarkNoValues},
};

CNBFenlarkValueList::~CNBFenlarkValueList() {
    RemoveAllTexts();
}

void CNBFenlarkValueList::CopyFrom(const CNBFenlarkValueList& other) {
    // Without this test a self-copy would free the very texts it is about to copy.
    if (&other == this) {
        return;
    }
    RemoveAllTexts();
    for (ArrayIndexT i = 1; i <= other.GetCount(); ++i) {
        AppendText(other.TextAt(i));
    }
}

void CNBFenlarkValueList::AppendText(const char* text) {
    AppendBytes(text, text == nullptr ? 0 : static_cast<int32_t>(std::strlen(text)));
}

void CNBFenlarkValueList::AppendBytes(const char* bytes, int32_t n) {
    char* copy = FenlarkCopyBytes(bytes, n > 0 ? static_cast<size_t>(n) : 0);
    // Only an accepted append hands the copy over to the list; a refused one has no owner and is
    // freed here.
    if (!AppendItem(reinterpret_cast<ListValue>(copy))) {
        std::free(copy);
    }
}

void CNBFenlarkValueList::ReplaceText(ArrayIndexT index, const char* text) {
    if (index < 1 || index > GetCount()) {
        return;
    }
    // Copied before the old text is freed, so text may point into the entry being replaced, and a
    // failed allocation leaves the list as it was.
    char* copy = FenlarkCopyBytes(text, text == nullptr ? 0 : std::strlen(text));
    std::free(PtrAt<char>(index));
    SetItem(index, reinterpret_cast<ListValue>(copy));
}

void CNBFenlarkValueList::RemoveText(ArrayIndexT index) {
    if (index < 1 || index > GetCount()) {
        return;
    }
    // The slot holds the only pointer to the text, so the free has to come before the removal.
    std::free(PtrAt<char>(index));
    RemoveItems(1, index);
}

void CNBFenlarkValueList::RemoveAllTexts() {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        std::free(PtrAt<char>(i));
    }
    RemoveAllItems();
}

bool CNBFenlarkValueList::ContainsNoCase(const char* text) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        if (::strcasecmp(TextAt(i), text) == 0) {
            return true;
        }
    }
    return false;
}

void NBFenlarkConfig::CopyFrom(const NBFenlarkConfig& other) {
    if (&other == this) {
        return;
    }
    for (int32_t field = 0; field < kFenlarkFieldCount; ++field) {
        m_values[field].CopyFrom(other.m_values[field]);
        m_freeForm[field] = other.m_freeForm[field];
        m_visible[field] = other.m_visible[field];
        m_required[field] = other.m_required[field];
        m_names[field] = other.m_names[field];
    }
    m_strTitle = other.m_strTitle;
    m_strInstructions = other.m_strInstructions;
    m_strPrefix = other.m_strPrefix;
}

bool NBFenlarkConfig::Equals(const NBFenlarkConfig& other) const {
    for (int32_t field = 0; field < kFenlarkFieldCount; ++field) {
        const CNBFenlarkValueList& mine = m_values[field];
        const CNBFenlarkValueList& theirs = other.m_values[field];
        // Flags are compared as set or clear, because a file may supply any non-zero number: 1 and
        // 255 are equal here. Equal counts also let the loop below index both lists with one i.
        if (mine.GetCount() != theirs.GetCount() ||
            (m_freeForm[field] != 0) != (other.m_freeForm[field] != 0) ||
            (m_visible[field] != 0) != (other.m_visible[field] != 0) ||
            (m_required[field] != 0) != (other.m_required[field] != 0) ||
            !(m_names[field] == other.m_names[field])) {
            return false;
        }
        for (ArrayIndexT i = 1; i <= mine.GetCount(); ++i) {
            // Order and letter case both matter: the same values in another order make the
            // configurations differ.
            if (std::strcmp(mine.TextAt(i), theirs.TextAt(i)) != 0) {
                return false;
            }
        }
    }
    return m_strTitle == other.m_strTitle && m_strInstructions == other.m_strInstructions &&
           m_strPrefix == other.m_strPrefix;
}

// Product, Version and Component have no defaults, so their lists end up empty. Flags, names and
// the three texts stay untouched.
void NBLoadFenlarkDefaultValues(NBFenlarkConfig& config) {
    for (int32_t field = 0; field < kFenlarkFieldCount; ++field) {
        config.m_values[field].RemoveAllTexts();
        for (const char* const* value = kFenlarkFields[field].m_pDefaultValues; *value != nullptr;
             ++value) {
            config.m_values[field].AppendText(*value);
        }
    }
}

// Leaves the values and the free-form flags alone, so a full reset of the fields takes more than
// this call.
void NBLoadFenlarkDefaultFieldSettings(NBFenlarkConfig& config) {
    for (int32_t field = 0; field < kFenlarkFieldCount; ++field) {
        config.m_names[field] = kFenlarkFields[field].m_pDefaultName;
        config.m_visible[field] = 1;
        config.m_required[field] = 0;
    }
}
