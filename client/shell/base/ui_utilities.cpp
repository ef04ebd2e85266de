#include "client/shell/base/ui_utilities.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "common/files/nb_file.h"
#include "common/nb_string.h"

uint32_t DateToSeconds1904(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                           int32_t second) {
    static constexpr int32_t kDaysBeforeMonth[] = {0,   31,  59,  90,  120, 151,
                                                   181, 212, 243, 273, 304, 334};
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1904 || year > 2040) {
        return 0xFFFFFFFFu;
    }
    const int64_t y = year - 1904;
    int64_t days = 365 * y + y / 4;
    if (y % 4 != 0) {
        ++days;
    } else if (month >= 3) {
        ++days;
    }
    days += kDaysBeforeMonth[month - 1] + day - 1;
    // Counted in 64 bits: late on the last day that fits, the seconds no
    // longer do.
    const int64_t seconds = ((days * 24 + hour) * 60 + minute) * 60 + second;
    if (seconds < 0 || seconds > int64_t{UINT32_MAX}) {
        return 0;
    }
    return static_cast<uint32_t>(seconds);
}

void GetLocalTimeSeconds(uint32_t* seconds) {
    if (seconds == nullptr) {
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    *seconds = DateToSeconds1904(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                 local.tm_hour, local.tm_min, local.tm_sec);
}

uint32_t TickCount60() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    return static_cast<uint32_t>(static_cast<uint64_t>(ms) * 6 / 100);
}

void IntToDecimalText(int32_t value, char* buffer) {
    std::snprintf(buffer, 12, "%" PRId32, value);
}

int32_t WritePascalString(CNBFile& file, const char* text) {
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    const auto n = static_cast<uint8_t>(length > 255 ? 255 : length);
    if (file.Write(&n, 1) != 1 || (n > 0 && file.Write(text, n) != n)) {
        return 0;
    }
    return 1;
}

int32_t ReadPascalString(CNBFile& file, char* buffer, int16_t maxLength) {
    uint8_t n = 0;
    if (file.Read(&n, 1) != 1 || n > maxLength) {
        return 0;
    }
    if (n > 0 && file.Read(buffer, n) != n) {
        buffer[0] = '\0';
        return 0;
    }
    for (int32_t i = 0; i < n; ++i) {
        if (buffer[i] == '\0') {
            buffer[i] = ' ';
        }
    }
    buffer[n] = '\0';
    return 1;
}

void ConvertLoneCRToCRLF(CNBString& text) {
    const char* bytes = text.GetText();
    const int32_t length = text.GetLength();
    std::string result;
    result.reserve(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i) {
        result += bytes[i];
        if (bytes[i] == '\r' && (i + 1 >= length || bytes[i + 1] != '\n')) {
            result += '\n';
        }
    }
    if (result.size() != static_cast<size_t>(length)) {
        text.AssignBytes(result.data(), static_cast<int32_t>(result.size()));
    }
}

void ConvertCRLFToCR(CNBString& text) {
    text.CRLFToCR();
}

const char* GetFontFaceName(int32_t family) {
    switch (family) {
        case 1:
            return "Helv";
        case 2:
            return "Times New Roman";
        case 3:
            return "MS Sans Serif";
        default:
            return "System";
    }
}
