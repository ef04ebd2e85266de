#pragma once
// Window tests against both servers as make run starts them, offscreen: an
// MDI frame, client A (the window manager client, logged on as the
// administrator) and a second client B (a record-road connection, a user of
// its own in the administrator's group: one user has one session).
//
//     class MyTest : public NBTwoClientWindowSuite {
//     protected:
//         MyTest() : NBTwoClientWindowSuite("mine") {}
//         void RegisterWindows() override { NBRegisterIssueWindows(); }
//     };

#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/shell/locked_dlg.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/shell/manager/window_factory.h"
#include "client/shell/record_list_data.h"
#include "client/widgets/control_id.h"
#include "client/windows/items/computer_info.h"
#include "client/windows/lists/record_list_view.h"
#include "client/windows/lists/record_list_window.h"
#include "common/adv_dynamic_array.h"
#include "messages/lookup/lookup_messages.h"
#include "messages/session/session_messages.h"
#include "model/defects/defect.h"
#include "model/items/security.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/record_list.h"
#include "model/users/user.h"
#include "tests/server/record_road_client.h"
#include "tests/support/run_helper_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_manager_client.h"

class NBTwoClientWindowSuite : public NBRunHelperSuite, public CNBTestFrame {
protected:
    // B's logins start with the prefix; closeWindows deletes A's windows
    // before A goes.
    explicit NBTwoClientWindowSuite(const char* loginPrefix, bool closeWindows = true)
        : m_pszLoginPrefix(loginPrefix), m_bCloseWindows(closeWindows) {}

    // Registers the windows the suite opens; the factory was cleared.
    virtual void RegisterWindows() = 0;

