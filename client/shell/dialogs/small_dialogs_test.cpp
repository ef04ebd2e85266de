// The logged-in users, send-mail and mail-recipients dialogs without a
// server: their controls, enabling, validation and keyboard. Filled from the
// real servers in tests/client/small_dialogs_test.cpp.

#include <gtest/gtest.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

#include "client/shell/db_doc.h"
#include "client/shell/dialogs/active_users_dialog.h"
#include "client/shell/dialogs/focus_walk_test_support.h"
#include "client/shell/dialogs/mail_recipients_dialog.h"
#include "client/shell/dialogs/send_mail_dialog.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/dropdowns/id_text_model.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "messages/session/logon_messages.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"
#include "tests/support/headless_client.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_small_dialogs_test {

using nb_focus_walk::TabWalk;
using nb_widget_input::KeyClick;
using nb_widget_input::KeyClicks;
using nb_widget_input::ShowNow;

// The cast gives null for a control of another class, so such a control counts as not found.
QPushButton* Button(QWidget* dialog, int32_t id) {
    return qobject_cast<QPushButton*>(NBFindControl(dialog, id));
}

std::unique_ptr<CNBDropdownData> Sessions(std::vector<std::pair<int32_t, const char*>> rows) {
    auto sessions = std::make_unique<CNBDropdownData>();
    for (const auto& [id, name] : rows) {
        sessions->InsertItem(-1, id, name);
    }
    return sessions;
}

// ---------------------------------------------------------------- logged-in users

// Without a document the own session is the id -1.
class ActiveUsersDialogTest : public ::testing::Test {
protected:
    // Each call replaces the dialog, so the list and button pointers are fetched again; those from
    // an earlier call are dangling by then. The first session list holds the web sessions and the
    // second the others. Names in mixed case and out of order make the sorting visible.
    void Open(bool right) {
        m_dialog = std::make_unique<CActiveUsersDialog>(nullptr);
        m_dialog->SetLogoutRight(right);
        ShowNow(m_dialog.get());
        m_dialog->SetSessionLists(Sessions({{31, "zoe"}, {44, "Walt"}}),
                                  Sessions({{-1, "Administrator"}, {12, "bea"}, {13, "Carl"}}));
        m_pList = qobject_cast<QListWidget*>(NBFindControl(m_dialog.get(), 1121));
        m_pLogout = Button(m_dialog.get(), 1458);
    }
    // Replaces the selection. Each text has to be that of a present row, with the "(Web)" mark
    // where there is one, because front() on an empty result is undefined.
    void Select(std::vector<QString> texts) {
        m_pList->clearSelection();
        for (const QString& text : texts) {
            m_pList->findItems(text, Qt::MatchExactly).front()->setSelected(true);
        }
    }

    // The order of the members matters: the folder has to exist before the client that takes its
    // root, and as members are destroyed in reverse, the dialog goes before the recorder, the
    // client and the folder.
    NBTempFolder m_prefs;
    CNBHeadlessClient m_app{m_prefs.Root()};
    CNBMessageBoxRecorder m_boxes;
    std::unique_ptr<CActiveUsersDialog> m_dialog;
    QListWidget* m_pList = nullptr;
    QPushButton* m_pLogout = nullptr;
};

