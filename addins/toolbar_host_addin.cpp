// The toolbar hosts' add-ins: their shared connection, toolbar and clicks.

#include "addins/toolbar_host_addin.h"

#include "addins/addin_operations.h"
#include "addins/com/nb_registrar.h"

namespace nb_toolbar_host_addin {

// The buttons of both hosts, in button order.
const NBAddInButton kButtons[] = {
    {"Connect", 229, NBButtonOperation::kConnect},
    {"Disconnect", 230, NBButtonOperation::kDisconnect},
    {"%DFUS_L% List", 231, NBButtonOperation::kDefectList},
    {"Add %DFUS_L%", 232, NBButtonOperation::kAddDefect},
    {"Task List", 233, NBButtonOperation::kTaskList},
    {"Add Task", 234, NBButtonOperation::kAddTask},
    {"Options", 235, NBButtonOperation::kOptions},
    {"About", 236, NBButtonOperation::kAbout},
};

// Keeps the table's order, because a button's index here is also the index of its sink and the one
// OnButtonClick looks up. A host without the Options button gets seven of the eight entries, and
// About moves from index 7 to 6.
std::vector<NBAddInButton> ButtonsOf(const NBToolbarHostKind& kind) {
    std::vector<NBAddInButton> buttons;
    for (const NBAddInButton& button : kButtons) {
        if (kind.optionsButton || button.operation != NBButtonOperation::kOptions) {
            buttons.push_back(button);
        }
    }
    return buttons;
}

}  // namespace nb_toolbar_host_addin

