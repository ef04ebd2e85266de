/*
 * Checks and loads icon files in two independent steps. The check reads just the two headers and
 * fills in a message for the user, while the load reads the whole file up to a limit and does not
 * look at its format. A caller that wants a valid icon therefore has to run the check before the
 * load. Both refuse anything but a regular file before opening it.
 */
#include "client/config/workflow/event_icon_bitmap.h"

#include <sys/stat.h>

#include <cstdint>
#include <vector>

#include "common/files/fs_helpers.h"
#include "common/files/nb_bitmap.h"
#include "common/files/nb_file.h"
#include "common/nb_string.h"

namespace {

// Joins the bytes as unsigned values, lowest first, and only then makes the result signed: F0 FF
// FF FF becomes -16, the height of a top-down icon.
int32_t EventIconLittle32(const uint8_t* bytes) {
    return static_cast<int32_t>(
        static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
        static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

// A pipe or device would block the read or never end.
bool IsEventIconRegularFile(const char* path) {
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file passes.
    return path != nullptr && path[0] != '\0' && stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool ValidateEventIconBitmap(const char* path, CNBString& message) {
    // Set first so that each early return carries it; the size fault replaces it and success
    // clears it.
    message = kEventIconNotBitmapText;
    if (!IsEventIconRegularFile(path)) {
        return false;
    }
    CNBFile file(path);
    if (!file.OpenRead()) {
        return false;
    }
    constexpr int32_t kRead = kEventIconFileHeaderBytes + kEventIconInfoHeaderBytes;
    uint8_t header[kRead] = {};
    const int32_t got = file.Read(header, kRead);
    const int64_t length = file.GetLength();
    file.Close();
    if (got != kRead || header[0] != 'B' || header[1] != 'M') {
        return false;
    }
    // The info header's own size: a larger (newer) header is fine as long
    // as the file holds all of it.
    const int64_t infoBytes = static_cast<uint32_t>(EventIconLittle32(header + 14));
    // The size is held as unsigned in 64 bits, so a huge value neither turns negative nor
    // overflows when 14 is added.
    if (infoBytes < kEventIconInfoHeaderBytes || length < kEventIconFileHeaderBytes + infoBytes) {
        return false;
    }
    const int32_t width = EventIconLittle32(header + 18);
    const int32_t height = EventIconLittle32(header + 22);
    if (width != kEventIconSide || (height != kEventIconSide && height != -kEventIconSide)) {
        message = "The selected bitmap is not the right size. It must be ";
        message.AppendInt(kEventIconSide);
        message += " x ";
        message.AppendInt(kEventIconSide);
        message += " pixels.";
        return false;
    }
    message.Empty();
    return true;
}

bool LoadEventIconBitmap(const char* path, CNBBitmap& icon) {
    if (!IsEventIconRegularFile(path)) {
        return false;
    }
    CNBFile file(path);
    if (!file.OpenRead()) {
        return false;
    }
    // One byte more than allowed tells a file that is too large, whatever
    // its length said a moment before.
    std::vector<uint8_t> bytes(kEventIconMaxFileBytes + 1);
    int32_t total = 0;
    // A read may return less than asked, so it repeats until the buffer is full or nothing more
    // comes. A full buffer means 65537 bytes, one too many.
    while (total < static_cast<int32_t>(bytes.size())) {
        const int32_t got =
            file.Read(bytes.data() + total, static_cast<int32_t>(bytes.size()) - total);
        if (got <= 0) {
            break;
        }
        total += got;
    }
    const bool failed = file.HasError();
    file.Close();
    if (failed || total <= 0 || total > kEventIconMaxFileBytes) {
        return false;
    }
    CNBString name;
    GetFileNamePart(path, name);
    // Built apart from the caller's icon, which stays untouched on the returns above.
    CNBBitmap loaded;
    loaded.Append(bytes.data(), total);
    loaded.SetName(name.GetText());
    return icon.CopyFrom(loaded);
}
