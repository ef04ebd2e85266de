#include "client/shell/base/string_table.h"

#include <algorithm>
#include <iterator>

#include "common/nb_string.h"

namespace {

struct StringResource {
    int32_t id;
    const char* text;
};

// In id order.
constexpr StringResource kStrings[] = {
    {kStringNoConnection, "There is not a connection with the server."},
    {kStringModeAdd, "Add "},
    {kStringModeEdit, "Edit "},
    {kStringModeView, "View "},
};

static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const StringResource& a, const StringResource& b) {
                                 return a.id < b.id;
                             }));

}  // namespace

const char* NBFindStringResource(int32_t id) {
    const auto* found = std::lower_bound(
        std::begin(kStrings), std::end(kStrings), id,
        [](const StringResource& entry, int32_t wanted) { return entry.id < wanted; });
    return found != std::end(kStrings) && found->id == id ? found->text : nullptr;
}

bool NBLoadStringResource(int32_t id, CNBString& text) {
    const char* found = NBFindStringResource(id);
    text = found != nullptr ? found : "";
    return found != nullptr;
}
