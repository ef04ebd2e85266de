// The find-customer dialog against the account server and the issue server
// as make run starts them: customers and a user made by the administrator,
// found by name and company as the search options say, and chosen.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>

#include <memory>
#include <string>
#include <vector>

#include "client/issues/find_customer_dlg.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/message_box_recorder.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/user.h"
#include "tests/server/record_road_client.h"
#include "tests/support/headless_client.h"
#include "tests/support/run_helper_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_find_customer_client_test {

using nb_record_road_client::CClient;
using Dlg = CFindCustomerDlg;

// Three people are made once through an administrator connection, then each test logs a headless
// client on to the issue server and drives the dialog over that client's document. A test queues
// its clicks on m_runner before NBRunModal, since the call returns only once the dialog is done.
class FindCustomerTest : public NBRunHelperSuite {
protected:
    static void SetUpTestSuite() {
        NBRunHelperSuite::SetUpTestSuite();
        // The process id ends each login, last name and company. With id 77, Ann becomes login
        // ann77, Leeward77 of "Harbour77 Works".
        s_tag = std::to_string(getpid());
    }

    void SetUp() override {
        NBRunHelperSuite::SetUp();
        // SetUp runs before each test, but the flag is static, so the people are added for the
        // first test only. Adding them twice would repeat the same logins.
        if (!s_bMade) {
            s_bMade = true;
            // The tag keeps the people of this run apart from any other's.
            AddPerson("ann" + s_tag, "Ann", "Leeward" + s_tag, "Harbour" + s_tag + " Works", true);
            AddPerson("bo" + s_tag, "Bo", "Smith" + s_tag, "East Harbour" + s_tag, true);
            AddPerson("cy" + s_tag, "Cy", "Leeward" + s_tag, "", false);
        }
        m_client = std::make_unique<CNBHeadlessClient>(m_prefs.Root());
        ASSERT_TRUE(m_client->ConnectAndLogOn(Servers().GetIssueServerPort(), "Administrator",
                                              Servers().GetAdminPassword()))
            << m_client->Failure();
    }
    void TearDown() override {
        // The client goes before the base class tears down, so it never outlives what the base set
        // up.
        m_client.reset();
        NBRunHelperSuite::TearDown();
    }

    // Uses a connection of its own, logged off before returning, so it needs no m_client and can
    // run before that exists. A failed ASSERT leaves only this function, not SetUp.
    static void AddPerson(const std::string& login, const char* first, const std::string& last,
                          const std::string& company, bool customer) {
        CClient admin;
        ASSERT_TRUE(admin.ConnectAndLogOn(Servers().GetIssueServerPort(), "Administrator",
                                          Servers().GetAdminPassword()))
            << admin.Failure();
        ASSERT_TRUE(admin.AddUserLikeMe(login, login + "-pass", [&](CUser& user) {
            user.SetFirstName(first);
            user.SetLastName(last.c_str());
            user.SetCompany(company.c_str());
            user.SetCustomer(customer);
        })) << admin.Failure();
        ASSERT_TRUE(admin.LogOff()) << admin.Failure();
    }

    // Valid only between SetUp and TearDown, while m_client holds a logged-on client.
    CDBDoc& Doc() { return *m_client->GetDBDoc(); }

    struct SSearch {
        const char* first;
        std::string last;
        std::string company;
        bool users;
        bool contains;
    };
    // The names listed after Find, in order.
    std::vector<std::string> Find(QDialog& shown, const SSearch& search) {
        auto type = [&](int32_t id, const std::string& text) {
            qobject_cast<CNBEdit*>(NBFindControl(&shown, id))->SetText(text.c_str());
        };
        type(Dlg::kIdFirstName, search.first);
        type(Dlg::kIdLastName, search.last);
        type(Dlg::kIdCompany, search.company);
        // A click toggles the button, so it is made only when the state differs from the one
        // wanted. When the button is hidden, search.users has no effect.
        if (auto* users = qobject_cast<CNBButton*>(NBFindControl(&shown, Dlg::kIdUsers));
            users->isVisible() && (users->GetCheck() != 0) != search.users) {
            users->click();
        }
        qobject_cast<QComboBox*>(NBFindControl(&shown, Dlg::kIdOptions))
            ->setCurrentIndex(search.contains ? 1 : 0);
        qobject_cast<QAbstractButton*>(NBFindControl(&shown, Dlg::kIdFind))->click();
        std::vector<std::string> names;
        auto* list = qobject_cast<CCustomListCtrl*>(NBFindControl(&shown, Dlg::kIdResults));
        for (int32_t row = 0; row < list->GetItemCount(); ++row) {
            // Each row becomes "name|company"; a person without a company ends in a bare bar, as
            // Cy does.
            names.push_back(std::string(list->GetItemText(row, 0).GetText()) + "|" +
                            list->GetItemText(row, 1).GetText());
        }
        return names;
    }

