#pragma once
// Developer Studio's side of its add-ins: the application the add-in
// registers its commands with, the add-in interface it calls, and the
// application events it fires. Only what the add-in calls is here.

#include <cstdint>

#include "addins/com/nb_com.h"

class QImage;

// The button type of a toolbar button showing the command's glyph.
inline constexpr int32_t kDSGlyph = 1;

class IApplication : public IUnknown {
public:
    // The add-in's command object and its toolbar image strips (medium 16
    // by 16, large 32 by 32, one image a command in command order).
    virtual int32_t SetAddInInfo(void* instance, IDispatch* commands, const QImage& medium,
                                 const QImage& large, int32_t cookie) = 0;
    // commandText: name, then button text, status-bar text and tool tip,
    // each after a "\n". added: false when the host refuses the command.
    virtual int32_t AddCommand(const char* commandText, const char* methodName, int32_t image,
                               int32_t cookie, bool* added) = 0;
    virtual int32_t AddCommandBarButton(int32_t buttonType, const char* commandName,
                                        int32_t cookie) = 0;
    virtual int32_t EnableModeless(bool enable) = 0;

protected:
    ~IApplication() = default;
};

class IDSAddIn : public IUnknown {
public:
    virtual int32_t OnConnection(IApplication* application, bool firstTime, int32_t cookie,
                                 bool* connected) = 0;
    virtual int32_t OnDisconnection(bool lastTime) = 0;

protected:
    ~IDSAddIn() = default;
};

// The sink the application's connection point calls; every event answers
// S_OK.
class IApplicationEvents : public IUnknown {
public:
    virtual int32_t BeforeBuildStart() = 0;
    virtual int32_t BuildFinish(int32_t errors, int32_t warnings) = 0;
    virtual int32_t BeforeApplicationShutDown() = 0;
    virtual int32_t DocumentOpen(IUnknown* document) = 0;
    virtual int32_t BeforeDocumentClose(IUnknown* document) = 0;
    virtual int32_t DocumentSave(IUnknown* document) = 0;
    virtual int32_t NewDocument(IUnknown* document) = 0;
    virtual int32_t WindowActivate(IUnknown* window) = 0;
    virtual int32_t WindowDeactivate(IUnknown* window) = 0;
    virtual int32_t WorkspaceOpen() = 0;
    virtual int32_t WorkspaceClose() = 0;
    virtual int32_t NewWorkspace() = 0;

protected:
    ~IApplicationEvents() = default;
};

inline constexpr NBGUID IID_IApplication = {
    0x6E4F1B01, 0x7A10, 0x4C2E, {0x8D, 0x35, 0x11, 0x62, 0xE4, 0x0F, 0x20, 0x01}};
inline constexpr NBGUID IID_IDSAddIn = {
    0x6E4F1B02, 0x7A10, 0x4C2E, {0x8D, 0x35, 0x11, 0x62, 0xE4, 0x0F, 0x20, 0x02}};
inline constexpr NBGUID IID_IApplicationEvents = {
    0x6E4F1B03, 0x7A10, 0x4C2E, {0x8D, 0x35, 0x11, 0x62, 0xE4, 0x0F, 0x20, 0x03}};
