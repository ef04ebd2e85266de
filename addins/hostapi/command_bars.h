#pragma once
// What the two toolbar hosts share: a bar, its controls, a button, the main
// window's place, the control events a button sink listens to, the root
// object's and the events object's common half, and the add-in interface.
// Each host's own names (dte.h, vbe.h) derive from these. Only what the
// add-ins call is here.

#include <cstdint>
#include <string>

#include "addins/com/nb_com.h"

class QImage;

// Docking positions of a bar.
enum : int32_t {
    kBarLeft = 0,
    kBarTop = 1,
    kBarRight = 2,
    kBarBottom = 3,
    kBarFloating = 4,
};
// The .NET commands' bar type of a toolbar.
inline constexpr int32_t kCommandBarTypeToolbar = 23;
// The control type of a button, and the id of a custom one.
inline constexpr int32_t kControlButton = 1;
inline constexpr int32_t kCustomControlId = 1;
// Protection: the user cannot customise the bar.
inline constexpr int32_t kBarNoCustomize = 1;

// The one event of a control's event source a button sink handles: Click
// (control as interface, handled as bool by reference, cancel-default as
// bool by reference).
inline constexpr int32_t kDispidCommandBarClick = 1;

// Connect modes: loaded after start-up, at start-up.
inline constexpr int32_t kConnectAfterStartup = 0;
inline constexpr int32_t kConnectStartup = 1;

class CommandBarControl : public IUnknown {
public:
    virtual int32_t put_Caption(const char* caption) = 0;
    virtual int32_t get_Caption(std::string* caption) = 0;
    virtual int32_t put_Enabled(bool enabled) = 0;
    virtual int32_t get_Enabled(bool* enabled) = 0;
    virtual int32_t Delete() = 0;

protected:
    ~CommandBarControl() = default;
};

class CommandBarButton : public CommandBarControl {
public:
    // The picture on the button, in place of a paste from the clipboard.
    virtual int32_t SetFace(const QImage& face) = 0;

protected:
    ~CommandBarButton() = default;
};

class CommandBarControls : public IUnknown {
public:
    // before: the 1-based position the control is placed before.
    virtual int32_t Add(int32_t type, int32_t id, int32_t before, bool temporary,
                        CommandBarControl** control) = 0;

protected:
    ~CommandBarControls() = default;
};

class CommandBar : public IUnknown {
public:
    virtual int32_t get_Controls(CommandBarControls** controls) = 0;
    virtual int32_t get_Position(int32_t* position) = 0;
    virtual int32_t put_Position(int32_t position) = 0;
    virtual int32_t get_Top(int32_t* top) = 0;
    virtual int32_t put_Top(int32_t top) = 0;
    virtual int32_t get_Left(int32_t* left) = 0;
    virtual int32_t put_Left(int32_t left) = 0;
    virtual int32_t get_RowIndex(int32_t* row) = 0;
    virtual int32_t put_RowIndex(int32_t row) = 0;
    virtual int32_t get_Height(int32_t* height) = 0;
    virtual int32_t get_Width(int32_t* width) = 0;
    virtual int32_t get_Visible(bool* visible) = 0;
    virtual int32_t put_Visible(bool visible) = 0;
    virtual int32_t put_Protection(int32_t protection) = 0;
    virtual int32_t Delete() = 0;

protected:
    ~CommandBar() = default;
};

// A host's main window, in screen pixels.
class HostWindow : public IUnknown {
public:
    virtual int32_t get_Top(int32_t* top) = 0;
    virtual int32_t get_Left(int32_t* left) = 0;
    virtual int32_t get_Width(int32_t* width) = 0;
    virtual int32_t get_Height(int32_t* height) = 0;

protected:
    ~HostWindow() = default;
};

// A host's events object: each control's event source, an
// IConnectionPointContainer.
class CommandBarEventSources : public IUnknown {
public:
    virtual int32_t get_CommandBarEvents(CommandBarControl* control, IUnknown** source) = 0;

protected:
    ~CommandBarEventSources() = default;
};

// A host's root object: where its main window is.
class CommandBarHost : public IUnknown {
public:
    virtual int32_t get_MainWindow(HostWindow** window) = 0;

protected:
    ~CommandBarHost() = default;
};

// The add-in interface the hosts call, as Visual Basic has it; the .NET
// environment's IDTExtensibility2 adds OnBeginShutdown.
class IDTExtensibility : public IUnknown {
public:
    virtual int32_t OnConnection(IUnknown* application, int32_t connectMode,
                                 IUnknown* addInInstance) = 0;
    virtual int32_t OnDisconnection(int32_t disconnectMode) = 0;
    virtual int32_t OnAddInsUpdate() = 0;
    virtual int32_t OnStartupComplete() = 0;

protected:
    ~IDTExtensibility() = default;
};

inline constexpr NBGUID IID_CommandBarControl = {
    0x6E4F1A01, 0x33C2, 0x4B7D, {0x9A, 0x41, 0x5D, 0x20, 0x7C, 0x11, 0xB0, 0x01}};
inline constexpr NBGUID IID_CommandBarButton = {
    0x6E4F1A02, 0x33C2, 0x4B7D, {0x9A, 0x41, 0x5D, 0x20, 0x7C, 0x11, 0xB0, 0x02}};
inline constexpr NBGUID IID_CommandBarControls = {
    0x6E4F1A03, 0x33C2, 0x4B7D, {0x9A, 0x41, 0x5D, 0x20, 0x7C, 0x11, 0xB0, 0x03}};
inline constexpr NBGUID IID_CommandBar = {
    0x6E4F1A04, 0x33C2, 0x4B7D, {0x9A, 0x41, 0x5D, 0x20, 0x7C, 0x11, 0xB0, 0x04}};
inline constexpr NBGUID IID_HostWindow = {
    0x6E4F1A05, 0x33C2, 0x4B7D, {0x9A, 0x41, 0x5D, 0x20, 0x7C, 0x11, 0xB0, 0x05}};
// The dispatch events of a control's event source (Click).
inline constexpr NBGUID DIID__dispCommandBarControlEvents = {
    0x6E4F1A06, 0x33C2, 0x4B7D, {0x9A, 0x41, 0x5D, 0x20, 0x7C, 0x11, 0xB0, 0x06}};
