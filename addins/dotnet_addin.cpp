// The .NET environment's add-in: its toolbar, button and solution sinks.

#include "addins/dotnet_addin.h"

#include "addins/addin_operations.h"
#include "addins/com/nb_guids.h"
#include "addins/com/nb_registrar.h"

const NBAddInButton kDotNetButtons[kDotNetButtonCount] = {
    {"Connect", 229},   {"Disconnect", 230}, {"%DFUS_L% List", 231}, {"Add %DFUS_L%", 232},
    {"Task List", 233}, {"Add Task", 234},   {"Options", 235},       {"About", 236},
};

// A button sink hands its click to the add-in and marks it handled; the
// cancel-default flag is left alone.
class CDotNetAddIn::CButtonSink : public CDotNetAddIn::CBaseSink {
public:
    CButtonSink(CDotNetAddIn& addIn, int32_t button) : CBaseSink(addIn), m_nButton(button) {}

protected:
    void OnEvent(NBVariant* args, uint32_t count) override {
        m_addIn.OnButtonClick(m_nButton);
        if (args != nullptr && count >= 2 && args[1].type == NBVarType::kBoolRef &&
            args[1].pb != nullptr) {
            *args[1].pb = true;
        }
    }

private:
    int32_t m_nButton;
};

class CDotNetAddIn::CConnectSink : public CDotNetAddIn::CButtonSink {
public:
    explicit CConnectSink(CDotNetAddIn& addIn) : CButtonSink(addIn, 0) {}
};
class CDotNetAddIn::CDisconnectSink : public CDotNetAddIn::CButtonSink {
public:
    explicit CDisconnectSink(CDotNetAddIn& addIn) : CButtonSink(addIn, 1) {}
};
class CDotNetAddIn::CDefectListSink : public CDotNetAddIn::CButtonSink {
public:
    explicit CDefectListSink(CDotNetAddIn& addIn) : CButtonSink(addIn, 2) {}
};
class CDotNetAddIn::CAddDefectSink : public CDotNetAddIn::CButtonSink {
public:
    explicit CAddDefectSink(CDotNetAddIn& addIn) : CButtonSink(addIn, 3) {}
};
class CDotNetAddIn::CTaskListSink : public CDotNetAddIn::CButtonSink {
public:
    explicit CTaskListSink(CDotNetAddIn& addIn) : CButtonSink(addIn, 4) {}
};
class CDotNetAddIn::CAddTaskSink : public CDotNetAddIn::CButtonSink {
public:
    explicit CAddTaskSink(CDotNetAddIn& addIn) : CButtonSink(addIn, 5) {}
};
class CDotNetAddIn::COptionsSink : public CDotNetAddIn::CButtonSink {
public:
    explicit COptionsSink(CDotNetAddIn& addIn) : CButtonSink(addIn, 6) {}
};
class CDotNetAddIn::CAboutSink : public CDotNetAddIn::CButtonSink {
public:
    explicit CAboutSink(CDotNetAddIn& addIn) : CButtonSink(addIn, 7) {}
};

class CDotNetAddIn::CSolutionEventsSink : public CDotNetAddIn::CBaseSink {
public:
    explicit CSolutionEventsSink(CDotNetAddIn& addIn) : CBaseSink(addIn) {}

protected:
    void OnEvent(NBVariant* args, uint32_t count) override {
        (void)args, (void)count;
        m_addIn.OnSolutionOpened();
    }
};

CDotNetAddIn::CDotNetAddIn(IUnknown* outer)
    : CNBModuleComObject(outer),
      m_toolbar(kDotNetProfileSection, kDotNetButtons, kDotNetButtonCount) {
    m_pButtonSinks[0] = new CConnectSink(*this);
    m_pButtonSinks[1] = new CDisconnectSink(*this);
    m_pButtonSinks[2] = new CDefectListSink(*this);
    m_pButtonSinks[3] = new CAddDefectSink(*this);
    m_pButtonSinks[4] = new CTaskListSink(*this);
    m_pButtonSinks[5] = new CAddTaskSink(*this);
    m_pButtonSinks[6] = new COptionsSink(*this);
    m_pButtonSinks[7] = new CAboutSink(*this);
    m_pSolutionSink = new CSolutionEventsSink(*this);
}

