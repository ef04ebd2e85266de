// Screenshots of the link dialog, filled by hand so that they need no
// server: a new link that breaks its definition, a link another user holds,
// and a link's history.

#include <memory>

#include <QTabBar>

#include "client/gallery/shot_registry.h"
#include "client/issues/defect_links_test_support.h"
#include "client/shell/client_cache.h"
#include "client/views/links/link_view_dlg.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/message_box.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "model/items/record_lock.h"
#include "model/links/link.h"

namespace nb_link_view_shots {

using namespace nb_defect_links_test;

// The project has no spelling files here; what it would say stays out.
class CLinkViewShotQuietBoxes : public CNBMessageBoxSeam {
public:
    // Installs itself during construction and keeps the seam it replaces, which the destructor
    // puts back. Objects of this type must therefore end in the reverse order of their creation,
    // as local variables do.
    CLinkViewShotQuietBoxes() : m_pPrevious(NBSetMessageBoxSeam(this)) {}
    ~CLinkViewShotQuietBoxes() override { NBSetMessageBoxSeam(m_pPrevious); }
    int32_t Show(const char*, uint32_t style, int32_t, const char*) override {
        // The default answer for the box's style comes back at once, so no modal box waits for a
        // click while a shot is taken.
        return NBDefaultMessageBoxAnswer(style);
    }

private:
    CNBMessageBoxSeam* m_pPrevious;
};

// Lives as long as the gallery: the dialogs show its lookup.
CDBDoc* LinkViewShotDocument() {
    static CDBDoc* document = [] {
        // The guard ends with this lambda: boxes raised after the project is built go through the
        // previous seam again.
        const CLinkViewShotQuietBoxes quiet;
        // release() gives up ownership, and nothing here deletes the document. The lambda runs
        // once and later calls return the same pointer, so a change one shot makes to the document
        // is still there for the next.
        return LinkProject({}).release();
    }();
    return document;
}

std::unique_ptr<CLinkedItemInfoList> LinkViewShotIndex() {
    struct Entry {
        int32_t id;
        int32_t number;
        const char* title;
        const char* status;
        bool open;
    };
    // The second value is the issue number, kept apart from the id before it. The history text
    // "Defect 9 added to link" refers to the number of the third entry.
    const Entry entries[] = {
        {kShownId, 5, "Crane stalls under load", "Open", true},
        {kOtherId, 6, "Crane stalls again after the brake change", "Closed", false},
        {kUnnumberedId, 9, "Hoist brake slips when cold", "Open", true},
    };
    auto index = std::make_unique<CLinkedItemInfoList>();
    for (const Entry& e : entries) {
        auto entry = std::make_unique<CLinkedItemInfo>(kItemKindDefect, e.id);
        entry->SetNumber(e.number);
        entry->SetTitle(e.title);
        entry->m_strStatusText = e.status;
        entry->SetOpen(e.open);
        index->Append(std::move(entry));
    }
    return index;
}

std::unique_ptr<CLink> LinkViewShotFamily() {
    // The parent and both children use the same three ids as LinkViewShotIndex, so each item of
    // the link finds its number, title and status there. Change the two together.
    auto link = nb_link_test::ParentLink(kParentLink, kFamilyDefinition, kShownId,
                                         {kOtherId, kUnnumberedId});
    link->SetComment("Brake parts");
    struct Change {
        int day;
        const char* first;
        const char* last;
        const char* info;
    };
    const Change changes[] = {
        {3, "Ada", "Lund", "Link created"},
        {4, "Ben", "Okafor", "Defect 9 added to link"},
        {9, "Ada", "Lund", "Link items re-ordered"},
    };
    // Appended oldest first, with fixed times so that the picture is the same on every run.
    for (const Change& c : changes) {
        auto item = std::make_unique<CLinkHistoryItem>();
        CHVDateTime date;
        date.SetDateTime(2026, 11, c.day, 14, 30, 0);
        item->SetDate(date);
        item->SetFirstName(c.first);
        item->SetLastName(c.last);
        item->SetInfo(c.info);
        link->AddHistoryItem(std::move(item));
    }
    return link;
}

// A new link of two issues under a definition with a parent: none chosen.
const NBShotRegistrar kAdd("views", "CLinkViewDlg", "add", [] {
    auto dialog = std::make_unique<CLinkViewDlg>();
    auto index = LinkViewShotIndex();
    // Leaves two of the three entries, numbers 5 and 9, as the items of the new link.
    index->RemoveItem(kItemKindDefect, kOtherId);
    dialog->SetLink(LinkViewShotDocument(), std::move(index), true);
    NBShotWidget shot(std::move(dialog));
    shot.afterShow = [](QWidget& shown) {
        auto& dialog = static_cast<CLinkViewDlg&>(shown);
        auto* definitions =
            qobject_cast<CNBDropdownDataMenu*>(NBFindControl(&dialog, CLinkViewDlg::kIdDefinition));
        // Qt emits a combo box's activated signal for a user's choice, not for one made in code,
        // so the handler is called by hand once the definition is found and selected.
        if (definitions != nullptr && definitions->SelectId(kFamilyDefinition)) {
            dialog.OnDefinitionChanged();
        }
    };
    return shot;
});

// Edit Link while another user holds the link.
const NBShotRegistrar kLocked("views", "CLinkViewDlg", "locked", [] {
    CDBDoc* document = LinkViewShotDocument();
    if (document != nullptr &&
        document->GetCache()->FindRecordLock(kItemKindLink, kParentLink) == nullptr) {
        // The document is shared, so the lock goes in just when the cache has none for this link;
        // a repeated shot would otherwise add a second. It stays there after the shot.
        document->GetCache()->GetRecordLockList().Append(
            std::make_unique<CRecordLock>(kParentLink, kItemKindLink, 2, 4242));
    }
    auto dialog = std::make_unique<CLinkViewDlg>();
    dialog->SetData(document, kLinkDlgEdit, LinkViewShotFamily(), LinkViewShotIndex(), true);
    return NBShotWidget(std::move(dialog));
});

const NBShotRegistrar kHistory("views", "CLinkViewDlg", "history", [] {
    auto dialog = std::make_unique<CLinkViewDlg>();
    dialog->SetData(LinkViewShotDocument(), kLinkDlgView, LinkViewShotFamily(), LinkViewShotIndex(),
                    false);
    NBShotWidget shot(std::move(dialog));
    shot.afterShow = [](QWidget& shown) {
        auto& dialog = static_cast<CLinkViewDlg&>(shown);
        if (CCustomTabCtrl* tabs = dialog.GetTabs(); tabs != nullptr && tabs->GetItemCount() > 1) {
            // Tab indexes count from zero, so 1 is the second page; the count test above makes
            // sure that it exists.
            tabs->GetTabBar()->setCurrentIndex(1);
        }
    };
    return shot;
});

}  // namespace nb_link_view_shots
