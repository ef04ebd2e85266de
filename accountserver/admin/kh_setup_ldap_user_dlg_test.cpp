// The LDAP users dialog without a server: what each mode shows, the six
// values a search sends, and the result rows owning their entries through a
// second search. The searches are answered in process; the dialog against
// a real account server and directory is in tests/keyholmadmin.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QTreeWidget>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_setup_ldap_user_dlg.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "accountserver/protocol/ldap_data_record.h"
#include "client/widgets/message_box_recorder.h"
#include "model/users/hv_user.h"
#include "platform/registry/key_store.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace kh_setup_ldap_user_dlg_test {

// Runs the dialog through exec() against a comms object that answers searches in process. A test
// queues a step with the modal runner; the step finds widgets by object name, types and clicks,
// and a click on the query button ends in HandleSendRequest, which records the request and hands
// back the next prepared batch of entries. The recorded queries, prepared answers and send count
// sit in the fixture's document, so they add up over the dialogs one test opens. Answers have to
// be queued before the step runs, because the search happens inside exec().
std::unique_ptr<CHVLDAPDataRecord> Entry(const char* cn, const char* uid, const char* server) {
    auto record = std::make_unique<CHVLDAPDataRecord>(7, server, "uid", "mail");
    // No count is passed along, so the closing null is what ends the list of values.
    const char* cnValues[] = {cn, nullptr};
    record->SetAttributeValues("cn", cnValues);
    // A null uid leaves the attribute out altogether instead of setting it empty; the "Bo Lind"
    // entry uses this to get a row with an empty Username column.
    if (uid != nullptr) {
        const char* uidValues[] = {uid, nullptr};
        record->SetAttributeValues("uid", uidValues);
    }
    return record;
}

// The values of one search, copied out of the request because that stays the sender's.
// HandleSendRequest fills it by position, so the order of the members must match the order of its
// braces.
struct SSentQuery {
    std::string name;
    std::string login;
    std::string spared;
    bool exclude;
    bool limit;
    int32_t count;
};

// Keeps each 2085 sent and answers it with the next prepared entries.
class CSearchComms : public CKHAdminComms {
public:
    // Answers a search with the front batch of m_answers and fails any other request, or one sent
    // without a place for the response.
    bool HandleSendRequest(CNBRequest* request, std::unique_ptr<CNBRequest>* response,
                           const NBProgressCallback&, bool, bool, const CNBString*) override {
        // Counted before the type check, so a request of another kind shows up here even though it
        // is refused and never reaches m_queries.
        ++m_nSent;
        auto* query = dynamic_cast<CKHRequestAdminQueryLDAPServers*>(request);
        if (query == nullptr || response == nullptr) {
            return false;
        }
        m_queries.push_back({query->m_strNameFilter.GetText(), query->m_strUserNameFilter.GetText(),
                             query->m_strExistingLoginName.GetText(),
                             query->m_bExcludeExistingUsers, query->m_bLimitResults,
                             query->m_nResultLimit});
        auto answer = std::make_unique<CKHRequestAdminQueryLDAPServersResp>();
        auto records = std::make_unique<CHVLDAPDataRecordList>();
        // With no batch left the search still succeeds, with an empty list. The third search of
        // the rows test relies on this to get "nothing found".
        if (!m_answers.empty()) {
            for (auto& record : m_answers.front()) {
                records->Append(std::move(record));
            }
            // The loop has moved the entries out and left null pointers behind, so the batch is
            // dropped; the next search then gets the following one.
            m_answers.erase(m_answers.begin());
        }
        // The response takes over both lists. They are set even when empty, so an answer without
        // entries or errors has the same shape as a full one.
        answer->m_records.Own(std::move(records));
        answer->m_errors.Own(std::make_unique<CNBStringList>());
        *response = std::move(answer);
        return true;
    }

    // One inner vector per search, used up from the front in the order queued.
    std::vector<std::vector<std::unique_ptr<CHVLDAPDataRecord>>> m_answers;
    std::vector<SSentQuery> m_queries;
    int m_nSent = 0;
};

// Puts the answering comms in the way of the dialog, which reaches its server through the document
// it was given.
class CSearchDoc : public CKHAdminDoc {
public:
    CKHAdminComms* GetComms() override { return &m_comms; }
    CSearchComms m_comms;
};

class KHSetupLDAPUserDlgTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without its folder.
    void SetUp() override { ASSERT_TRUE(m_folder.Ok()); }

    // Looks a widget up by type and object name. The check is EXPECT because ASSERT only works in
    // functions returning void; the name is logged to tell which lookup failed.
    template <class W>
    static W* Find(QWidget& dialog, const char* name) {
        W* widget = dialog.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Runs the dialog through the step; the code it ended with.
    static int Run(CKHSetupLDAPUserDlg& dialog, CNBScriptedModalRunner::Step step) {
        // The step has to be queued before exec(), which does not return until the dialog has
        // ended.
        CNBScriptedModalRunner runner;
        runner.Queue(std::move(step));
        return dialog.exec();
    }

    // Declared before m_env, which takes its root for the registry variable. Destruction goes the
    // other way round, so the variable is put back before the folder goes.
    NBTempFolder m_folder;
    NBScopedEnv m_env{kNBRegistryUserEnv, m_folder.Root()};
    CNBMessageBoxRecorder m_boxes;
    CSearchDoc m_doc;
};

// One dialog per mode, compared with a row of expected looks. The mode follows from the user
// alone: null gives Add, "alee" without a server gives Associate, and her copy with server id 4
// gives Re-associate.
TEST_F(KHSetupLDAPUserDlgTest, EachModeShowsItsCaptionTextsButtonsAndFields) {
    CHVUser plain;
    plain.SetLoginName("alee");
    plain.SetFirstName("Ann");
    plain.SetLastName("Lee");
    // Copied before the id is set, so the two users differ in nothing but the LDAP server.
    std::unique_ptr<CHVUser> ldap = plain.CreateCopy();
    ldap->SetLdapServerId(4);
    // The message matters as well as the user: Add is given "ignored" and still expects its
    // standard text, Associate is given null and expects its own, and Re-associate expects exactly
    // what was passed.
    struct Case {
        const CHVUser* user;
        const char* message;
        int mode;
        const char* caption;
        bool groupShown;
        const char* groupTitle;
        const char* text;
        const char* addText;
        bool advanced;
        bool disassociate;
        QAbstractItemView::SelectionMode selection;
        const char* name;
        const char* login;
        bool excludeChecked;
    } cases[] = {
        {nullptr, "ignored", CKHSetupLDAPUserDlg::kModeAdd, "Add LDAP Users", false,
         "Missing LDAP User",
         "Enter the filter criteria then click Query LDAP Server(s) to search for LDAP users. "
         "Select the LDAP users you want to add to the keyholm.",
         "Add", true, false, QAbstractItemView::ExtendedSelection, "", "", false},
        {&plain, nullptr, CKHSetupLDAPUserDlg::kModeAssociate, "Associate with LDAP User", true,
         "Existing global user",
         "Enter the filter criteria then click Query LDAP Server(s) to search for LDAP users. "
         "Select the LDAP user record you want to associate the user with.",
         "Associate", false, false, QAbstractItemView::SingleSelection, "Ann Lee", "alee", true},
        // The caller's text is shown as it is, markup and all.
        {ldap.get(), "<b>gone</b> from 'Fixture'", CKHSetupLDAPUserDlg::kModeReassociate,
         "Re-associate LDAP User", true, "Missing LDAP User", "<b>gone</b> from 'Fixture'",
         "Re-associate", false, true, QAbstractItemView::SingleSelection, "Ann Lee", "alee", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        CKHSetupLDAPUserDlg dialog(nullptr, &m_doc, c.user, c.message);
        EXPECT_EQ(dialog.GetMode(), c.mode);
        // The object name stays the same in all three modes, while the caption changes.
        EXPECT_EQ(dialog.objectName(), "Add LDAP Users");
        EXPECT_EQ(
            Run(dialog,
                [&](QDialog& d) {
                    EXPECT_EQ(d.windowTitle().toStdString(), c.caption);
                    auto* group = Find<QGroupBox>(d, "m_pgroupExistingUser");
                    // Visibility can only be checked from inside the running dialog, since
                    // isVisible() is false as long as the window itself is not shown.
                    EXPECT_EQ(group->isVisible(), c.groupShown);
                    EXPECT_EQ(group->title().toStdString(), c.groupTitle);
                    auto* text = Find<QTextEdit>(d, "m_ptexteditMessage");
                    EXPECT_EQ(text->toPlainText().toStdString(), c.text);
                    EXPECT_TRUE(text->isReadOnly());
                    // Compares two truth values, so red text is required in Re-associate and ruled
                    // out in the other two modes.
                    EXPECT_EQ(text->palette().color(QPalette::Text) == QColor(255, 0, 0),
                              c.mode == CKHSetupLDAPUserDlg::kModeReassociate);
                    auto* add = Find<QPushButton>(d, "m_pbuttonAdd");
                    EXPECT_EQ(add->text().toStdString(), c.addText);
                    EXPECT_TRUE(add->isEnabled());
                    EXPECT_EQ(Find<QPushButton>(d, "m_pbuttonAddAdvanced")->isVisible(),
                              c.advanced);
                    EXPECT_EQ(Find<QPushButton>(d, "m_pbuttonDisassociate")->isVisible(),
                              c.disassociate);
                    EXPECT_EQ(Find<QTreeWidget>(d, "m_plistviewResults")->selectionMode(),
                              c.selection);
                    // The filters start out as the existing user's values: "Ann" and "Lee" are
                    // joined to "Ann Lee", and the login is "alee". In Add both pairs are empty.
                    for (const char* name : {"m_peditExistingName", "m_peditFilterName"}) {
                        EXPECT_EQ(Find<QLineEdit>(d, name)->text().toStdString(), c.name);
                    }
                    for (const char* name : {"m_peditExistingUsername", "m_peditFilterUsername"}) {
                        EXPECT_EQ(Find<QLineEdit>(d, name)->text().toStdString(), c.login);
                    }
                    EXPECT_TRUE(Find<QLineEdit>(d, "m_peditExistingName")->isReadOnly());
                    auto* exclude = Find<QCheckBox>(d, "m_pcheckboxExcludeExistingUsers");
                    EXPECT_EQ(exclude->isChecked(), c.excludeChecked);
                    // Where the box starts checked it is also locked, so an association search
                    // cannot be made without the exclusion.
                    EXPECT_EQ(exclude->isEnabled(), !c.excludeChecked);
                    auto* spin = Find<QSpinBox>(d, "m_pspinboxLimitResults");
                    EXPECT_FALSE(spin->isEnabled());
                    EXPECT_EQ(spin->value(), 200);
                    // Ends exec() with 1, the value the surrounding EXPECT_EQ compares.
                    Find<QPushButton>(d, "m_pbuttonClose")->click();
                }),
            1);
        EXPECT_FALSE(dialog.m_bUsersChanged);
    }
    EXPECT_TRUE(m_boxes.Texts().empty());
}

// The filters go as typed; the limit goes with its box off too; in the
// association modes the user's own login goes so his own entry is spared.
TEST_F(KHSetupLDAPUserDlgTest, ASearchSendsTheFiltersTheSparedLoginAndTheLimit) {
    CHVUser plain;
    plain.SetLoginName("alee");
    plain.SetFirstName("Ann");
    plain.SetLastName("Lee");
    // The first row leaves the limit off and still expects 200, the spin box's starting value. The
    // second has parentheses, which LDAP filter syntax reserves, and expects them unescaped in the
    // request.
    struct Case {
        const CHVUser* user;
        const char* name;
        const char* login;
        bool exclude;
        bool limit;
        int count;
        const char* spared;
    } cases[] = {
        {nullptr, "A*", "", false, false, 200, ""},
        {nullptr, "", "a(b)*", true, true, 5000, ""},
        {&plain, "Ann*", "alee", true, false, 200, "alee"},
    };
    for (const Case& c : cases) {
        CKHSetupLDAPUserDlg dialog(nullptr, &m_doc, c.user, nullptr);
        Run(dialog, [&](QDialog& d) {
            Find<QLineEdit>(d, "m_peditFilterName")->setText(c.name);
            Find<QLineEdit>(d, "m_peditFilterUsername")->setText(c.login);
            auto* exclude = Find<QCheckBox>(d, "m_pcheckboxExcludeExistingUsers");
            // In Associate the box is disabled, so it is left alone and the expected true has to
            // come from the dialog's own setting.
            if (exclude->isEnabled()) {
                exclude->setChecked(c.exclude);
            }
            if (c.limit) {
                // click() emits clicked() as well as toggled(), where setChecked() emits only
                // toggled(), so the dialog reacts whichever of the two it listens to.
                Find<QCheckBox>(d, "m_pcheckboxLimitResults")->click();
                EXPECT_TRUE(Find<QSpinBox>(d, "m_pspinboxLimitResults")->isEnabled());
                Find<QSpinBox>(d, "m_pspinboxLimitResults")->setValue(c.count);
            }
            Find<QPushButton>(d, "m_pbuttonQuery")->click();
        });
    }
    // Fatal, because the loop below indexes the queries. All dialogs share m_doc and each step
    // searches once, so query i belongs to case i.
    ASSERT_EQ(m_doc.m_comms.m_queries.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const SSentQuery& sent = m_doc.m_comms.m_queries[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(sent.name, c.name);
        EXPECT_EQ(sent.login, c.login);
        EXPECT_EQ(sent.spared, c.spared);
        EXPECT_EQ(sent.exclude, c.exclude);
        EXPECT_EQ(sent.limit, c.limit);
        EXPECT_EQ(sent.count, c.count);
    }
}

TEST_F(KHSetupLDAPUserDlgTest, RowsOwnTheirEntriesAndASecondSearchReplacesThem) {
    // Queued as Zed, Ann, Bo so that the expected order Ann, Bo, Zed can only come from the list's
    // sorting.
    std::vector<std::unique_ptr<CHVLDAPDataRecord>> first;
    first.push_back(Entry("Zed Ward", "zward", "North"));
    first.push_back(Entry("Ann Lee", "alee", "South"));
    first.push_back(Entry("Bo Lind", nullptr, "South"));
    std::vector<std::unique_ptr<CHVLDAPDataRecord>> second;
    second.push_back(Entry("Cy Moe", "cmoe", "North"));
    m_doc.m_comms.m_answers.push_back(std::move(first));
    m_doc.m_comms.m_answers.push_back(std::move(second));

    CKHSetupLDAPUserDlg dialog(nullptr, &m_doc, nullptr, nullptr);
    Run(dialog, [&](QDialog& d) {
        auto* list = Find<QTreeWidget>(d, "m_plistviewResults");
        EXPECT_EQ(list->headerItem()->text(0), "Name");
        EXPECT_EQ(list->headerItem()->text(1), "Username");
        EXPECT_EQ(list->headerItem()->text(2), "Server");
        Find<QPushButton>(d, "m_pbuttonQuery")->click();
        // A failed ASSERT leaves just this lambda; the checks after Run() are still made.
        ASSERT_EQ(list->topLevelItemCount(), 3);
        // By name, whatever order the server gave.
        const char* rows[][3] = {
            {"Ann Lee", "alee", "South"}, {"Bo Lind", "", "South"}, {"Zed Ward", "zward", "North"}};
        for (int i = 0; i < 3; ++i) {
            auto* row = dynamic_cast<CKHLDAPResultItem*>(list->topLevelItem(i));
            ASSERT_NE(row, nullptr);
            for (int column = 0; column < 3; ++column) {
                EXPECT_EQ(row->text(column).toStdString(), rows[i][column]);
            }
            // The generic data pointer and the typed getter must lead to the same entry.
            EXPECT_EQ(row->GetData(), row->GetRecord());
            EXPECT_STREQ(row->GetRecord()->GetServerName().GetText(), rows[i][2]);
        }
        // Add with nothing selected goes through no row and sends nothing.
        list->clearSelection();
        Find<QPushButton>(d, "m_pbuttonAdd")->click();
        // Still 1, from the first search: the Add click sent nothing.
        EXPECT_EQ(m_doc.m_comms.m_nSent, 1);
        EXPECT_EQ(d.findChild<QProgressDialog*>(), nullptr);
        Find<QPushButton>(d, "m_pbuttonQuery")->click();
        // One row and not four, so the second search replaced the first one's rows instead of
        // adding to them.
        ASSERT_EQ(list->topLevelItemCount(), 1);
        EXPECT_EQ(list->topLevelItem(0)->text(0), "Cy Moe");
        // A search with nothing found leaves the list empty.
        Find<QPushButton>(d, "m_pbuttonQuery")->click();
        EXPECT_EQ(list->topLevelItemCount(), 0);
    });
    // One entry of the first search had a user name: no box.
    EXPECT_TRUE(m_boxes.Texts().empty());
    // Three clicks on the query button account for all of it.
    EXPECT_EQ(m_doc.m_comms.m_nSent, 3);
    EXPECT_FALSE(dialog.m_bUsersChanged);
}

}  // namespace kh_setup_ldap_user_dlg_test
