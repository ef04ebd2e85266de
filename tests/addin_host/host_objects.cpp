// The test host's objects: what the add-ins call, recorded in the host.

#include "tests/addin_host/host_objects.h"

#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QPixmap>
#include <QToolBar>

#include "common/codepage.h"
#include "tests/addin_host/addin_host.h"

namespace nb_addin_host_objects {

// Constructing a std::string from a null pointer is undefined, so null becomes visible text that a
// test can also find in the call record.
std::string Text(const char* text) {
    return text != nullptr ? text : "(null)";
}

std::string Bool(bool value) {
    return value ? "true" : "false";
}

// Values without a case of their own dock at the top. Place handles kBarFloating before it calls
// this, so a floating bar does not reach the default.
Qt::ToolBarArea Area(int32_t position) {
    switch (position) {
        case kBarLeft:
            return Qt::LeftToolBarArea;
        case kBarRight:
            return Qt::RightToolBarArea;
        case kBarBottom:
            return Qt::BottomToolBarArea;
        default:
            return Qt::TopToolBarArea;
    }
}

// Hands out a counted reference: the AddRef belongs to the caller, who must release it. Callers
// name T explicitly because one host object implements several interfaces, and T selects which of
// its base pointers is written.
template <typename T>
int32_t Give(T* object, T** out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    object->AddRef();
    *out = object;
    return S_OK;
}

}  // namespace nb_addin_host_objects

// ---- event source -----------------------------------------------------------

void* CNBHostEventSource::Find(const NBGUID& iid) {
    // The cast matters because the result is a void pointer: the caller can only treat it as the
    // interface it asked for if the matching base address is returned. No reference is added here.
    return iid == IID_IUnknown || iid == IID_IConnectionPointContainer
               ? static_cast<IConnectionPointContainer*>(this)
               : nullptr;
}

int32_t CNBHostEventSource::FindConnectionPoint(const NBGUID& iid, IConnectionPoint** out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    // The source has a single connection point, made for one sink interface; a request for another
    // leaves the output null.
    if (!(iid == m_pPoint->GetSinkIid())) {
        return E_NOINTERFACE;
    }
    m_pPoint->AddRef();
    *out = m_pPoint.Get();
    return S_OK;
}

// ---- Developer Studio -----------------------------------------------------------

CNBHostDSApplication::CNBHostDSApplication(CNBAddInHost& host)
    : m_host(host), m_pEvents(new CNBHostEventSource(IID_IApplicationEvents)) {}

CNBHostDSApplication::~CNBHostDSApplication() {
    ForgetAddIn();
    m_pEvents->Release();
}

void* CNBHostDSApplication::Find(const NBGUID& iid) {
    // IUnknown is answered through the IApplication base each time, so that repeated queries yield
    // the same identity pointer, as COM requires.
    if (iid == IID_IUnknown || iid == IID_IApplication) {
        return static_cast<IApplication*>(this);
    }
    if (iid == IID_IConnectionPointContainer) {
        return static_cast<IConnectionPointContainer*>(this);
    }
    return nullptr;
}

int32_t CNBHostDSApplication::FindConnectionPoint(const NBGUID& iid, IConnectionPoint** out) {
    return m_pEvents->FindConnectionPoint(iid, out);
}

int32_t CNBHostDSApplication::SetAddInInfo(void* instance, IDispatch* commands,
                                           const QImage& medium, const QImage& large,
                                           int32_t cookie) {
    m_host.Record("SetAddInInfo " + std::string(instance != nullptr ? "instance" : "null") + " " +
                  std::to_string(medium.width()) + "x" + std::to_string(medium.height()) + " " +
                  std::to_string(large.width()) + "x" + std::to_string(large.height()) + " " +
                  std::to_string(cookie));
    // The new object is referenced before the old one is released. If the add-in passes the same
    // object again and the host holds its last reference, releasing first would destroy it before
    // it is stored.
    if (commands != nullptr) {
        commands->AddRef();
    }
    if (m_pCommands != nullptr) {
        m_pCommands->Release();
    }
    m_pCommands = commands;
    m_medium = medium;
    m_large = large;
    return S_OK;
}

