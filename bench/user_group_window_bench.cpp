// The security group window over a project of 10,000 users and 100 workflow
// events, offscreen, each against a baseline doing the same work on plain
// models in the same run:
// - BM_GroupOpen: a group of 5,000 members set up in the window: the
//   members list, the available list without the members, category 1 and
//   both field lists. Baseline BM_Baseline_ModelsOpen: QStandardItemModels
//   filled with the same texts, the available ones after a
//   std::unordered_set filter (goal: within 2x).
// - BM_AddUsers: 5,000 selected available users added to an empty group.
//   Baseline BM_Baseline_AddIds: the same 5,000 rows (id and text) each
//   appended to the group's ids and the members and erased from a hash set
//   of the 10,000 offered rows (within 2x).
// - BM_CollectCompare: the group collected from the controls and compared
//   with the snapshot. Baseline BM_Baseline_Memcmp: memcmp of two buffers of
//   the group's bytes (within 2x).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QStandardItemModel>

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/offscreen_bench_main.h"
#include "client/shell/base/app_base.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/shell/manager/window_factory.h"
#include "client/views/groups/group_windows.h"
#include "client/views/groups/user_group_view_window.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "common/adv_dynamic_array.h"
#include "common/registry/program_keys.h"
#include "common/req_buffer.h"
#include "messages/session/logon_messages.h"
#include "model/fields/field_display_name.h"
#include "model/lookup/lookup_test_support.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/workflow_test_fixture.h"
#include "platform/registry/key_store.h"
#include "tests/support/temp_folder.h"

namespace {

// Times three paths of the group window (setting it up, adding the selected users, collecting and
// comparing) and runs a plain-model counterpart of each beside it. All benchmarks draw on one
// shared world, built on first use, that owns the test application, the document and the cached
// group. A window benchmark gets its window from that world, sets it up in a separate step and
// closes it there again, so the next run meets no leftovers. main passes one callback that builds
// the world ahead of use and another that tears it down and then turns the kept times into ratios.
constexpr int32_t kUsers = 10000;
// Must stay half of kUsers: BM_AddUsers selects every second row of the full available list and
// expects exactly this many members afterwards, and the add baseline moves every second id.
constexpr int32_t kMembers = 5000;
constexpr int32_t kEvents = 100;
// The id ties three places together: the cached group is stored under it, SetUp asks the window
// for it, and the memcmp baseline dereferences the look-up by it without a null check.
constexpr int32_t kGroupId = 7;

class BenchApp : public CHVWinAppBase {
public:
    explicit BenchApp(const std::string& folder)
        : CHVWinAppBase("Nimbra", CNBKeyStore(NBRegHive::kUser, folder),
                        GetProgramKeyPath(NBProgram::kClient)) {}
    CWindowManager* CreateWindowManager(CHVDoc& document) override {
        return new CNBWindowManager(&document);
    }
};

// The offset gives every user a six-digit number, so text order and id order agree: id 1 becomes
// "User 100001" and id 10000 becomes "User 110000".
std::string UserName(int32_t id) {
    return "User " + std::to_string(100000 + id);
}

// A document without a server: the users, the events, and a cached group of
// the first 5,000 users.
struct BenchWorld : CNBTestFrame {
    // The order of these members matters. The folder comes first because the environment override
    // and the application are both built from its path, and since members go in reverse order it
    // also outlives them. The workflow stands before the document because the document's lookup is
    // given the address of the workflow inside the builder.
    NBTempFolder registry;
    NBScopedEnv user{kNBRegistryUserEnv, registry.Root()};
    BenchApp app{registry.Root()};
    CWorkflowBuilder workflow;
    std::unique_ptr<CDBDoc> document = std::make_unique<CDBDoc>();

