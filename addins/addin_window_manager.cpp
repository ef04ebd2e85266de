#include "addins/addin_window_manager.h"

#include <initializer_list>

#include <QApplication>
#include <QDialog>

#include "addins/addin_defect_view_window.h"
#include "addins/addin_list_windows.h"
#include "client/issues/defect_event_toolbar.h"
#include "client/issues/defect_view_window.h"
#include "client/shell/base/app_base.h"
#include "client/shell/bases/window.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/shell/manager/window_factory.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/windows/items/item_dlg_base.h"
#include "client/windows/lists/record_list_view.h"
#include "client/windows/lists/record_list_window.h"
#include "common/adv_dynamic_array.h"
#include "model/items/change_notification.h"
#include "model/items/security.h"
#include "model/items/tracked_item.h"
#include "model/users/display_settings.h"

namespace nb_addin_window_manager {

// Any one of the rights opens the kind's list; tested in this order.
bool AnyRightGranted(const CDBDoc& document, std::initializer_list<int32_t> rights) {
    const CSecurity* security = document.GetSecurity();
    if (security == nullptr) {
        return false;
    }
    for (const int32_t right : rights) {
        if (security->IsCommandEnabled(right) != 0) {
            return true;
        }
    }
    return false;
}

bool MayOpenList(const CDBDoc& document, int32_t kind) {
    if (kind == kItemKindDefect) {
        return AnyRightGranted(document, {2, 1, 3, 4});
    }
    if (kind == kItemKindTask) {
        return AnyRightGranted(document, {43, 42, 44, 45});
    }
    return false;
}

// The open project on a live connection, or null (the check says why).
CDBDoc* ConnectedDocument() {
    CHVWinAppBase* app = NBGetAppBase();
    return app != nullptr ? app->GetConnectedDocument() : nullptr;
}

// What the posted close is queued on: a static of the library, whose
// destruction when the library is unloaded drops a close still pending
// with the code it would run.
QObject& PostedCloseContext() {
    static QObject context;
    return context;
}

// Clears the slot when the run ends, however it ends.
class CSlotGuard {
public:
    CSlotGuard(TWindow*& slot, TWindow& window) : m_slot(slot) { m_slot = &window; }
    ~CSlotGuard() { m_slot = nullptr; }
    CSlotGuard(const CSlotGuard&) = delete;
    CSlotGuard& operator=(const CSlotGuard&) = delete;

private:
    TWindow*& m_slot;
};

}  // namespace nb_addin_window_manager

using namespace nb_addin_window_manager;

CNBAddInWindowManager::CNBAddInWindowManager(CHVDoc* document) : CWindowManager(document) {
    NBInstallAddInListSeams();
}

CNBAddInWindowManager::~CNBAddInWindowManager() {
    NBRemoveAddInListSeams();
}

bool CNBAddInWindowManager::RunInDialog(TWindow& window, TWindow*& slot) {
    // The dialog is a child of the host's window, which could take it and
    // the window along: both are deleted here only while they live, the
    // window first.
    auto* dialog = new QDialog(QApplication::activeWindow());
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    const QPointer<QDialog> dialogAlive(dialog);
    const QPointer<TWindow> windowAlive(&window);
    auto* item = dynamic_cast<CNBItemWindow*>(&window);
    bool ran = false;
    {
        CSlotGuard guard(slot, window);
        if (window.InitInDialog(*dialog, GetDocument())) {
            // No main toolbar: the issue window carries its events itself.
            if (auto* issue = dynamic_cast<CDefectViewWindow*>(&window)) {
                CNBAddInDefectViewWindow::Attach(*issue);
            }
            // The document's edit counts see the window while it runs.
            if (item != nullptr) {
                AddModalWindow(item);
            }
            NBRunModal(*dialog);
            if (item != nullptr) {
                RemoveModalWindow(item);
            }
            ran = true;
        }
    }
    // The pointer is clear before the window goes.
    delete windowAlive.data();
    delete dialogAlive.data();
    return ran;
}

bool CNBAddInWindowManager::CloseIfConnectionLost() {
    CHVDoc* document = GetDocument();
    if (document == nullptr || !document->IsConnectionLost()) {
        return false;
    }
    // The close deletes the document and this manager, which is still on
    // the stack here: it runs from the event loop once this call is gone.
    const CHVAppDocument* closing = document;
    QMetaObject::invokeMethod(
        &PostedCloseContext(),
        [closing] {
            CHVWinAppBase* app = NBGetAppBase();
            // Only the project whose connection was lost, if it is still open.
            if (app != nullptr && app->GetDocument() == closing) {
                app->CloseProject();
            }
        },
        Qt::QueuedConnection);
    return true;
}