int32_t CNBHostDSApplication::AddCommand(const char* commandText, const char* methodName,
                                         int32_t image, int32_t cookie, bool* added) {
    using namespace nb_addin_host_objects;
    const std::string text = Text(commandText);
    m_host.Record("AddCommand " + text + "|" + Text(methodName) + "|" + std::to_string(image) +
                  "|" + std::to_string(cookie));
    // The command's name is the text before the first newline: "Connect\nLog on\nOpens the dialog"
    // is stored under "Connect". Without a newline, find gives npos and the whole text is the
    // name.
    const std::string name = text.substr(0, text.find('\n'));
    // A name is refused when it is already registered or listed in m_refused. The call still
    // returns S_OK; the refusal is reported only through added, and nothing is stored for it.
    bool refused = m_methods.count(name) != 0;
    for (const std::string& refusedName : m_refused) {
        refused = refused || refusedName == name;
    }
    if (added != nullptr) {
        *added = !refused;
    }
    if (!refused) {
        m_methods[name] = Text(methodName);
        m_images[name] = image;
        m_commandTexts.push_back(text);
    }
    return S_OK;
}

int32_t CNBHostDSApplication::AddCommandBarButton(int32_t buttonType, const char* commandName,
                                                  int32_t cookie) {
    using namespace nb_addin_host_objects;
    const std::string name = Text(commandName);
    m_host.Record("AddCommandBarButton " + std::to_string(buttonType) + "|" + name + "|" +
                  std::to_string(cookie));
    // The tooltip is the part after the last newline, so "Connect\nLog on\nOpens the dialog" gives
    // "Opens the dialog". With no newline, rfind gives npos, adding 1 wraps to 0, and the whole
    // text is used. It stays empty for a command that was not added.
    std::string toolTip;
    for (const std::string& text : m_commandTexts) {
        if (text.substr(0, text.find('\n')) == name) {
            toolTip = text.substr(text.rfind('\n') + 1);
        }
    }
    // An unknown command still gets its button call, with -1 as the image index.
    const auto image = m_images.find(name);
    m_host.AddCommandButton(name, image != m_images.end() ? image->second : -1, m_medium, toolTip);
    return S_OK;
}

int32_t CNBHostDSApplication::EnableModeless(bool enable) {
    m_host.Record("EnableModeless " + nb_addin_host_objects::Bool(enable));
    return S_OK;
}

std::string CNBHostDSApplication::GetMethod(const std::string& commandName) const {
    const auto found = m_methods.find(commandName);
    return found != m_methods.end() ? found->second : std::string();
}

// Clearing the names lets a later connection add the same commands again; left in place,
// AddCommand would refuse them as duplicates. The pointer is nulled after its release because the
// destructor calls this too, possibly a second time.
void CNBHostDSApplication::ForgetAddIn() {
    m_methods.clear();
    m_images.clear();
    m_commandTexts.clear();
    if (m_pCommands != nullptr) {
        m_pCommands->Release();
        m_pCommands = nullptr;
    }
}

// ---- buttons and bars -----------------------------------------------------------

CNBHostButton::CNBHostButton(CNBAddInHost& host, CNBHostCommandBar& bar, QAction* action)
    : m_host(host),
      m_bar(bar),
      m_pAction(action),
      m_pEvents(new CNBHostEventSource(DIID__dispCommandBarControlEvents)) {}

CNBHostButton::~CNBHostButton() {
    m_pEvents->Release();
}

void* CNBHostButton::Find(const NBGUID& iid) {
    if (iid == IID_IUnknown || iid == IID_CommandBarControl || iid == IID_CommandBarButton) {
        return static_cast<CommandBarButton*>(this);
    }
    return nullptr;
}

