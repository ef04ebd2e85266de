// The issue list window over 1,000 issues, every fourth closed (grey) and
// every third assigned to the user, with its filter pop-up; and its
// context menu.

#include <memory>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>

#include "client/gallery/shot_registry.h"
#include "client/issues/defect_list_window.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/windows/lists/test_list_windows.h"
#include "common/adv_dynamic_array.h"
#include "model/fields/column_attribute.h"
#include "model/lookup/lookup_test_support.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/record_list.h"
#include "model/users/display_settings.h"

namespace nb_defect_list_shots {

constexpr int32_t kShotIssues = 1000;

class CDefectListShotDocument : public CDBDoc {
public:
    explicit CDefectListShotDocument(CNBLookup& lookup) {
        m_pLookup.reset(&lookup);
        SetUserSecurity(std::make_unique<CAdvDynamicArray>(4),
                        std::make_unique<CAdvDynamicArray>(4),
                        std::make_unique<CAdvDynamicArray>(4));
        m_pUserSettings = std::make_unique<CUserDisplaySettings>();
        m_pUserSettings->GetColumnAttributeList(kItemKindDefect)->EmptyListAndDeleteContents();
        const struct {
            int32_t field;
            int16_t width;
        } columns[] = {{1, 60}, {2, 360}, {5, 90}};
        for (const auto& column : columns) {
            m_pUserSettings->AddColumnAttribute(
                kItemKindDefect, std::make_unique<CColumnAttribute>(column.field, column.width));
        }
        m_pUserSettings->SetPrimarySortField(kItemKindDefect, 1);
        m_pUserSettings->SetSecondarySortField(kItemKindDefect, -1);
        m_pUserSettings->SetGreyClosed(true);
    }
    ~CDefectListShotDocument() override { (void)m_pLookup.release(); }
};

CDefectListWindow* OpenShotWindow(QMdiArea* area) {
    // Live as long as the gallery: the window shows their rows.
    static auto* frame = new CNBTestFrameHost;
    static auto* project = new nb_lookup_test::NBTestProject;
    static auto* document = new CDefectListShotDocument(project->lookup);
    frame->m_pArea = area;
    NBSetFrameHost(frame);
    NBRegisterIssueListWindow();
    nb_list_window_test::NBSetTestListData(*document, kItemKindDefect, [](CNBRecordList& list) {
        list.SetRecordType(kItemKindDefect);
        list.AddColumn(1, 0);
        list.AddColumn(2, kRecordListKindText);
        list.AddColumn(5, NBKindCode("prio"));
        list.ReserveRows(kShotIssues);
        for (int32_t id = 1; id <= kShotIssues; ++id) {
            int32_t flags = (id % 4 == 0) ? kIssueRowClosed : 0;
            flags |= (id % 3 == 0) ? kIssueRowAssigned : 0;
            flags |= (id % 7 == 0) ? kIssueRowIconChanged : 0;
            flags |= (id > kShotIssues - 5) ? kIssueRowIconAdded : 0;
            auto cells = std::make_unique<CNBRecordListCells>();
            cells->push_back(CNBRecordListCell::FromValue(id));
            CNBString summary;
            summary.Format(96, "Saving a report with %d columns loses the sort order", id % 97);
            cells->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>(summary)));
            cells->push_back(CNBRecordListCell::FromValue(id % 3));
            list.AddRow(id, flags, std::move(cells), true, 0, 1);
        }
    });
    auto* window = new CDefectListWindow;
    window->InitListWindow(*document);
    window->resize(720, 460);
    window->PlaceWindow();
    window->FillList();
    // No server answer brought the filters: the lookup's own list.
    window->FillDropDowns();
    QApplication::processEvents();
    return window;
}

const NBShotRegistrar kThousand("issues", "CDefectListWindow", "1000", [] {
    auto main = std::make_unique<QMainWindow>();
    auto* area = new QMdiArea;
    main->setCentralWidget(area);
    main->resize(760, 520);
    NBShotWidget shot(std::move(main));
    shot.afterShow = [area](QWidget&) {
        CDefectListWindow* window = OpenShotWindow(area);
        CAdvDynamicArray ids(4);
        for (const int32_t id : {6, 7}) {
            ids.AppendItem(static_cast<ListValue>(id));
        }
        window->m_view.m_list.SelectRecordIds(&ids, false);
        QApplication::processEvents();
    };
    return shot;
});

const NBShotRegistrar kContext("issues", "CDefectListWindow", "context", [] {
    auto main = std::make_unique<QMainWindow>();
    auto* area = new QMdiArea;
    main->setCentralWidget(area);
    main->resize(760, 520);
    NBShotWidget shot(std::move(main));
    shot.afterShow = [area](QWidget& top) {
        CDefectListWindow* window = OpenShotWindow(area);
        CAdvDynamicArray ids(4);
        ids.AppendItem(static_cast<ListValue>(3));
        window->m_view.m_list.SelectRecordIds(&ids, false);
        QApplication::processEvents();
        // The menu drawn into the window, where a right-click would open it.
        QMenu* menu = window->m_view.m_list.CreateContextMenu().release();
        menu->setParent(&top, Qt::Widget);
        menu->ensurePolished();
        menu->resize(menu->sizeHint());
        menu->move(260, 150);
        menu->show();
        menu->raise();
    };
    return shot;
});

}  // namespace nb_defect_list_shots
