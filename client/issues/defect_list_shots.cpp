// The issue list window over 1,000 issues as a seeded project's list answer
// carries them (types, priorities, states, assignees; about a quarter closed
// and grey), open in the main frame with the events toolbar showing the
// workflow's events by their icons; and the list's context menu.

#include <cstdint>
#include <iterator>
#include <memory>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include "client/gallery/shot_registry.h"
#include "client/issues/defect_event_toolbar.h"
#include "client/issues/defect_list_window.h"
#include "client/issues/event_test_document.h"
#include "client/shell/app/nimbra_app.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/frame/main_frame.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/windows/lists/test_list_windows.h"
#include "common/adv_dynamic_array.h"
#include "common/files/nb_bitmap.h"
#include "model/defects/defect.h"
#include "model/lookup/lookup_test_support.h"
#include "model/reports/record_list.h"
#include "model/users/display_settings.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_defect_list_shots {

constexpr int32_t kShotIssues = 1000;
constexpr int32_t kShotUsers = 5;

// ---- the rows ----------------------------------------------------------------

// The default issue columns: number, summary, type, priority, status,
// wide enough for their texts.
constexpr struct {
    int32_t field;
    int16_t width;
} kShotColumns[] = {{1, 64}, {2, 352}, {4, 64}, {5, 64}, {6, 210}};

const char* const kShotSummaries[] = {
    "Saving a report with hidden columns loses the sort order",
    "Crash when the attachment name holds a semicolon",
    "Filter pop-up forgets the last choice after logon",
    "Add a keyboard shortcut for the next issue",
    "Printed list cuts the last column",
    "Spell checker marks product names in the summary",
    "Duplicate issue keeps the old attachments",
    "Time zone shifts the event date by one day",
    "Mail notification sent twice for one event",
    "Allow sorting by a custom date field",
    "Column widths reset when the window is restored",
    "Find does not match text in the notes",
    "Release notes skip issues fixed on the last day",
    "Slow logon with many workflow events",
};

// A steady mix, the same in every run: a small linear congruential step.
uint32_t ShotMix(uint32_t value) {
    return value * 1103515245u + 12345u;
}

// What one seeded issue holds. States 1 and 2 are open, 3 is closed (the
// workflow shown names them); assignee 0 is nobody.
struct ShotIssue {
    uint32_t mix;
    int32_t state;
    int32_t assignee;
};

ShotIssue ShotIssueOf(int32_t id) {
    const uint32_t mix = ShotMix(static_cast<uint32_t>(id) * 2654435761u);
    const int32_t state = (mix >> 8) % 4 == 0 ? 3 : 1 + static_cast<int32_t>((mix >> 12) % 2);
    const int32_t assignee = state == 3 ? 0 : 1 + static_cast<int32_t>((mix >> 16) % kShotUsers);
    return {mix, state, assignee};
}

void FillSeededRows(CNBRecordList& list) {
    list.SetRecordType(kItemKindDefect);
    for (const auto& column : kShotColumns) {
        list.AddColumn(column.field, CDefect::GetFieldValueKind(column.field));
    }
    list.ReserveRows(kShotIssues);
    for (int32_t id = 1; id <= kShotIssues; ++id) {
        const auto [mix, state, assignee] = ShotIssueOf(id);
        // Row marks as the server makes them: no links, closed, assigned to
        // the logged-on user (1), and the newest issues added or changed.
        int32_t flags = kIssueRowMayOpen | kIssueRowMayClose;
        flags |= state == 3 ? kIssueRowClosed : 0;
        flags |= assignee == 1 ? kIssueRowAssigned : 0;
        flags |= id > kShotIssues - 4 ? kIssueRowIconAdded : 0;
        flags |= (id % 37 == 0 && state != 3) ? kIssueRowIconChanged : 0;
        auto cells = std::make_unique<CNBRecordListCells>();
        cells->push_back(CNBRecordListCell::FromValue(id));
        const char* summary = kShotSummaries[(mix >> 4) % std::size(kShotSummaries)];
        cells->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>(summary)));
        cells->push_back(CNBRecordListCell::FromValue((mix >> 20) % 5 == 0 ? 2 : 1));
        cells->push_back(CNBRecordListCell::FromValue(1 + static_cast<int32_t>((mix >> 24) % 3)));
        auto status = std::make_unique<CNBDefectStatusColumn>();
        status->SetStateId(state);
        if (assignee != 0) {
            status->GetAssignedTo().AppendItem(static_cast<ListValue>(assignee));
        }
        cells->push_back(CNBRecordListCell::Own(std::move(status)));
        // Viewable, and editable unless closed.
        const int32_t permission = state == 3 ? 0x1 : 0x5;
        list.AddRow(id, flags, std::move(cells), true, permission, state);
    }
}