    // Stands in for a logon: the frame and window types come first, then a logon response is
    // filled by hand with the lookup, options and denied lists, and the document is opened from
    // that. The group is cached last, as it needs the open document.
    BenchWorld() {
        ShowFrame(1000, 800);
        NBRegisterGroupWindows();
        workflow.State(1, "Open");
        for (int32_t event = 1; event <= kEvents; ++event) {
            workflow.Event(event, ("Event " + std::to_string(event)).c_str(), {1});
        }
        CNBRequestLogonResp logon;
        logon.m_nUserId = 1;
        CNBLookup& lookup = logon.m_lookup.Make();
        lookup.SetLabels(CFieldDisplayNameList::CreateDefaults().release(), true);
        lookup.SetFieldDefinitions(nb_lookup_test::MakeTestProjectFields(), true);
        lookup.SetWorkflow(&workflow.Workflow());
        auto* users = new CUserList;
        for (int32_t id = 1; id <= kUsers; ++id) {
            const std::string last = UserName(id);
            // The first name "Bench" and this last name make up the text the baselines build as
            // "Bench User 100001", so both sides handle strings of the same content.
            nb_lookup_test::AddTestUser(*users, id, "Bench", last.c_str(), last.c_str(), 1, false);
        }
        lookup.SetList(NBKindCode("user"), users, true);
        logon.m_options.Make();
        logon.m_displaySettings.Make();
        logon.m_deniedCommands.Make(4);
        logon.m_deniedEvents.Make(4);
        logon.m_deniedGlobalRights.Make(4);
        document->OpenDocument(1, logon, nullptr);
        auto group = std::make_unique<CUserGroup>();
        group->SetRecordID(kGroupId);
        group->SetName("Bench group");
        auto members = std::make_unique<CAdvDynamicArray>(4);
        // Members are ids 1 to 5,000, which leaves 5,001 to 10,000 for the available list;
        // BM_GroupOpen checks both counts.
        for (int32_t id = 1; id <= kMembers; ++id) {
            members->AppendItem(static_cast<ListValue>(id));
        }
        group->SetMemberIds(std::move(members));
        document->StoreCachedItem(kItemKindUserGroup, std::move(group));
    }
    // Tears down from the outside in. The windows were built on a reference to the document, so
    // they are closed and their pending deletions delivered while it still exists. Qt holds back
    // objects passed to deleteLater until such events are processed, hence the explicit call.
    ~BenchWorld() {
        CloseWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        document.reset();
        NBGetWindowFactory().Clear();
        PutBackHost();
        NBClearTemplates();
    }

