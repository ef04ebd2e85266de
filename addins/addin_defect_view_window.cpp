/*
 * Adds a row of workflow event buttons to an issue window that runs in a dialog, and keeps their
 * states current. Attach makes one helper object per window and lets Build create the toolbar,
 * link each button to the window's command route and make room above the view. From then on the
 * view calls back into UpdateEventButtons, which asks CanEnterEvent about each button's event. The
 * command id stored on each action ties button, tool tip and event together.
 */
#include "addins/addin_defect_view_window.h"

#include <QDialog>
#include <QEvent>

#include "client/issues/defect_event_toolbar.h"
#include "client/issues/defect_view.h"
#include "client/issues/defect_view_window.h"
#include "client/shell/db_doc.h"
#include "client/shell/frame/command_table.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "common/nb_string.h"
#include "model/defects/defect.h"
#include "model/items/security.h"
#include "model/options/db_options.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"

namespace nb_addin_defect_view_window {

// The command of the event at order 0; a button's command minus this gives the event's order in
// the workflow's list.
constexpr int32_t kFirstEventCommand = 33075;
// The template's buttons: 16 x 15 pixels.
constexpr QSize kButtonSize(16, 15);

// Keeps the toolbar across the dialog's top as the dialog changes width.
class CToolbarWidthFollower : public QObject {
public:
    // Passing the toolbar itself as parent ties the filter's lifetime to it, so the reference kept
    // here does not outlive the widget.
    CToolbarWidthFollower(QWidget& toolbar, QObject* parent)
        : QObject(parent), m_toolbar(toolbar) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            // Qt sends the resize event after the widget has taken its new size, so width() is
            // already the new width. The toolbar's height is left alone.
            if (auto* dialog = qobject_cast<QWidget*>(watched)) {
                m_toolbar.setGeometry(0, 0, dialog->width(), m_toolbar.height());
            }
        }
        // The event is passed on, so the dialog still handles its own resize.
        return false;
    }

private:
    QWidget& m_toolbar;
};

}  // namespace nb_addin_defect_view_window

using namespace nb_addin_defect_view_window;

CNBAddInDefectViewWindow::CNBAddInDefectViewWindow(CDefectViewWindow& window)
    : QObject(&window), m_window(window) {
    // Find looks for this exact name, so the two literals must stay equal.
    setObjectName(QStringLiteral("NBAddInDefectViewWindow"));
}

CNBAddInDefectViewWindow* CNBAddInDefectViewWindow::Attach(CDefectViewWindow& window) {
    // A second call for the same window also gives null, not the object made first; Find returns
    // that one.
    if (window.GetHostDialog() == nullptr || Find(window) != nullptr) {
        return nullptr;
    }
    auto* added = new CNBAddInDefectViewWindow(window);
    // Build fails before it creates or resizes anything, so deleting the object leaves the window
    // as it was.
    if (!added->Build()) {
        delete added;
        return nullptr;
    }
    return added;
}

CNBAddInDefectViewWindow* CNBAddInDefectViewWindow::Find(CDefectViewWindow& window) {
    // The class has no Q_OBJECT macro, so the type alone would not tell it from other QObject
    // children; the name does.
    return window.findChild<CNBAddInDefectViewWindow*>(QStringLiteral("NBAddInDefectViewWindow"),
                                                       Qt::FindDirectChildrenOnly);
}

