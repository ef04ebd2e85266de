// The test host: the three environments' ways of loading and driving the
// add-in object.

#include "tests/addin_host/addin_host.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QToolBar>

#include "common/codepage.h"
#include "tests/addin_host/host_objects.h"

namespace nb_addin_host {

// Plays one of three development environments to an add-in: it creates the add-in by ProgID,
// connects it through that environment's interface, and later sends it commands, clicks and
// workspace events. ConnectAddIn stores the object in m_pAddIn, and DisconnectAddIn says goodbye
// and releases it. Query fetches the interface for each of these exchanges; it gives null for a
// missing object or interface, otherwise a reference the caller must release. Steps along the way
// are written to m_calls through Record, so that a test can check their order.
template <typename T>
T* Query(IUnknown* object, const NBGUID& iid) {
    void* out = nullptr;
    if (object == nullptr || NBFailed(object->QueryInterface(iid, &out))) {
        return nullptr;
    }
    return static_cast<T*>(out);
}

}  // namespace nb_addin_host

// Makes only the chosen environment's objects; other methods test these pointers for null to learn
// which environment is played. The reference that comes with each new object is given up in the
// destructor.
CNBAddInHost::CNBAddInHost(NBHostPersonality personality, NBAddInCreator creator, QWidget* parent)
    : QMainWindow(parent), m_personality(personality), m_creator(std::move(creator)) {
    setObjectName(QStringLiteral("NBAddInHost"));
    switch (personality) {
        case NBHostPersonality::kDevStudio:
            setWindowTitle(QStringLiteral("Add-in host: Developer Studio"));
            m_pDSApp = new CNBHostDSApplication(*this);
            m_pCommandBar = addToolBar(QStringLiteral("Add-in commands"));
            m_pCommandBar->setObjectName(QStringLiteral("AddInCommands"));
            m_pCommandBar->setIconSize(QSize(16, 16));
            break;
        case NBHostPersonality::kDotNet:
            setWindowTitle(QStringLiteral("Add-in host: .NET"));
            m_pDTE = new CNBHostDTE(*this);
            break;
        case NBHostPersonality::kVB:
            setWindowTitle(QStringLiteral("Add-in host: Visual Basic"));
            m_pVBE = new CNBHostVBE(*this);
            m_pAddInInstance = new CNBHostAddInInstance();
            break;
    }
    resize(800, 600);
}

// The add-in is disconnected first, because that still uses the environment's objects and may
// reach the bars. Only then are the host's own references released.
CNBAddInHost::~CNBAddInHost() {
    if (m_pAddIn != nullptr) {
        DisconnectAddIn(0);
    }
    for (CNBHostCommandBar* bar : m_bars) {
        bar->Release();
    }
    m_bars.clear();
    if (m_pDSApp != nullptr) {
        m_pDSApp->Release();
    }
    if (m_pDTE != nullptr) {
        m_pDTE->Release();
    }
    if (m_pVBE != nullptr) {
        m_pVBE->Release();
    }
    if (m_pAddInInstance != nullptr) {
        m_pAddInInstance->Release();
    }
}

const char* CNBAddInHost::GetProgId(NBHostPersonality personality) {
    switch (personality) {
        case NBHostPersonality::kDevStudio:
            return kDevStudioProgId;
        case NBHostPersonality::kDotNet:
            return kDotNetProgId;
        case NBHostPersonality::kVB:
            return kVBProgId;
    }
    return "";
}

// Returns true once the object exists and is held, also when it was connected before, in which
// case nothing is called again. True does not mean the add-in offered the expected interface; for
// Developer Studio its own answer is in m_bConnected.
bool CNBAddInHost::ConnectAddIn(int32_t mode) {
    using namespace nb_addin_host;
    if (m_pAddIn != nullptr) {
        return true;
    }
    IUnknown* object = nullptr;
    const int32_t created = m_creator ? m_creator(GetProgId(m_personality), &object) : E_FAIL;
    Record("Create " + std::string(GetProgId(m_personality)) + " " + std::to_string(created));
    if (NBFailed(created) || object == nullptr) {
        return false;
    }
    // The creator's reference passes to m_pAddIn and is released in DisconnectAddIn. The interface
    // pointers below are extra references, dropped after the calls.
    m_pAddIn = object;
    switch (m_personality) {
        case NBHostPersonality::kDevStudio: {
            IDSAddIn* addIn = Query<IDSAddIn>(object, IID_IDSAddIn);
            m_bConnected = false;
            if (addIn != nullptr) {
                addIn->OnConnection(m_pDSApp, mode != 0, kDevStudioCookie, &m_bConnected);
                addIn->Release();
            }
            break;
        }
        case NBHostPersonality::kDotNet: {
            IDTExtensibility2* addIn = Query<IDTExtensibility2>(object, IID_IDTExtensibility2);
            if (addIn != nullptr) {
                // One object serves as both the application and the add-in instance; the casts
                // select the matching base interface of each argument.
                addIn->OnConnection(static_cast<_DTE*>(m_pDTE), mode, static_cast<AddIn*>(m_pDTE));
                if (mode == kConnectStartup) {
                    addIn->OnStartupComplete();
                }
                addIn->Release();
            }
            break;
        }
        case NBHostPersonality::kVB: {
            IDTExtensibility* addIn = Query<IDTExtensibility>(object, IID_IDTExtensibility);
            if (addIn != nullptr) {
                addIn->OnConnection(static_cast<VBE*>(m_pVBE), mode, m_pAddInInstance);
                if (mode == kConnectStartup) {
                    addIn->OnStartupComplete();
                }
                addIn->Release();
            }
            break;
        }
    }
    return true;
}