// The event project of the event tests with a seeded project's values and
// users, and the issue list's default columns with closed rows grey.
std::unique_ptr<nb_issue_event_test::EventDocument> MakeShotProject() {
    auto project = std::make_unique<nb_issue_event_test::EventDocument>();
    CDBDoc& document = project->Doc();
    CNBLookup& lookup = *document.GetLookup();
    lookup.SetList(NBKindCode("type"),
                   nb_lookup_test::MakeValueList(NBKindCode("type"), {"Bug", "Feature"}), true);
    lookup.SetList(NBKindCode("prio"),
                   nb_lookup_test::MakeValueList(NBKindCode("prio"), {"High", "Medium", "Low"}),
                   true);
    auto* users = new CUserList;
    const struct {
        const char* first;
        const char* last;
        const char* login;
    } people[kShotUsers] = {{"Ada", "Lovelace", "ada"},
                            {"Bob", "Stone", "bob"},
                            {"Carla", "Diaz", "carla"},
                            {"Dan", "Quiet", "dan"},
                            {"Eve", "Park", "eve"}};
    for (int32_t i = 0; i < kShotUsers; ++i) {
        nb_lookup_test::AddTestUser(*users, i + 1, people[i].first, people[i].last, people[i].login,
                                    1, false);
    }
    lookup.SetList(kItemKindUser, users, true);
    CUserDisplaySettings settings;
    if (const CUserDisplaySettings* held = document.GetUserDisplaySettings()) {
        held->CopyTo(settings);
    }
    CColumnAttributeList* columns = settings.GetColumnAttributeList(kItemKindDefect);
    columns->EmptyListAndDeleteContents();
    for (const auto& column : kShotColumns) {
        columns->AddColumn(column.field, column.width);
    }
    settings.SetPrimarySortField(kItemKindDefect, 1);
    settings.SetSecondarySortField(kItemKindDefect, -1);
    settings.SetGreyClosed(true);
    settings.SetAssignmentInStatus(true);
    document.ApplyUserDisplaySettings(settings);
    // On by default, so applying the settings did not tell the lookup.
    lookup.SetShowAssignmentInState(true);
    nb_list_window_test::NBSetTestListData(document, kItemKindDefect, FillSeededRows);
    return project;
}

// ---- the event icons ---------------------------------------------------------

