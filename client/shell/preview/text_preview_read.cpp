/*
 * Copies a text file into a memory file in blocks of up to 512 bytes, settling the line ends on
 * the way. The first block is searched for a CR LF pair, and that one answer holds for every later
 * block: bytes pass untouched, or each CR gains an LF.
 */
#include <cstring>

#include "client/shell/preview/text_preview.h"
#include "common/files/mem_file.h"

namespace nb_text_preview_read {

constexpr int32_t kBlockBytes = 512;

bool HoldsCrLf(const char* block, int32_t n) {
    // Stopping one short keeps block[i + 1] inside the block, so a block of a single byte answers
    // false.
    for (int32_t i = 0; i + 1 < n; ++i) {
        if (block[i] == '\r' && block[i + 1] == '\n') {
            return true;
        }
    }
    return false;
}

}  // namespace nb_text_preview_read

void ReadTextFile(const char* path, CNBMemFile& text) {
    using namespace nb_text_preview_read;
    CNBFile file;
    if (path == nullptr || !file.OpenPath(path, kNBOpenRead)) {
        return;
    }
    // The whole file at once: one block of memory, not one per few reads.
    const int64_t length = file.GetLength();
    if (length > 0 && length < INT32_MAX) {
        text.Reserve(static_cast<uint32_t>(length));
    }
    char block[kBlockBytes];
    // A CR may become CR LF: room for every byte twice.
    char converted[2 * kBlockBytes];
    bool first = true;
    bool asItStands = false;
    for (;;) {
        const int32_t got = file.Read(block, kBlockBytes);
        if (got <= 0) {
            break;
        }
        if (first) {
            asItStands = HoldsCrLf(block, got);
            first = false;
        }
        const char* out = block;
        int32_t outBytes = got;
        if (!asItStands && std::memchr(block, '\r', static_cast<size_t>(got)) != nullptr) {
            outBytes = 0;
            for (int32_t i = 0; i < got; ++i) {
                converted[outBytes++] = block[i];
                // The byte after the CR is not looked at, so a CR LF met in this mode becomes CR
                // LF LF.
                if (block[i] == '\r') {
                    converted[outBytes++] = '\n';
                }
            }
            out = converted;
        }
        if (text.Write(out, outBytes) != outBytes) {
            break;
        }
    }
    file.Close();
}
