#pragma once
// The Visual Basic environment's side of its add-ins: the root object with
// its own command bars, main window and events; its add-in interface is
// IDTExtensibility of command_bars.h. Only what the add-in calls is here.

#include <cstdint>

#include "addins/com/nb_com.h"
#include "addins/hostapi/command_bars.h"

class CommandBars : public IUnknown {
public:
    virtual int32_t Add(const char* name, int32_t position, bool temporary, CommandBar** bar) = 0;

protected:
    ~CommandBars() = default;
};

// Answers each control's event source.
class VBEvents : public CommandBarEventSources {
protected:
    ~VBEvents() = default;
};

class VBE : public CommandBarHost {
public:
    virtual int32_t get_CommandBars(CommandBars** bars) = 0;
    virtual int32_t get_Events(VBEvents** events) = 0;

protected:
    ~VBE() = default;
};

inline constexpr NBGUID IID_CommandBars = {
    0x6E4F1D01, 0x2C94, 0x4A6B, {0xB1, 0x08, 0x47, 0xD3, 0x6A, 0x52, 0x40, 0x01}};
inline constexpr NBGUID IID_VBEvents = {
    0x6E4F1D02, 0x2C94, 0x4A6B, {0xB1, 0x08, 0x47, 0xD3, 0x6A, 0x52, 0x40, 0x02}};
inline constexpr NBGUID IID_VBE = {
    0x6E4F1D03, 0x2C94, 0x4A6B, {0xB1, 0x08, 0x47, 0xD3, 0x6A, 0x52, 0x40, 0x03}};
inline constexpr NBGUID IID_IDTExtensibility = {
    0x6E4F1D04, 0x2C94, 0x4A6B, {0xB1, 0x08, 0x47, 0xD3, 0x6A, 0x52, 0x40, 0x04}};