// Like the other setters here, it records the call before looking at the action, so calls made on
// a deleted button still show up in the record although they fail.
int32_t CNBHostButton::put_Caption(const char* caption) {
    const std::string text = nb_addin_host_objects::Text(caption);
    m_host.Record("Button.Caption " + text);
    if (m_pAction == nullptr) {
        return E_FAIL;
    }
    // The add-ins' texts are Windows-1252 bytes.
    m_pAction->setText(QString::fromStdString(Cp1252ToUtf8(text)));
    return S_OK;
}

int32_t CNBHostButton::get_Caption(std::string* caption) {
    if (caption == nullptr) {
        return E_POINTER;
    }
    if (m_pAction == nullptr) {
        // Qt holds the caption as Unicode, so it is converted back to the byte encoding the add-in
        // supplied. For example, é is the single byte E9 for the add-in but C3 A9 in UTF-8.
        return E_FAIL;
    }
    *caption = Utf8ToCp1252(m_pAction->text().toStdString());
    return S_OK;
}

int32_t CNBHostButton::put_Enabled(bool enabled) {
    m_host.Record("Button.Enabled " + nb_addin_host_objects::Bool(enabled));
    if (m_pAction == nullptr) {
        return E_FAIL;
    }
    m_pAction->setEnabled(enabled);
    return S_OK;
}

// A deleted button reads as disabled and succeeds, whereas get_Caption fails for it.
int32_t CNBHostButton::get_Enabled(bool* enabled) {
    if (enabled == nullptr) {
        return E_POINTER;
    }
    *enabled = m_pAction != nullptr && m_pAction->isEnabled();
    return S_OK;
}

int32_t CNBHostButton::SetFace(const QImage& face) {
    m_host.Record("Button.SetFace " + std::to_string(face.width()) + "x" +
                  std::to_string(face.height()));
    // A null image is recorded as 0x0 and then refused, leaving the earlier icon in place.
    if (m_pAction == nullptr || face.isNull()) {
        return E_FAIL;
    }
    // A deep copy: nothing of the library's stays behind in the host.
    m_face = face.copy();
    m_pAction->setIcon(QIcon(QPixmap::fromImage(m_face)));
    return S_OK;
}

int32_t CNBHostButton::Delete() {
    m_host.Record("Button.Delete");
    if (m_pAction == nullptr) {
        return E_FAIL;
    }
    // Destroying the action also takes it off its toolbar. The button object itself lives on,
    // because the bar still holds a reference to it and the add-in may hold another.
    delete m_pAction.data();
    m_bar.ForgetButton(this);
    return S_OK;
}

CNBHostCommandBar::CNBHostCommandBar(CNBAddInHost& host, const std::string& name, int32_t position)
    : m_host(host), m_strName(name), m_nPosition(position) {
    m_pToolBar = new QToolBar(QString::fromStdString(Cp1252ToUtf8(name)));
    m_pToolBar->setObjectName(QString::fromStdString(name));
    m_pToolBar->setIconSize(QSize(32, 32));
    m_pToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Hidden before it is placed, so the bar appears only as far as m_bVisible allows; Place
    // applies that flag as its last step.
    m_pToolBar->hide();
    Place();
}

CNBHostCommandBar::~CNBHostCommandBar() {
    // Releases the bar's own reference to each button, deleted ones included, which it has held
    // since Add.
    for (CNBHostButton* button : m_buttons) {
        button->Release();
    }
    delete m_pToolBar.data();
}

void* CNBHostCommandBar::Find(const NBGUID& iid) {
    if (iid == IID_IUnknown || iid == IID_CommandBar) {
        return static_cast<CommandBar*>(this);
    }
    // The bar is also its own controls collection. The two interfaces are separate bases with
    // different addresses, so each needs its own cast.
    if (iid == IID_CommandBarControls) {
        return static_cast<CommandBarControls*>(this);
    }
    return nullptr;
}