    void SetUp() override {
        NBRunHelperSuite::SetUp();
        ShowFrame(1000, 800);
        NBGetWindowFactory().Clear();
        RegisterWindows();
        // B's user first: the administrator logs on once at a time.
        static int32_t s_nUsers = 0;
        m_strLogin = m_pszLoginPrefix + std::to_string(getpid()) + "-" + std::to_string(++s_nUsers);
        {
            nb_record_road_client::CClient admin;
            ASSERT_TRUE(
                admin.ConnectAndLogOn(Port(), "Administrator", Servers().GetAdminPassword()))
                << admin.Failure();
            ASSERT_TRUE(admin.AddUserLikeMe(m_strLogin, m_strLogin + "-pass")) << admin.Failure();
            ASSERT_TRUE(admin.LogOff()) << admin.Failure();
        }
        ASSERT_TRUE(m_b.ConnectAndLogOn(Port(), m_strLogin, m_strLogin + "-pass")) << m_b.Failure();
        m_client = std::make_unique<CNBWindowManagerClient>(m_prefs.Root());
        ASSERT_TRUE(
            m_client->ConnectAndLogOn(Port(), "Administrator", Servers().GetAdminPassword()))
            << m_client->Failure();
    }
    void TearDown() override {
        if (m_bCloseWindows) {
            CloseWindows();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        m_b.LogOff();
        m_client.reset();
        NBGetWindowFactory().Clear();
        PutBackHost();
        NBClearTemplates();
        NBRunHelperSuite::TearDown();
    }

    static int32_t Port() { return Servers().GetIssueServerPort(); }
    CDBDoc& Doc() { return *m_client->GetDBDoc(); }

    // The first id of after that before lacks, 0 when none.
    static int32_t NewOf(const std::vector<int32_t>& before, const std::vector<int32_t>& after) {
        for (const int32_t id : after) {
            if (std::find(before.begin(), before.end(), id) == before.end()) {
                return id;
            }
        }
        return 0;
    }
    // The issue B listed since before, 0 when none.
    int32_t NewId(const std::vector<int32_t>& before) {
        std::vector<int32_t> after;
        return m_b.ListIssues(after) ? NewOf(before, after) : 0;
    }
    // B adds an issue; its id, 0 when none came.
    int32_t AddIssue(const std::string& summary) {
        std::vector<int32_t> before;
        if (!m_b.ListIssues(before) || !m_b.AddIssue(summary)) {
            return 0;
        }
        return NewId(before);
    }

    // A saves a customer through the document; its id from A's lookup, -1
    // when none came.
    int32_t AddCustomer(const std::string& login) {
        const auto* me = dynamic_cast<const CUser*>(
            Doc().GetItem(kItemKindUser, Doc().GetUserID(), kItemModeView, nullptr));
        if (me == nullptr) {
            return -1;
        }
        std::unique_ptr<CUser> customer = me->CreateCopy();
        customer->SetRecordID(-1);
        customer->SetLoginName(login.c_str());
        customer->SetFirstName("Cora");
        customer->SetLastName(login.c_str());
        customer->SetPassword("cust-pass");
        customer->SetGlobal(false);
        customer->SetCustomer(true);
        customer->SetActive(true);
        customer->SetEnabled(true);
        if (!Doc().SaveItem(kItemKindCustomer, customer.release(), true, false, nullptr)) {
            return -1;
        }
        Doc().CheckForChanges();
        const auto* users = dynamic_cast<const CUserBaseList*>(
            Doc().GetLookup()->GetListInSlot(CNBLookup::kListUsers));
        const CUserBase* made =
            users != nullptr ? users->FindUserByLoginName(login.c_str()) : nullptr;
        return made != nullptr ? made->GetRecordID() : -1;
    }
    // The ids of the kind A's document lists, fetched again.
    std::vector<int32_t> ListedByA(int32_t kind) {
        CNBRecordListData* data = Doc().RefreshRecordList(kind, nullptr, true, false);
        std::vector<int32_t> ids;
        for (int32_t row = 1; data != nullptr && data->GetRecordList() != nullptr &&
                              row <= data->GetRecordList()->GetRowCount();
             ++row) {
            int32_t id = 0;
            data->GetRecordList()->GetRowInfo(row, &id, nullptr, nullptr, nullptr, nullptr);
            ids.push_back(id);
        }
        return ids;
    }

    // The MDI window the call opened, null when none did.
    QMdiSubWindow* Opened(const std::function<void()>& open) {
        const QList<QMdiSubWindow*> before = m_pArea->subWindowList();
        open();
        for (QMdiSubWindow* window : m_pArea->subWindowList()) {
            if (!before.contains(window)) {
                return window;
            }
        }
        return nullptr;
    }
    // The issue window A's document opened on the ids in the mode.
    QMdiSubWindow* OpenIssue(int16_t mode, const std::vector<int32_t>& ids) {
        return Opened([&] {
            auto* list = new CAdvDynamicArray(4);
            for (const int32_t id : ids) {
                list->AppendItem(static_cast<ListValue>(id));
            }
            Doc().OpenItemWindow(kItemKindDefect, mode, list, 1, true, nullptr);
        });
    }

    // The issue as the server holds it, read by B (who gives the lock back).
    std::unique_ptr<CDefect> Stored(int32_t id) {
        std::unique_ptr<CNBRequest> answer;
        const auto* issue =
            dynamic_cast<const CDefect*>(m_b.GetRecord(kItemKindDefect, id, answer));
        std::unique_ptr<CDefect> copy = issue != nullptr ? issue->CreateCopy() : nullptr;
        if (copy != nullptr) {
            m_b.UnlockRecord(kItemKindDefect, id);
        }
        return copy;
    }

    // A's timer until the change list came (a few turns at most).
    void TickUntil(const std::function<bool()>& done, int32_t turns = 20) {
        for (int32_t turn = 0; turn < turns && !done(); ++turn) {
            Doc().CheckForChanges();
            QApplication::processEvents();
            usleep(50 * 1000);
        }
    }

    // B's lookup, asked for after B's change list.
    std::unique_ptr<CNBLookup> LookupOfB() {
        CNBRequestGetChangeNotifications changes;
        std::unique_ptr<CNBRequest> answer;
        if (!m_b.Ask(changes, answer, "change list")) {
            return nullptr;
        }
        CNBRequestGetLookupObject get;
        if (!m_b.Ask(get, answer, "the lookup")) {
            return nullptr;
        }
        auto* lookup = dynamic_cast<CNBRequestGetLookupObjectResp*>(answer.get());
        return lookup != nullptr ? lookup->GetLookup().Release() : nullptr;
    }

    // A's session holds exactly the rights given, here in the client.
    void GrantOnly(const std::vector<int32_t>& rights) {
        auto denied = std::make_unique<CAdvDynamicArray>(4);
        for (int32_t number = 1; number <= CSecurity::kCommandCount; ++number) {
            if (std::find(rights.begin(), rights.end(), number) == rights.end()) {
                denied->AppendItem(static_cast<ListValue>(number));
            }
        }
        Doc().SetUserSecurity(std::move(denied), std::make_unique<CAdvDynamicArray>(4),
                              std::make_unique<CAdvDynamicArray>(4));
    }
    static std::vector<int32_t> AllRightsBut(const std::vector<int32_t>& but) {
        std::vector<int32_t> rights;
        for (int32_t number = 1; number <= CSecurity::kCommandCount; ++number) {
            if (std::find(but.begin(), but.end(), number) == but.end()) {
                rights.push_back(number);
            }
        }
        return rights;
    }

    // The list window of the kind A's window manager opens, as the type.
    template <class TList>
    TList* OpenListWindow(int32_t kind) {
        auto& manager = dynamic_cast<CNBWindowManager&>(*Doc().GetWindowManager());
        manager.CreateListWindow(kind);
        return dynamic_cast<TList*>(manager.GetListWindow(kind));
    }
    // Selects exactly the rows of the ids in the list window.
    static void SelectIds(CRecordToZazizBaseWindow& window, const std::vector<int32_t>& ids) {
        CAdvDynamicArray array(4);
        for (const int32_t id : ids) {
            array.AppendItem(static_cast<ListValue>(id));
        }
        if (CRecordListView* list = window.GetListControl()) {
            list->SelectRecordIds(&array, false);
        }
        QApplication::processEvents();
    }
    // A Linux computer of 8 GiB without a default printer, for Capture Config.
    static CComputerFacts PrinterlessComputer() {
        CComputerFacts facts;
        facts.m_strOSRelease =
            "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n";
        facts.m_strCpuInfo = "processor\t: 0\nmodel name\t: Test CPU @ 2.00GHz\n";
        facts.m_strSysName = "Linux";
        facts.m_strRelease = "6.1.0-18-amd64";
        facts.m_strMachine = "x86_64";
        facts.m_nTotalMemory = 8ull << 30;
        return facts;
    }

    // Types the text into the control key by key, as a person would.
    static void TypeKeys(QWidget* control, const QString& text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(control, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(control, &release);
        }
    }

    // The name the view's Locked By? dialog shows, the dialog closed.
    template <class TView>
    static std::string LockedByName(TView& view) {
        CNBScriptedModalRunner runner;
        std::string named;
        runner.Queue([&named](QDialog& dialog) {
            if (auto* who =
                    qobject_cast<QLabel*>(NBFindControl(&dialog, CLockedDlg::kIdLockedBy))) {
                named = who->text().toStdString();
            }
            dialog.accept();
        });
        view.OnLockedBy();
        return named;
    }

    NBTempFolder m_prefs;
    std::string m_strLogin;
    nb_record_road_client::CClient m_b;
    std::unique_ptr<CNBWindowManagerClient> m_client;

private:
    const char* m_pszLoginPrefix;
    bool m_bCloseWindows;
};