// A 16 x 16 picture on the transparent colour (the top-left pixel's), as
// the .bmp bytes an event definition carries.
CNBBitmap ShotIcon(int32_t event) {
    using namespace nb_issue_event_test;
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (event) {
        case kComment: {
            painter.setPen(QPen(QColor(30, 80, 160), 1));
            painter.setBrush(QColor(120, 170, 240));
            painter.drawRoundedRect(QRectF(1.5, 2.5, 13, 9), 2, 2);
            QPainterPath tail;
            tail.moveTo(4, 11);
            tail.lineTo(4, 15);
            tail.lineTo(8, 11);
            painter.drawPath(tail);
            break;
        }
        case kResolve:
            painter.setPen(QPen(QColor(20, 130, 40), 3, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(3, 8.5), QPointF(6.5, 12));
            painter.drawLine(QPointF(6.5, 12), QPointF(13, 4));
            break;
        case kAssign:
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(220, 120, 20));
            painter.drawEllipse(QRectF(5, 1, 6, 6));
            painter.drawRoundedRect(QRectF(2.5, 8, 11, 7), 3, 3);
            break;
        default:
            painter.setPen(QPen(QColor(190, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(4, 4), QPointF(12, 12));
            painter.drawLine(QPointF(12, 4), QPointF(4, 12));
            break;
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    CNBBitmap icon;
    icon.SetName("event.bmp");
    icon.Append(reinterpret_cast<const unsigned char*>(bytes.constData()),
                static_cast<int32_t>(bytes.size()));
    return icon;
}

// ---- the main frame ----------------------------------------------------------

// The gallery's one client application (another shot may have made it).
CNimbraApp& ShotApp() {
    if (CNimbraApp* app = NBGetNimbraApp()) {
        return *app;
    }
    static auto* app = new CNimbraApp;
    return *app;
}

// The frame without a project, the events toolbar in its slot; the
// application keeps it until the shot is ready.
CMainFrame* StartShotFrame() {
    CNimbraApp& app = ShotApp();
    CGeneralPrefs& prefs = app.GetPrefs();
    prefs.GetStore().SetText(prefs.GetKeyPath(), CNimbraApp::kMainWindowPosValue,
                             "0 40 40 1000 680");
    prefs.GetLocalOptions().m_nMultipleInstances = 1;
    prefs.GetLocalOptions().m_nAutoLogin = 0;
    if (app.HasProject()) {
        app.CloseProject();
    }
    // No step queued: the logon the start-up asks for is cancelled.
    CNBScriptedModalRunner cancel;
    NBRegisterIssueListWindow();
    // Only this shot's frame gets the issue library's toolbar.
    NBRegisterDefectEventToolbar();
    const bool started = app.InitInstance();
    NBGetWindowFactory().SetEventToolbarCreator(nullptr);
    return started ? app.GetMainFrame() : nullptr;
}

const NBShotRegistrar kThousand("issues", "CDefectListWindow", "1000", [] {
    CMainFrame* frame = StartShotFrame();
    auto* toolbar =
        frame != nullptr ? dynamic_cast<CDefectEventToolbar*>(frame->GetEventToolbar()) : nullptr;
    if (toolbar == nullptr) {
        return NBShotWidget(nullptr);
    }
    CNimbraApp& app = ShotApp();
    // Lives as long as the gallery: the window shows its rows.
    static auto* project = MakeShotProject().release();
    app.SetDocument(&project->Doc());
    using namespace nb_issue_event_test;
    for (const int32_t event : {kComment, kResolve, kAssign, kClose}) {
        project->Definition(event)->GetIcon().CopyFrom(ShotIcon(event));
    }
    toolbar->RebuildButtons(&project->Workflow());
    // One update now; the selection's own updates do the rest.
    toolbar->SetClock([] { return CDefectEventToolbar::Clock::time_point{}; });
    toolbar->OnIdleUpdateCmdUI();
    toolbar->show();
    auto* manager = dynamic_cast<CNBWindowManager*>(project->Doc().GetWindowManager());
    if (manager == nullptr) {
        return NBShotWidget(nullptr);
    }
    manager->CreateListWindow(kItemKindDefect);
    auto* window = dynamic_cast<CDefectListWindow*>(manager->GetListWindow(kItemKindDefect));
    if (window == nullptr) {
        return NBShotWidget(nullptr);
    }
    window->FillDropDowns();
    QApplication::processEvents();
    // Nearly the whole area, its title bar ("Defects - (1000 items, ...)")
    // in sight.
    const QSize room = frame->GetMdiArea()->viewport()->size();
    window->setGeometry(6, 6, room.width() - 12, room.height() - 12);
    // Open issues assigned to the logged-on user: the toolbar enables the
    // events they may take.
    CAdvDynamicArray ids(4);
    for (int32_t id = 1; id <= kShotIssues && ids.GetCount() < 3; ++id) {
        const ShotIssue issue = ShotIssueOf(id);
        if (issue.state == 1 && issue.assignee == 1) {
            ids.AppendItem(static_cast<ListValue>(id));
        }
    }
    window->m_view.m_list.SelectRecordIds(&ids, false);
    QApplication::processEvents();
    std::unique_ptr<CMainFrame> detached = app.DetachMainFrame();
    // The document stays the application's while the frame shows it.
    QObject::connect(detached.get(), &QObject::destroyed, [] {
        if (CNimbraApp* owner = NBGetNimbraApp()) {
            owner->SetDocument(nullptr);
        }
    });
    return NBShotWidget(std::move(detached));
});

// ---- the context menu, in a bare frame ---------------------------------------

const NBShotRegistrar kContext("issues", "CDefectListWindow", "context", [] {
    auto main = std::make_unique<QMainWindow>();
    auto* area = new QMdiArea;
    main->setCentralWidget(area);
    main->resize(760, 520);
    NBShotWidget shot(std::move(main));
    shot.afterShow = [area](QWidget& top) {
        // Live as long as the gallery: the window shows their rows.
        static auto* frame = new CNBTestFrameHost;
        static auto* project = MakeShotProject().release();
        frame->m_pArea = area;
        NBSetFrameHost(frame);
        NBRegisterIssueListWindow();
        auto* window = new CDefectListWindow;
        window->InitListWindow(project->Doc());
        window->resize(720, 460);
        window->PlaceWindow();
        window->FillList();
        // No server answer brought the filters: the lookup's own list.
        window->FillDropDowns();
        QApplication::processEvents();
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