    // Creates and opens a window but gives it no group yet, so that a benchmark can leave this
    // part out of its time. Callers don't delete the pointer; Close or the world's destructor
    // disposes of the window.
    CUserGroupViewWindow* NewWindow() {
        auto* window = new CUserGroupViewWindow(*document);
        window->Open();
        return window;
    }
    // In add mode the id list stays null and the flag derived from it is false; any other mode
    // passes a list holding the one group id. The cached group is handed over in both cases.
    void SetUp(CUserGroupViewWindow& window, int16_t mode) {
        CAdvDynamicArray* list = nullptr;
        if (mode != kItemModeAdd) {
            list = new CAdvDynamicArray(4);
            list->AppendItem(static_cast<ListValue>(kGroupId));
        }
        window.Setup(*document, mode, list, 1, list != nullptr,
                     document->FindCachedItem(kItemKindUserGroup, kGroupId));
    }
    // Closes the windows and delivers their deferred deletions at once, since no event loop runs
    // between iterations and closed windows would otherwise pile up. Window pointers obtained
    // earlier are invalid afterwards.
    void Close() {
        CloseWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// The static holds a pointer rather than the world itself, so that main can destroy the world at a
// chosen moment instead of leaving it to static destruction.
std::unique_ptr<BenchWorld>& WorldSlot() {
    static std::unique_ptr<BenchWorld> world;
    return world;
}
// Builds the world on the first call. A call after the slot was reset would build a new one, so
// nothing may ask for it during the final report.
BenchWorld& World() {
    if (!WorldSlot()) {
        WorldSlot() = std::make_unique<BenchWorld>();
    }
    return *WorldSlot();
}

// The cast gives null when the page has no such control or it is of another class. Callers use the
// result unchecked, so the id has to name a data list box on the users page.
CNBDropdownDataListBox* List(CUserGroupView& view, int32_t id) {
    return qobject_cast<CNBDropdownDataListBox*>(
        NBFindControl(view.GetPage(kGroupUsersTemplate), id));
}

// Just the SetUp call is timed; creating the window, checking it and closing it happen with the
// clock stopped.
void BM_GroupOpen(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        CUserGroupViewWindow* window = World().NewWindow();
        state.ResumeTiming();
        World().SetUp(*window, kItemModeView);
        state.PauseTiming();
        CUserGroupView& view = window->View();
        if (List(view, kIdGroupMembers)->GetCount() != kMembers ||
            List(view, kIdGroupAvailable)->GetCount() != kUsers - kMembers) {
            state.SkipWithError("the lists do not hold the members and the others");
            // Google Benchmark wants the loop left right after SkipWithError. The window of a
            // failed pass stays open until the world closes its windows.
            break;
        }
        World().Close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GroupOpen)->Unit(benchmark::kMillisecond);

// The texts are converted before the loop, so the time covers the models, their items and the set
// filter but no string building.
void BM_Baseline_ModelsOpen(benchmark::State& state) {
    std::vector<QString> names;
    for (int32_t id = 1; id <= kUsers; ++id) {
        names.push_back(QString::fromStdString("Bench " + UserName(id)));
    }
    for (auto _ : state) {
        std::unordered_set<int32_t> members;
        QStandardItemModel memberModel;
        QStandardItemModel available;
        QStandardItemModel commands;
        QStandardItemModel addFields;
        QStandardItemModel editFields;
        for (int32_t id = 1; id <= kMembers; ++id) {
            // Filled in the same pass as the members model, because the next loop needs the
            // complete set to leave members out.
            members.insert(id);
            memberModel.appendRow(new QStandardItem(names[static_cast<size_t>(id - 1)]));
        }
        for (int32_t id = 1; id <= kUsers; ++id) {
            if (members.count(id) == 0) {
                available.appendRow(new QStandardItem(names[static_cast<size_t>(id - 1)]));
            }
        }
        for (int i = 0; i < 12; ++i) {
            commands.appendRow(new QStandardItem(QStringLiteral("Command")));
        }
        for (QStandardItemModel* fields : {&addFields, &editFields}) {
            for (int i = 0; i < 20; ++i) {
                fields->appendRow({new QStandardItem(QStringLiteral("Field")),
                                   new QStandardItem(QStringLiteral("Read/Write"))});
            }
        }
        benchmark::DoNotOptimize(available.rowCount());
    }
}
BENCHMARK(BM_Baseline_ModelsOpen)->Unit(benchmark::kMillisecond);

// One window serves all iterations, so each pass first has to undo the previous click with the
// clock stopped; the timed part is the Add command alone.
void BM_AddUsers(benchmark::State& state) {
    CUserGroupViewWindow* window = World().NewWindow();
    World().SetUp(*window, kItemModeAdd);
    CUserGroupView& view = window->View();
    CNBDropdownDataListBox* available = List(view, kIdGroupAvailable);
    for (auto _ : state) {
        state.PauseTiming();
        // The selection below addresses rows up to kUsers - 2, so all users must be on offer
        // again. The members are dropped first, and the view is then told to refresh against the
        // emptied group.
        view.GetGroup()->SetMemberIds(nullptr);
        view.OnLookupsChanged(0x4);
        QItemSelection every;
        // Rows 0, 2, ... 9,998 give 5,000 separate one-row ranges, the scattered case rather than
        // one block. They are gathered first and applied in a single call, so the selection
        // changes once and not 5,000 times.
        for (int row = 0; row < kUsers; row += 2) {
            const QModelIndex at = available->model()->index(row, 0);
            every.select(at, at);
        }
        available->selectionModel()->select(every, QItemSelectionModel::ClearAndSelect);
        state.ResumeTiming();
        view.OnTabCommand(kGroupTabAdd, 0);
        state.PauseTiming();
        if (view.GetGroup()->GetMemberIds().GetCount() != static_cast<uint32_t>(kMembers)) {
            state.SkipWithError("the selected users did not all arrive");
            break;
        }
        state.ResumeTiming();
    }
    World().Close();
}
BENCHMARK(BM_AddUsers)->Unit(benchmark::kMillisecond);

// The map is rebuilt untimed in each pass because the timed loop empties half of it. The two
// vectors start without reserved space, so their growth is part of the measured work.
void BM_Baseline_AddIds(benchmark::State& state) {
    // The rows a click moves, id and text: each id appended to the group's
    // ids, its row to the members and erased from the offered rows.
    struct SRow {
        int32_t id;
        QString text;
    };
    for (auto _ : state) {
        state.PauseTiming();
        std::unordered_map<int32_t, QString> offered;
        offered.reserve(kUsers);
        for (int32_t id = 1; id <= kUsers; ++id) {
            offered.emplace(id, QString::fromStdString("Bench " + UserName(id)));
        }
        std::vector<int32_t> ids;
        std::vector<SRow> members;
        state.ResumeTiming();
        // Runs over the odd ids 9,999, 9,997, ... 1, which makes 5,000 moves. Every id up to
        // kUsers was put in the map, so the find can't miss. The text is moved out before the
        // erase, which destroys the entry.
        for (int32_t id = kUsers - 1; id >= 1; id -= 2) {
            const auto found = offered.find(id);
            ids.push_back(id);
            members.push_back({id, std::move(found->second)});
            offered.erase(found);
        }
        benchmark::DoNotOptimize(ids.data());
        benchmark::DoNotOptimize(members.data());
        benchmark::DoNotOptimize(offered.size());
        state.PauseTiming();
        // Emptied while the clock is stopped, so releasing the moved texts and the 5,000 remaining
        // entries doesn't count.
        members.clear();
        offered.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Baseline_AddIds)->Unit(benchmark::kMillisecond);

// The window is set up once and not touched, so every pass compares equal contents and can't
// finish early on a difference.
void BM_CollectCompare(benchmark::State& state) {
    CUserGroupViewWindow* window = World().NewWindow();
    World().SetUp(*window, kItemModeView);
    CUserGroupView& view = window->View();
    for (auto _ : state) {
        benchmark::DoNotOptimize(view.CollectAndCompare());
    }
    // True means changed. The check follows the loop to keep it out of the time, and it fails the
    // run if merely showing the group altered it.
    if (view.CollectAndCompare()) {
        state.SkipWithError("an untouched group counts as changed");
    }
    World().Close();
}
BENCHMARK(BM_CollectCompare)->Unit(benchmark::kMicrosecond);

void BM_Baseline_Memcmp(benchmark::State& state) {
    // Two buffers of the group's length, equal to their last byte.
    CNBReqBuffer bytes;
    World().document->FindCachedItem(kItemKindUserGroup, kGroupId)->WriteMembersToReqBuffer(bytes);
    // The group supplies the length alone; the fill value is arbitrary. Both buffers must be
    // identical, because a difference would let memcmp stop early and make the baseline too cheap.
    const std::vector<uint8_t> a(static_cast<size_t>(bytes.GetLength()), 0x5a);
    const std::vector<uint8_t> b = a;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::memcmp(a.data(), b.data(), a.size()));
    }
}
BENCHMARK(BM_Baseline_Memcmp)->Unit(benchmark::kMicrosecond);

}  // namespace

// runs is declared here because both the closing callback and the runner use it, and it must
// outlive the call. Building the world in the first callback keeps that cost out of whichever
// benchmark comes first.
int main(int argc, char** argv) {
    CNBRunsKept runs;
    return NBRunOffscreenBenchmarks(
        argc, argv, [] { (void)World(); },
        [&runs] {
            WorldSlot().reset();
            // A ratio divides the window's time by its baseline's: 30 ms against 20 ms is 1.5 and
            // meets the limit of 2. The names must match the registered functions exactly, as the
            // times are looked up by text.
            runs.Ratio("user_group_window_bench", "open", runs.RealSeconds("BM_GroupOpen"),
                       runs.RealSeconds("BM_Baseline_ModelsOpen"), "<=", 2);
            runs.Ratio("user_group_window_bench", "add_users", runs.RealSeconds("BM_AddUsers"),
                       runs.RealSeconds("BM_Baseline_AddIds"), "<=", 2);
            runs.Ratio("user_group_window_bench", "collect_compare",
                       runs.RealSeconds("BM_CollectCompare"),
                       runs.RealSeconds("BM_Baseline_Memcmp"), "<=", 2);
        },
        &runs);
}