// Does nothing without a connected add-in. The goodbye calls depend on the interface being found,
// but the object is released either way.
void CNBAddInHost::DisconnectAddIn(int32_t mode) {
    using namespace nb_addin_host;
    if (m_pAddIn == nullptr) {
        return;
    }
    switch (m_personality) {
        case NBHostPersonality::kDevStudio:
            if (IDSAddIn* addIn = Query<IDSAddIn>(m_pAddIn, IID_IDSAddIn)) {
                addIn->OnDisconnection(mode != 0);
                addIn->Release();
            }
            m_pDSApp->ForgetAddIn();
            break;
        case NBHostPersonality::kDotNet:
            if (IDTExtensibility2* addIn =
                    Query<IDTExtensibility2>(m_pAddIn, IID_IDTExtensibility2)) {
                addIn->OnBeginShutdown();
                addIn->OnDisconnection(mode);
                addIn->Release();
            }
            break;
        case NBHostPersonality::kVB:
            if (IDTExtensibility* addIn = Query<IDTExtensibility>(m_pAddIn, IID_IDTExtensibility)) {
                addIn->OnDisconnection(mode);
                addIn->Release();
            }
            break;
    }
    // The member is cleared before the release, so code run by the add-in's destruction already
    // sees a host without an add-in.
    IUnknown* addIn = m_pAddIn;
    m_pAddIn = nullptr;
    addIn->Release();
    Record("Released");
}

// Resolves the name to a dispatch id first and returns that failure unchanged. The extra reference
// keeps the object alive should the called method make its owner let go of it.
int32_t CNBAddInHost::InvokeDispatch(IDispatch* dispatch, const std::string& methodName) {
    if (dispatch == nullptr) {
        return E_POINTER;
    }
    int32_t dispid = -1;
    const int32_t named = dispatch->GetIDsOfNames(methodName.c_str(), &dispid);
    if (NBFailed(named)) {
        return named;
    }
    dispatch->AddRef();
    const int32_t result = dispatch->Invoke(dispid, nullptr, 0, nullptr);
    dispatch->Release();
    return result;
}

// The attempt is recorded before the command object is looked at, so a call with none set still
// shows up and returns E_POINTER.
int32_t CNBAddInHost::InvokeMethod(const std::string& methodName) {
    if (m_pDSApp == nullptr) {
        return E_FAIL;
    }
    Record("Invoke " + methodName);
    return InvokeDispatch(m_pDSApp->GetCommandObject(), methodName);
}

// Translates a command name into the method registered for it. An unknown command returns
// DISP_E_UNKNOWNNAME and records no invocation.
int32_t CNBAddInHost::InvokeCommand(const std::string& commandName) {
    if (m_pDSApp == nullptr) {
        return E_FAIL;
    }
    const std::string method = m_pDSApp->GetMethod(commandName);
    if (method.empty()) {
        return DISP_E_UNKNOWNNAME;
    }
    return InvokeMethod(method);
}

