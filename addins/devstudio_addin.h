#pragma once
// CDevStudioAddIn: the object Developer Studio creates when the add-in is
// enabled. It registers the eight commands with their toolbar images, lets
// the host put them on a toolbar the first time, runs each command through
// the application object, and logs on to a workspace's project when the
// host opens one.
//
//     IDSAddIn* addIn = ...;                 // from the class factory
//     bool connected = false;
//     addIn->OnConnection(application, true, cookie, &connected);
//     // the host invokes "NBProConnectMethod" by name on the command object

#include <cstdint>
#include <string>

#include "addins/com/nb_com.h"
#include "addins/com/nb_com_module.h"
#include "addins/hostapi/devstudio.h"

// The command object the host invokes by name: one method a command.
class IDevStudioAddIn : public IDispatch {
public:
    virtual int32_t NBProConnectMethod() = 0;
    virtual int32_t NBProDisconnectMethod() = 0;
    virtual int32_t NBProDefectList() = 0;
    virtual int32_t NBProCreateDefect() = 0;
    virtual int32_t NBProTaskList() = 0;
    virtual int32_t NBProAddInOptions() = 0;
    virtual int32_t NBProAbout() = 0;
    virtual int32_t NBProCreateTask() = 0;

protected:
    ~IDevStudioAddIn() = default;
};

// One command of the table: what the host gets and which method it invokes.
struct NBDevStudioCommand {
    const char* name;
    const char* buttonText;
    const char* statusText;
    const char* toolTip;
    const char* method;
    int32_t dispid;
};
inline constexpr int32_t kDevStudioCommandCount = 8;
// In command order; the image index is the position.
extern const NBDevStudioCommand kDevStudioCommands[kDevStudioCommandCount];
// The name, then the button text, status-bar text and tool tip, each after
// one "\n".
std::string NBDevStudioCommandText(const NBDevStudioCommand& command);
// The toolbar image strips.
inline constexpr int32_t kDevStudioMediumBitmap = 128;
inline constexpr int32_t kDevStudioLargeBitmap = 129;

// The folder's first "*.dsw" by name with the folder before it (a "/" put
// between), or empty when there is none.
std::string NBFindWorkspaceFile(const std::string& folder);
// The same in the process's current folder.
std::string FindWorkspaceFile();

class CDevStudioAddIn : public IDevStudioAddIn,
                        public IDSAddIn,
                        public IApplicationEvents,
                        public CNBModuleComObject {
public:
    // outer: the aggregating object, or null.
    explicit CDevStudioAddIn(IUnknown* outer);
    ~CDevStudioAddIn() override;

    NB_COM_IUNKNOWN

    // IDispatch of the command object.
    int32_t GetIDsOfNames(const char* name, int32_t* dispid) override;
    int32_t Invoke(int32_t dispid, NBVariant* args, uint32_t count, NBVariant* result) override;

    int32_t NBProConnectMethod() override;
    int32_t NBProDisconnectMethod() override;
    int32_t NBProDefectList() override;
    int32_t NBProCreateDefect() override;
    int32_t NBProTaskList() override;
    int32_t NBProAddInOptions() override;
    int32_t NBProAbout() override;
    int32_t NBProCreateTask() override;

    int32_t OnConnection(IApplication* application, bool firstTime, int32_t cookie,
                         bool* connected) override;
    int32_t OnDisconnection(bool lastTime) override;

    int32_t BeforeBuildStart() override;
    int32_t BuildFinish(int32_t errors, int32_t warnings) override;
    int32_t BeforeApplicationShutDown() override;
    int32_t DocumentOpen(IUnknown* document) override;
    int32_t BeforeDocumentClose(IUnknown* document) override;
    int32_t DocumentSave(IUnknown* document) override;
    int32_t NewDocument(IUnknown* document) override;
    int32_t WindowActivate(IUnknown* window) override;
    int32_t WindowDeactivate(IUnknown* window) override;
    int32_t WorkspaceOpen() override;
    int32_t WorkspaceClose() override;
    int32_t NewWorkspace() override;

protected:
    void* GetInterface(const NBGUID& iid) override;

private:
    // Runs a command between disabling and enabling the host's modeless
    // windows.
    template <typename Operation>
    int32_t RunModal(const char* place, Operation operation);
    void Unadvise();

    IApplication* m_pApplication = nullptr;
    int32_t m_nCookie = 0;
    uint32_t m_nEventsCookie = 0;
    bool m_bAdvised = false;
};
