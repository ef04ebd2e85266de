/*
 * Keeps one slot per list kind, parallel to a table of kinds, and opens item windows that it then
 * hands to the base class. A list is opened by testing the rights in its table row, asking the
 * window factory for the window, storing it in its slot, then placing and filling it. At start the
 * remembered layout is read as a run of numbers, each looked up in the same table, with the issue
 * list as the fallback when nothing shows. The signature step is a free function that gets its
 * dialog from the caller, which keeps the count of attempts there.
 */
#include "client/shell/manager/nb_window_manager.h"

#include <initializer_list>

#include <QApplication>
#include <QMdiArea>

#include "client/shell/base/app_base.h"
#include "client/shell/bases/window.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/window_factory.h"
#include "client/widgets/message_box.h"
#include "common/time/date_time.h"
#include "model/items/change_notification.h"
#include "model/items/electronic_signature.h"
#include "model/items/security.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"

namespace nb_client_window_manager {

constexpr int32_t kProjectOptionsKind = NBKindCode("dbop");
constexpr int32_t kMessagePane = 0;

// A kind's list window: what opening it shows, the number naming it in the
// remembered layout, and the rights of which any one opens it.
struct ListKind {
    int32_t nKind;
    const char* pszStatus;
    int32_t nWorkspaceId;
    std::initializer_list<int32_t> rights;
};

// In the order in which the list windows are tested and closed.
const ListKind kListKinds[] = {
    {kItemKindDefect, "Opening %DFLS_L% list window...", 141, {2, 1, 3, 4}},
    {kItemKindUser, "Opening user list window...", 142, {6, 5, 7, 8}},
    {kItemKindCustomer, "Opening customer window...", 261, {57, 56, 58, 59}},
    {kItemKindUserGroup, "Opening group list window...", 143, {10, 9, 11, 12}},
    {kItemKindSystem, "Opening test config list window...", 144, {15, 14, 16, 17}},
    {kItemKindDefectFilter, "Opening filter list window...", 147, {83, 19, 18, 84, 20, 85, 21}},
    {kItemKindReport, "Opening report list window...", 145, {88, 23, 22, 89, 24, 90, 25}},
    {kItemKindTask, "Opening workbook window...", 146, {43, 42, 44, 45}},
};

const ListKind* FindListKind(int32_t kind) {
    for (const ListKind& entry : kListKinds) {
        if (entry.nKind == kind) {
            return &entry;
        }
    }
    return nullptr;
}

const ListKind* FindWorkspaceId(int32_t id) {
    for (const ListKind& entry : kListKinds) {
        if (entry.nWorkspaceId == id) {
            return &entry;
        }
    }
    return nullptr;
}

// A document that is not a CDBDoc, or one without security data, grants nothing, so the list stays
// closed. One granted right is enough: the customer row opens with 59 alone.
bool AnyRightGranted(const CHVDoc* document, const ListKind& kind) {
    const auto* project = dynamic_cast<const CDBDoc*>(document);
    const CSecurity* security = project != nullptr ? project->GetSecurity() : nullptr;
    if (security == nullptr) {
        return false;
    }
    for (const int32_t right : kind.rights) {
        if (security->IsCommandEnabled(right) != 0) {
            return true;
        }
    }
    return false;
}

// Little-endian numbers from the remembered layout; a short read fails.
class CLayoutReader {
public:
    explicit CLayoutReader(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}

    bool Read(int32_t size, uint32_t& value) {
        // The subtraction cannot wrap, because m_nAt only advances after this test and so never
        // passes the size. With one byte left and a size of 4 the read fails, consumes nothing and
        // leaves value as it was.
        if (m_bytes.size() - m_nAt < static_cast<size_t>(size)) {
            return false;
        }
        value = 0;
        for (int32_t i = 0; i < size; ++i) {
            // The lowest byte comes first: 8D 00 00 00 gives 141. The cast to an unsigned type
            // before the shift keeps a shift by 24 out of a sign bit.
            value |= static_cast<uint32_t>(m_bytes[m_nAt++]) << (8 * i);
        }
        return true;
    }

private:
    // Only a reference, so the bytes must outlive the reader; OpenListWindowWithStatus holds them
    // in a local for that reason.
    const std::vector<uint8_t>& m_bytes;
    size_t m_nAt = 0;
};

}  // namespace nb_client_window_manager

using namespace nb_client_window_manager;

CNBWindowManager::CNBWindowManager(CHVDoc* document) : CWindowManager(document) {}

CNBWindowManager::~CNBWindowManager() = default;

QPointer<TWindow>* CNBWindowManager::FindSlot(int32_t kind) {
    // A kind's index in the table is also its index in m_lists, so a row added to the table needs
    // a larger array in the header.
    for (size_t i = 0; i < std::size(kListKinds); ++i) {
        if (kListKinds[i].nKind == kind) {
            return &m_lists[i];
        }
    }
    return nullptr;
}