int32_t CNBAddInWindowManager::CreateListWindow(int32_t kind) {
    CDBDoc* document = ConnectedDocument();
    if (document == nullptr || m_pListWindow != nullptr) {
        return 0;
    }
    if (!MayOpenList(*document, kind)) {
        return 0;
    }
    TWindow* window = NBGetWindowFactory().CreateListWindow(kind, *document);
    if (dynamic_cast<CNBListWindow*>(window) == nullptr) {
        delete window;
        return 0;
    }
    const bool ran = RunInDialog(*window, m_pListWindow);
    if (CloseIfConnectionLost()) {
        return 0;
    }
    return ran ? 1 : 0;
}

void CNBAddInWindowManager::HideListWindow(int32_t kind, bool keep) {
    (void)kind, (void)keep;
}

void CNBAddInWindowManager::OpenItemWindow(int32_t kind, int32_t mode, CItemToZaziz* record,
                                           const CAdvDynamicArray* ids, int32_t position,
                                           bool ownsIds, CNBRetrieveExtra* extra) {
    CDBDoc* document = ConnectedDocument();
    if (document == nullptr || m_pRecordWindow != nullptr ||
        (kind != kItemKindDefect && kind != kItemKindTask)) {
        if (ownsIds) {
            delete ids;
        }
        return;
    }
    const CUserDisplaySettings* settings = document->GetUserDisplaySettings();
    if (mode == kItemModeAdd && settings != nullptr &&
        settings->GetAfterAdd() == CUserDisplaySettings::kAfterAddClose) {
        mode = kItemModeAddOnce;
    }
    TWindow* window = NBGetWindowFactory().CreateItemWindow(kind, *document, 0);
    auto* item = dynamic_cast<CItemDlgBase*>(window);
    if (item == nullptr) {
        delete window;
        if (ownsIds) {
            delete ids;
        }
        return;
    }
    item->SetExtraData(extra);
    item->SetDialogSetup(mode, ids, position, ownsIds, record);
    RunInDialog(*window, m_pRecordWindow);
    CloseIfConnectionLost();
}

bool CNBAddInWindowManager::CloseAllWindows() {
    // A logoff under way cannot save: the item window only offers to keep
    // what was typed.
    const bool logoff = IsLogoffUnderWay();
    for (TWindow* window : {m_pListWindow, m_pRecordWindow}) {
        if (window == nullptr) {
            continue;
        }
        if (auto* item = dynamic_cast<CNBItemWindow*>(window); item != nullptr && logoff) {
            item->KeepTypedText(GetDocument() != nullptr && GetDocument()->IsConnectionLost());
            item->ClearModified();
        }
        // Ends the run as cancelled; the pointers clear once it has ended.
        if (window->GetHostDialog() != nullptr) {
            window->TWindow::Close();
        }
    }
    return m_pListWindow == nullptr && m_pRecordWindow == nullptr;
}

void CNBAddInWindowManager::OnLookupsChanged(int32_t flags) {
    if (auto* list = dynamic_cast<CNBListWindow*>(m_pListWindow)) {
        if (auto* records = dynamic_cast<CRecordToZazizBaseWindow*>(m_pListWindow);
            records != nullptr && records->GetRecordKind() == kItemKindDefect) {
            list->FillDropDowns();
        }
        list->RefreshDisplay(flags);
    }
    if (auto* item = dynamic_cast<CNBItemWindow*>(m_pRecordWindow)) {
        item->OnLookupsChanged(flags);
    }
}

void CNBAddInWindowManager::OnChangeNotifications(const CChangeNotificationList& changes) {
    if (changes.GetEntryCount() < 1) {
        return;
    }
    if (auto* list = dynamic_cast<CNBListWindow*>(m_pListWindow)) {
        list->ApplyChangeList(changes);
    }
    if (auto* item = dynamic_cast<CNBItemWindow*>(m_pRecordWindow)) {
        item->OnRecordsChanged(changes);
    }
}

bool CNBAddInWindowManager::RequestElectronicSignature(CElectronicSignature& signature) {
    return NBRequestElectronicSignature(GetDocument(), m_signatureDialog, signature);
}
