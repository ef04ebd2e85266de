/*
 * Builds a column of framed buttons from two tables and turns a click or Enter on one of them into
 * a command number for the owner to run. The control id ties the parts together: the table gives
 * it to the button, GetButton finds the button by it, and CommandOfButton maps it to the command
 * that is both emitted and checked for enabling. The constructor starts with the buttons set for a
 * default logon state, so the owner has to call UpdateMainButtons() after each change of the
 * application's logon flags.
 */
#include "serveradmin/shell/main_view.h"

#include <QKeyEvent>
#include <QPainter>

#include "client/widgets/control_id.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "serveradmin/shell/admin_app.h"

void NBInitAdminShellResources() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this function stands at
    // global scope.
    Q_INIT_RESOURCE(admin_shell);
}

namespace nb_main_view {

// One button with its description. The top has to fit the frame around it: the row at 71 ends at
// 71 + 20 = 91, inside the frame that runs from 40 to 40 + 56 = 96.
struct ButtonRow {
    int32_t id;
    const char* label;
    const char* description;
    int32_t icon;
    // Top of the button in dialog units.
    int32_t top;
};

// Three frames: the projects; the queue and the log; the options and the
// administrators.
constexpr ButtonRow kRows[] = {
    {CMainView::kIdProjects, "  Projects", "Manage Nimbra Pro projects", 165, 11},
    {CMainView::kIdMailQueue, "   Mail Queue", "Manage the outgoing mail queue", 168, 47},
    {CMainView::kIdServerLog, "  Server Log", "Manage the server log", 169, 71},
    {CMainView::kIdServerOptions, "Server Options", "Manage server options", 170, 107},
    {CMainView::kIdServerUsers, " Server Users", "Manage Server Admin Utility users", 166, 131},
};
// Top and height of each frame, in dialog units.
constexpr int32_t kFrames[][2] = {{4, 32}, {40, 56}, {100, 56}};
constexpr int32_t kButtonLeft = 14;
constexpr int32_t kButtonWidth = 92;
constexpr int32_t kButtonHeight = 20;
constexpr int32_t kDescriptionLeft = 114;

}  // namespace nb_main_view

CMainView::CMainView(QWidget* parent) : QWidget(parent) {
    NBInitAdminShellResources();
    const CNBDialogUnits units(font());
    resize(units.ToPixelsX(kWidthUnits), units.ToPixelsY(kHeightUnits));
    // Frames and descriptions share one running number: three frames take 1001 to 1003, and five
    // descriptions 1004 to 1008. A new frame therefore shifts the id of every description.
    int32_t nextId = 1001;
    for (const auto& frame : nb_main_view::kFrames) {
        auto* box = new CNBGroupBox(this);
        NBSetControlId(box, nextId++);
        box->setGeometry(units.ToPixels(QRect(7, frame[0], kWidthUnits - 14, frame[1])));
    }
    for (const nb_main_view::ButtonRow& row : nb_main_view::kRows) {
        auto* button = new CNBButton(this);
        NBSetControlId(button, row.id);
        button->setText(QString::fromLatin1(row.label));
        // Our own icons by their ids, apart from the shared icon folder,
        // where the logon's lock is 166 too.
        button->SetIcon(QIcon(QStringLiteral(":/admin/icons/%1.png").arg(row.icon)));
        button->setGeometry(
            units.ToPixels(QRect(nb_main_view::kButtonLeft, row.top, nb_main_view::kButtonWidth,
                                 nb_main_view::kButtonHeight)));
        connect(button, &QPushButton::clicked, this, [this, button] { RunButton(button); });
        auto* description = new CNBStatic(this);
        NBSetControlId(description, nextId++);
        description->setText(QString::fromLatin1(row.description));
        // The text is 8 units high and the button 20, so an offset of 6 centres it beside the
        // button. Its width is 252 - 14 - 114 = 124 units.
        description->setGeometry(
            units.ToPixels(QRect(nb_main_view::kDescriptionLeft, row.top + 6,
                                 kWidthUnits - 14 - nb_main_view::kDescriptionLeft, 8)));
    }
    // These lookups work only after the loop above has given the buttons their ids, and the tab
    // order and UpdateMainButtons below need the pointers.
    m_pProjects = GetButton(kIdProjects);
    m_pServerUsers = GetButton(kIdServerUsers);
    m_pMailQueue = GetButton(kIdMailQueue);
    m_pServerLog = GetButton(kIdServerLog);
    m_pServerOptions = GetButton(kIdServerOptions);
    // The tab order follows the rows from top to bottom, so Server Users comes last here although
    // it is second among the members.
    setTabOrder(m_pProjects, m_pMailQueue);
    setTabOrder(m_pMailQueue, m_pServerLog);
    setTabOrder(m_pServerLog, m_pServerOptions);
    setTabOrder(m_pServerOptions, m_pServerUsers);
    UpdateMainButtons(NBAdminLogonState{});
}

