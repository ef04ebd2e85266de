#pragma once
// The test host's side of the host interfaces: reference-counted objects
// that answer the add-ins' calls and record each one with its arguments in
// the host (CNBAddInHost). Only the host and its tests use them.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QImage>
#include <QPointer>
#include <QToolBar>

#include "addins/com/nb_com.h"
#include "addins/hostapi/command_bars.h"
#include "addins/hostapi/devstudio.h"
#include "addins/hostapi/dte.h"
#include "addins/hostapi/vbe.h"

class CNBAddInHost;

// Counts references (the creator holds the first) and answers the
// interfaces Find gives.
template <typename... Interfaces>
class CNBHostUnknown : public Interfaces... {
public:
    virtual ~CNBHostUnknown() = default;
    int32_t QueryInterface(const NBGUID& iid, void** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = Find(iid);
        if (*out == nullptr) {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return ++m_nRefs; }
    uint32_t Release() override {
        const uint32_t refs = --m_nRefs;
        if (refs == 0) {
            delete this;
        }
        return refs;
    }
    uint32_t GetRefCount() const { return m_nRefs; }

protected:
    virtual void* Find(const NBGUID& iid) = 0;

private:
    uint32_t m_nRefs = 1;
};

// An event source with one connection point (the layer's), whose sinks
// the host fires in advice order.
class CNBHostEventSource final : public CNBHostUnknown<IConnectionPointContainer> {
public:
    explicit CNBHostEventSource(const NBGUID& events)
        : m_pPoint(CNBConnectionPoint::Create(events)) {}
    int32_t FindConnectionPoint(const NBGUID& iid, IConnectionPoint** out) override;
    size_t GetSinkCount() const { return m_pPoint->GetSinkCount(); }
    // Calls fire(sink) for each sink as T, the events' interface.
    template <class T, class Fire>
    void FireEach(Fire&& fire) {
        m_pPoint->FireEach<T>(std::forward<Fire>(fire));
    }

protected:
    void* Find(const NBGUID& iid) override;

private:
    CNBComPtr<CNBConnectionPoint> m_pPoint;
};

// Developer Studio's application object.
class CNBHostDSApplication final : public CNBHostUnknown<IApplication, IConnectionPointContainer> {
public:
    explicit CNBHostDSApplication(CNBAddInHost& host);
    ~CNBHostDSApplication() override;
    int32_t SetAddInInfo(void* instance, IDispatch* commands, const QImage& medium,
                         const QImage& large, int32_t cookie) override;
    int32_t AddCommand(const char* commandText, const char* methodName, int32_t image,
                       int32_t cookie, bool* added) override;
    int32_t AddCommandBarButton(int32_t buttonType, const char* commandName,
                                int32_t cookie) override;
    int32_t EnableModeless(bool enable) override;
    int32_t FindConnectionPoint(const NBGUID& iid, IConnectionPoint** out) override;

    CNBHostEventSource& GetEvents() { return *m_pEvents; }
    IDispatch* GetCommandObject() const { return m_pCommands; }
    // The command's method name, empty when none is registered so.
    std::string GetMethod(const std::string& commandName) const;
    const std::vector<std::string>& GetCommandTexts() const { return m_commandTexts; }
    const QImage& GetLargeStrip() const { return m_large; }
    // The host forgets the add-in's commands (not its buttons) when it goes.
    void ForgetAddIn();
    // Names the host refuses, as when a command of the name exists already.
    void RefuseCommand(const std::string& name) { m_refused.push_back(name); }

protected:
    void* Find(const NBGUID& iid) override;

private:
    CNBAddInHost& m_host;
    CNBHostEventSource* m_pEvents;
    IDispatch* m_pCommands = nullptr;
    QImage m_medium;
    QImage m_large;
    std::map<std::string, std::string> m_methods;
    std::map<std::string, int32_t> m_images;
    std::vector<std::string> m_commandTexts;
    std::vector<std::string> m_refused;
};

class CNBHostCommandBar;

// A button on a bar: its action, and the event source its sinks advise on.
class CNBHostButton final : public CNBHostUnknown<CommandBarButton> {
public:
    CNBHostButton(CNBAddInHost& host, CNBHostCommandBar& bar, QAction* action);
    ~CNBHostButton() override;
    int32_t put_Caption(const char* caption) override;
    int32_t get_Caption(std::string* caption) override;
    int32_t put_Enabled(bool enabled) override;
    int32_t get_Enabled(bool* enabled) override;
    int32_t Delete() override;
    int32_t SetFace(const QImage& face) override;

