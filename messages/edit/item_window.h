#pragma once
// Values that the issue window's load messages and the event window's share.

#include <cstdint>

// How an item window opens a record (issue load and event loads).
enum : uint8_t {
    kItemWindowAdd = 0,
    kItemWindowEdit = 1,
    kItemWindowView = 2,
};