int32_t CNBHostCommandBar::get_Controls(CommandBarControls** controls) {
    m_host.Record("Bar.Controls");
    // Fails on request, so that a test can see how an add-in copes with a bar whose controls are
    // unavailable, and also once the toolbar is gone.
    if (m_bFailControls || m_pToolBar == nullptr) {
        return E_FAIL;
    }
    return nb_addin_host_objects::Give<CommandBarControls>(this, controls);
}

int32_t CNBHostCommandBar::Add(int32_t type, int32_t id, int32_t before, bool temporary,
                               CommandBarControl** control) {
    m_host.Record("Controls.Add " + std::to_string(type) + "|" + std::to_string(id) + "|" +
                  std::to_string(before) + "|" + nb_addin_host_objects::Bool(temporary));
    if (control == nullptr) {
        return E_POINTER;
    }
    *control = nullptr;
    // Only plain buttons can be made. The output has already been cleared, so a refused type
    // leaves null there.
    if (m_pToolBar == nullptr || type != kControlButton) {
        return E_FAIL;
    }
    const std::vector<CNBHostButton*> buttons = GetButtons();
    // The before argument counts from 1, and values below 1 mean the end. With three live buttons,
    // 2 becomes index 1 and inserts ahead of the second button, 0 becomes 3 and appends, and 9
    // becomes 8, which is past the end and also appends.
    const size_t at = before >= 1 ? static_cast<size_t>(before - 1) : buttons.size();
    // The toolbar is the action's parent, so deleting the toolbar deletes the action as well.
    QAction* action = new QAction(m_pToolBar);
    if (at < buttons.size()) {
        m_pToolBar->insertAction(buttons[at]->GetAction(), action);
    } else {
        m_pToolBar->addAction(action);
    }
    CNBHostButton* button = new CNBHostButton(m_host, *this, action);
    // The index is clamped because an iterator beyond the end would be undefined: index 8 in a
    // list of three becomes 3, the end.
    m_buttons.insert(
        m_buttons.begin() + static_cast<std::ptrdiff_t>(std::min(at, m_buttons.size())), button);
    // The reference from creation stays with m_buttons and is released by the bar's destructor;
    // this second one goes to the caller.
    button->AddRef();
    *control = button;
    return S_OK;
}

// Returns borrowed pointers without adding references, so they are good only while the bar keeps
// its buttons.
std::vector<CNBHostButton*> CNBHostCommandBar::GetButtons() const {
    std::vector<CNBHostButton*> buttons;
    for (CNBHostButton* button : m_buttons) {
        if (!button->IsDeleted()) {
            buttons.push_back(button);
        }
    }
    return buttons;
}

void CNBHostCommandBar::ForgetButton(CNBHostButton* button) {
    (void)button;
    // Deleted buttons stay referenced until the bar goes; GetButtons skips them.
}

int32_t CNBHostCommandBar::get_Position(int32_t* position) {
    *position = m_nPosition;
    return S_OK;
}

int32_t CNBHostCommandBar::put_Position(int32_t position) {
    m_host.Record("Bar.Position " + std::to_string(position));
    m_nPosition = position;
    // The new position takes effect at once: the bar may change its dock area or turn into a
    // floating window.
    Place();
    return S_OK;
}

int32_t CNBHostCommandBar::get_Top(int32_t* top) {
    *top = m_nTop;
    return S_OK;
}

int32_t CNBHostCommandBar::put_Top(int32_t top) {
    m_host.Record("Bar.Top " + std::to_string(top));
    m_nTop = top;
    // Place uses the offset only for a floating bar. A docked bar remembers it for when it next
    // floats.
    Place();
    return S_OK;
}

int32_t CNBHostCommandBar::get_Left(int32_t* left) {
    *left = m_nLeft;
    return S_OK;
}