TWindow* CNBWindowManager::GetListWindow(int32_t kind) const {
    for (size_t i = 0; i < std::size(kListKinds); ++i) {
        if (kListKinds[i].nKind == kind) {
            // The QPointer turns null by itself when the window is destroyed elsewhere, so such a
            // list counts as closed.
            return m_lists[i].data();
        }
    }
    return nullptr;
}

void CNBWindowManager::CloseAllListWindows() {
    for (const ListKind& kind : kListKinds) {
        CloseListWindow(kind.nKind);
    }
}

void CNBWindowManager::CloseListWindow(int32_t kind) {
    QPointer<TWindow>* slot = FindSlot(kind);
    if (slot == nullptr || slot->isNull() || QApplication::activeWindow() == nullptr) {
        return;
    }
    // The plain pointer is taken first because the slot is emptied next. While the window saves
    // its position and closes, GetListWindow already answers null for this kind.
    TWindow* window = slot->data();
    *slot = nullptr;
    window->SaveWindowPosition();
    CloseAndDelete(*window);
}

int32_t CNBWindowManager::AnyListWindowVisible() {
    for (const QPointer<TWindow>& window : m_lists) {
        if (window != nullptr && window->isVisible()) {
            return 1;
        }
    }
    // A list window that exists but is hidden does not count above, so the issue list opens beside
    // it. The answer is then that of CreateListWindow, 0 for instance when the user holds none of
    // the issue list's rights.
    return CreateListWindow(kItemKindDefect);
}

int32_t CNBWindowManager::OpenListWindowWithStatus() {
    CHVWinAppBase* app = NBGetAppBase();
    if (app != nullptr) {
        // An int16 count, then that many int32 ids, bottom window first.
        const std::vector<uint8_t> layout = app->GetPrefs().GetWindowLayout();
        CLayoutReader reader(layout);
        uint32_t count = 0;
        if (reader.Read(2, count)) {
            uint32_t id = 0;
            // The count is signed: FF FF becomes -1 and opens nothing. A count of 5 followed by
            // two ids opens two lists, since the third read fails.
            for (auto left = static_cast<int16_t>(count); left > 0 && reader.Read(4, id); --left) {
                const ListKind* kind = FindWorkspaceId(static_cast<int32_t>(id));
                if (kind == nullptr) {
                    // An unknown number still uses up one of the count, and the ids after it are
                    // read as usual.
                    continue;
                }
                CNBString status(kind->pszStatus);
                ExpandDocFieldLabels(GetDocument(), status);
                app->SetStatusPaneText(kMessagePane, status.GetText());
                // The result is ignored on purpose of the loop: a list the user may not open is
                // passed over and the next ones still get their turn.
                CreateListWindow(kind->nKind);
            }
        }
    }
    return AnyListWindowVisible();
}

// Answers 1 when the list shows. A 0 does not prove that there is no window: a list last saved as
// hidden is created, filled and kept in its slot, yet answers 0.
int32_t CNBWindowManager::CreateListWindow(int32_t kind) {
    QPointer<TWindow>* slot = FindSlot(kind);
    if (slot == nullptr || GetDocument() == nullptr) {
        return 0;
    }
    // An open list is only brought forward; its rights are not tested again.
    if (TWindow* window = slot->data()) {
        window->show();
        window->raise();
        window->setEnabled(true);
        if (window->isMinimized()) {
            window->showNormal();
        }
        return 1;
    }
    // The row can be dereferenced untested, since FindSlot has already found the kind in the same
    // table.
    if (!AnyRightGranted(GetDocument(), *FindListKind(kind))) {
        return 0;
    }
    TWindow* window = NBGetWindowFactory().CreateListWindow(kind, *GetDocument());
    // The cast gives null for a null window as well as for one that is not a list; deleting null
    // does nothing, so both share one exit.
    auto* list = dynamic_cast<CNBListWindow*>(window);
    if (list == nullptr) {
        delete window;
        return 0;
    }
    *slot = window;
    // InitListWindow opens the frame itself and returns nothing, so a failure can only be seen
    // afterwards by the missing MDI area.
    list->InitListWindow(*GetDocument());
    if (window->mdiArea() == nullptr) {
        // The frame did not open (no MDI client, or its view's template is
        // missing).
        *slot = nullptr;
        delete window;
        return 0;
    }
    const int32_t visible =
        window->LoadWindowPosition(true, QSize(kDefaultListWidth, kDefaultListHeight),
                                   QPoint(kMinimumListWidth, kMinimumListHeight),
                                   QPoint(TWindow::kNoLimit, TWindow::kNoLimit));
    // Filling comes before the visibility test, so a list restored as hidden already has its
    // records when a later call merely shows it.
    list->FillList();
    if (visible != 1) {
        return 0;
    }
    window->PlaceWindow();
    window->setFocus();
    return 1;
}

void CNBWindowManager::HideListWindow(int32_t kind, bool keep) {
    QPointer<TWindow>* slot = FindSlot(kind);
    if (!keep && slot != nullptr && !slot->isNull()) {
        (*slot)->hide();
    }
}