TEST_F(ActiveUsersDialogTest, RowsSortedWithWebSessionsMarkedAndTheOwnAsMinusOne) {
    Open(true);
    std::vector<std::pair<QString, int>> rows;
    for (int i = 0; i < m_pList->count(); ++i) {
        rows.emplace_back(m_pList->item(i)->text(), m_pList->item(i)->data(Qt::UserRole).toInt());
    }
    // The order ignores case: by character code Carl and Walt would come before bea. The mark is
    // part of the text only; the id for a logout sits in the item's user data.
    const std::vector<std::pair<QString, int>> expected = {
        {"Administrator", -1}, {"bea", 12}, {"Carl", 13}, {"Walt (Web)", 44}, {"zoe (Web)", 31}};
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(m_pList->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_FALSE(m_pLogout->isEnabled());
    EXPECT_EQ(m_dialog->windowTitle(), QStringLiteral("Logged In Users"));
}

TEST_F(ActiveUsersDialogTest, LogoutEnabledOnlyWithTheRightAndAnotherSessionSelected) {
    struct Case {
        bool right;
        std::vector<QString> selected;
        bool enabled;
    };
    // The own session alone does not enable the button, but it does no harm next to another one:
    // Administrator with bea counts. Without the right no selection is enough.
    const Case cases[] = {
        {true, {"Administrator"}, false}, {true, {"Administrator", "bea"}, true},
        {true, {"Walt (Web)"}, true},     {true, {}, false},
        {false, {"bea"}, false},          {false, {"bea", "zoe (Web)"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.right << " " << c.selected.size());
        // A fresh dialog for each case, so no selection or button state carries over.
        Open(c.right);
        Select(c.selected);
        EXPECT_EQ(m_pLogout->isEnabled(), c.enabled);
    }
    // A new fill disables it again.
    Open(true);
    Select({"bea"});
    // bea comes back with the same id 12, yet the button has to end disabled: a refill does not
    // carry the selection over.
    m_dialog->SetSessionLists(Sessions({}), Sessions({{12, "bea"}}));
    EXPECT_FALSE(m_pLogout->isEnabled());
}

TEST_F(ActiveUsersDialogTest, AfterALogoutFiveTwoSecondRefreshesThenFiveMinutes) {
    Open(true);
    EXPECT_TRUE(m_dialog->GetTimer().isActive());
    EXPECT_EQ(m_dialog->GetTimer().interval(), CActiveUsersDialog::kRefreshMs);

    // Only the own row: nothing happens.
    Select({"Administrator"});
    // Called directly, because with only the own row selected the button is disabled and a click
    // would not reach the handler.
    m_dialog->OnLogout();
    EXPECT_EQ(m_pList->count(), 5);
    EXPECT_EQ(m_dialog->GetTimer().interval(), CActiveUsersDialog::kRefreshMs);

    Select({"Administrator", "Walt (Web)"});
    // The own row is selected as well, and the other session is enough to start the fast
    // refreshes.
    m_pLogout->click();
    EXPECT_EQ(m_dialog->GetTimer().interval(), 2000);
    EXPECT_EQ(m_dialog->GetFastRefreshesLeft(), 5);
    std::vector<int> intervals;
    // The ticks are made by hand, so the test waits for no real timer. Five fast refreshes are
    // left at the start; the first four ticks leave 4, 3, 2 and 1 and keep 2000 ms, the fifth uses
    // up the last and sets 300000, and the sixth shows that it stays there.
    for (int tick = 0; tick < 6; ++tick) {
        m_dialog->OnTimer();
        intervals.push_back(m_dialog->GetTimer().interval());
    }
    EXPECT_EQ(intervals, (std::vector<int>{2000, 2000, 2000, 2000, 300000, 300000}));
    EXPECT_TRUE(m_dialog->GetTimer().isActive());
    // No box about a timer, ever.
    EXPECT_TRUE(m_boxes.Texts().empty());

    // Closing only hides the dialog and the object lives on, so the timer has to be stopped
    // explicitly or it would go on refreshing unseen.
    m_dialog->accept();
    EXPECT_FALSE(m_dialog->GetTimer().isActive());
}

TEST_F(ActiveUsersDialogTest, KeyboardOfTheDialog) {
    struct Case {
        int key;
        bool visible;
        int result;
    };
    // A result of -1 marks the key that leaves the dialog open, where there is no result to
    // compare.
    const Case cases[] = {{Qt::Key_Return, false, QDialog::Accepted},
                          {Qt::Key_Escape, false, QDialog::Rejected},
                          {Qt::Key_F1, true, -1}};
    for (const Case& c : cases) {
        Open(true);
        EXPECT_TRUE(Button(m_dialog.get(), 1)->isDefault());
        // With nothing selected Logout is disabled and Tab passes over it, so the walk has two
        // stops.
        EXPECT_EQ(TabWalk(2), (std::vector<int32_t>{1121, 1}));  // 1458 disabled
        Select({"bea"});
        m_pList->setFocus();
        // Selecting bea has enabled Logout, which now takes its place between the list and the
        // default button.
        EXPECT_EQ(TabWalk(3), (std::vector<int32_t>{1121, 1458, 1}));
        // Shift extends the selection from the current row.
        m_pList->setCurrentRow(0);
        // Row 0 becomes the anchor and Shift+Down adds row 1, which makes two selected rows.
        KeyClick(m_pList, Qt::Key_Down, Qt::ShiftModifier);
        EXPECT_EQ(m_pList->selectedItems().size(), 2);
        // Sent to the list and not to the dialog, so this also checks that the list lets Return,
        // Escape and F1 through.
        KeyClick(m_pList, c.key);
        EXPECT_EQ(m_dialog->isVisible(), c.visible);
        if (c.result >= 0) {
            EXPECT_EQ(m_dialog->result(), c.result);
        }
    }
    // The client outlives all three passes, so a single entry proves that F1 opened the page once
    // and the other keys opened none.
    EXPECT_EQ(m_app.m_helpPages, std::vector<std::string>{"View_loggedin.html"});
}

// ---------------------------------------------------------------- send mail

std::unique_ptr<CUser> MakePerson(int32_t id, const char* first, const char* last, bool mail,
                                  bool customer) {
    auto user = std::make_unique<CUser>();
    user->SetRecordID(id);
    user->SetFirstName(first);
    user->SetLastName(last);
    user->SetCustomer(customer);
    // Leaving both type and address unset is what makes a person unable to receive mail.
    if (mail) {
        user->SetEmailType(1);
        user->SetEmailAddress("x@example.org");
    }
    return user;
}

// A project of two users and a customer who can receive mail, and a user
// and a customer who cannot.
class SendMailDialogTest : public ::testing::Test {
protected:
    // Opens a document from a logon answer filled by hand, then gives its lookup the people. If
    // opening fails, the fatal assertion ends SetUp and the test body is not run.
    void SetUp() override {
        CNBRequestLogon request;
        CNBRequestLogonResp logon(request);
        logon.m_lookup.Make();
        logon.m_displaySettings.Make();
        logon.m_deniedCommands.Make(4);
        logon.m_options.Make().SetText(kOptProjectName, "Mail");
        ASSERT_TRUE(m_document.OpenDocument(1, logon, nullptr));
        auto people = std::make_unique<CUserList>();
        // Ids 5 to 9 follow the alphabet, so a sorted list of names is also in id order; tests
        // that need the two to differ append the ids in another order.
        people->AddItem(MakePerson(5, "Ann", "Lee", true, false).release());
        people->AddItem(MakePerson(6, "Bo", "Ng", true, false).release());
        people->AddItem(MakePerson(7, "Cy", "Ode", true, true).release());
        people->AddItem(MakePerson(8, "Di", "Pan", false, false).release());
        people->AddItem(MakePerson(9, "Ed", "Quo", false, true).release());
        m_document.GetLookup()->SetList(NBKindCode("user"), people.release(), true);
    }

    // Reads the rows as they are displayed, from top to bottom, so comparing the result checks the
    // order too.
    static QStringList Rows(QWidget* dialog, int32_t id) {
        auto* list = qobject_cast<CNBDropdownDataListBox*>(NBFindControl(dialog, id));
        QStringList rows;
        for (int32_t row = 0; row < list->GetCount(); ++row) {
            rows << NBToQString(list->GetItemText(row));
        }
        return rows;
    }
    static void SelectRows(QWidget* dialog, int32_t id, std::vector<int> rows) {
        auto* list = qobject_cast<CNBDropdownDataListBox*>(NBFindControl(dialog, id));
        list->clearSelection();
        for (int row : rows) {
            // Select adds to the selection, so after the clear above several rows can be picked
            // one by one. These rows count from 0.
            list->selectionModel()->select(list->model()->index(row, 0),
                                           QItemSelectionModel::Select);
        }
    }
    static std::vector<int32_t> Ids(const CAdvDynamicArray& ids) {
        std::vector<int32_t> values;
        // The array counts from 1, so the last valid index is the count itself.
        for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
            values.push_back(ids.GetValue(i));
        }
        return values;
    }

    NBTempFolder m_prefs;
    CNBHeadlessClient m_app{m_prefs.Root()};
    CNBMessageBoxRecorder m_boxes;
    CDBDoc m_document;
    // Runs a queued callback on the dialog in place of a user. A dialog the callback leaves open
    // ends as cancelled, which is why some tests expect 2 without pressing Cancel.
    CNBScriptedModalRunner m_runner;
};

TEST_F(SendMailDialogTest, WithoutDocumentLookupOrIdListNothingShowsAndTheAnswerIsAbort) {
    CAdvDynamicArray ids(4);
    CDBDoc unopened;
    struct Case {
        const char* what;
        CHVDoc* document;
        CAdvDynamicArray* ids;
    };
    // One piece is missing in each case and the others are valid, so each check in DoModal is
    // reached by itself. The document that was never opened is the one without a lookup.
    const Case cases[] = {{"no document", nullptr, &ids},
                          {"no lookup", &unopened, &ids},
                          {"no id list", &m_document, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSendMailDlg dialog(nullptr);
        dialog.SetTarget(c.document, c.ids);
        EXPECT_EQ(dialog.DoModal(), 3);
    }
    // No title recorded means that the runner was never given a dialog, so the refusal came before
    // showing.
    EXPECT_TRUE(m_runner.Titles().empty());
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(SendMailDialogTest, SendWithoutRecipientWarnsAndStaysOpenThenSendsTheTexts) {
    CAdvDynamicArray ids(4);
    CSendMailDlg dialog(nullptr);
    dialog.SetTarget(&m_document, &ids);
    dialog.SetSubject("Release");
    dialog.SetMessage("Line one\r\nLine two");
    m_runner.Queue([&](QDialog& shown) {
        EXPECT_EQ(qobject_cast<CNBSpellEdit*>(NBFindControl(&shown, 1345))->GetText(),
                  CNBString("Release"));
        // The id list is still empty, so this first Send has to warn and leave the dialog open.
        Button(&shown, 1)->click();
        EXPECT_TRUE(shown.isVisible());
        EXPECT_EQ(m_boxes.Texts(),
                  std::vector<std::string>{"Please add one or more users to the recipient list."});
        EXPECT_EQ(m_boxes.Boxes().back().style & kMbIconMask, kMbIconExclamation);
        // Appended behind the dialog's back, with no row for it. The second Send still goes
        // through, because it counts the ids and not the rows.
        NBAppendId(ids, 6);
        auto* subject = qobject_cast<CNBSpellEdit*>(NBFindControl(&shown, 1345));
        subject->setFocus();
        // Selects the preset "Release" so that typing replaces it and does not add to it.
        subject->selectAll();
        KeyClicks(subject, QStringLiteral("Soon"));
        Button(&shown, 1)->click();
    });
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_STREQ(dialog.GetSubject(), "Soon");
    // The message was never edited, and its line break comes back as \r\n although the edit holds
    // a plain \n inside.
    EXPECT_STREQ(dialog.GetMessage(), "Line one\r\nLine two");
}

TEST_F(SendMailDialogTest, PresetIdsShowSortedAndRemovingSeveralTakesExactlyThoseIds) {
    CAdvDynamicArray ids(4);
    // Deliberately not in name order, so that rows and ids sit at different positions.
    for (int32_t id : {7, 5, 6}) {
        NBAppendId(ids, id);
    }
    CSendMailDlg dialog(nullptr);
    dialog.SetTarget(&m_document, &ids);
    m_runner.Queue([&](QDialog& shown) {
        EXPECT_EQ(Rows(&shown, 1351), (QStringList{"Ann Lee", "Bo Ng", "Cy Ode"}));
        // Rows 0 and 2 are Ann Lee (5) and Cy Ode (7), but the ids are stored as 7, 5, 6. Removing
        // by row position would take 7 and 6 and leave 5; looking each one up by its id leaves 6.
        SelectRows(&shown, 1351, {0, 2});
        Button(&shown, 1342)->click();
        EXPECT_EQ(Rows(&shown, 1351), QStringList{"Bo Ng"});
        EXPECT_EQ(Ids(ids), std::vector<int32_t>{6});
    });
    EXPECT_EQ(dialog.DoModal(), 2);
}

TEST_F(SendMailDialogTest, AddRunsTheRecipientsDialogWithoutThoseListedAndReloads) {
    CAdvDynamicArray ids(4);
    NBAppendId(ids, 6);
    CSendMailDlg dialog(nullptr);
    dialog.SetTarget(&m_document, &ids);
    m_runner.Queue([&](QDialog& shown) {
        // Queued before the click on Add, because that click runs the second dialog and returns
        // only once it has closed. By the next line the rows have been reloaded.
        m_runner.Queue([&](QDialog& add) {
            // Bo Ng is listed already; Di Pan and Ed Quo get no mail.
            EXPECT_EQ(Rows(&add, 1346), (QStringList{"Ann Lee", "Cy Ode"}));
            SelectRows(&add, 1346, {0, 1});
            Button(&add, 1)->click();
        });
        Button(&shown, 1341)->click();
        EXPECT_EQ(Rows(&shown, 1351), (QStringList{"Ann Lee", "Bo Ng", "Cy Ode"}));
    });
    dialog.DoModal();
    // The new ids follow the one already there, in the order of the rows they were picked from,
    // while the rows on screen are sorted by name.
    EXPECT_EQ(Ids(ids), (std::vector<int32_t>{6, 5, 7}));
    EXPECT_EQ(m_runner.Titles(), (std::vector<std::string>{"Send Mail", "Add Mail Recipients"}));
}

TEST_F(SendMailDialogTest, KeyboardSubjectTakesNoLineBreakMessageDoes) {
    CAdvDynamicArray ids(4);
    NBAppendId(ids, 5);
    struct Case {
        const char* what;
        int32_t from;
        int key;
        int result;  // -1: still open
    };
    // The same key gives two outcomes: Return reaches the default button from the one-line
    // subject, but the message keeps it as a line break.
    const Case cases[] = {
        {"Enter in the subject sends", 1345, Qt::Key_Return, 1},
        {"Enter in the message breaks the line", 1344, Qt::Key_Return, -1},
        {"Escape cancels", 1344, Qt::Key_Escape, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSendMailDlg dialog(nullptr);
        dialog.SetTarget(&m_document, &ids);
        m_runner.Queue([&](QDialog& shown) {
            EXPECT_TRUE(Button(&shown, 1)->isDefault());
            // There are seven stops, so the eighth step shows that the walk wraps round to the
            // recipient list.
            EXPECT_EQ(TabWalk(8), (std::vector<int32_t>{1351, 1341, 1342, 1345, 1344, 1, 2, 1351}));
            auto* edit = qobject_cast<CNBSpellEdit*>(NBFindControl(&shown, c.from));
            edit->setFocus();
            KeyClicks(edit, QStringLiteral("ab"));
            KeyClick(edit, c.key);
            // Typed after the key to show where the caret went: if the dialog is still open, the c
            // has to stand on a new line. For the keys that close it only the result counts.
            KeyClicks(edit, QStringLiteral("c"));
            if (c.result < 0) {
                EXPECT_TRUE(shown.isVisible());
                EXPECT_EQ(edit->toPlainText(), QStringLiteral("ab\nc"));
            }
        });
        const int32_t result = dialog.DoModal();
        if (c.result >= 0) {
            EXPECT_EQ(result, c.result);
        }
    }
    // The subject: one line of at most 255 bytes.
    CSendMailDlg dialog(nullptr);
    dialog.SetTarget(&m_document, &ids);
    m_runner.Queue([&](QDialog& shown) {
        auto* subject = qobject_cast<CNBSpellEdit*>(NBFindControl(&shown, 1345));
        EXPECT_TRUE(subject->IsSingleLine());
        subject->setFocus();
        // Five characters more than fit. The letter lies outside ASCII, so the check also covers
        // how it is counted: at two bytes each, the text could not come to exactly 255.
        KeyClicks(subject, QString(260, QChar(u'\u00E9')));
        EXPECT_EQ(subject->GetText().GetLength(), 255);
        // The cases above press no F1, so the one help page recorded comes from here.
        KeyClick(QApplication::focusWidget(), Qt::Key_F1);
    });
    dialog.DoModal();
    EXPECT_EQ(m_app.m_helpPages, std::vector<std::string>{"email_via_nbp.html"});
}

// ---------------------------------------------------------------- recipients

TEST_F(SendMailDialogTest, RecipientsTitlesFollowTheCheckBoxesAndOnlyMailCapablePeopleShow) {
    CAdvDynamicArray ids(4);
    CGetMailRecipientsDlg dialog(nullptr);
    dialog.SetTarget(&m_document, &ids, true);
    ShowNow(&dialog);
    auto* users = qobject_cast<CNBButton*>(NBFindControl(&dialog, 1345));
    auto* customers = qobject_cast<CNBButton*>(NBFindControl(&dialog, 1021));
    auto* title = qobject_cast<QLabel*>(NBFindControl(&dialog, 1384));
    struct Case {
        bool users;
        bool customers;
        const char* title;
        QStringList rows;
    };
    // One dialog goes through all the cases, and each case after the first changes a single box,
    // so every refill starts from the state the last one left. Di Pan and Ed Quo have no mail
    // address and appear in none of them.
    const Case cases[] = {
        {true, true, "Available users and customers", {"Ann Lee", "Bo Ng", "Cy Ode"}},
        {true, false, "Available users", {"Ann Lee", "Bo Ng"}},
        {false, false, "Click users and/or customers checkbox", {}},
        {false, true, "Available customers", {"Cy Ode"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Space on the box that changes: a keyboard toggle refills as a click does.
        for (CNBButton* box : {users, customers}) {
            const bool wanted = box == users ? c.users : c.customers;
            // Space toggles, so it is pressed only on a box that is not yet in the wanted state;
            // pressing it on the other would undo that one.
            if ((box->GetCheck() != 0) != wanted) {
                box->setFocus();
                KeyClick(box, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            }
        }
        EXPECT_EQ(users->GetCheck() != 0, c.users);
        EXPECT_EQ(customers->GetCheck() != 0, c.customers);
        EXPECT_EQ(title->text(), QString::fromLatin1(c.title));
        EXPECT_EQ(Rows(&dialog, 1346), c.rows);
    }
}

TEST_F(SendMailDialogTest, RecipientsKeyboard) {
    struct Case {
        int key;
        int result;
    };
    // Both keys meet the same selection, so the id list alone shows the difference: Return hands
    // the choice over, Escape leaves the list as it was.
    for (const Case& c : {Case{Qt::Key_Return, 1}, Case{Qt::Key_Escape, 2}}) {
        CAdvDynamicArray ids(4);
        CGetMailRecipientsDlg dialog(nullptr);
        dialog.SetTarget(&m_document, &ids, true);
        m_runner.Queue([&](QDialog& shown) {
            EXPECT_TRUE(Button(&shown, 1)->isDefault());
            // Five stops and a sixth step that wraps round to the list.
            EXPECT_EQ(TabWalk(6), (std::vector<int32_t>{1346, 1345, 1021, 1, 2, 1346}));
            // Row 1 of Ann Lee, Bo Ng, Cy Ode is Bo Ng, hence the id 6 expected after Return.
            SelectRows(&shown, 1346, {1});
            // Enter on a check box is the dialog's, not the box's.
            NBFindControl(&shown, 1345)->setFocus();
            KeyClick(QApplication::focusWidget(), c.key);
        });
        EXPECT_EQ(NBRunModal(dialog), c.result);
        EXPECT_EQ(Ids(ids), c.result == 1 ? std::vector<int32_t>{6} : std::vector<int32_t>{});
    }
}

}  // namespace nb_small_dialogs_test
