// Small pieces the web forms share: the column codes of a list form, the
// command-rights list, a name text split into its parts and the user-text
// check of a record form.

#include <cctype>
#include <cstring>

#include "common/dropdown_data.h"
#include "model/items/security.h"
#include "server/sessions/user_session.h"

int32_t CNBUserSession::GetColumnCode(int32_t column) {
    return column >= 0 && column <= 9 ? NBKindCode("COL0") + column : 0;
}

void CNBUserSession::FillCommandRightsList(CNBListboxData& list, const CSecurity& names,
                                           const CHVLookup* lookup) {
    for (int32_t number = 1; number <= CSecurity::kCommandCount; ++number) {
        CNBString name;
        const bool named = names.GetCommandName(number, name, lookup);
        list.InsertItem(-1, number, named ? 0 : 1, name.GetText());
    }
}

void CNBUserSession::SplitNameText(char* text, char*& first, char*& second) {
    first = nullptr;
    second = nullptr;
    if (text == nullptr) {
        return;
    }
    first = text;
    // Every ':' ends a part; the first blank ends the first part.
    const size_t length = std::strlen(text);
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == ':') {
            text[i] = '\0';
        } else if (text[i] == ' ') {
            text[i] = '\0';
            if (text[i + 1] != '\0') {
                second = text + i + 1;
            }
            break;
        }
    }
    if (second != nullptr || *text == '\0') {
        return;
    }
    int32_t letters = 0;
    int32_t digits = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        letters += std::isalpha(c) != 0 ? 1 : 0;
        digits += std::isdigit(c) != 0 ? 1 : 0;
    }
    // A number alone is the second part, as a record number is.
    if (digits > letters) {
        second = first;
        first = nullptr;
    }
}

bool CNBUserSession::CheckUserText(const CItemToZaziz&, CNBString& text, bool& flag) {
    text.Empty();
    flag = false;
    return true;
}
