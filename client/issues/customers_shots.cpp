// The customer list over 100 customers, every seventh inactive and grey,
// one row in sight selected.

#include <memory>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

#include "client/gallery/shot_registry.h"
#include "client/issues/customer_list_window.h"
#include "client/issues/event_test_document.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/windows/lists/test_list_windows.h"
#include "common/adv_dynamic_array.h"
#include "model/reports/record_list.h"
#include "model/users/display_settings.h"

namespace nb_customers_shots {

constexpr int32_t kShotCustomers = 100;

const char* const kFirst[] = {"Ada", "Bruno", "Chiara", "Dmitri", "Elena", "Farid", "Greta"};
const char* const kLast[] = {"Okafor", "Lindqvist", "Moreau", "Tanaka", "Silva", "Novak"};
const char* const kCompanies[] = {"Acme Tools", "Fjordline Labs", "Blue Harbor", "Kestrel Media"};

// Name, company, e-mail address, as a customer list answer carries them.
void FillShotCustomers(CNBRecordList& list) {
    list.SetRecordType(kItemKindCustomer);
    // These field numbers fix the cell order: each row below must push name, company and address
    // in this sequence. The column list set up for the window names the same three.
    for (const int32_t field : {1, 5, 9}) {
        list.AddColumn(field, kRecordListKindText);
    }
    for (int32_t id = 1; id <= kShotCustomers; ++id) {
        const char* first = kFirst[id % std::size(kFirst)];
        // The last name changes every third id while the first name changes with each one. Id 3
        // gives "Lindqvist, Dmitri 3" and id 7 gives "Moreau, Ada 7".
        const char* last = kLast[(id / 3) % std::size(kLast)];
        CNBString name;
        name.Format(64, "%s, %s %d", last, first, id);
        CNBString mail;
        mail.Format(64, "%s.%d@example.com", first, id);
        auto cells = std::make_unique<CNBRecordListCells>();
        cells->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>(name)));
        cells->push_back(CNBRecordListCell::Own(
            std::make_unique<CNBString>(kCompanies[id % std::size(kCompanies)])));
        cells->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>(mail)));
        // Ids 7, 14 and so on up to 98 are inactive, 14 rows in all. As there are also seven first
        // names, every inactive row is an Ada.
        list.AddRow(id, id % 7 == 0 ? kCustomerRowInactive : 0, std::move(cells), true, 0, 0);
    }
}

const NBShotRegistrar kHundred("issues", "CCustomerListWindow", "100", [] {
    auto main = std::make_unique<QMainWindow>();
    auto* area = new QMdiArea;
    main->setCentralWidget(area);
    main->resize(760, 520);
    NBShotWidget shot(std::move(main));
    shot.afterShow = [area](QWidget&) {
        // Live as long as the gallery: the window shows their rows.
        static auto* frame = new CNBTestFrameHost;
        static auto* project = new nb_issue_event_test::EventDocument;
        frame->m_pArea = area;
        NBSetFrameHost(frame);
        CDBDoc& document = project->Doc();
        CUserDisplaySettings settings;
        // The settings are changed on a local copy and then applied as a whole. If the document
        // holds none, the copy starts from a default object.
        if (const CUserDisplaySettings* held = document.GetUserDisplaySettings()) {
            held->CopyTo(settings);
        }
        CColumnAttributeList* columns = settings.GetColumnAttributeList(kItemKindCustomer);
        if (columns != nullptr) {
            // The old columns go first, so the list shows just the three fields that
            // FillShotCustomers supplies.
            columns->EmptyListAndDeleteContents();
            columns->AddColumn(1, 200);
            columns->AddColumn(5, 160);
            columns->AddColumn(9, 240);
        }
        settings.SetPrimarySortField(kItemKindCustomer, 1);
        settings.SetSecondarySortField(kItemKindCustomer, -1);
        document.ApplyUserDisplaySettings(settings);
        // The filler is registered before the window is created, so the rows are available when
        // FillList asks for them.
        nb_list_window_test::NBSetTestListData(document, kItemKindCustomer, FillShotCustomers);
        NBRegisterCustomerWindows();
        auto* window = new CCustomerListWindow;
        window->InitListWindow(document);
        window->resize(720, 460);
        window->PlaceWindow();
        window->FillList();
        // Events run between filling and selecting, so work queued by the fill is finished before
        // a row is picked. The second call below lets the selection be drawn.
        QApplication::processEvents();
        CAdvDynamicArray ids(4);
        // The selection goes by record id, not by row position: this is customer 3, wherever the
        // sort order puts it.
        ids.AppendItem(static_cast<ListValue>(3));
        window->m_view.m_list.SelectRecordIds(&ids, false);
        QApplication::processEvents();
    };
    return shot;
});

}  // namespace nb_customers_shots