bool CNBAddInDefectViewWindow::Build() {
    QDialog* dialog = m_window.GetHostDialog();
    auto* document = dynamic_cast<CDBDoc*>(&m_window.GetDocument());
    if (dialog == nullptr || document == nullptr) {
        return false;
    }
    auto* toolbar = new CDefectEventToolbar(dialog);
    NBSetControlId(toolbar, kToolbarId);
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setIconSize(kButtonSize);
    toolbar->RebuildButtons(document->GetWorkflow());
    m_pToolbar = toolbar;
    // The buttons enter their events through the window's command route.
    QPointer<CDefectViewWindow> target(&m_window);
    for (QAction* action : toolbar->actions()) {
        const int32_t command = action->property(kNBCommandProperty).toInt();
        CNBString tip;
        if (OnToolTipText(command, tip)) {
            action->setToolTip(NBToQString(tip));
        }
        connect(action, &QAction::triggered, this, [target, command] {
            if (target != nullptr) {
                target->RouteCommand(command);
            }
        });
    }
    // The window grows by the toolbar's height and its view sits below it.
    const int height = toolbar->sizeHint().height();
    toolbar->setGeometry(0, 0, dialog->width(), height);
    dialog->resize(dialog->width(), dialog->height() + height);
    dialog->setMinimumHeight(dialog->minimumHeight() + height);
    dialog->setContentsMargins(0, height, 0, 0);
    dialog->installEventFilter(new CToolbarWidthFollower(*toolbar, toolbar));
    toolbar->show();
    toolbar->raise();
    CDefectView& view = m_window.View();
    // Also hides the version-names button for good: its command would open
    // the client's version names configuration.
    view.SetEventButtonsUpdate([this] { UpdateEventButtons(); });
    view.update();
    // Sets the first states now instead of waiting for the view's first callback.
    UpdateEventButtons();
    return true;
}

bool CNBAddInDefectViewWindow::CanEnterEvent(const CEventDefinition& event) const {
    CDefectView& view = m_window.View();
    const auto* document = dynamic_cast<const CDBDoc*>(&m_window.GetDocument());
    const CSecurity* security = document != nullptr ? document->GetSecurity() : nullptr;
    const CWorkflow* workflow = document != nullptr ? document->GetWorkflow() : nullptr;
    const CDefect* defect = view.GetDefect();
    if (security == nullptr || workflow == nullptr || defect == nullptr ||
        !security->IsEventAllowed(event.GetRecordID()) || view.IsWindowReadOnly() ||
        view.IsLockedByOther()) {
        return false;
    }
    // A non-null security implies a non-null document, so document can be used here. The override
    // flag stands in for being assigned and nothing more: the workflow must still allow the event
    // in the issue's current state.
    const bool assigned =
        defect->IsOverrideWorkflow() || defect->IsAssignedToUser(document->GetUserID());
    return workflow->IsEventAllowedInState(event.GetRecordID(), defect->GetCurrentState(),
                                           assigned);
}

void CNBAddInDefectViewWindow::UpdateEventButtons() {
    const auto* document = dynamic_cast<const CDBDoc*>(&m_window.GetDocument());
    if (document == nullptr || m_pToolbar == nullptr) {
        return;
    }
    const CNBDbOptions* options = document->GetProjectOptions();
    const bool restricted = options != nullptr && options->GetFlag(kOptEnabledEventsOnly);
    const CWorkflow* workflow = document->GetWorkflow();
    const CEventDefinitionList* events = workflow != nullptr ? workflow->GetEventList() : nullptr;
    // Without an event list the buttons keep the states they had.
    if (events == nullptr) {
        return;
    }
    for (QAction* action : m_pToolbar->actions()) {
        const int32_t command = action->property(kNBCommandProperty).toInt();
        // Command 33077 looks up order 2. A command with no event at its order gives null, and its
        // button is treated as not enterable.
        const auto* event =
            static_cast<const CEventDefinition*>(events->FindByOrder(command - kFirstEventCommand));
        const bool enterable = event != nullptr && CanEnterEvent(*event);
        action->setEnabled(enterable);
        // An event that cannot be entered shows greyed in an unrestricted project and disappears
        // in a restricted one. Hidden buttons come back here once their event becomes enterable.
        action->setVisible(enterable || !restricted);
    }
}

// text is written on success alone; on false the caller's string is unchanged.
bool CNBAddInDefectViewWindow::OnToolTipText(int32_t id, CNBString& text) const {
    CNBString name;
    if (id == 0 || m_pToolbar == nullptr || !m_pToolbar->GetToolTipText(id, name)) {
        return false;
    }
    std::string cut(name.GetText());
    if (cut.size() > static_cast<size_t>(kToolTipChars)) {
        cut.resize(kToolTipChars);
    }
    text.Assign(cut.c_str());
    return true;
}