int32_t CNBHostCommandBar::put_Left(int32_t left) {
    m_host.Record("Bar.Left " + std::to_string(left));
    m_nLeft = left;
    Place();
    return S_OK;
}

int32_t CNBHostCommandBar::get_RowIndex(int32_t* row) {
    *row = m_nRow;
    return S_OK;
}

int32_t CNBHostCommandBar::put_RowIndex(int32_t row) {
    m_host.Record("Bar.RowIndex " + std::to_string(row));
    // The row is only stored and reported back; Place does not use it, so there is no need to call
    // it.
    m_nRow = row;
    return S_OK;
}

// Takes the toolbar's size hint, which follows its buttons even when the bar has not been shown or
// laid out. The question mark in the record sets this query apart from the setters, and a deleted
// bar reports 0.
int32_t CNBHostCommandBar::get_Height(int32_t* height) {
    *height = m_pToolBar != nullptr ? m_pToolBar->sizeHint().height() : 0;
    m_host.Record("Bar.Height? " + std::to_string(*height));
    return S_OK;
}

int32_t CNBHostCommandBar::get_Width(int32_t* width) {
    *width = m_pToolBar != nullptr ? m_pToolBar->sizeHint().width() : 0;
    m_host.Record("Bar.Width? " + std::to_string(*width));
    return S_OK;
}

int32_t CNBHostCommandBar::get_Visible(bool* visible) {
    *visible = m_bVisible;
    return S_OK;
}

int32_t CNBHostCommandBar::put_Visible(bool visible) {
    m_host.Record("Bar.Visible " + nb_addin_host_objects::Bool(visible));
    // Kept apart from the widget's own state because Place re-parents or re-docks the toolbar and
    // must then restore the visibility the add-in asked for.
    m_bVisible = visible;
    if (m_pToolBar != nullptr) {
        m_pToolBar->setVisible(visible);
    }
    return S_OK;
}

int32_t CNBHostCommandBar::put_Protection(int32_t protection) {
    m_host.Record("Bar.Protection " + std::to_string(protection));
    m_nProtection = protection;
    if (m_pToolBar != nullptr) {
        // Only 0 leaves the bar movable; every other protection value locks it in the same way.
        m_pToolBar->setMovable(protection == 0);
    }
    return S_OK;
}

int32_t CNBHostCommandBar::Delete() {
    m_host.Record("Bar.Delete " + m_strName);
    if (m_pToolBar == nullptr) {
        return E_FAIL;
    }
    // The widget goes now, while this object stays usable for whoever still holds it: later
    // setters record and store their values, and Place returns early. A second Delete is recorded
    // but fails.
    delete m_pToolBar.data();
    m_host.RemoveBar(this);
    return S_OK;
}

// Changes the place from the host's side. Nothing is recorded, unlike with the put methods, and
// all four values are set before a single Place, so no half-moved state is shown.
void CNBHostCommandBar::MoveTo(int32_t position, int32_t top, int32_t left, int32_t row) {
    m_nPosition = position;
    m_nTop = top;
    m_nLeft = left;
    m_nRow = row;
    Place();
}

void CNBHostCommandBar::Place() {
    if (m_pToolBar == nullptr) {
        return;
    }
    // Top and left matter only in this branch. With left 300 and top 120 the window moves to x
    // 300, y 120; a docked bar is laid out by the main window instead.
    if (m_nPosition == kBarFloating) {
        // A floating bar is a window of its own at its screen place.
        m_host.removeToolBar(m_pToolBar);
        // The bar must leave the main window's layout before it becomes a window, otherwise the
        // layout would go on managing it.
        m_pToolBar->setParent(&m_host, Qt::Tool | Qt::FramelessWindowHint);
        m_pToolBar->move(m_nLeft, m_nTop);
    } else {
        // Clears the window flags a floating spell may have left, so that the bar can be docked as
        // a child widget again.
        m_pToolBar->setWindowFlags(Qt::Widget);
        m_host.addToolBar(nb_addin_host_objects::Area(m_nPosition), m_pToolBar);
    }
    // Needed on both paths, since Qt hides a widget when its parent or window flags change.
    // Without it a visible bar would vanish on being moved.
    m_pToolBar->setVisible(m_bVisible);
}