CDotNetAddIn::~CDotNetAddIn() {
    // A host that released the object without disconnecting it.
    UnadviseSinks();
    for (CBaseSink*& sink : m_pButtonSinks) {
        delete sink;
        sink = nullptr;
    }
    delete m_pSolutionSink;
    ReleaseHost();
}

void* CDotNetAddIn::GetInterface(const NBGUID& iid) {
    if (iid == IID_IDispatch || iid == IID_IDotNetAddIn) {
        return static_cast<IDotNetAddIn*>(this);
    }
    if (iid == IID_IDTExtensibility2) {
        return static_cast<IDTExtensibility2*>(this);
    }
    return nullptr;
}

int32_t CDotNetAddIn::GetIDsOfNames(const char* name, int32_t* dispid) {
    return NBComEntry("CDotNetAddIn::GetIDsOfNames", [&] {
        return NBTypeLibGetIDsOfNames(NBAddInsTypeLib(), IID_IDotNetAddIn, name, dispid);
    });
}

int32_t CDotNetAddIn::Invoke(int32_t dispid, NBVariant* args, uint32_t count, NBVariant* result) {
    (void)dispid, (void)args, (void)count, (void)result;
    return DISP_E_MEMBERNOTFOUND;
}

int32_t CDotNetAddIn::OnConnection(IUnknown* application, int32_t connectMode,
                                   IUnknown* addInInstance) {
    return NBComEntry("CDotNetAddIn::OnConnection", [&] {
        ReleaseHost();
        if (application == nullptr || NBFailed(application->QueryInterface(
                                          IID__DTE, reinterpret_cast<void**>(&m_pEnvironment)))) {
            m_pEnvironment = nullptr;
        }
        if (addInInstance != nullptr &&
            NBFailed(addInInstance->QueryInterface(IID_AddIn,
                                                   reinterpret_cast<void**>(&m_pAddInInstance)))) {
            m_pAddInInstance = nullptr;
        }
        const bool created =
            m_pEnvironment != nullptr && CreateToolbar() && CreateButtons() && AdviseSinks();
        if (!created) {
            Cleanup();
            return S_OK;
        }
        if (connectMode == kConnectAfterStartup) {
            m_toolbar.GetBar()->put_Visible(true);
        }
        return S_OK;
    });
}

int32_t CDotNetAddIn::OnDisconnection(int32_t disconnectMode) {
    return NBComEntry("CDotNetAddIn::OnDisconnection", [&] {
        (void)disconnectMode;
        SaveToolbarState();
        UnadviseSinks();
        m_toolbar.DeleteButtons();
        RemoveToolbar();
        ReleaseHost();
        return S_OK;
    });
}

int32_t CDotNetAddIn::OnAddInsUpdate() {
    return S_OK;
}

int32_t CDotNetAddIn::OnStartupComplete() {
    return NBComEntry("CDotNetAddIn::OnStartupComplete", [&] {
        m_toolbar.ShowAsStored();
        return S_OK;
    });
}

int32_t CDotNetAddIn::OnBeginShutdown() {
    return S_OK;
}

bool CDotNetAddIn::CreateToolbar() {
    Commands* commands = nullptr;
    if (NBFailed(m_pEnvironment->get_Commands(&commands)) || commands == nullptr) {
        return false;
    }
    CommandBar* bar = nullptr;
    const int32_t added = commands->AddCommandBar(kNBToolbarName, kCommandBarTypeToolbar, nullptr,
                                                  kBarFloating, &bar);
    commands->Release();
    if (NBFailed(added) || bar == nullptr) {
        return false;
    }
    m_toolbar.SetBar(bar);
    RestoreToolbarPosition();
    return true;
}

void CDotNetAddIn::RestoreToolbarPosition() {
    HostWindow* mainWindow = nullptr;
    if (NBFailed(m_pEnvironment->get_MainWindow(&mainWindow))) {
        mainWindow = nullptr;
    }
    m_toolbar.RestorePosition(mainWindow);
    if (mainWindow != nullptr) {
        mainWindow->Release();
    }
}

bool CDotNetAddIn::CreateButtons() {
    return m_toolbar.CreateButtons();
}

void CDotNetAddIn::UpdateButtonCaptions() {
    m_toolbar.UpdateButtonCaptions();
}