// In Developer Studio k indexes the added command buttons and the result tells whether the command
// succeeded. Elsewhere it indexes the current bar's buttons, and true means the click was
// delivered, whatever the sinks answered.
bool CNBAddInHost::ClickButton(int32_t k) {
    if (m_personality == NBHostPersonality::kDevStudio) {
        if (k < 0 || static_cast<size_t>(k) >= m_commandButtons.size()) {
            return false;
        }
        if (m_onClick) {
            m_onClick(k);
        }
        return NBSucceeded(InvokeCommand(m_commandButtons[static_cast<size_t>(k)]));
    }
    CNBHostCommandBar* bar = GetAddInBar();
    if (bar == nullptr) {
        return false;
    }
    const std::vector<CNBHostButton*> buttons = bar->GetButtons();
    if (k < 0 || static_cast<size_t>(k) >= buttons.size()) {
        return false;
    }
    CNBHostButton* button = buttons[static_cast<size_t>(k)];
    // A disabled button takes no click, as in the environments.
    if (!button->GetAction()->isEnabled()) {
        Record("Click refused " + std::to_string(k));
        return false;
    }
    Record("Click " + std::to_string(k));
    // A sink may delete the button or its bar while handling the click, so both button and event
    // source are held until the firing is over.
    button->AddRef();
    CNBHostEventSource& events = button->GetEvents();
    events.AddRef();
    events.FireEach<IDispatch>([&](IDispatch* sink) {
        // The flags are passed by reference and start as false for each sink, so one sink's answer
        // does not carry over to the next.
        bool handled = false;
        bool cancelDefault = false;
        NBVariant args[3] = {NBVariant::Unknown(static_cast<CommandBarButton*>(button)),
                             NBVariant::BoolRef(&handled), NBVariant::BoolRef(&cancelDefault)};
        if (m_onClick) {
            m_onClick(k);
        }
        sink->Invoke(kDispidCommandBarClick, args, 3, nullptr);
        Record("Handled " + std::string(handled ? "true" : "false") + " cancel " +
               (cancelDefault ? "true" : "false"));
    });
    events.Release();
    button->Release();
    return true;
}

// In the Visual Basic personality this neither fires nor records anything.
void CNBAddInHost::FireWorkspaceOpened(const std::string& path) {
    if (m_personality == NBHostPersonality::kDevStudio) {
        // The folder changes before the event fires, so a sink already sees it:
        // "/work/app/app.dsw" makes "/work/app" current. An empty path leaves the folder alone.
        if (!path.empty()) {
            SetCurrentFolder(QFileInfo(QString::fromStdString(path)).absolutePath().toStdString());
        }
        Record("Fire WorkspaceOpen");
        m_pDSApp->GetEvents().FireEach<IApplicationEvents>(
            [](IApplicationEvents* sink) { sink->WorkspaceOpen(); });
        return;
    }
    if (m_pDTE == nullptr) {
        return;
    }
    m_pDTE->SetSolutionName(path);
    Record("Fire Opened " + path);
    m_pDTE->GetSolutionEvents().FireEach<IDispatch>(
        [](IDispatch* sink) { sink->Invoke(kDispidSolutionOpened, nullptr, 0, nullptr); });
}

// Changes the working directory of the whole process; the attempt is recorded even if it fails.
bool CNBAddInHost::SetCurrentFolder(const std::string& folder) {
    Record("CurrentFolder " + folder);
    return QDir::setCurrent(QString::fromStdString(folder));
}

// Deleted bars stay in m_bars and are skipped here. The pointer returned carries no reference for
// the caller.
CNBHostCommandBar* CNBAddInHost::GetAddInBar() const {
    for (CNBHostCommandBar* bar : m_bars) {
        if (!bar->IsDeleted()) {
            return bar;
        }
    }
    return nullptr;
}

void CNBAddInHost::Record(std::string call) {
    m_calls.push_back(std::move(call));
}

// Keeps the recorded order. The prefix is plain text, so "Click" also finds "Click refused 0", and
// an empty prefix finds every call.
std::vector<std::string> CNBAddInHost::CallsStartingWith(const std::string& prefix) const {
    std::vector<std::string> calls;
    for (const std::string& call : m_calls) {
        if (call.compare(0, prefix.size(), prefix) == 0) {
            calls.push_back(call);
        }
    }
    return calls;
}

// Takes a reference of its own, which the destructor releases.
void CNBAddInHost::AddBar(CNBHostCommandBar* bar) {
    bar->AddRef();
    if (m_bFailBarControls) {
        bar->FailControls();
    }
    m_bars.push_back(bar);
}

// The list and its reference stay as they are, since GetAddInBar goes by the bar's deleted state.
void CNBAddInHost::RemoveBar(CNBHostCommandBar* bar) {
    (void)bar;
}

void CNBAddInHost::AddCommandButton(const std::string& commandName, int32_t image,
                                    const QImage& strip, const std::string& toolTip) {
    m_commandButtons.push_back(commandName);
    QAction* action = m_pCommandBar->addAction(QString::fromStdString(commandName));
    action->setToolTip(QString::fromStdString(Cp1252ToUtf8(toolTip)));
    const int size = strip.height();
    // The strip holds square images as wide as it is high. With 64 by 16 pixels, image 3 is cut at
    // x = 48, while image 4 would end at 80 and leaves the button without an icon.
    if (image >= 0 && size > 0 && (image + 1) * size <= strip.width()) {
        action->setIcon(QIcon(QPixmap::fromImage(strip.copy(image * size, 0, size, size))));
    }
    // The index is captured by value and equals the position in m_commandButtons, so a real mouse
    // click takes the same path as a ClickButton call from a test.
    const int32_t k = static_cast<int32_t>(m_commandButtons.size()) - 1;
    connect(action, &QAction::triggered, this, [this, k]() { ClickButton(k); });
}
