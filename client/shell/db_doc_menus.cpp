// The project's entries of the main menu: the workflow's events as
// commands.

#include <QAction>
#include <QMenu>

#include "client/shell/db_doc.h"
#include "client/shell/frame/command_table.h"
#include "client/widgets/control_text.h"
#include "common/adv_dynamic_array.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"

// Keeps the workflow's events in a menu as commands. Adding gives each usable event an action
// numbered kCmdEventBase plus its order, and removal finds event actions again by that number
// range alone. Without removeFirst, a second call adds the entries again. The result is true even
// when nothing was added.
bool CDBDoc::AddEventMenuItems(QMenu& menu, bool allEvents, const CAdvDynamicArray* eventIds,
                               bool removeFirst, int32_t position) {
    if (removeFirst) {
        RemoveEventMenuItems(menu);
    }
    const CEventDefinitionList* events =
        m_pWorkflow != nullptr ? m_pWorkflow->GetEventList() : nullptr;
    if (events == nullptr || (!allEvents && eventIds == nullptr)) {
        return true;
    }
    int32_t at = position;
    // The cap keeps the highest number, kCmdEventBase plus count, from passing kCmdLastEvent into
    // other commands.
    const uint32_t count = std::min<uint32_t>(events->GetCount(), kCmdLastEvent - kCmdEventBase);
    for (uint32_t n = 1; n <= count; ++n) {
        // The command names the event by its order, not its place in the list.
        const auto* event =
            static_cast<const CEventDefinition*>(events->FindByOrder(static_cast<int32_t>(n)));
        if (event == nullptr || event->IsDeleted() || !event->IsActive() ||
            (!allEvents && eventIds->FindValue(event->GetDefinitionID()) == 0)) {
            continue;
        }
        // A name's "&" is no mnemonic.
        auto* action = new QAction(
            NBToQString(event->GetName()).replace(QLatin1Char('&'), QStringLiteral("&&")), &menu);
        action->setProperty(kNBCommandProperty, kCmdEventBase + static_cast<int32_t>(n));
        const QList<QAction*> items = menu.actions();
        // A negative position, or one past the end, appends. From position 2 the events land at 2,
        // 3 and so on, in their order.
        if (at >= 0 && at < items.size()) {
            menu.insertAction(items[at], action);
            ++at;
        } else {
            menu.addAction(action);
        }
    }
    return true;
}

void CDBDoc::RemoveEventMenuItems(QMenu& menu) {
    const QList<QAction*> items = menu.actions();
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        const int32_t id = items[i]->property(kNBCommandProperty).toInt();
        if (id >= kCmdFirstEvent && id <= kCmdLastEvent) {
            menu.removeAction(items[i]);
            // Removing an action only detaches it; the menu would still own it as a child.
            delete items[i];
        }
    }
}