// The handled flag is set; the cancel-default flag is left alone.
class CNBToolbarHostAddIn::CButtonSink : public CNBToolbarHostAddIn::CBaseSink {
public:
    CButtonSink(CNBToolbarHostAddIn& addIn, int32_t button) : CBaseSink(addIn), m_nButton(button) {}

protected:
    // The click runs to its end first, so the flag is written only once the operation has
    // returned. It needs at least two arguments, the second a non-null bool reference; otherwise
    // the click still counts and nothing is written back.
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

// m_toolbar takes a pointer into m_buttons, so m_buttons has to be declared before it in the
// class: members are initialised in declaration order, not in the order of this list.
CNBToolbarHostAddIn::CNBToolbarHostAddIn(IUnknown* outer, const NBToolbarHostKind& kind)
    : CNBModuleComObject(outer),
      m_kind(kind),
      m_buttons(nb_toolbar_host_addin::ButtonsOf(kind)),
      m_toolbar(kind.section, m_buttons.data(), static_cast<int32_t>(m_buttons.size())) {
    for (int32_t k = 0; k < static_cast<int32_t>(m_buttons.size()); ++k) {
        // One sink for each button, at the same index. They live as long as the object; connecting
        // and disconnecting only advises and withdraws them.
        m_buttonSinks.push_back(std::make_unique<CButtonSink>(*this, k));
    }
}

// In a destructor the virtual UnadviseHostSinks resolves to this class's empty version, so this
// body withdraws the button sinks only. A derived host's own sinks are withdrawn through Cleanup,
// while the object is still whole.
CNBToolbarHostAddIn::~CNBToolbarHostAddIn() {
    // A host that released the object without disconnecting it.
    UnadviseSinks();
    ReleaseHost();
}

std::string CNBToolbarHostAddIn::Place(const char* method) const {
    return std::string(m_kind.className) + "::" + method;
}

int32_t CNBToolbarHostAddIn::GetOwnIDsOfNames(const char* name, int32_t* dispid) {
    return NBComEntry(Place("GetIDsOfNames").c_str(), [&] {
        return NBTypeLibGetIDsOfNames(NBAddInsTypeLib(), *m_kind.ownInterface, name, dispid);
    });
}

int32_t CNBToolbarHostAddIn::Accept(const char* method) {
    return NBComEntry(Place(method).c_str(), [] { return S_OK; });
}

int32_t CNBToolbarHostAddIn::NoMember() {
    return NBComEntry(Place("Invoke").c_str(), [] { return DISP_E_MEMBERNOTFOUND; });
}

// A step that fails is undone by Cleanup and still answered with S_OK, so the host can't tell it
// from a success; GetHost is null afterwards.
int32_t CNBToolbarHostAddIn::Connect(IUnknown* application, int32_t connectMode,
                                     IUnknown* addInInstance) {
    return NBComEntry(Place("OnConnection").c_str(), [&] {
        // Connected again without a disconnection: the earlier toolbar goes
        // first, so the buttons never outnumber the table and the sinks.
        SaveToolbarState();
        // Deletes the bar, so the state has to be saved before it. On a first connection there is
        // no bar or host yet, and those steps are skipped.
        Cleanup();
        m_pHost = application != nullptr ? QueryHost(application) : nullptr;
        m_pAddInInstance = addInInstance != nullptr ? HoldAddInInstance(addInInstance) : nullptr;
        // The order matters, and the first failure stops the rest: the bar is added through the
        // host, the buttons go on the bar, and the sinks are advised on the buttons.
        const bool created =
            m_pHost != nullptr && CreateToolbar() && m_toolbar.CreateButtons() && AdviseSinks();
        if (!created) {
            Cleanup();
            return S_OK;
        }
        // With this mode the bar is shown at once. In the other modes it is left to
        // StartupComplete, which shows it as stored.
        if (connectMode == kConnectAfterStartup) {
            m_toolbar.GetBar()->put_Visible(true);
        }
        return S_OK;
    });
}

int32_t CNBToolbarHostAddIn::Disconnect() {
    return NBComEntry(Place("OnDisconnection").c_str(), [&] {
        SaveToolbarState();
        Cleanup();
        return S_OK;
    });
}

int32_t CNBToolbarHostAddIn::StartupComplete() {
    return NBComEntry(Place("OnStartupComplete").c_str(), [&] {
        m_toolbar.ShowAsStored();
        return S_OK;
    });
}

// An override must also return a counted reference, since ReleaseHost releases the instance once.
IUnknown* CNBToolbarHostAddIn::HoldAddInInstance(IUnknown* instance) {
    instance->AddRef();
    return instance;
}

bool CNBToolbarHostAddIn::CreateToolbar() {
    CommandBar* bar = AddToolbar();
    if (bar == nullptr) {
        return false;
    }
    // The reference AddToolbar gave is handed on here and not released in this class.
    m_toolbar.SetBar(bar);
    RestoreToolbarPosition();
    return true;
}

void CNBToolbarHostAddIn::RestoreToolbarPosition() {
    HostWindow* mainWindow = nullptr;
    if (NBFailed(m_pHost->get_MainWindow(&mainWindow))) {
        // A failed call may leave anything in the pointer; null keeps the Release below from using
        // it. A missing main window is no failure: the position is restored without one.
        mainWindow = nullptr;
    }
    m_toolbar.RestorePosition(mainWindow);
    if (mainWindow != nullptr) {
        mainWindow->Release();
    }
}

void CNBToolbarHostAddIn::AdviseButtonSinks(CommandBarEventSources& events) {
    const std::vector<CommandBarButton*>& buttons = m_toolbar.GetButtons();
    // Button k goes with sink k, and the shorter list ends the loop.
    for (size_t k = 0; k < buttons.size() && k < m_buttonSinks.size(); ++k) {
        IUnknown* source = nullptr;
        if (NBSucceeded(events.get_CommandBarEvents(buttons[k], &source)) && source != nullptr) {
            m_buttonSinks[k]->Advise(source, DIID__dispCommandBarControlEvents);
            source->Release();
        }
    }
}

// The advices go first, so that no click arrives for a button being deleted. The host's own
// removal needs the bar, so it precedes DeleteBar, and the host is released last because that
// removal may still reach it through GetHost.
void CNBToolbarHostAddIn::Cleanup() {
    UnadviseSinks();
    m_toolbar.DeleteButtons();
    if (m_toolbar.HasBar()) {
        RemoveToolbarFromHost(m_toolbar.GetBar());
        m_toolbar.DeleteBar();
    }
    ReleaseHost();
}

void CNBToolbarHostAddIn::UnadviseSinks() {
    for (const std::unique_ptr<CButtonSink>& sink : m_buttonSinks) {
        sink->Unadvise();
    }
    UnadviseHostSinks();
}

void CNBToolbarHostAddIn::ReleaseHost() {
    if (m_pAddInInstance != nullptr) {
        m_pAddInInstance->Release();
        // Cleared so that a second call, such as the destructor's after a Cleanup, releases
        // nothing twice.
        m_pAddInInstance = nullptr;
    }
    if (m_pHost != nullptr) {
        m_pHost->Release();
        m_pHost = nullptr;
    }
}

void CNBToolbarHostAddIn::OnButtonClick(int32_t button) {
    // The object stays alive through a modal run even if the host lets go.
    const CNBComPtr<IUnknown> self(GetControllingUnknown());
    // Declared after self and therefore destroyed before it: the buttons are enabled again while
    // the object is still held.
    const CDisabledButtons disabled(*this);
    CNBAddInOperations& operations = NBAddInOperations();
    switch (m_buttons[static_cast<size_t>(button)].operation) {
        case NBButtonOperation::kConnect:
            operations.Connect();
            // Refreshed whatever came of the attempt, since Connect's outcome is not looked at
            // here.
            UpdateButtonCaptions();
            break;
        case NBButtonOperation::kDisconnect:
            operations.DisconnectFromServer();
            UpdateButtonCaptions();
            break;
        case NBButtonOperation::kDefectList:
            operations.OpenDefectList();
            break;
        case NBButtonOperation::kAddDefect:
            operations.AddDefect();
            break;
        case NBButtonOperation::kTaskList:
            operations.OpenTaskList();
            break;
        case NBButtonOperation::kAddTask:
            operations.AddTask();
            break;
        case NBButtonOperation::kOptions:
            EditOptions();
            break;
        case NBButtonOperation::kAbout:
            operations.ShowAbout();
            break;
    }
}