// ---- main window ---------------------------------------------------------------

void* CNBHostMainWindow::Find(const NBGUID& iid) {
    return iid == IID_IUnknown || iid == IID_HostWindow ? static_cast<HostWindow*>(this) : nullptr;
}

// The four getters use geometry(), which leaves out the window frame, so they describe the client
// area.
int32_t CNBHostMainWindow::get_Top(int32_t* top) {
    *top = m_host.geometry().y();
    return S_OK;
}

int32_t CNBHostMainWindow::get_Left(int32_t* left) {
    *left = m_host.geometry().x();
    return S_OK;
}

int32_t CNBHostMainWindow::get_Width(int32_t* width) {
    *width = m_host.geometry().width();
    return S_OK;
}

int32_t CNBHostMainWindow::get_Height(int32_t* height) {
    *height = m_host.geometry().height();
    return S_OK;
}

// ---- the .NET environment -------------------------------------------------------

CNBHostDTE::CNBHostDTE(CNBAddInHost& host)
    : m_host(host), m_pSolutionEvents(new CNBHostEventSource(DIID__dispSolutionEvents)) {}

CNBHostDTE::~CNBHostDTE() {
    m_pSolutionEvents->Release();
}

void* CNBHostDTE::Find(const NBGUID& iid) {
    // One object plays the environment, its commands, events, solution and add-in entry. Each is a
    // separate base, so the cast has to match the interface asked for.
    if (iid == IID_IUnknown || iid == IID__DTE) {
        return static_cast<_DTE*>(this);
    }
    if (iid == IID_Commands) {
        return static_cast<Commands*>(this);
    }
    if (iid == IID_Events) {
        return static_cast<Events*>(this);
    }
    if (iid == IID_Solution) {
        return static_cast<Solution*>(this);
    }
    if (iid == IID_AddIn) {
        return static_cast<AddIn*>(this);
    }
    return nullptr;
}

int32_t CNBHostDTE::get_Commands(Commands** commands) {
    return nb_addin_host_objects::Give<Commands>(this, commands);
}

int32_t CNBHostDTE::get_MainWindow(HostWindow** window) {
    if (window == nullptr) {
        return E_POINTER;
    }
    *window = new CNBHostMainWindow(m_host);
    return S_OK;
}

int32_t CNBHostDTE::get_Events(Events** events) {
    return nb_addin_host_objects::Give<Events>(this, events);
}

int32_t CNBHostDTE::get_Solution(Solution** solution) {
    if (solution == nullptr) {
        return E_POINTER;
    }
    // Lets a test run the add-in against an environment that has no solution to give.
    if (m_bNoSolution) {
        *solution = nullptr;
        return E_FAIL;
    }
    return nb_addin_host_objects::Give<Solution>(this, solution);
}

int32_t CNBHostDTE::AddCommandBar(const char* name, int32_t type, CommandBar* parent,
                                  int32_t position, CommandBar** bar) {
    const std::string text = nb_addin_host_objects::Text(name);
    m_host.Record("Commands.AddCommandBar " + text + "|" + std::to_string(type) + "|" +
                  (parent != nullptr ? "parent" : "null") + "|" + std::to_string(position));
    // Checked before the bar is made, so a call without an output leaves no bar behind, only its
    // record. The type and parent are recorded but do not affect the bar.
    if (bar == nullptr) {
        return E_POINTER;
    }
    CNBHostCommandBar* created = new CNBHostCommandBar(m_host, text, position);
    m_host.AddBar(created);
    *bar = created;
    return S_OK;
}

