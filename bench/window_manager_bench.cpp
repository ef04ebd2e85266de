// The window manager on the offscreen platform, each beside its baseline:
// - BM_ManagerOpenTwentyWindows: the eight list windows through
//   CreateListWindow and twelve item windows through OpenItemWindow, test
//   windows whose views hold 30 controls, each with a stored position,
//   against BM_BaselineTwentySubWindows (20 QMdiSubWindows with the same
//   views, given the same rectangles and shown);
// - BM_ManagerCloseAtLogoff: CloseAllWindows over those 20 windows, every
//   position saved, against BM_BaselineOneKeyStoreChange (one key-store
//   change writing the same 21 values).
// Has its own main: the QApplication and the registry folder come first.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "client/shell/base/app_base.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/bases/view.h"
#include "client/shell/bases/window.h"
#include "client/shell/bases/window_position.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/shell/manager/window_factory.h"
#include "common/codepage.h"
#include "common/registry/program_keys.h"
#include "messages/session/logon_messages.h"
#include "model/items/tracked_item.h"
#include "platform/registry/key_store.h"
#include "tests/support/temp_folder.h"

namespace {

// Runs four benchmarks over one shared Fixture, which holds the application object, the open
// document and the stored window positions. Get builds the Fixture on first call, and each
// benchmark takes it from there before its timed loop. Two benchmarks drive the document's window
// manager; the other two do the same kind of work with bare Qt windows or a bare key store. main
// must set the registry folder and create the QApplication before the first Get, and must drop the
// Fixture before the QApplication ends.
constexpr int32_t kTemplate = 9401;
constexpr int32_t kControls = 30;
constexpr int32_t kItemWindows = 12;
// The index in this array is the number in a list window's position name. The loops in Fixture
// count to 8 by hand, so a kind added here needs those loops changed as well.
const int32_t kListKinds[] = {kItemKindDefect,    kItemKindUser,   kItemKindCustomer,
                              kItemKindUserGroup, kItemKindSystem, kItemKindDefectFilter,
                              kItemKindReport,    kItemKindTask};

// Labels go in the left column and line edits in the right, two to a row. Control 5 is a line edit
// at x 94, y 52; the last, 29, ends at x 178, y 362, inside the 200 by 380 template. The parent
// owns the controls and deletes them.
void BuildThirtyControls(QWidget& parent) {
    for (int32_t i = 0; i < kControls; ++i) {
        QWidget* control = i % 2 == 0 ? static_cast<QWidget*>(new QLabel("Field", &parent))
                                      : static_cast<QWidget*>(new QLineEdit(&parent));
        control->setGeometry(4 + (i % 2) * 90, 4 + (i / 2) * 24, 84, 22);
    }
}

class BenchView : public TView {
public:
    void AttachToFrame(TViewFrame* frame) override { (void)frame; }
};

// The view is a member, so the pointer from GetView is good only while the window lives.
class BenchListWindow : public TWindow, public CNBListWindow {
public:
    explicit BenchListWindow(int32_t index) : m_nIndex(index) {}
    TView* GetView() override { return &m_view; }
    void InitListWindow(CHVDoc& document) override {
        (void)document;
        SetViewTemplateId(kTemplate);
        // The name must match one written by Fixture, such as BenchList3Pos for index 3. It is set
        // before Open so that the window already has it when it opens.
        SetPositionValueName(("BenchList" + std::to_string(m_nIndex) + "Pos").c_str());
        Open();
    }
    void FillList() override {}
    void RefreshDisplay(int32_t flags) override { (void)flags; }
    void ApplyChangeList(const CChangeNotificationList& changes) override { (void)changes; }
    // Gives each list window its own value, 141 to 148 for indexes 0 to 7.
    int32_t GetWorkspaceValue() const override { return 141 + m_nIndex; }

private:
    BenchView m_view;
    int32_t m_nIndex;
};

// All twelve item windows report the same kind, record and mode; they differ in the position name
// that Setup gives them.
class BenchItemWindow : public TWindow, public CNBItemWindow {
public:
    explicit BenchItemWindow(CHVDoc& document) : m_document(document) {
        SetViewTemplateId(kTemplate);
    }
    // Tells the manager on every path of deletion, so that it keeps no pointer to a dead window.
    // This reaches through m_document, which must therefore still exist when an item window is
    // deleted.
    ~BenchItemWindow() override { m_document.GetWindowManager()->RemoveWindow(this); }
    TView* GetView() override { return &m_view; }
    void Setup(CHVDoc& document, int32_t mode, const CAdvDynamicArray* ids, int32_t position,
               bool ownsIds, CItemToZaziz* record) override {
        (void)document, (void)mode, (void)ids, (void)ownsIds, (void)record;
        // OpenTwenty numbers the item windows from 1, so the names run from BenchItem1Pos to
        // BenchItem12Pos, as Fixture stores them.
        SetPositionValueName(("BenchItem" + std::to_string(position) + "Pos").c_str());
        // An item window's own placement reads its stored position.
        LoadWindowPosition(false, QSize(0, 0), QPoint(-1, -1), QPoint(-1, -1));
    }
    bool CanClose() override { return true; }
    void ClearModified() override {}
    void OnLookupsChanged(int32_t flags) override { (void)flags; }
    void OnRecordsChanged(const CChangeNotificationList& changes) override { (void)changes; }
    int32_t GetRecordKind() const override { return kItemKindDefect; }
    int32_t GetRecordId() const override { return 1; }
    bool IsRecordLoaded() const override { return true; }
    int32_t GetMode() const override { return 2; }

private:
    CHVDoc& m_document;
    BenchView m_view;
};

class BenchApp : public CHVWinAppBase {
public:
    // Uses the same hive and client key path under which Fixture stores the positions; with
    // another path the windows would not find them.
    BenchApp()
        : CHVWinAppBase("Nimbra", CNBKeyStore(NBRegHive::kUser),
                        GetProgramKeyPath(NBProgram::kClient)) {}
    CWindowManager* CreateWindowManager(CHVDoc& document) override {
        return new CNBWindowManager(&document);
    }
};

// The main window, the project and the stored positions, made once.
class Fixture : public CNBTestFrame {
public:
    Fixture() {
        // Both kinds of test window and the Qt baseline build their controls from this one
        // template, which keeps the control cost equal on both sides.
        NBRegisterTemplate(kTemplate, {"Bench", QSize(200, 380), BuildThirtyControls});
        ShowFrame(1400, 1000);
        CNBWindowFactory& factory = NBGetWindowFactory();
        for (int32_t i = 0; i < 8; ++i) {
            // The index is captured by value because the creator runs long after this loop has
            // ended.
            factory.SetListCreator(kListKinds[i], [i](CHVDoc&) { return new BenchListWindow(i); });
        }
        factory.SetItemCreator(kItemKindDefect, [](CHVDoc& document, int32_t) {
            return new BenchItemWindow(document);
        });
        std::vector<CNBRegNamedValue> positions;
        for (int32_t i = 0; i < 8; ++i) {
            positions.push_back(Position("BenchList" + std::to_string(i) + "Pos", i));
        }
        for (int32_t i = 1; i <= kItemWindows; ++i) {
            // Item window i takes rectangle 8 + i, that is 9 to 20, so none shares a rectangle
            // with the list windows' 0 to 7.
            positions.push_back(Position("BenchItem" + std::to_string(i) + "Pos", 8 + i));
        }
        m_values = positions;
        // The maximized flag goes in front of the 20 positions because
        // BM_BaselineOneKeyStoreChange alters the first value. Only the positions are written to
        // the store here.
        m_values.insert(m_values.begin(), {CWindowManager::kLastMaximizedValue,
                                           CNBRegValue::Binary(std::string(1, '\0'))});
        CNBKeyStore(NBRegHive::kUser).SetValues(GetProgramKeyPath(NBProgram::kClient), positions);
        m_document = std::make_unique<CDBDoc>();
        // The logon answer is filled in by hand, so the document opens without asking a server.
        CNBRequestLogonResp logon;
        logon.m_nUserId = 4;
        logon.m_lookup.Make();
        logon.m_options.Make();
        logon.m_displaySettings.Make();
        logon.m_deniedCommands.Make(4);
        logon.m_deniedEvents.Make(4);
        logon.m_deniedGlobalRights.Make(4);
        m_document->OpenDocument(1, logon, nullptr);
        // Clears whatever opening the document may have put up, so the first timed round starts
        // with no windows.
        Manager().CloseAllWindows();
    }

