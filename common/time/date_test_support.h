#pragma once
// The date-time tests' way to write a value: the date and time as a person
// reads them, checked to be a valid one.

#include <gtest/gtest.h>

#include <cstdint>

#include "common/time/date_time.h"

inline CHVDateTime At(int16_t y, int16_t mo, int16_t d, int16_t h = 0, int16_t mi = 0,
                      int16_t s = 0) {
    CHVDateTime v;
    EXPECT_TRUE(v.SetDateTime(y, mo, d, h, mi, s)) << y << "-" << mo << "-" << d;
    return v;
}