    CNBHostEventSource& GetEvents() { return *m_pEvents; }
    QAction* GetAction() const { return m_pAction; }
    const QImage& GetFace() const { return m_face; }
    bool IsDeleted() const { return m_pAction == nullptr; }

protected:
    void* Find(const NBGUID& iid) override;

private:
    CNBAddInHost& m_host;
    CNBHostCommandBar& m_bar;
    QPointer<QAction> m_pAction;
    CNBHostEventSource* m_pEvents;
    QImage m_face;
};

// A command bar drawn as a QToolBar of the host window; the values the
// add-in sets are kept as set, so a round trip through the profile is exact.
class CNBHostCommandBar final : public CNBHostUnknown<CommandBar, CommandBarControls> {
public:
    CNBHostCommandBar(CNBAddInHost& host, const std::string& name, int32_t position);
    ~CNBHostCommandBar() override;
    int32_t get_Controls(CommandBarControls** controls) override;
    int32_t Add(int32_t type, int32_t id, int32_t before, bool temporary,
                CommandBarControl** control) override;
    int32_t get_Position(int32_t* position) override;
    int32_t put_Position(int32_t position) override;
    int32_t get_Top(int32_t* top) override;
    int32_t put_Top(int32_t top) override;
    int32_t get_Left(int32_t* left) override;
    int32_t put_Left(int32_t left) override;
    int32_t get_RowIndex(int32_t* row) override;
    int32_t put_RowIndex(int32_t row) override;
    int32_t get_Height(int32_t* height) override;
    int32_t get_Width(int32_t* width) override;
    int32_t get_Visible(bool* visible) override;
    int32_t put_Visible(bool visible) override;
    int32_t put_Protection(int32_t protection) override;
    int32_t Delete() override;

    QToolBar* GetToolBar() const { return m_pToolBar; }
    const std::string& GetName() const { return m_strName; }
    int32_t GetPosition() const { return m_nPosition; }
    int32_t GetTop() const { return m_nTop; }
    int32_t GetLeft() const { return m_nLeft; }
    int32_t GetRow() const { return m_nRow; }
    bool IsVisible() const { return m_bVisible; }
    int32_t GetProtection() const { return m_nProtection; }
    bool IsDeleted() const { return m_pToolBar == nullptr; }
    // The buttons in bar order (deleted ones left out).
    std::vector<CNBHostButton*> GetButtons() const;
    // What a person does to the bar.
    void MoveTo(int32_t position, int32_t top, int32_t left, int32_t row);
    void SetVisibleByUser(bool visible) { put_Visible(visible); }
    void ForgetButton(CNBHostButton* button);
    // Makes get_Controls fail, as a host that cannot give them.
    void FailControls() { m_bFailControls = true; }

protected:
    void* Find(const NBGUID& iid) override;

private:
    // Docks or floats the toolbar as the values say.
    void Place();

    CNBAddInHost& m_host;
    std::string m_strName;
    QPointer<QToolBar> m_pToolBar;
    std::vector<CNBHostButton*> m_buttons;
    int32_t m_nPosition;
    int32_t m_nTop = 0;
    int32_t m_nLeft = 0;
    int32_t m_nRow = 0;
    bool m_bVisible = false;
    int32_t m_nProtection = 0;
    bool m_bFailControls = false;
};

// The host's main window as the add-ins see it.
class CNBHostMainWindow final : public CNBHostUnknown<HostWindow> {
public:
    explicit CNBHostMainWindow(CNBAddInHost& host) : m_host(host) {}
    int32_t get_Top(int32_t* top) override;
    int32_t get_Left(int32_t* left) override;
    int32_t get_Width(int32_t* width) override;
    int32_t get_Height(int32_t* height) override;

protected:
    void* Find(const NBGUID& iid) override;

private:
    CNBAddInHost& m_host;
};

// The .NET environment and the Visual Basic one: one object each, with
// their commands, command bars, events and solution in the host.
class CNBHostDTE final : public CNBHostUnknown<_DTE, Commands, Events, Solution, AddIn> {
public:
    explicit CNBHostDTE(CNBAddInHost& host);
    ~CNBHostDTE() override;
    int32_t get_Commands(Commands** commands) override;
    int32_t get_MainWindow(HostWindow** window) override;
    int32_t get_Events(Events** events) override;
    int32_t get_Solution(Solution** solution) override;
    int32_t AddCommandBar(const char* name, int32_t type, CommandBar* parent, int32_t position,
                          CommandBar** bar) override;
    int32_t RemoveCommandBar(CommandBar* bar) override;
    int32_t get_CommandBarEvents(CommandBarControl* control, IUnknown** source) override;
    int32_t get_SolutionEvents(IUnknown** source) override;
    int32_t get_FullName(std::string* name) override;

    CNBHostEventSource& GetSolutionEvents() { return *m_pSolutionEvents; }
    void SetSolutionName(const std::string& name) { m_strSolution = name; }
    void SetNoSolution(bool none) { m_bNoSolution = none; }

protected:
    void* Find(const NBGUID& iid) override;

private:
    CNBAddInHost& m_host;
    CNBHostEventSource* m_pSolutionEvents;
    std::string m_strSolution;
    bool m_bNoSolution = false;
};

class CNBHostVBE final : public CNBHostUnknown<VBE, CommandBars, VBEvents> {
public:
    explicit CNBHostVBE(CNBAddInHost& host) : m_host(host) {}
    int32_t get_CommandBars(CommandBars** bars) override;
    int32_t get_MainWindow(HostWindow** window) override;
    int32_t get_Events(VBEvents** events) override;
    int32_t Add(const char* name, int32_t position, bool temporary, CommandBar** bar) override;
    int32_t get_CommandBarEvents(CommandBarControl* control, IUnknown** source) override;

protected:
    void* Find(const NBGUID& iid) override;

private:
    CNBAddInHost& m_host;
};

// The VB environment's add-in instance object.
class CNBHostAddInInstance final : public CNBHostUnknown<IUnknown> {
protected:
    void* Find(const NBGUID& iid) override {
        return iid == IID_IUnknown ? static_cast<IUnknown*>(this) : nullptr;
    }
};
