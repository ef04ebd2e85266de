#include "messages/files/file_names.h"

#include <cstdint>

namespace {

bool IsNameSeparator(char c) {
    return c == '\\' || c == '/';
}

// The text after the last separator, the whole text when there is none.
CNBString LastNameComponent(const CNBString& path) {
    const int32_t n = path.GetLength();
    int32_t start = n;
    while (start > 0 && !IsNameSeparator(path.GetAt(start - 1))) {
        --start;
    }
    return CNBString(path.GetText() + start, n - start);
}

}  // namespace

CNBString AttachmentNameFromDisplayName(const CNBString& displayName) {
    return LastNameComponent(displayName);
}

bool IsPlainImageName(const CNBString& name) {
    if (name.IsEmpty() || name == "..") {
        return false;
    }
    // Every byte the message carried, so no separator hides behind a NUL.
    for (int32_t i = 0; i < name.GetLength(); ++i) {
        if (IsNameSeparator(name.GetAt(i))) {
            return false;
        }
    }
    return true;
}

CNBString ReportResultDisplayName(const CNBString& prefix, const CNBString& path) {
    CNBString name(prefix);
    name.AppendString(LastNameComponent(path));
    return name;
}
