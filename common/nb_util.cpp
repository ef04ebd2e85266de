#include "common/nb_util.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

void MoveBytes(const void* source, void* destination, size_t count) {
    if (count != 0) {
        std::memmove(destination, source, count);
    }
}

namespace {

int32_t ClampToInt32(long long v) {
    if (v > INT32_MAX) {
        return INT32_MAX;
    }
    if (v < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(v);
}

}  // namespace

int ParseLong(const char* text, int32_t& value) {
    value = 0;
    if (text == nullptr || *text == '\0') {
        return 0;
    }
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    if (end == text) {
        return 0;
    }
    value = ClampToInt32(v);
    return 1;
}

int32_t TextToInt32(const char* text) {
    int32_t v = 0;
    ParseLong(text, v);
    return v;
}

double TextToDouble(const char* text) {
    return text ? std::strtod(text, nullptr) : 0.0;
}

size_t GrowCapacity(size_t current, size_t needed, size_t step) {
    if (needed <= current) {
        return current;
    }
    if (step == 0) {
        step = 1;
    }
    size_t steps = (needed - current + step - 1) / step;
    if (steps > (SIZE_MAX - current) / step) {
        throw std::bad_alloc();
    }
    size_t capacity = current + steps * step;
    if (current >= kGeometricGrowthBytes) {
        size_t geometric = current + current / 2;
        if (geometric > capacity) {
            capacity = geometric;
        }
    }
    return capacity;
}
