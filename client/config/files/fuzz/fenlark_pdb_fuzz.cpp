// libFuzzer target: the bug reporter's Palm OS configuration database reader
// over the input as a whole file, and the writer over what it accepted.

#include <cstddef>
#include <cstdint>

#include "client/config/files/fenlark_config_db.h"
#include "common/files/mem_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CNBMemFile file;
    file.OpenCreate();
    if (size > 0 && file.Write(data, static_cast<int32_t>(size)) != static_cast<int32_t>(size)) {
        return 0;
    }
    file.SeekToStart();
    FenlarkConfigHeader header;
    NBFenlarkConfig config;
    if (ReadFenlarkConfig(file, header, config)) {
        CNBMemFile out;
        out.OpenCreate();
        WriteFenlarkConfig(out, header, config);
    }
    return 0;
}