CNBButton* CMainView::GetButton(int32_t buttonId) const {
    // The cast is unchecked, so the id has to be that of one of the five buttons and not of a
    // frame or description.
    return static_cast<CNBButton*>(NBFindControl(this, buttonId));
}

int32_t CMainView::CommandOfButton(int32_t buttonId) {
    switch (buttonId) {
        case kIdProjects:
            return kCmdProjects;
        case kIdServerUsers:
            return kCmdServerUsers;
        case kIdMailQueue:
            return kCmdMailQueue;
        case kIdServerLog:
            return kCmdServerLog;
        case kIdServerOptions:
            return kCmdServerOptions;
        default:
            return 0;
    }
}

void CMainView::UpdateMainButtons() {
    CNimbraAdminApp& app = NBAdminApp();
    UpdateMainButtons(NBAdminLogonState{app.m_bLoggedOn.load(), app.m_bLocalAdministrator.load(),
                                        app.m_bKeyholm.load()});
}

void CMainView::UpdateMainButtons(const NBAdminLogonState& state) {
    for (CNBButton* button :
         {m_pProjects, m_pServerUsers, m_pMailQueue, m_pServerLog, m_pServerOptions}) {
        // A button is enabled when its command is built and the logon state allows it; either one
        // alone is not enough.
        const int32_t command = CommandOfButton(NBGetControlId(button));
        button->setEnabled(NBAdminCommandBuilt(command) &&
                           NBAdminViewButtonEnabled(command, state));
    }
}

void CMainView::TakeFocus() {
    // Tried in tab order, so the focus lands on the topmost enabled button.
    for (CNBButton* button :
         {m_pProjects, m_pMailQueue, m_pServerLog, m_pServerOptions, m_pServerUsers}) {
        if (button->isEnabled()) {
            button->setFocus();
            return;
        }
    }
    setFocus();
}

void CMainView::RunButton(CNBButton* button) {
    // A slot connected directly runs to its end inside this emit, so a window it opens modally is
    // closed again before the next line.
    emit commandRequested(CommandOfButton(NBGetControlId(button)));
    // The command may have changed the logon state and disabled this very button, so its state is
    // tested after the emit and not before.
    if (button->isEnabled()) {
        button->setFocus();
    }
}

void CMainView::SetStatusBarShown(bool shown) {
    m_bStatusBarShown = shown;
    update();
}

int32_t CMainView::GetLineY() const {
    // The base width is already in pixels and is not scaled again: with a height of 300 and a base
    // width of 6 the line is at 300 - 6 - 14 = 280.
    return height() - CNBDialogUnits(font()).GetBaseWidth() - 14;
}

void CMainView::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(m_bStatusBarShown ? QColor(192, 192, 192) : QColor(255, 255, 255));
    const int32_t y = GetLineY();
    painter.drawLine(0, y, width(), y);
}

void CMainView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            for (CNBButton* button :
                 {m_pProjects, m_pServerUsers, m_pMailQueue, m_pServerLog, m_pServerOptions}) {
                // At most one button has the focus; with none focused, the key is still accepted
                // and nothing runs.
                if (button->hasFocus()) {
                    RunButton(button);
                    break;
                }
            }
            event->accept();
            return;
        case Qt::Key_Escape:
            // Accepting the key keeps it from travelling on to the parent widget.
            event->accept();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}
