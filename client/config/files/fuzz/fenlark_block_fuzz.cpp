// libFuzzer target: the search for the bug reporter's program settings block
// and its reader over the input as a program file, then the rewrite of a
// block that was read.

#include <cstddef>
#include <cstdint>

#include "client/config/files/fenlark_settings_block.h"
#include "common/files/mem_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CNBMemFile file;
    file.OpenCreate();
    if (size > 0 && file.Write(data, static_cast<int32_t>(size)) != static_cast<int32_t>(size)) {
        return 0;
    }
    file.SeekToStart();
    NBFenlarkBlockPlace place;
    if (!FindFenlarkSettingsBlock(file, place) || !place.m_bFound) {
        return 0;
    }
    NBFenlarkConfig config;
    uint16_t version = 0;
    if (ReadFenlarkSettingsBlock(file, place, config, version) == ENBFenlarkBlockRead::kRead) {
        WriteFenlarkSettingsBlock(file, place, version, config);
    }
    return 0;
}