bool CDotNetAddIn::AdviseSinks() {
    Events* events = nullptr;
    if (NBFailed(m_pEnvironment->get_Events(&events)) || events == nullptr) {
        return false;
    }
    const std::vector<CommandBarButton*>& buttons = m_toolbar.GetButtons();
    for (size_t k = 0; k < buttons.size(); ++k) {
        IUnknown* source = nullptr;
        // A single advice that fails leaves that button without clicks.
        if (NBSucceeded(events->get_CommandBarEvents(buttons[k], &source)) && source != nullptr) {
            m_pButtonSinks[k]->Advise(source, DIID__dispCommandBarControlEvents);
            source->Release();
        }
    }
    IUnknown* solutionEvents = nullptr;
    bool advised = false;
    if (NBSucceeded(events->get_SolutionEvents(&solutionEvents)) && solutionEvents != nullptr) {
        advised = m_pSolutionSink->Advise(solutionEvents, DIID__dispSolutionEvents);
        solutionEvents->Release();
    }
    events->Release();
    return advised;
}

void CDotNetAddIn::DisableButtons() {
    m_toolbar.EnableButtons(false);
}

void CDotNetAddIn::EnableButtons() {
    m_toolbar.EnableButtons(true);
}

void CDotNetAddIn::SaveToolbarState() {
    m_toolbar.SaveState();
}

bool CDotNetAddIn::GetSolutionPath(std::string& path) {
    path.clear();
    if (m_pEnvironment == nullptr) {
        return false;
    }
    Solution* solution = nullptr;
    if (NBFailed(m_pEnvironment->get_Solution(&solution)) || solution == nullptr) {
        return false;
    }
    const bool read = NBSucceeded(solution->get_FullName(&path));
    solution->Release();
    if (!read) {
        path.clear();
    }
    return read;
}

void CDotNetAddIn::Cleanup() {
    UnadviseSinks();
    m_toolbar.DeleteButtons();
    RemoveToolbar();
    ReleaseHost();
}

void CDotNetAddIn::UnadviseSinks() {
    for (CBaseSink* sink : m_pButtonSinks) {
        if (sink != nullptr) {
            sink->Unadvise();
        }
    }
    if (m_pSolutionSink != nullptr) {
        m_pSolutionSink->Unadvise();
    }
}

void CDotNetAddIn::RemoveToolbar() {
    if (!m_toolbar.HasBar()) {
        return;
    }
    Commands* commands = nullptr;
    if (m_pEnvironment != nullptr && NBSucceeded(m_pEnvironment->get_Commands(&commands)) &&
        commands != nullptr) {
        commands->RemoveCommandBar(m_toolbar.GetBar());
        commands->Release();
    }
    m_toolbar.DeleteBar();
}

void CDotNetAddIn::ReleaseHost() {
    if (m_pAddInInstance != nullptr) {
        m_pAddInInstance->Release();
        m_pAddInInstance = nullptr;
    }
    if (m_pEnvironment != nullptr) {
        m_pEnvironment->Release();
        m_pEnvironment = nullptr;
    }
}

void CDotNetAddIn::OnButtonClick(int32_t button) {
    // The object stays alive through a modal run even if the host lets go.
    const CNBComPtr<IUnknown> self(GetControllingUnknown());
    DisableButtons();
    CNBAddInOperations& operations = NBAddInOperations();
    switch (button) {
        case 0:
            operations.Connect();
            UpdateButtonCaptions();
            break;
        case 1:
            operations.DisconnectFromServer();
            UpdateButtonCaptions();
            break;
        case 2:
            operations.OpenDefectList();
            break;
        case 3:
            operations.AddDefect();
            break;
        case 4:
            operations.OpenTaskList();
            break;
        case 5:
            operations.AddTask();
            break;
        case 6: {
            // An unreadable solution gives an empty path, which is used all the same.
            std::string path;
            GetSolutionPath(path);
            operations.EditAddInOptions(path, kWorkspaceTypeDotNet);
            break;
        }
        case 7:
            operations.ShowAbout();
            break;
        default:
            break;
    }
    EnableButtons();
}

void CDotNetAddIn::OnSolutionOpened() {
    const CNBComPtr<IUnknown> self(GetControllingUnknown());
    std::string path;
    if (GetSolutionPath(path)) {
        DisableButtons();
        NBAddInOperations().OnWorkspaceOpened(path, kWorkspaceTypeDotNet);
        EnableButtons();
    }
    UpdateButtonCaptions();
}
