// libFuzzer target: the bug-file reader over the input as a whole file, in
// the incoming folder's mode, with a small attachment limit so that both the
// refused and the read attachment paths are reached.

#include <cstddef>
#include <cstdint>

#include "common/files/mem_file.h"
#include "common/log_hook.h"
#include "server/upgrade/fenlark_importer.h"

namespace {

void Quiet(int32_t, const char*, int32_t, const char*, const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const NBLogHook previous = SetLogServerMessageHook(Quiet);
    (void)previous;
    CNBMemFile file;
    file.OpenCreate();
    if (size > 0 && file.Write(data, static_cast<int32_t>(size)) != static_cast<int32_t>(size)) {
        return 0;
    }
    file.SeekToStart();
    CFenlarkImporter importer;
    importer.SetSource(-1, CFenlarkImporter::kModeFolder, "fuzz.bug");
    importer.SetMaxAttachmentBytes(4096);
    SFenlarkBugFile out;
    importer.LoadBugInfoFromFile(file, out);
    return 0;
}
