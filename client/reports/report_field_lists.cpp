// Which lists of the project's lookup stand behind a report field, so that
// the pages offering the field's values refill when one of them changed.

#include <cstdint>

#include "client/reports/report_sorting_tabs.h"
#include "model/fields/field_definition.h"

namespace {

constexpr int32_t kChangeTestConfigs = 0x1;
constexpr int32_t kChangeUsers = 0x4;
constexpr int32_t kChangeTypes = 0x10;
constexpr int32_t kChangePriorities = 0x40;
constexpr int32_t kChangeProducts = 0x80;
constexpr int32_t kChangeReproduced = 0x100;
constexpr int32_t kChangeComponents = 0x200;
constexpr int32_t kChangeSeverities = 0x400;
constexpr int32_t kChangeDispositions = 0x800;
constexpr int32_t kChangeVersions = 0x4000;
constexpr int32_t kChangeUserNames = 0x20000000;

// The custom event fields start at this number of their own.
constexpr int32_t kFirstCustomEventField = 300;

int32_t ListFlagsOfField(int32_t field) {
    if (IsEventFieldKey(field)) {
        const int32_t own = FieldKeyFieldId(field);
        if (own == 1 || own == 6) {
            return kChangeUsers | kChangeUserNames;
        }
        return own == 7 || own >= kFirstCustomEventField ? kChangeVersions : 0;
    }
    switch (field) {
        case 3:
            return kChangeProducts;
        case 4:
            return kChangeTypes;
        case 5:
            return kChangePriorities;
        case 9:
        case 28:
        case 51:
        case 53:
        case 101:
        case 102:
        case 104:
            return kChangeUsers | kChangeUserNames;
        case 11:
            return kChangeReproduced;
        case 12:
            return kChangeVersions;
        case 13:
            return kChangeTestConfigs;
        case 24:
            return kChangeComponents;
        case 33:
            return kChangeSeverities;
        case 43:
            return kChangeDispositions;
        case 44:
            // Its values are the security groups, kept with the users.
            return kChangeUsers;
        default:
            return 0;
    }
}

}  // namespace

bool NBReportFieldListChanged(int32_t field, int32_t change) {
    return (ListFlagsOfField(field) & change) != 0;
}
