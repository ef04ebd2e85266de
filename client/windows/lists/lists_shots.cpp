// The issue list window over 100,000 rows, scrolled to the middle, sorted
// by the summary and then the number (both header marks), in an MDI client
// of its own with the test project's lookup.

#include <memory>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QScrollBar>

#include "client/gallery/shot_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/windows/lists/test_list_windows.h"
#include "model/fields/column_attribute.h"
#include "model/lookup/lookup_test_support.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/display_settings.h"

namespace nb_lists_shots {

constexpr int32_t kShotRows = 100000;

// A document without a server: the test project's lookup (borrowed) and the
// user's issue columns sorted by summary, then number.
class CListsShotDocument : public CDBDoc {
public:
    explicit CListsShotDocument(CNBLookup& lookup) {
        m_pLookup.reset(&lookup);
        m_pUserSettings = std::make_unique<CUserDisplaySettings>();
        m_pUserSettings->GetColumnAttributeList(kItemKindDefect)->EmptyListAndDeleteContents();
        const struct {
            int32_t field;
            int16_t width;
        } columns[] = {{1, 70}, {2, 300}, {5, 90}};
        for (const auto& column : columns) {
            m_pUserSettings->AddColumnAttribute(
                kItemKindDefect, std::make_unique<CColumnAttribute>(column.field, column.width));
        }
        m_pUserSettings->SetPrimarySortField(kItemKindDefect, 2);
        m_pUserSettings->SetSecondarySortField(kItemKindDefect, 1);
        m_pUserSettings->SetSortOrder(kItemKindDefect, 1);
    }
    ~CListsShotDocument() override { (void)m_pLookup.release(); }
};

const NBShotRegistrar kHundredThousand("lists", "CRecordToZazizBaseWindow", "100000-rows", [] {
    auto main = std::make_unique<QMainWindow>();
    auto* area = new QMdiArea;
    main->setCentralWidget(area);
    main->resize(760, 520);
    NBShotWidget shot(std::move(main));
    shot.afterShow = [area](QWidget&) {
        // Live as long as the gallery: the window shows their rows.
        static auto* frame = new CNBTestFrameHost;
        static auto* project = new nb_lookup_test::NBTestProject;
        static auto* document = new CListsShotDocument(project->lookup);
        frame->m_pArea = area;
        NBSetFrameHost(frame);
        nb_list_window_test::NBRegisterTestListWindows();
        nb_list_window_test::NBSetTestListData(*document, kItemKindDefect, [](CNBRecordList& list) {
            nb_list_window_test::NBFillTestDefectRows(list, 1, kShotRows);
        });
        auto* window = new nb_list_window_test::CTestListWindow(
            kItemKindDefect, "Issues", nb_list_window_test::kTestDefectListTemplate, "");
        window->InitListWindow(*document);
        window->resize(720, 460);
        window->PlaceWindow();
        window->FillList();
        QApplication::processEvents();
        CRecordListView& list = window->m_view.m_list;
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() / 2);
    };
    return shot;
});

}  // namespace nb_lists_shots
