// The Visual Basic environment's add-in: its protected toolbar and the
// seven button sinks.

#include "addins/vb_addin.h"

#include "addins/addin_operations.h"
#include "addins/com/nb_guids.h"
#include "addins/com/nb_registrar.h"

const NBAddInButton kVBButtons[kVBButtonCount] = {
    {"Connect", 229},   {"Disconnect", 230}, {"%DFUS_L% List", 231}, {"Add %DFUS_L%", 232},
    {"Task List", 233}, {"Add Task", 234},   {"About", 236},
};

class CVBAddIn::CButtonSink : public CVBAddIn::CBaseSink {
public:
    CButtonSink(CVBAddIn& addIn, int32_t button) : CBaseSink(addIn), m_nButton(button) {}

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

class CVBAddIn::CConnectSink : public CVBAddIn::CButtonSink {
public:
    explicit CConnectSink(CVBAddIn& addIn) : CButtonSink(addIn, 0) {}
};
class CVBAddIn::CDisconnectSink : public CVBAddIn::CButtonSink {
public:
    explicit CDisconnectSink(CVBAddIn& addIn) : CButtonSink(addIn, 1) {}
};
class CVBAddIn::CDefectListSink : public CVBAddIn::CButtonSink {
public:
    explicit CDefectListSink(CVBAddIn& addIn) : CButtonSink(addIn, 2) {}
};
class CVBAddIn::CAddDefectSink : public CVBAddIn::CButtonSink {
public:
    explicit CAddDefectSink(CVBAddIn& addIn) : CButtonSink(addIn, 3) {}
};
class CVBAddIn::CTaskListSink : public CVBAddIn::CButtonSink {
public:
    explicit CTaskListSink(CVBAddIn& addIn) : CButtonSink(addIn, 4) {}
};
class CVBAddIn::CAddTaskSink : public CVBAddIn::CButtonSink {
public:
    explicit CAddTaskSink(CVBAddIn& addIn) : CButtonSink(addIn, 5) {}
};
class CVBAddIn::CAboutSink : public CVBAddIn::CButtonSink {
public:
    explicit CAboutSink(CVBAddIn& addIn) : CButtonSink(addIn, 6) {}
};

CVBAddIn::CVBAddIn(IUnknown* outer)
    : CNBModuleComObject(outer), m_toolbar(kVBProfileSection, kVBButtons, kVBButtonCount) {
    m_pButtonSinks[0] = new CConnectSink(*this);
    m_pButtonSinks[1] = new CDisconnectSink(*this);
    m_pButtonSinks[2] = new CDefectListSink(*this);
    m_pButtonSinks[3] = new CAddDefectSink(*this);
    m_pButtonSinks[4] = new CTaskListSink(*this);
    m_pButtonSinks[5] = new CAddTaskSink(*this);
    m_pButtonSinks[6] = new CAboutSink(*this);
}

CVBAddIn::~CVBAddIn() {
    UnadviseSinks();
    for (CBaseSink*& sink : m_pButtonSinks) {
        delete sink;
        sink = nullptr;
    }
    ReleaseHost();
}

void* CVBAddIn::GetInterface(const NBGUID& iid) {
    if (iid == IID_IDispatch || iid == IID_IVBAddIn) {
        return static_cast<IVBAddIn*>(this);
    }
    if (iid == IID_IDTExtensibility) {
        return static_cast<IDTExtensibility*>(this);
    }
    return nullptr;
}

int32_t CVBAddIn::GetIDsOfNames(const char* name, int32_t* dispid) {
    return NBComEntry("CVBAddIn::GetIDsOfNames", [&] {
        return NBTypeLibGetIDsOfNames(NBAddInsTypeLib(), IID_IVBAddIn, name, dispid);
    });
}

int32_t CVBAddIn::Invoke(int32_t dispid, NBVariant* args, uint32_t count, NBVariant* result) {
    (void)dispid, (void)args, (void)count, (void)result;
    return DISP_E_MEMBERNOTFOUND;
}

int32_t CVBAddIn::OnConnection(IUnknown* application, int32_t connectMode,
                               IUnknown* addInInstance) {
    return NBComEntry("CVBAddIn::OnConnection", [&] {
        ReleaseHost();
        if (application == nullptr || NBFailed(application->QueryInterface(
                                          IID_VBE, reinterpret_cast<void**>(&m_pEnvironment)))) {
            m_pEnvironment = nullptr;
        }
        // The instance is held as given.
        m_pAddInInstance = addInInstance;
        if (m_pAddInInstance != nullptr) {
            m_pAddInInstance->AddRef();
        }
        const bool created =
            m_pEnvironment != nullptr && CreateToolbar() && CreateButtons() && AdviseSinks();
        if (!created) {
            Cleanup();
            return S_OK;
        }
        if (connectMode == 0) {
            m_toolbar.GetBar()->put_Visible(true);
        }
        return S_OK;
    });
}

int32_t CVBAddIn::OnDisconnection(int32_t disconnectMode) {
    return NBComEntry("CVBAddIn::OnDisconnection", [&] {
        (void)disconnectMode;
        SaveToolbarState();
        UnadviseSinks();
        m_toolbar.DeleteButtons();
        m_toolbar.DeleteBar();
        ReleaseHost();
        return S_OK;
    });
}

int32_t CVBAddIn::OnAddInsUpdate() {
    return S_OK;
}

int32_t CVBAddIn::OnStartupComplete() {
    return NBComEntry("CVBAddIn::OnStartupComplete", [&] {
        m_toolbar.ShowAsStored();
        return S_OK;
    });
}

bool CVBAddIn::CreateToolbar() {
    CommandBars* bars = nullptr;
    if (NBFailed(m_pEnvironment->get_CommandBars(&bars)) || bars == nullptr) {
        return false;
    }
    CommandBar* bar = nullptr;
    const int32_t added = bars->Add(kNBToolbarName, kBarFloating, false, &bar);
    bars->Release();
    if (NBFailed(added) || bar == nullptr) {
        return false;
    }
    m_toolbar.SetBar(bar);
    bar->put_Protection(kBarNoCustomize);
    RestoreToolbarPosition();
    return true;
}

void CVBAddIn::RestoreToolbarPosition() {
    HostWindow* mainWindow = nullptr;
    if (NBFailed(m_pEnvironment->get_MainWindow(&mainWindow))) {
        mainWindow = nullptr;
    }
    m_toolbar.RestorePosition(mainWindow);
    if (mainWindow != nullptr) {
        mainWindow->Release();
    }
}

bool CVBAddIn::CreateButtons() {
    return m_toolbar.CreateButtons();
}

void CVBAddIn::UpdateButtonCaptions() {
    m_toolbar.UpdateButtonCaptions();
}

bool CVBAddIn::AdviseSinks() {
    VBEvents* events = nullptr;
    if (NBFailed(m_pEnvironment->get_Events(&events)) || events == nullptr) {
        return false;
    }
    const std::vector<CommandBarButton*>& buttons = m_toolbar.GetButtons();
    for (size_t k = 0; k < buttons.size(); ++k) {
        IUnknown* source = nullptr;
        if (NBSucceeded(events->get_CommandBarEvents(buttons[k], &source)) && source != nullptr) {
            m_pButtonSinks[k]->Advise(source, DIID__dispCommandBarControlEvents);
            source->Release();
        }
    }
    events->Release();
    // The single advices' results do not count.
    return true;
}

void CVBAddIn::DisableButtons() {
    m_toolbar.EnableButtons(false);
}

void CVBAddIn::EnableButtons() {
    m_toolbar.EnableButtons(true);
}

void CVBAddIn::SaveToolbarState() {
    m_toolbar.SaveState();
}

void CVBAddIn::Cleanup() {
    UnadviseSinks();
    m_toolbar.DeleteButtons();
    m_toolbar.DeleteBar();
    ReleaseHost();
}

void CVBAddIn::UnadviseSinks() {
    for (CBaseSink* sink : m_pButtonSinks) {
        if (sink != nullptr) {
            sink->Unadvise();
        }
    }
}

void CVBAddIn::ReleaseHost() {
    if (m_pAddInInstance != nullptr) {
        m_pAddInInstance->Release();
        m_pAddInInstance = nullptr;
    }
    if (m_pEnvironment != nullptr) {
        m_pEnvironment->Release();
        m_pEnvironment = nullptr;
    }
}

void CVBAddIn::OnButtonClick(int32_t button) {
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
        case 6:
            operations.ShowAbout();
            break;
        default:
            break;
    }
    EnableButtons();
}