// Only records the call and checks the argument; the bar itself is left as it is.
int32_t CNBHostDTE::RemoveCommandBar(CommandBar* bar) {
    m_host.Record(std::string("Commands.RemoveCommandBar ") + (bar != nullptr ? "bar" : "null"));
    return bar != nullptr ? S_OK : E_POINTER;
}

int32_t CNBHostDTE::get_CommandBarEvents(CommandBarControl* control, IUnknown** source) {
    if (source == nullptr) {
        return E_POINTER;
    }
    // The host must get from the interface back to its own button class to reach the event source.
    // Null, or a control of another class, makes the cast yield null and the call fail.
    CNBHostButton* button = dynamic_cast<CNBHostButton*>(control);
    if (button == nullptr) {
        *source = nullptr;
        return E_FAIL;
    }
    // Every button has its own source, so a sink connected here is tied to that one button. The
    // cast names the base whose IUnknown is handed out.
    return nb_addin_host_objects::Give<IUnknown>(
        static_cast<IConnectionPointContainer*>(&button->GetEvents()), source);
}

int32_t CNBHostDTE::get_SolutionEvents(IUnknown** source) {
    // All callers share this one source, unlike the sources of the buttons.
    return nb_addin_host_objects::Give<IUnknown>(
        static_cast<IConnectionPointContainer*>(m_pSolutionEvents), source);
}

int32_t CNBHostDTE::get_FullName(std::string* name) {
    if (name == nullptr) {
        return E_POINTER;
    }
    *name = m_strSolution;
    return S_OK;
}

// ---- the Visual Basic environment ---------------------------------------------------

void* CNBHostVBE::Find(const NBGUID& iid) {
    // As in the .NET object, one instance stands for several interfaces, here the environment, its
    // bar collection and its events.
    if (iid == IID_IUnknown || iid == IID_VBE) {
        return static_cast<VBE*>(this);
    }
    if (iid == IID_CommandBars) {
        return static_cast<CommandBars*>(this);
    }
    if (iid == IID_VBEvents) {
        return static_cast<VBEvents*>(this);
    }
    return nullptr;
}

int32_t CNBHostVBE::get_CommandBars(CommandBars** bars) {
    return nb_addin_host_objects::Give<CommandBars>(this, bars);
}

int32_t CNBHostVBE::get_MainWindow(HostWindow** window) {
    if (window == nullptr) {
        return E_POINTER;
    }
    *window = new CNBHostMainWindow(m_host);
    return S_OK;
}

int32_t CNBHostVBE::get_Events(VBEvents** events) {
    return nb_addin_host_objects::Give<VBEvents>(this, events);
}

int32_t CNBHostVBE::Add(const char* name, int32_t position, bool temporary, CommandBar** bar) {
    const std::string text = nb_addin_host_objects::Text(name);
    m_host.Record("CommandBars.Add " + text + "|" + std::to_string(position) + "|" +
                  nb_addin_host_objects::Bool(temporary));
    // As with the .NET bars, a missing output is refused before anything is created. The temporary
    // flag is only recorded.
    if (bar == nullptr) {
        return E_POINTER;
    }
    CNBHostCommandBar* created = new CNBHostCommandBar(m_host, text, position);
    m_host.AddBar(created);
    *bar = created;
    return S_OK;
}

int32_t CNBHostVBE::get_CommandBarEvents(CommandBarControl* control, IUnknown** source) {
    if (source == nullptr) {
        return E_POINTER;
    }
    // The same recovery of the host's button as in the .NET object: null or foreign controls fail
    // with a null source.
    CNBHostButton* button = dynamic_cast<CNBHostButton*>(control);
    if (button == nullptr) {
        *source = nullptr;
        return E_FAIL;
    }
    return nb_addin_host_objects::Give<IUnknown>(
        static_cast<IConnectionPointContainer*>(&button->GetEvents()), source);
}
