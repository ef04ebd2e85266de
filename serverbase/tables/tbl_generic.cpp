/*
 * Converts id lists and field security lists to the text kept in table columns and back. Both
 * readers split with ForEachPiece and convert with ReadNumberToken, so they treat doubled
 * separators and stray words alike. The writers print ids and fields unsigned, except for ids in
 * the comma form, and the readers narrow through 32 bits, so a negative value survives the round
 * trip.
 */
#include "serverbase/tables/tbl_generic.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "common/adv_dynamic_array.h"
#include "common/l_array.h"
#include "model/fields/field_security.h"

namespace {

// Calls visit for every non-empty piece of the text between separators.
template <class Visit>
void ForEachPiece(std::string_view text, char separator, Visit&& visit) {
    // After the last piece start becomes size + 1, which ends the loop; for "12  7" the empty
    // piece between the blanks is passed over.
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        // Callers rely on pieces being non-empty: ReadNumberToken looks at the first character.
        if (end > start) {
            visit(text.substr(start, end - start));
        }
        start = end + 1;
    }
}

// The number a stored token holds. A token counts when it converts to a
// non-zero number or begins with "0"; others (words, stray signs) do not.
bool ReadNumberToken(std::string_view token, int64_t& value) {
    // strtoll needs a closing NUL, which a view into a longer text lacks.
    const std::string copy(token);
    value = std::strtoll(copy.c_str(), nullptr, 10);
    // strtoll gives 0 for both "0" and "abc"; the first character tells them apart.
    return value != 0 || token.front() == '0';
}

}  // namespace

bool CTblGeneric::IDListToText(const LArray* ids, CNBString& target, int32_t maxLength,
                               char separatorChar) {
    // A null list leaves the target's old text in place, whereas an empty list clears it.
    if (ids == nullptr) {
        return false;
    }
    target.Empty();
    char number[16];
    const ArrayIndexT count = ids->GetCount();
    for (ArrayIndexT index = 1; index <= count; ++index) {
        int32_t id = 0;
        ids->GetItem(index, &id);
        // The blank form writes -1 as 4294967295, the comma form as -1.
        const int32_t length =
            separatorChar == ' '
                ? std::snprintf(number, sizeof number, "%u", static_cast<uint32_t>(id))
                : std::snprintf(number, sizeof number, "%d", id);
        const int32_t separator = target.IsEmpty() ? 0 : 1;
        // A cut number would read back as another id: stop at the last whole one.
        if (target.GetLength() + separator + length > maxLength) {
            // With a limit of 5, the ids 12, 0, 7 stop at "12 0": adding " 7" would make 6
            // characters.
            return true;
        }
        if (separator != 0) {
            target.AppendChar(separatorChar);
        }
        target.AppendText(number, length);
    }
    return false;
}

LArray* CTblGeneric::TextToIDList(const char* text, LArray* ids, char separator) {
    if (text == nullptr || ids == nullptr) {
        return ids;
    }
    ForEachPiece(text, separator, [ids](std::string_view token) {
        int64_t value = 0;
        if (ReadNumberToken(token, value)) {
            // 4294967295 does not fit a signed 32-bit id, so it is read as 64 bits and wraps back
            // to -1.
            const int32_t id = static_cast<int32_t>(static_cast<uint32_t>(value));
            ids->InsertItems(1, kArrayLastIndex, &id);
        }
    });
    return ids;
}

std::unique_ptr<CAdvDynamicArray> CTblGeneric::NewIDArrayFromText(const char* text) {
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    TextToIDList(text, ids.get());
    return ids;
}

void CTblGeneric::FieldSecurityListToText(const CFieldSecurityList* list, CNBString& target) {
    target.Empty();
    if (list == nullptr) {
        return;
    }
    for (int32_t index = 1; index <= list->GetCount(); ++index) {
        const CFieldSecurity* entry = list->GetAt(static_cast<ArrayIndexT>(index));
        if (entry == nullptr) {
            continue;
        }
        // Tests the text and not the index, so null entries at the front leave no leading comma.
        if (!target.IsEmpty()) {
            target.Append(", ");
        }
        target.AppendUnsigned(static_cast<uint32_t>(entry->m_nField));
        target.AppendChar(' ');
        target.AppendShort(entry->m_nSettingKind);
        target.AppendChar(' ');
        target.AppendShort(entry->m_nAccessLevel);
    }
}

std::unique_ptr<CFieldSecurityList> CTblGeneric::TextToFieldSecurityList(const char* text) {
    auto list = std::make_unique<CFieldSecurityList>();
    if (text == nullptr) {
        return list;
    }
    ForEachPiece(text, ',', [&list](std::string_view entry) {
        // Numbers missing from an entry stay 0: "12 1" gives field 12, kind 1, level 0. Tokens
        // after the third are ignored.
        int64_t numbers[3] = {0, 0, 0};
        int32_t read = 0;
        ForEachPiece(entry, ' ', [&numbers, &read](std::string_view token) {
            // A token that does not count reads as 0.
            if (read < 3) {
                ReadNumberToken(token, numbers[read++]);
            }
        });
        list->SetAccessLevel(static_cast<int32_t>(static_cast<uint32_t>(numbers[0])),
                             static_cast<int16_t>(numbers[1]), static_cast<int16_t>(numbers[2]));
    });
    return list;
}