    static inline std::string s_tag;
    static inline bool s_bMade = false;
    NBTempFolder m_prefs;
    std::unique_ptr<CNBHeadlessClient> m_client;
    CNBScriptedModalRunner m_runner;
};

TEST_F(FindCustomerTest, TheServerMatchesAsTheOptionsSay) {
    const std::string& t = s_tag;
    // The list shows names in the lookup's format, so the expected text follows it: non-zero gives
    // "Leeward77, Ann", zero gives "Ann Leeward77".
    const int16_t order = Doc().GetLookup()->GetNameFormat();
    auto name = [&](const char* first, const std::string& last) {
        return order != 0 ? last + ", " + first : std::string(first) + " " + last;
    };
    const std::string ann = name("Ann", "Leeward" + t) + "|Harbour" + t + " Works";
    const std::string bo = name("Bo", "Smith" + t) + "|East Harbour" + t;
    const std::string cy = name("Cy", "Leeward" + t) + "|";
    struct Case {
        const char* what;
        SSearch search;
        std::vector<std::string> names;
    };
    // Ann's company starts with the harbour text while Bo's has it after "East ", so "begins with"
    // finds Ann alone and "contains" finds both. Cy shares Ann's last name but is no customer, so
    // she appears only when users are asked for. Names are compared in order.
    const Case cases[] = {
        {"begins with, any case", {"", "", "harbour" + t, false, false}, {ann}},
        {"contains", {"", "", "HARBOUR" + t, false, true}, {ann, bo}},
        {"last name alone, customers", {"", "leeward" + t, "", false, false}, {ann}},
        {"last name alone, users too", {"", "leeward" + t, "", true, false}, {ann, cy}},
        {"every given criterion", {"bo", "smith" + t, "harbour", false, true}, {bo}},
        {"a later part does not begin", {"", "ward" + t, "", true, false}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A recorder and dialog per case keep boxes and typed criteria from carrying over to the
        // next.
        CNBMessageBoxRecorder boxes;
        Dlg dialog(nullptr);
        dialog.Init(&Doc(), Doc().GetLookup(), "Select", true, false);
        std::vector<std::string> names;
        m_runner.Queue([&](QDialog& shown) { names = Find(shown, c.search); });
        NBRunModal(dialog);
        EXPECT_EQ(names, c.names);
        // An empty result must raise exactly one box, and a search that finds someone must raise
        // none.
        EXPECT_EQ(boxes.Texts(), c.names.empty() ? std::vector<std::string>{Dlg::kNoResultsText}
                                                 : std::vector<std::string>{});
        if (c.names.empty()) {
            EXPECT_EQ(boxes.Boxes().back().style & kMbIconMask, kMbIconInformation);
        }
    }
}

TEST_F(FindCustomerTest, CustomersOnlyNeverFindsUsersAndTheChosenRowIsTheRecord) {
    CNBMessageBoxRecorder boxes;
    Dlg only(nullptr);
    // The last argument is true here and false in the other dialogs: it limits the search to
    // customers. Cy exists but is not one, so even a search asking for users must come back empty.
    only.Init(&Doc(), Doc().GetLookup(), "Edit", true, true);
    std::vector<std::string> names;
    m_runner.Queue([&](QDialog& shown) { names = Find(shown, {"cy", "", "", true, false}); });
    NBRunModal(only);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{Dlg::kNoResultsText});

    // Chosen: the id the server holds for the person.
    Dlg pick(nullptr);
    pick.Init(&Doc(), Doc().GetLookup(), "Select", true, false);
    m_runner.Queue([&](QDialog& shown) {
        // The count is checked before choosing, so the row chosen can only be Bo's. A failure here
        // leaves just the lambda, and Choose is not clicked.
        ASSERT_EQ(Find(shown, {"", "smith" + s_tag, "", false, false}).size(), 1u);
        qobject_cast<QAbstractButton*>(NBFindControl(&shown, Dlg::kIdChoose))->click();
    });
    ASSERT_EQ(NBRunModal(pick), 1);
    // The id is read after the dialog has closed, then resolved through the document's lookup to
    // show that it names Bo's record and not merely a row.
    const CUserBase* chosen = Doc().GetLookup()->FindUser(pick.GetSelectedId());
    ASSERT_NE(chosen, nullptr) << pick.GetSelectedId();
    EXPECT_EQ(std::string(chosen->GetLastName().GetText()), "Smith" + s_tag);
    EXPECT_TRUE(chosen->IsCustomer());
}

}  // namespace nb_find_customer_client_test
