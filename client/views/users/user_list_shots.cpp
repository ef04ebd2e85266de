// The user list over 60 users, every seventh inactive and grey, one row in
// sight selected; and the same list with its row context menu.

#include <memory>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>

#include "client/gallery/shot_registry.h"
#include "client/issues/event_test_document.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/views/users/user_list_window.h"
#include "client/windows/lists/test_list_windows.h"
#include "common/adv_dynamic_array.h"
#include "model/reports/record_list.h"
#include "model/users/display_settings.h"

namespace nb_user_list_shots {

constexpr int32_t kShotUsers = 60;

const char* const kFirst[] = {"Ada", "Bruno", "Chiara", "Dmitri", "Elena", "Farid", "Greta"};
const char* const kLast[] = {"Okafor", "Lindqvist", "Moreau", "Tanaka", "Silva", "Novak"};

// Name, phone and e-mail address, as a user list answer carries them.
void FillShotUsers(CNBRecordList& list) {
    list.SetRecordType(kItemKindUser);
    // The column order must match the order in which the cells are pushed below: field 1 is the
    // name, 3 the phone, 9 the address.
    for (const int32_t field : {1, 3, 9}) {
        list.AddColumn(field, kRecordListKindText);
    }
    for (int32_t id = 1; id <= kShotUsers; ++id) {
        // The first name changes with every row and the last name every third. Id 1 gives "Okafor,
        // Bruno 1" and id 7 gives "Moreau, Ada 7". The id at the end keeps names distinct when a
        // pair repeats.
        const char* first = kFirst[id % std::size(kFirst)];
        const char* last = kLast[(id / 3) % std::size(kLast)];
        CNBString name;
        name.Format(64, "%s, %s %d", last, first, id);
        CNBString phone;
        // Id 3 gives 111, padded to "+44 1856 870111". The largest product is 60 * 37 = 2220, so
        // the remainder changes nothing until there are more than 270 users.
        phone.Format(32, "+44 1856 87%04d", id * 37 % 10000);
        CNBString mail;
        mail.Format(64, "%s.%d@qa.example", first, id);
        auto cells = std::make_unique<CNBRecordListCells>();
        cells->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>(name)));
        cells->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>(phone)));
        cells->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>(mail)));
        // Ids 7, 14 and so on up to 56 are marked inactive, eight of the 60 rows.
        list.AddRow(id, id % 7 == 0 ? kPersonRowInactive : 0, std::move(cells), true, 0, 0);
    }
}

// The list window in the area, row 3 selected.
CUserListWindow* ShowList(QMdiArea* area) {
    // Live as long as the gallery: the window shows their rows.
    static auto* frame = new CNBTestFrameHost;
    static auto* project = new nb_issue_event_test::EventDocument;
    // The frame host is static and shared by both shots, so it has to be pointed at the current
    // shot's area on each call.
    frame->m_pArea = area;
    NBSetFrameHost(frame);
    CDBDoc& document = project->Doc();
    CUserDisplaySettings settings;
    if (const CUserDisplaySettings* held = document.GetUserDisplaySettings()) {
        // Works on a copy of the settings in force, so whatever is not changed below keeps its
        // value when the copy is applied.
        held->CopyTo(settings);
    }
    if (CColumnAttributeList* columns = settings.GetColumnAttributeList(kItemKindUser)) {
        // The held columns are removed first, leaving just the three that FillShotUsers fills.
        // Their widths add up to 580, which fits the window's 720.
        columns->EmptyListAndDeleteContents();
        columns->AddColumn(1, 200);
        columns->AddColumn(3, 140);
        columns->AddColumn(9, 240);
    }
    settings.SetPrimarySortField(kItemKindUser, 1);
    settings.SetSecondarySortField(kItemKindUser, -1);
    document.ApplyUserDisplaySettings(settings);
    // Settings and rows are in the document before the window is initialised with it and filled.
    nb_list_window_test::NBSetTestListData(document, kItemKindUser, FillShotUsers);
    NBRegisterUserWindows();
    auto* window = new CUserListWindow;
    window->InitListWindow(document);
    window->resize(720, 460);
    window->PlaceWindow();
    window->FillList();
    // Lets pending events run, so the window has settled before a row is selected.
    QApplication::processEvents();
    CAdvDynamicArray ids(4);
    // The 3 is a record id, not a position: it selects "Lindqvist, Dmitri 3", wherever sorting
    // puts that row.
    ids.AppendItem(static_cast<ListValue>(3));
    window->m_view.m_list.SelectRecordIds(&ids, false);
    QApplication::processEvents();
    return window;
}

NBShotWidget ListShot(bool context) {
    auto main = std::make_unique<QMainWindow>();
    auto* area = new QMdiArea;
    main->setCentralWidget(area);
    main->resize(760, 520);
    NBShotWidget shot(std::move(main));
    // area is captured as a plain pointer. The main window owns it as its central widget, so it is
    // valid as long as that window lives.
    shot.afterShow = [area, context](QWidget& top) {
        CUserListWindow* window = ShowList(area);
        if (!context) {
            return;
        }
        // The menu drawn into the window, where a right-click would open it.
        QMenu* menu = window->m_view.m_list.CreateContextMenu().release();
        // With Qt::Widget the popup becomes an ordinary child, drawn inside the window and deleted
        // with it, which is why release() above is enough. Reparenting hides a widget, so show()
        // has to follow.
        menu->setParent(&top, Qt::Widget);
        // Polishing applies the style and font first, so that sizeHint() measures the menu as it
        // will be drawn.
        menu->ensurePolished();
        menu->resize(menu->sizeHint());
        menu->move(260, 150);
        menu->show();
        menu->raise();
    };
    return shot;
}

const NBShotRegistrar kRows("views", "CUserListWindow", "rows", [] { return ListShot(false); });
const NBShotRegistrar kContext("views", "CUserListWindow", "context",
                               [] { return ListShot(true); });

}  // namespace nb_user_list_shots
