#pragma once
// The .NET environment's side of its add-ins: the environment object, its
// commands (adding and removing a toolbar), main window, events and
// solution, the add-in instance and the add-in interface it calls. Only what
// the add-in calls is here.

#include <cstdint>
#include <string>

#include "addins/com/nb_com.h"
#include "addins/hostapi/command_bars.h"

// The one solution event the add-in handles: Opened (no arguments).
inline constexpr int32_t kDispidSolutionOpened = 1;

class Commands : public IUnknown {
public:
    virtual int32_t AddCommandBar(const char* name, int32_t type, CommandBar* parent,
                                  int32_t position, CommandBar** bar) = 0;
    virtual int32_t RemoveCommandBar(CommandBar* bar) = 0;

protected:
    ~Commands() = default;
};

class Solution : public IUnknown {
public:
    // Empty for a solution that was never saved.
    virtual int32_t get_FullName(std::string* name) = 0;

protected:
    ~Solution() = default;
};

// Event sources: each answers an IConnectionPointContainer.
class Events : public CommandBarEventSources {
public:
    virtual int32_t get_SolutionEvents(IUnknown** source) = 0;

protected:
    ~Events() = default;
};

class _DTE : public CommandBarHost {
public:
    virtual int32_t get_Commands(Commands** commands) = 0;
    virtual int32_t get_Events(Events** events) = 0;
    virtual int32_t get_Solution(Solution** solution) = 0;

protected:
    ~_DTE() = default;
};

// The host's object for this add-in; held, never called.
class AddIn : public IUnknown {
protected:
    ~AddIn() = default;
};

class IDTExtensibility2 : public IDTExtensibility {
public:
    virtual int32_t OnBeginShutdown() = 0;

protected:
    ~IDTExtensibility2() = default;
};

inline constexpr NBGUID IID_Commands = {
    0x6E4F1C01, 0x5B03, 0x4E81, {0xA2, 0x7C, 0x3E, 0x90, 0x15, 0x6D, 0x30, 0x01}};
inline constexpr NBGUID IID_Solution = {
    0x6E4F1C02, 0x5B03, 0x4E81, {0xA2, 0x7C, 0x3E, 0x90, 0x15, 0x6D, 0x30, 0x02}};
inline constexpr NBGUID IID_Events = {
    0x6E4F1C03, 0x5B03, 0x4E81, {0xA2, 0x7C, 0x3E, 0x90, 0x15, 0x6D, 0x30, 0x03}};
inline constexpr NBGUID IID__DTE = {
    0x6E4F1C04, 0x5B03, 0x4E81, {0xA2, 0x7C, 0x3E, 0x90, 0x15, 0x6D, 0x30, 0x04}};
inline constexpr NBGUID IID_AddIn = {
    0x6E4F1C05, 0x5B03, 0x4E81, {0xA2, 0x7C, 0x3E, 0x90, 0x15, 0x6D, 0x30, 0x05}};
inline constexpr NBGUID IID_IDTExtensibility2 = {
    0x6E4F1C06, 0x5B03, 0x4E81, {0xA2, 0x7C, 0x3E, 0x90, 0x15, 0x6D, 0x30, 0x06}};
// The dispatch events of the solution events source (Opened).
inline constexpr NBGUID DIID__dispSolutionEvents = {
    0x6E4F1C07, 0x5B03, 0x4E81, {0xA2, 0x7C, 0x3E, 0x90, 0x15, 0x6D, 0x30, 0x07}};
