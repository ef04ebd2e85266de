/*
 * Runs a real person list window under gtest, on a document filled in memory. A test derived from
 * NBPersonListTest calls Open with people and rights and gets the window back; Select then changes
 * the selection, and Enabled and ButtonEnabled read the command state that follows from it and
 * from the rights. Open builds the logon data, the document, the rows and the window in that
 * order, because each step uses the one before. SetUp and TearDown clear the shared window
 * factory, so one test's creators do not reach the next.
 */
#pragma once
// A person list window offscreen over a project document without a server:
// the cached people and their rows, the rights and the display setting of
// the logged-on user, selection and command-state helpers.

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

#include "client/issues/person_list_window.h"
#include "client/shell/base/app_base.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/client_cache.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/shell/manager/window_factory.h"
#include "client/shell/manager/window_manager.h"
#include "client/widgets/control_id.h"
#include "client/windows/lists/test_list_windows.h"
#include "common/adv_dynamic_array.h"
#include "common/registry/program_keys.h"
#include "messages/session/logon_messages.h"
#include "model/fields/field_display_name.h"
#include "model/lookup/lookup_test_support.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"
#include "platform/registry/key_store.h"
#include "tests/support/temp_folder.h"

namespace nb_person_list_test {

// Makes the CNBWindowManager that Open casts to, and keeps the registry settings under the folder
// it is given. ForceLogoff does nothing, so a forced logoff cannot end a test's session.
class ListTestApp : public CHVWinAppBase {
public:
    explicit ListTestApp(const std::string& folder)
        : CHVWinAppBase("Nimbra", CNBKeyStore(NBRegHive::kUser, folder),
                        GetProgramKeyPath(NBProgram::kClient)) {}
    CWindowManager* CreateWindowManager(CHVDoc& document) override {
        return new CNBWindowManager(&document);
    }
    void ForceLogoff() override {}
};

// A cached person and its list row; the row value follows the flags.
struct Person {
    int32_t id;
    bool active = true;
    bool global = false;
    // Switching off either this or active makes the row inactive; global leaves the row value
    // alone.
    bool enabled = true;
};

// The defaults describe a user with nothing denied whose double click edits.
struct Rights {
    std::vector<int32_t> denied;
    // False puts both 1 and 2 on the list of denied global rights.
    bool global = true;
    bool doubleClickEdits = true;
};

// Window is the list window of kind; register adds its creators.
template <class Window>
class NBPersonListTest : public ::testing::Test, public CNBTestFrame {
protected:
    NBPersonListTest(int32_t kind, void (*registerWindows)())
        : m_nKind(kind), m_register(registerWindows) {}

    void SetUp() override {
        ASSERT_TRUE(m_registry.Ok());
        ShowFrame(1000, 800);
        // The factory outlives a single test, so creators left in it are dropped before this
        // kind's are registered.
        NBGetWindowFactory().Clear();
        m_register();
    }
    void TearDown() override {
        // The document goes first, while the frame, the creators and the templates it was opened
        // with still exist.
        m_document.reset();
        NBGetWindowFactory().Clear();
        PutBackHost();
        NBClearTemplates();
        CloseWindows();
    }

    // Two shown columns, fields 1 and 2 unless others are given.
    Window* Open(const std::vector<Person>& people, const Rights& rights = Rights(),
                 const std::vector<int32_t>& columns = {1, 2}) {
        m_document = std::make_unique<CDBDoc>();
        CNBRequestLogonResp logon;
        logon.m_nUserId = 4;
        CNBLookup& lookup = logon.m_lookup.Make();
        lookup.SetLabels(CFieldDisplayNameList::CreateDefaults().release(), true);
        auto* users = new CUserList;
        for (const Person& p : people) {
            CUser* user = nb_lookup_test::AddTestUser(*users, p.id, "First", "Last", "", 0,
                                                      m_nKind == kItemKindCustomer);
            user->SetActive(p.active);
            user->SetGlobal(p.global);
            user->SetEnabled(p.enabled);
        }
        lookup.SetList(NBKindCode("user"), users, true);
        logon.m_options.Make();
        CUserDisplaySettings& settings = logon.m_displaySettings.Make();
        settings.SetDoubleClickEdits(rights.doubleClickEdits);
        // Just the first two entries count: at() throws std::out_of_range for a shorter list, and
        // further entries are ignored.
        nb_list_window_test::NBSetTestColumns(settings, m_nKind, {columns.at(0), columns.at(1)});
        CAdvDynamicArray& denied = logon.m_deniedCommands.Make(4);
        for (const int32_t right : rights.denied) {
            denied.AddUnique(right);
        }
        logon.m_deniedEvents.Make(4);
        CAdvDynamicArray& deniedGlobal = logon.m_deniedGlobalRights.Make(4);
        if (!rights.global) {
            deniedGlobal.AddUnique(1);
            deniedGlobal.AddUnique(2);
        }
        // The logon answer must be complete here, as it carries the users, labels, settings and
        // denied rights into the document.
        EXPECT_TRUE(m_document->OpenDocument(1, logon, nullptr));
        const int32_t kind = m_nKind;
        nb_list_window_test::NBSetTestListData(
            *m_document, kind, [&people, kind](CNBRecordList& list) {
                list.SetRecordType(kind);
                list.AddColumn(1, 0);
                for (const Person& p : people) {
                    auto cells = std::make_unique<CNBRecordListCells>();
                    cells->push_back(CNBRecordListCell::FromValue(p.id));
                    list.AddRow(p.id, p.active && p.enabled ? 0 : kPersonRowInactive,
                                std::move(cells), true, 0, 0);
                }
            });
        // The rows are in place before the window is made, because InitListWindow stops when the
        // document hands it no list data. The reference cast throws std::bad_cast for any other
        // manager type.
        auto& manager = dynamic_cast<CNBWindowManager&>(*m_document->GetWindowManager());
        manager.CreateListWindow(m_nKind);
        // Null when no window of this type was made, so a test checks the result of Open before
        // using it.
        auto* window = dynamic_cast<Window*>(manager.GetListWindow(m_nKind));
        if (window != nullptr) {
            window->resize(800, 600);
        }
        QApplication::processEvents();
        return window;
    }
    static void Select(Window& window, const std::vector<int32_t>& ids) {
        CAdvDynamicArray array(4);
        for (const int32_t id : ids) {
            // Going through uint32_t keeps a negative id from being sign-extended if ListValue is
            // wider than 32 bits.
            array.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        }
        window.PersonList().SelectRecordIds(&array, false);
        QApplication::processEvents();
    }
    // A command the window does not answer fails the test but does not stop it; the result is then
    // the rule's default.
    static bool Enabled(Window& window, int32_t command) {
        CNBCommandRule rule;
        EXPECT_TRUE(window.OnUpdateCommand(command, rule)) << command;
        return rule.bEnabled;
    }
    // A missing button is recorded as a failure and reported as disabled, so the test goes on
    // without a null access.
    static bool ButtonEnabled(Window& window, int32_t id) {
        QWidget* button = NBFindControl(window.GetView(), id);
        EXPECT_NE(button, nullptr) << id;
        return button != nullptr && button->isEnabled();
    }

    int32_t m_nKind;
    void (*m_register)();
    // Members are built in declaration order, and both m_user and m_app read this folder's path,
    // so it stays ahead of them. Destruction runs backwards and removes the folder after its
    // users.
    NBTempFolder m_registry;
    NBScopedEnv m_user{kNBRegistryUserEnv, m_registry.Root()};
    ListTestApp m_app{m_registry.Root()};
    std::unique_ptr<CDBDoc> m_document;
};

}  // namespace nb_person_list_test
