// Screenshots of the filter list over filters of each sharing, a filter
// window with parentheses, an OR and a NOT, and the Advanced Find window,
// on the gallery's live project.

#include <memory>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

#include "client/gallery/shot_logon.h"
#include "client/gallery/shot_registry.h"
#include "client/issues/filter_grid.h"
#include "client/issues/filter_view.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/widgets/grid/grid_cells.h"
#include "model/filters/defect_filter.h"
#include "model/reports/record_list.h"

namespace nb_filter_shots {

// The local filter serves only as a factory: it picks the restriction class that suits the field,
// using the document's lookup, and the caller owns the result. The result is null when the factory
// makes nothing for the field. CDefectFilterView::AddRestriction ignores a null, so the shots
// below can pass the result straight on.
std::unique_ptr<CFieldRestriction> Restriction(CDBDoc& document, int32_t field, int32_t code,
                                               const char* text) {
    CDefectFilter maker;
    auto made = maker.CreateRestrictionForField(field, document.GetLookup());
    if (made != nullptr) {
        made->SetFieldKey(field);
        made->SetAttribute(code, CNBString(text));
    }
    return made;
}

// Two filters of each sharing, once per server: both fonts' runs list them.
void SeedFilters(CDBDoc& document) {
    // Equal to the number of seeds below. The test counts rows and does not look at names, so a
    // project with three filters of its own still gets all eight seeds, and a second run then
    // finds eleven and stops.
    constexpr int32_t kSeededFiltersAtLeast = 8;
    CNBRecordListData* filters =
        document.RefreshRecordList(kItemKindDefectFilter, nullptr, true, false);
    // A missing list ends the seeding too, because without a row count there is no telling whether
    // the seeds are already there.
    if (filters == nullptr || filters->GetRecordList() == nullptr ||
        filters->GetRecordList()->GetRowCount() >= kSeededFiltersAtLeast) {
        return;
    }
    struct Seed {
        const char* name;
        const char* description;
        int16_t access;
        const char* summary;
    } const seeds[] = {
        {"Crane faults", "Every issue about the cranes", kFilterSharedWithEveryone, "crane"},
        {"Hoist and winch", "Lifting gear reported by the yard", kFilterSharedWithEveryone,
         "hoist"},
        {"My open work", "What I still have to look at", kFilterPrivate, "inspection"},
        {"Release notes", "Candidates for the next notes", kFilterPrivate, "release"},
        {"Team triage", "New issues for the Monday meeting", kFilterSharedWithUsers, "new"},
        {"Safety checks", "Overdue safety inspections", kFilterSharedWithUsers, "safety"},
        {"Customer reports", "Issues customers sent in", kFilterSharedWithCustomers, "report"},
        {"Known problems", "Published workarounds", kFilterSharedWithCustomers, "workaround"},
    };
    for (const Seed& seed : seeds) {
        auto filter = std::make_unique<CDefectFilter>();
        // The same ID that CDefectFilterView gives a filter that has not been saved yet.
        filter->SetRecordID(-1);
        filter->SetOwnerId(document.GetUserID());
        filter->SetName(seed.name);
        filter->SetDescription(seed.description);
        filter->SetAccessStat(seed.access);
        auto row = std::make_unique<CFilterRow>();
        row->m_pRestriction = Restriction(document, 2, kRestrictionCodeContains, seed.summary);
        // Filter rows count from 1, so the single row goes in at position 1.
        filter->InsertRow(1, std::move(row));
        // release() gives the filter up here, so the unique_ptr does not delete it at the end of
        // the pass.
        document.SaveItem(kItemKindDefectFilter, filter.release(), true, false, nullptr);
    }
    // The list window takes the cached list.
    document.RefreshRecordList(kItemKindDefectFilter, nullptr, true, false);
}

// A frame with an MDI client the shot's windows open in.
NBShotWidget MdiShot(QSize size, std::function<void(CDBDoc&, QMdiArea&)> open) {
    CDBDoc* document = NBShotProject();
    // Without a project the shot has a null widget and no afterShow step.
    if (document == nullptr) {
        return NBShotWidget(nullptr);
    }
    auto main = std::make_unique<QMainWindow>();
    auto* area = new QMdiArea;
    // The main window takes ownership of the area. The raw pointer stays usable in afterShow
    // because the shot holds the main window.
    main->setCentralWidget(area);
    main->resize(size);
    NBShotWidget shot(std::move(main));
    // Runs after MdiShot has returned, so the captures are by value. The area, the frame host and
    // the window registration are in place before open() runs, since it creates windows that need
    // them. Processing events afterwards lets pending layout and paint work finish.
    shot.afterShow = [area, document, open](QWidget&) {
        NBShotApp().m_pArea = area;
        NBSetFrameHost(&NBShotApp());
        NBRegisterFilterWindows();
        open(*document, *area);
        QApplication::processEvents();
    };
    return shot;
}

const NBShotRegistrar kList("issues", "CFilterListWindow", "", [] {
    return MdiShot(QSize(760, 420), [](CDBDoc& document, QMdiArea&) {
        SeedFilters(document);
        document.GetWindowManager()->CreateListWindow(kItemKindDefectFilter);
    });
});

const NBShotRegistrar kRows("issues", "CFilterViewWindow", "rows", [] {
    return MdiShot(QSize(860, 700), [](CDBDoc& document, QMdiArea&) {
        auto* window = new CFilterViewWindow(document, kFilterWindowKindFilter);
        if (!window->Open()) {
            return;
        }
        // Add mode with no record makes Setup create an empty private filter, to which the
        // AddRestriction calls below append.
        window->Setup(document, kItemModeAdd, nullptr, 1, false, nullptr);
        document.GetWindowManager()->AddWindow(window);
        CDefectFilterView& view = window->View();
        view.NameEdit()->setText(QStringLiteral("Open or immediate"));
        view.DescriptionEdit()->setText(QStringLiteral("Open or urgent issues not about x"));
        // (Status is Open OR Priority is Immediate) AND NOT Summary contains x
        view.AddRestriction(Restriction(document, 6, kRestrictionCodeList, "1"));
        // The seeded project's highest priority is 1, "Immediate".
        view.AddRestriction(Restriction(document, 5, kRestrictionCodeList, "1"));
        view.AddRestriction(Restriction(document, 2, kRestrictionCodeContains, "x"));
        CFilterGridView& grid = *view.GetGrid();
        // The grid has one edit row that moves to the selected row, so each change is a round of
        // select, set and commit. Row 0 gets the opening parenthesis and OR, row 1 the closing
        // parenthesis, row 2 the NOT.
        grid.SelectRow(0);
        grid.OpenPopup()->setCurrentIndex(1);
        grid.ConnectorPopup()->setCurrentIndex(1);
        grid.CommitEditRow();
        grid.SelectRow(1);
        grid.ClosePopup()->setCurrentIndex(1);
        grid.CommitEditRow();
        grid.SelectRow(2);
        grid.NotCheck()->setChecked(true);
        grid.CommitEditRow();
        // The edit row over the first row shows its parenthesis and OR.
        grid.SelectRow(0);
        // AddRestriction built the summary before the popups were set, so it is built again from
        // the committed rows.
        view.ShowSummary();
    });
});

const NBShotRegistrar kFind("issues", "CFilterViewWindow", "find", [] {
    return MdiShot(QSize(860, 700), [](CDBDoc& document, QMdiArea&) {
        NBOpenAdvancedFind(document);
        // NBOpenAdvancedFind returns nothing, so the window is looked up through the manager. The
        // result is null when the manager is of another class or the window did not open.
        auto* windows = dynamic_cast<CNBWindowManager*>(document.GetWindowManager());
        auto* find = windows != nullptr
                         ? dynamic_cast<CFilterViewWindow*>(windows->FindSearchFilterWindow())
                         : nullptr;
        if (find == nullptr) {
            return;
        }
        find->View().AddRestriction(
            Restriction(document, 2, kRestrictionCodeContains, "crane inspection"));
        find->View().AddRestriction(Restriction(document, 5, kRestrictionCodeList, "1"));
    });
});

}  // namespace nb_filter_shots
