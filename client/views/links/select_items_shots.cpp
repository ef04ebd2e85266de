// Screenshot of Select Issues to Add with a search's rows sorted by number,
// the live project's labels over a prepared answer (the gallery's project
// has too few issues to show a list).

#include <memory>
#include <vector>

#include "client/gallery/shot_logon.h"
#include "client/gallery/shot_registry.h"
#include "client/issues/filter_view.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/views/links/link_item_list_ctrl.h"
#include "client/views/links/select_items_for_link_dlg.h"
#include "client/views/links/select_items_test_support.h"

namespace nb_select_items_shots {

// The dialog's document and link outlive the shot's widget.
struct SSelectItemsShotData {
    CSelectItemsAnswerBackend backend;
    std::unique_ptr<CSelectItemsDocument> document;
    CLink link;
    CLinkedItemInfoList index;
};

class CSelectItemsShotDlg : public CSelectItemsForLinkDlg {
public:
    explicit CSelectItemsShotDlg(std::unique_ptr<SSelectItemsShotData> data)
        : m_pData(std::move(data)) {
        SetData(m_pData->document.get(), &m_pData->link, &m_pData->index);
    }
    // The rows point into the data: they go first.
    ~CSelectItemsShotDlg() override { Results().DeleteAllItems(); }

private:
    std::unique_ptr<SSelectItemsShotData> m_pData;
};

const NBShotRegistrar kResults("views", "CSelectItemsForLinkDlg", "results", [] {
    CDBDoc* project = NBShotProject();
    if (project == nullptr || project->GetLookup() == nullptr) {
        return NBShotWidget(nullptr);
    }
    // As main() fills it, so Advanced Find shows.
    NBGetDialogEntries().m_filterViewDialog = &NBRunFilterViewDialog;
    auto data = std::make_unique<SSelectItemsShotData>();
    data->backend.SetAnswer({
        {101, 12, "Crash when saving a report with an empty title", "Open"},
        {102, 47, "Export to XML drops the attachment names", "Assigned"},
        {103, 3, "Spelling check misses words after a hyphen", "Closed", true},
        {104, 58, "Issue list forgets its column widths", "Open"},
        {105, 21, "Link diagram labels overlap on long summaries", "Fixed"},
        {106, 36, "Filter window accepts a date range ending before it starts", "Open"},
        {107, 9, "Mail import stops at a message without a subject", "Verified", true},
        {108, 64, "Workbook shows a task twice after a refresh", "Assigned"},
    });
    data->document = std::make_unique<CSelectItemsDocument>(*project->GetLookup(), data->backend);
    CSelectItemsShotDlg* shown = nullptr;
    auto dialog = std::make_unique<CSelectItemsShotDlg>(std::move(data));
    shown = dialog.get();
    NBShotWidget shot(std::move(dialog));
    shot.afterShow = [shown](QWidget&) {
        // Set only now: the search runs as the dialog first shows.
        shown->OnColumnClick(0);
        shown->OnColumnClick(0);
        shown->Results().SelectItem(2);
        shown->Results().SelectItem(3);
        shown->UpdateAddButton();
    };
    return shot;
});

}  // namespace nb_select_items_shots
