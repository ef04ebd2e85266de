#include "serverbase/tables/db_options_tables.h"

#include <array>

std::span<const CDbOptionDefault> GetDbOptionDefaults() {
    static constexpr auto defaults = std::to_array<CDbOptionDefault>({
        {4, "postrill.htm", nullptr},
        {10, "Y", nullptr},
        {15, "10", nullptr},
        {16, "Y", nullptr},
        {17, "Y", nullptr},
        {18, "9", nullptr},
        {19, kFenlarkInDirectory, nullptr},
        {20, "1", nullptr},
        {21, kFenlarkMoveDirectory, nullptr},
        {22, "Y", nullptr},
        {23, "Y", nullptr},
        {28, "Y", nullptr},
        {29, "Y", nullptr},
        {30, "Y", nullptr},
        {31, "Y", nullptr},
        {32, "1", nullptr},
        {33, "128", nullptr},
        {34, "1", nullptr},
        {36, "Y", nullptr},
        {37, "Y", nullptr},
        {38, "Y", nullptr},
        {55, "Y", nullptr},
        {66, "Nimbra", nullptr},
        {71, "3", nullptr},
        {73, "Y", nullptr},
        // An old project without the row keeps the plain sort.
        {74, "N", "Y"},
        {75, "Y", nullptr},
        {76, "2", nullptr},
        {84, "Y", nullptr},
        // A new project has no rows for these two: they read as their
        // defaults until the first save.
        {kDbOptionWaitInitial, "1", nullptr},
        {kDbOptionWaitOther, "20", nullptr},
        {89, "Y", nullptr},
        {90, "3", nullptr},
        {91, "1", nullptr},
        {92, "1", nullptr},
        {93, "7", nullptr},
        {94, "3", nullptr},
        {98, "1", nullptr},
        {100, "Y", nullptr},
        {102, "3", nullptr},
        {104, "3", nullptr},
        {107, "http://localhost/scripts/nbcgi.exe", nullptr},
        {108, "Y", nullptr},
        {109, "Y", nullptr},
        {112, "1", nullptr},
        {118, "25", nullptr},
    });
    return defaults;
}

namespace {

const CDbOptionDefault* FindDefault(int32_t number) {
    for (const CDbOptionDefault& entry : GetDbOptionDefaults()) {
        if (entry.number == number) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

const char* GetDbOptionDefaultText(int32_t number) {
    const CDbOptionDefault* entry = FindDefault(number);
    return entry != nullptr ? entry->stored : "";
}

const char* GetDbOptionNewProjectText(int32_t number) {
    if (number == kDbOptionWaitInitial || number == kDbOptionWaitOther) {
        return nullptr;
    }
    const CDbOptionDefault* entry = FindDefault(number);
    if (entry == nullptr) {
        return "";
    }
    return entry->newProject != nullptr ? entry->newProject : entry->stored;
}

int32_t GetDbOptionStrength(int32_t number) {
    switch (number) {
        case kDbOptionMailImportPassword:
            return 11;
        case kDbOptionWendmerePassword:
            return 7;
        default:
            return 0;
    }
}