    // The main window outlives the application: no window may be left.
    ~Fixture() override {
        m_document.reset();
        CloseWindows();
    }

    CWindowManager& Manager() { return *m_document->GetWindowManager(); }
    void OpenTwenty() {
        for (const int32_t kind : kListKinds) {
            Manager().CreateListWindow(kind);
        }
        for (int32_t i = 1; i <= kItemWindows; ++i) {
            Manager().OpenItemWindow(kItemKindDefect, 2, nullptr, nullptr, i, false, nullptr);
        }
    }
    // Each step moves 10 right and 8 down: index 3 lies at 30, 24. Index 20 ends at 620, 560, well
    // inside the 1400 by 1000 frame.
    QRect RectOf(int32_t index) const { return QRect(10 * index, 8 * index, 420, 400); }
    QMdiArea* Area() { return m_pArea; }
    const std::vector<CNBRegNamedValue>& Values() const { return m_values; }

private:
    CNBRegNamedValue Position(const std::string& name, int32_t index) {
        CNBWindowPosition position;
        position.nVisible = 1;
        position.rect = RectOf(index);
        return {name, CNBRegValue::Binary(position.Encode())};
    }

    // Declared before the document so that it is built first and destroyed last.
    BenchApp m_app;
    std::unique_ptr<CDBDoc> m_document;
    std::vector<CNBRegNamedValue> m_values;
};

// Made on first use, gone before the QApplication.
std::unique_ptr<Fixture> g_pFixture;

// Building the Fixture creates widgets, so the first call must come after the QApplication exists.
// It is not guarded for use from several threads.
Fixture& Get() {
    if (g_pFixture == nullptr) {
        g_pFixture = std::make_unique<Fixture>();
    }
    return *g_pFixture;
}

void BM_ManagerOpenTwentyWindows(benchmark::State& state) {
    Fixture& fixture = Get();
    for (auto _ : state) {
        fixture.OpenTwenty();
        state.PauseTiming();
        // Closing is untimed here, yet it is needed: without it the next round would start with
        // twenty windows already open.
        fixture.Manager().CloseAllWindows();
        state.ResumeTiming();
    }
}

void BM_BaselineTwentySubWindows(benchmark::State& state) {
    Fixture& fixture = Get();
    // The lookup comes after Get, since the Fixture's constructor is what registers the template;
    // the result is used without a null check.
    const CNBTemplate* view = NBFindTemplate(kTemplate);
    for (auto _ : state) {
        for (int32_t i = 0; i < 20; ++i) {
            auto* window = new QMdiSubWindow;
            auto* client = new QWidget;
            NBBuildTemplate(*view, *client);
            window->setWidget(client);
            fixture.Area()->addSubWindow(window);
            window->setGeometry(fixture.RectOf(i));
            window->show();
            fixture.Area()->setActiveSubWindow(window);
        }
        state.PauseTiming();
        // Each sub-window owns its client widget and the controls in it, so deleting the
        // sub-windows frees the whole round. subWindowList returns a copy of the list, which
        // deletions do not disturb.
        qDeleteAll(fixture.Area()->subWindowList());
        state.ResumeTiming();
    }
}

void BM_ManagerCloseAtLogoff(benchmark::State& state) {
    Fixture& fixture = Get();
    for (auto _ : state) {
        state.PauseTiming();
        fixture.OpenTwenty();
        // A changed value, so that the close writes the file as the
        // baseline does.
        CNBKeyStore(NBRegHive::kUser)
            .SetBinary(GetProgramKeyPath(NBProgram::kClient), CWindowManager::kLastMaximizedValue,
                       std::string(1, '\1'));
        state.ResumeTiming();
        fixture.Manager().CloseAllWindows();
    }
}

void BM_BaselineOneKeyStoreChange(benchmark::State& state) {
    Fixture& fixture = Get();
    CNBKeyStore store(NBRegHive::kUser);
    // A copy, so that the changes below leave the Fixture's own values as they were.
    std::vector<CNBRegNamedValue> values = fixture.Values();
    // Toggles 1, 0, 1 and so on, so two rounds in a row never write the same first byte; the other
    // 20 values stay the same.
    uint8_t flip = 0;
    for (auto _ : state) {
        // A changed byte, so each change writes the file.
        values.front().m_value = CNBRegValue::Binary(std::string(1, static_cast<char>(flip ^= 1)));
        store.SetValues(GetProgramKeyPath(NBProgram::kClient), values);
    }
}

}  // namespace

BENCHMARK(BM_ManagerOpenTwentyWindows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineTwentySubWindows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagerCloseAtLogoff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineOneKeyStoreChange)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set before
    // then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    NBTempFolder folder;
    if (!folder.Ok()) {
        return 1;
    }
    // Points the user hive at the temporary folder, replacing any value already set. It must
    // precede the first key store use, or the run would write to the user's own settings.
    setenv(kNBRegistryUserEnv, folder.Root().c_str(), 1);
    int code = 0;
    {
        // The inner block ends the application before the temporary folder goes, as folder is
        // declared outside it.
        QApplication app(argc, argv);
        // On Unix, QApplication adopts the locale of the environment, so the numeric locale can
        // only be put right after it.
        KeepNumericLocaleC();
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        // Qt has already taken its own flags out of argc and argv, which leaves the rest for the
        // benchmark library.
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        // As a global the Fixture would otherwise live until the program exits, after app is gone,
        // and its widgets would be destroyed without a QApplication.
        g_pFixture.reset();
    }
    return code;
}