void CNBWindowManager::OpenItemWindow(int32_t kind, int32_t mode, CItemToZaziz* record,
                                      const CAdvDynamicArray* ids, int32_t position, bool ownsIds,
                                      CNBRetrieveExtra* extra) {
    CHVDoc* document = GetDocument();
    if (document == nullptr) {
        return;
    }
    const CUserDisplaySettings* settings = document->GetUserDisplaySettings();
    // Only a plain add is turned into an add-once; edit and view keep their mode whatever the
    // option says.
    if (mode == kItemModeAdd && settings != nullptr &&
        settings->GetAfterAdd() == CUserDisplaySettings::kAfterAddClose) {
        mode = kItemModeAddOnce;
    }
    // Without extra data the type is 0, so a report add that passes null opens nothing.
    const int32_t reportType = extra != nullptr ? extra->m_nReportType : 0;
    if (kind == kItemKindReport && (reportType < 1 || reportType > 4) && mode != kItemModeEdit &&
        mode != kItemModeView) {
        return;
    }
    TWindow* window = NBGetWindowFactory().CreateItemWindow(kind, *document, reportType);
    auto* item = dynamic_cast<CNBItemWindow*>(window);
    // A window whose frame cannot open would show on its own, outside the
    // main frame.
    if (item == nullptr || !window->Open()) {
        delete window;
        return;
    }
    // The extra data is in place before Setup runs. AddWindow comes last, so a window that failed
    // to open never enters the base's book.
    item->SetExtraData(extra);
    item->Setup(*document, mode, ids, position, ownsIds, record);
    AddWindow(window);
}

void CNBWindowManager::RefreshListWindow(TWindow& window, CNBListWindow& list, int32_t flags) {
    if (&window == GetListWindow(kItemKindDefect)) {
        list.FillDropDowns();
    }
    list.RefreshDisplay(flags);
    QMdiArea* area = GetMdiArea();
    if ((flags & kLookupFlagEditMenu) != 0 && area != nullptr &&
        area->currentSubWindow() == &window) {
        list.RebuildEditMenu();
    }
}

void CNBWindowManager::OnChangeNotifications(const CChangeNotificationList& changes) {
    // Entries are numbered from 1. One match is enough, so the menu is refreshed at most once per
    // batch, and the base class still gets the whole batch afterwards.
    for (int32_t i = 1; i <= changes.GetEntryCount(); ++i) {
        const CChangeNotification& notice = *changes.GetAt(i);
        if (notice.GetRecordKind() == kProjectOptionsKind &&
            notice.GetChangeType() == kChangeProjectOptionsToo) {
            if (CHVWinAppBase* app = NBGetAppBase()) {
                app->RefreshActivitiesMenu();
            }
            break;
        }
    }
    CWindowManager::OnChangeNotifications(changes);
}

TWindow* CNBWindowManager::FindSearchFilterWindow() const {
    TWindow* found = nullptr;
    ForEachItemWindow([&](TWindow& window, CNBItemWindow& item) {
        if (item.GetRecordKind() == kItemKindDefectFilter && item.IsAdHocFind()) {
            found = &window;
        }
        // True asks for the next window, so the walk ends at the first match.
        return found == nullptr;
    });
    return found;
}

bool CNBWindowManager::RequestElectronicSignature(CElectronicSignature& signature) {
    return NBRequestElectronicSignature(GetDocument(), m_signatureDialog, signature);
}

bool NBRequestElectronicSignature(CHVDoc* project, CElectronicSignatureDialog& dialog,
                                  CElectronicSignature& signature) {
    auto* document = dynamic_cast<CDBDoc*>(project);
    // A project that is no CDBDoc or has no options is handled like one without an audit trail: no
    // prompt, no time, just the completion flag.
    const CNBDbOptions* options = document != nullptr ? document->GetProjectOptions() : nullptr;
    if (options != nullptr && options->GetFlag(kOptAuditTrailEnabled)) {
        if (options->GetFlag(kOptSignaturesRequired)) {
            dialog.SetServer(document->GetServer());
            dialog.SetDocument(document);
            // No connection counts as a cancel: nothing is signed.
            if (dialog.DoModal() != kIdOk) {
                dialog.Reset();
                return false;
            }
            if (dialog.IsAccepted() && dialog.CopySignatureTo(signature)) {
                dialog.Reset();
            } else {
                CElectronicSignatureDialog::ShowAttemptsExceeded();
                document->MarkLoggingOff();
                NBSetLogoffForced(true);
            }
        } else {
            CHVDateTime now;
            now.SetNow();
            signature.SetDateSigned(now);
        }
    }
    // This also holds for a logoff forced before this call. A true answer with the completion flag
    // left alone is how a locked-out session differs from a signed change.
    if (!NBIsLogoffForced()) {
        dialog.SetAttempts(0);
        signature.SetCompletionFlag(1);
    }
    return true;
}
