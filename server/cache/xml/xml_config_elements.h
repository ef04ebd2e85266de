#pragma once
// The elements of a test configuration in the interchange file and the
// configuration fields they stand for, in the writer's order: one list for
// the writer and the import.

#include <cstdint>

#include "model/users/system.h"

struct SXmlConfigText {
    const char* name;
    int32_t field;
};
inline constexpr SXmlConfigText kXmlConfigTexts[] = {
    {"model", 3},
    {"brand", 2},
    {"operating-system", 6},
    {"os-version", 7},
    {"cpu-type", 4},
    {"processor-clock-speed-in-mhz", 5},
    {"ram-in-mb", 8},
    {"rom-in-mb", 9},
    {"video-controller", 12},
    {"hard-disk-type", 10},
    {"hard-disk-size-in-mb", 11},
};

// The devices: a presence flag and a model text each.
struct SXmlConfigDevice {
    const char* name;
    int32_t field;
    CSystem::Device device;
};
inline constexpr SXmlConfigDevice kXmlConfigDevices[] = {
    {"cdrom", 14, CSystem::kCdRom},
    {"modem", 16, CSystem::kModem},
    {"printer", 17, CSystem::kPrinter},
    {"scanner", 15, CSystem::kScanner},
};
