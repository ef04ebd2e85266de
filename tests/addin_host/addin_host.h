#pragma once
// CNBAddInHost: the test host. A Qt main window that plays one of the three
// development environments the add-in library serves, loads the add-in
// object through a creator (the library's registration in the program and
// the integration tests), and drives it as that environment would:
// connecting and disconnecting it in each mode, invoking its commands by
// name, clicking its buttons, firing WorkspaceOpen or solution Opened with
// a path. Every call the add-in makes is recorded with its arguments.
//
//     CNBAddInHost host(NBHostPersonality::kDotNet, creator);
//     host.ConnectAddIn(kConnectStartup);    // toolbar, buttons, sinks
//     host.ClickButton(0);                   // Connect: the logon dialog
//     host.DisconnectAddIn(0);               // the toolbar's place is saved
//
// It is no model for any real environment; it holds what the tests need.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QMainWindow>

#include "addins/com/nb_com.h"

class CNBHostCommandBar;
class CNBHostDSApplication;
class CNBHostDTE;
class CNBHostVBE;
class QToolBar;

enum class NBHostPersonality { kDevStudio, kDotNet, kVB };

// The programmatic ids the hosts create their add-in by.
inline constexpr char kDevStudioProgId[] = "HalvornSoftware.NBProAddIns.DevStudioAddIn";
inline constexpr char kDotNetProgId[] = "HalvornSoftware.NBProAddIns.DotNetAddIn";
inline constexpr char kVBProgId[] = "HalvornSoftware.NBProAddIns.VBAddIn";

// Makes the add-in object of a programmatic id: its IUnknown in `object`.
using NBAddInCreator = std::function<int32_t(const char* progId, IUnknown** object)>;

class CNBAddInHost : public QMainWindow {
public:
    // The cookie Developer Studio hands its add-in.
    static constexpr int32_t kDevStudioCookie = 7;

    CNBAddInHost(NBHostPersonality personality, NBAddInCreator creator, QWidget* parent = nullptr);
    ~CNBAddInHost() override;

    NBHostPersonality GetPersonality() const { return m_personality; }
    static const char* GetProgId(NBHostPersonality personality);

    // Creates the add-in object and connects it. Developer Studio: mode is
    // the first-time flag (non-zero true); the others: the connect mode, and
    // mode 1 (start-up) is followed by OnStartupComplete. False when the
    // object could not be made.
    bool ConnectAddIn(int32_t mode);
    // Disconnects and releases the object (Developer Studio: mode non-zero
    // is the last-time flag).
    void DisconnectAddIn(int32_t mode);
    bool IsAddInLoaded() const { return m_pAddIn != nullptr; }
    // Developer Studio's connected flag from the last connection.
    bool WasConnected() const { return m_bConnected; }

    // Developer Studio: the command's method invoked by name through the
    // command object (GetIDsOfNames, then Invoke). The result of Invoke, or
    // DISP_E_UNKNOWNNAME.
    int32_t InvokeCommand(const std::string& commandName);
    int32_t InvokeMethod(const std::string& methodName);
    // Button k (0-based) of the add-in's toolbar (Developer Studio: of its
    // button row). False when there is no such button or it is disabled.
    bool ClickButton(int32_t k);
    // Developer Studio: sets the current folder to the path's folder and
    // fires WorkspaceOpen. The others: the solution's full name becomes the
    // path and Opened is fired.
    void FireWorkspaceOpened(const std::string& path);
    // The process's current folder, where Developer Studio's add-in looks
    // for the workspace.
    bool SetCurrentFolder(const std::string& folder);

    // The add-in's toolbar ("Nimbra Pro"), null when none is up.
    CNBHostCommandBar* GetAddInBar() const;
    // Every bar the add-in created, deleted ones too.
    const std::vector<CNBHostCommandBar*>& GetBars() const { return m_bars; }
    CNBHostDSApplication* GetDSApplication() const { return m_pDSApp; }
    CNBHostDTE* GetDTE() const { return m_pDTE; }
    // Developer Studio's row of command buttons.
    QToolBar* GetCommandToolBar() const { return m_pCommandBar; }
    // Developer Studio's remembered buttons: command names in order.
    const std::vector<std::string>& GetCommandButtons() const { return m_commandButtons; }

    // ---- the call record
    void Record(std::string call);
    const std::vector<std::string>& GetCalls() const { return m_calls; }
    // The calls that start with `prefix`.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
    void ClearCalls() { m_calls.clear(); }

    // Bars made from now on cannot give their controls.
    void SetFailBarControls(bool fail) { m_bFailBarControls = fail; }

    // ---- for the host objects
    void AddBar(CNBHostCommandBar* bar);
    void RemoveBar(CNBHostCommandBar* bar);
    void AddCommandButton(const std::string& commandName, int32_t image, const QImage& strip,
                          const std::string& toolTip);
    // Called for every click that ran; a test can click again from inside.
    std::function<void(int32_t)> m_onClick;
    // Called with every call recorded (the program shows them).
    std::function<void(const std::string&)> m_onRecord;

private:
    int32_t InvokeDispatch(IDispatch* dispatch, const std::string& methodName);

    NBHostPersonality m_personality;
    NBAddInCreator m_creator;
    IUnknown* m_pAddIn = nullptr;
    bool m_bConnected = false;
    CNBHostDSApplication* m_pDSApp = nullptr;
    CNBHostDTE* m_pDTE = nullptr;
    CNBHostVBE* m_pVBE = nullptr;
    IUnknown* m_pAddInInstance = nullptr;
    QToolBar* m_pCommandBar = nullptr;
    std::vector<std::string> m_commandButtons;
    std::vector<CNBHostCommandBar*> m_bars;
    std::vector<std::string> m_calls;
    bool m_bFailBarControls = false;
};
