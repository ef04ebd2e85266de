// The find-customer and diagram-options dialogs without a server: their
// controls, enabling, the rows of a received list and the keyboard. The
// search itself runs against the real servers in
// tests/client/find_customer_test.cpp.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "client/issues/diagram_link_dlg.h"
#include "client/issues/find_customer_dlg.h"
#include "client/shell/db_doc.h"
#include "client/shell/dialogs/focus_walk_test_support.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/user.h"
#include "tests/support/headless_client.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_find_customer_dlg_test {

using nb_focus_walk::FocusId;
using nb_focus_walk::TabWalk;
using nb_widget_input::KeyClick;
using nb_widget_input::KeyClicks;
using nb_widget_input::ShowNow;

using Dlg = CFindCustomerDlg;

// The cast gives null for an unknown id or for a control that is not a QPushButton, and the
// callers dereference the result unchecked. It has to succeed for the Customers check box too,
// because UnusableCriteriaSendNothingUsableOnesAreSent clicks that box through this helper.
QPushButton* Button(QWidget* dialog, int32_t id) {
    return qobject_cast<QPushButton*>(NBFindControl(dialog, id));
}

CCustomListCtrl* Results(QWidget* dialog) {
    return qobject_cast<CCustomListCtrl*>(NBFindControl(dialog, Dlg::kIdResults));
}

// Flattens each row to "name|company|id", for example "Ann Lee|Acme|7". The id comes from the
// row's item data, so one comparison covers the texts, the order and the record each row stands
// for.
std::vector<std::string> Rows(QWidget* dialog) {
    std::vector<std::string> rows;
    CCustomListCtrl* list = Results(dialog);
    for (int32_t row = 0; row < list->GetItemCount(); ++row) {
        rows.push_back(std::string(list->GetItemText(row, 0).GetText()) + "|" +
                       list->GetItemText(row, 1).GetText() + "|" +
                       std::to_string(static_cast<int32_t>(list->GetItemData(row))));
    }
    return rows;
}

// Builds the list in the order given. The tests pass the result to ShowResults as a dereferenced
// temporary, so the list is gone when that statement ends and the dialog must take what it needs
// during the call.
std::unique_ptr<CUserList> People(
    std::vector<std::tuple<int32_t, const char*, const char*, const char*>> rows) {
    auto people = std::make_unique<CUserList>();
    for (const auto& [id, first, last, company] : rows) {
        auto* person = new CUser;
        person->SetRecordID(id);
        person->SetFirstName(first);
        person->SetLastName(last);
        person->SetCompany(company);
        people->AddItem(person);
    }
    return people;
}

// Selecting everything first lets the typed text replace what is there. An empty text sends no
// keys and so clears nothing; the cases that pass "" count on a freshly opened dialog with empty
// edits.
void Type(QWidget* dialog, int32_t id, const char* text) {
    auto* edit = qobject_cast<CNBEdit*>(NBFindControl(dialog, id));
    edit->setFocus();
    edit->selectAll();
    KeyClicks(edit, QString::fromLatin1(text));
}

class FindCustomerDlgTest : public ::testing::Test {
protected:
    // Shown as a caller would run it.
    std::unique_ptr<Dlg> Open(bool showCompany, bool customersOnly, const char* text = "Select") {
        auto dialog = std::make_unique<Dlg>(nullptr);
        // Init comes before the dialog is shown, as the header asks, so that the flags and the
        // button text are already set when it opens.
        dialog->Init(&m_document, &m_lookup, text, showCompany, customersOnly);
        ShowNow(dialog.get());
        // Qt reports a focus widget only for the active window. Without this line the focus checks
        // and the keys sent to QApplication::focusWidget() would have no target.
        QApplication::setActiveWindow(dialog.get());
        return dialog;
    }

    NBTempFolder m_prefs;
    // Built from m_prefs.Root(), so m_prefs has to stay declared above it: members are constructed
    // in declaration order and destroyed in reverse, which keeps the folder alive as long as the
    // client.
    CNBHeadlessClient m_app{m_prefs.Root()};
    // The number of recorded boxes is how the tests tell whether a search went out: it grows when
    // the unconnected document refuses a request and stays the same when OnFind stops before
    // sending.
    CNBMessageBoxRecorder m_boxes;
    CNBScriptedModalRunner m_runner;
    // Never connected: any search that is sent fails with the document's box.
    CDBDoc m_document;
    CNBLookup m_lookup;
};

TEST_F(FindCustomerDlgTest, OpeningFormsByCallerFlags) {
    struct Case {
        bool showCompany;
        bool customersOnly;
        const char* text;
        bool includeShown;
        bool companyShown;
        const char* choose;
    };
    // All four combinations of the two flags. The Include controls depend on customersOnly alone
    // and the company controls on showCompany alone. The last case passes an empty button text,
    // which must leave the default "OK" in place.
    const Case cases[] = {
        {true, false, "Select", true, true, "Select"},
        {false, false, "Select", true, false, "Select"},
        {true, true, "Edit", false, true, "Edit"},
        {false, true, "", false, false, "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.showCompany << c.customersOnly << c.text);
        auto dialog = Open(c.showCompany, c.customersOnly, c.text);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Find Customer"));
        for (int32_t id : {Dlg::kIdIncludeLabel, Dlg::kIdCustomers, Dlg::kIdUsers}) {
            EXPECT_EQ(NBFindControl(dialog.get(), id)->isVisible(), c.includeShown) << id;
        }
        for (int32_t id : {Dlg::kIdCompanyLabel, Dlg::kIdCompany}) {
            EXPECT_EQ(NBFindControl(dialog.get(), id)->isVisible(), c.companyShown) << id;
        }
        auto* customers = qobject_cast<CNBButton*>(NBFindControl(dialog.get(), Dlg::kIdCustomers));
        auto* users = qobject_cast<CNBButton*>(NBFindControl(dialog.get(), Dlg::kIdUsers));
        EXPECT_EQ(customers->GetCheck(), 1);
        EXPECT_EQ(users->GetCheck(), 0);
        EXPECT_EQ(Button(dialog.get(), Dlg::kIdChoose)->text(), QString::fromLatin1(c.choose));
        // There are no rows yet, hence nothing to choose, while Find can be used at once because
        // Customers starts checked.
        EXPECT_FALSE(Button(dialog.get(), Dlg::kIdChoose)->isEnabled());
        EXPECT_TRUE(Button(dialog.get(), Dlg::kIdFind)->isEnabled());
        // Find, focused, is the default until the focus leaves it.
        EXPECT_EQ(FocusId(), Dlg::kIdFind);
        NBFindControl(dialog.get(), Dlg::kIdLastName)->setFocus();
        EXPECT_TRUE(Button(dialog.get(), Dlg::kIdChoose)->isDefault());

        auto* options = qobject_cast<QComboBox*>(NBFindControl(dialog.get(), Dlg::kIdOptions));
        ASSERT_EQ(options->count(), 2);
        EXPECT_EQ(options->itemText(0), QStringLiteral("Name/Company begins with this text"));
        EXPECT_EQ(options->itemData(0).toInt(), 0);
        EXPECT_EQ(options->itemText(1), QStringLiteral("Name/Company contains this text"));
        EXPECT_EQ(options->itemData(1).toInt(), 1);
        EXPECT_EQ(options->currentIndex(), 0);

        CCustomListCtrl* list = Results(dialog.get());
        ASSERT_EQ(list->GetColumnCount(), 2);
        EXPECT_EQ(list->Model().Heading(0), QStringLiteral("Name"));
        EXPECT_EQ(list->Model().Heading(1), QStringLiteral("Company"));
        // The columns share the width inside the frame, which is present on both sides. The first
        // gets half, rounded down, and the second the remainder: 301 pixels would split into 150
        // and 151. Checking the sum catches a second column that was also rounded down.
        const int32_t client = list->width() - 2 * list->frameWidth();
        EXPECT_EQ(list->GetColumnWidth(0), client / 2);
        EXPECT_EQ(list->GetColumnWidth(0) + list->GetColumnWidth(1), client);
    }
}

TEST_F(FindCustomerDlgTest, FindAndCompanyFollowTheIncludeBoxes) {
    auto dialog = Open(true, false);
    auto* customers = qobject_cast<CNBButton*>(NBFindControl(dialog.get(), Dlg::kIdCustomers));
    auto* users = qobject_cast<CNBButton*>(NBFindControl(dialog.get(), Dlg::kIdUsers));
    QWidget* company = NBFindControl(dialog.get(), Dlg::kIdCompany);
    struct Case {
        bool customers;
        bool users;
        bool find;
        bool company;
    };
    // The order matters, since one dialog serves all cases and each starts from the boxes the
    // previous one left. The company edit follows Customers alone, so with only Users checked Find
    // stays enabled while the company is disabled.
    const Case cases[] = {
        {true, false, true, true},
        {true, true, true, true},
        {false, true, true, false},
        {false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.customers << c.users);
        for (CNBButton* box : {customers, users}) {
            // Clicks a box only when its state differs from the wanted one. From the opening state
            // of customers on and users off, the cases click nothing, then Users, then Customers,
            // then Users again. A real click is used so that the dialog's own handler does the
            // enabling.
            if ((box->GetCheck() != 0) != (box == customers ? c.customers : c.users)) {
                box->click();
            }
        }
        EXPECT_EQ(Button(dialog.get(), Dlg::kIdFind)->isEnabled(), c.find);
        EXPECT_EQ(company->isEnabled(), c.company);
        // The focus is pinned to Find only where Find is enabled. In the last case both sides are
        // the same call, so no particular focus is demanded.
        EXPECT_EQ(FocusId(), c.find ? Dlg::kIdFind : FocusId());
    }
}

TEST_F(FindCustomerDlgTest, UnusableCriteriaSendNothingUsableOnesAreSent) {
    // sent tells whether OnFind is expected to reach the document. A single blank counts as text,
    // so the criteria are not trimmed before the emptiness check.
    struct Case {
        const char* what;
        const char* first;
        const char* company;
        bool uncheckCustomers;
        bool sent;
    };
    // Company only counts while its edit is shown.
    const Case cases[] = {
        {"all empty", "", "", false, false},
        {"blanks count as text", " ", "", false, true},
        {"first name", "Ann", "", false, true},
        {"neither kind", "Ann", "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto dialog = Open(true, false);
        Type(dialog.get(), Dlg::kIdFirstName, c.first);
        Type(dialog.get(), Dlg::kIdCompany, c.company);
        if (c.uncheckCustomers) {
            Button(dialog.get(), Dlg::kIdCustomers)->click();
        }
        // Puts a known row in the list first, so that a search which cleared the list before
        // failing would show up in the comparison below.
        dialog->ShowResults(*People({{4, "Old", "Row", "Kept"}}));
        // Counted right before OnFind, so that only boxes raised by the search itself make a
        // difference.
        const size_t before = m_boxes.Boxes().size();
        // Called directly and not through the button. With both boxes off the button is disabled,
        // so this is what shows that OnFind checks the criteria itself.
        dialog->OnFind();
        // The unconnected document answers every request with its box.
        EXPECT_EQ(m_boxes.Boxes().size() > before, c.sent);
        // A failed search keeps the rows it had.
        EXPECT_EQ(Rows(dialog.get()), std::vector<std::string>{"Old Row|Kept|4"});
    }
    // The company is the only text entered here. If the hidden edit were read, the search would
    // have a criterion and the document's box would appear.
    auto hidden = Open(false, false);
    Type(hidden.get(), Dlg::kIdCompany, "Acme");
    const size_t before = m_boxes.Boxes().size();
    hidden->OnFind();
    EXPECT_EQ(m_boxes.Boxes().size(), before) << "a hidden company is not a criterion";
}

TEST_F(FindCustomerDlgTest, ResultRowsInTheProjectsNameOrderWithTheFirstSelected) {
    struct Case {
        int16_t order;
        std::vector<std::string> rows;
    };
    // The person without a first name appears as plain "Owe" in both orders, with no leading blank
    // and no dangling comma. The rows also stay in the order received: ids 7, 9, 12.
    const Case cases[] = {
        {kNameOrderFirstLast, {"Ann Lee|Acme|7", "Bo Ng|Acme|9", "Owe||12"}},
        {kNameOrderLastFirst, {"Lee, Ann|Acme|7", "Ng, Bo|Acme|9", "Owe||12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        // The dialog was given a pointer to this lookup, and the name order is set before the
        // dialog opens and fills its rows.
        m_lookup.SetNameFormat(c.order);
        auto dialog = Open(true, false);
        dialog->ShowResults(
            *People({{7, "Ann", "Lee", "Acme"}, {9, "Bo", "Ng", "Acme"}, {12, "", "Owe", ""}}));
        EXPECT_EQ(Rows(dialog.get()), c.rows);
        EXPECT_EQ(Results(dialog.get())->GetSelectedIndex(), 0);
        EXPECT_TRUE(Button(dialog.get(), Dlg::kIdChoose)->isEnabled());
        // A new result selects its own first row, and the first Down arrow
        // goes on from it (the list keeps the focus it had).
        Results(dialog.get())->setFocus();
        // Row 2 does not exist in the next result, which has two rows, so the old position cannot
        // simply be carried over. The Down key then has to land on row 1, which shows that the
        // list's current row was reset together with the selection.
        Results(dialog.get())->SelectItem(2);
        dialog->ShowResults(*People({{20, "Cy", "Ode", ""}, {21, "Di", "Pan", ""}}));
        EXPECT_EQ(Results(dialog.get())->GetSelectedIndex(), 0);
        QTest::keyClick(Results(dialog.get()), Qt::Key_Down);
        EXPECT_EQ(Results(dialog.get())->GetSelectedIndex(), 1);
    }
}

TEST_F(FindCustomerDlgTest, ChoosingNeedsASelectedRow) {
    auto dialog = std::make_unique<Dlg>(nullptr);
    dialog->Init(&m_document, &m_lookup, "Select", true, false);
    // The script is queued before NBRunModal because that call returns only once the dialog has
    // ended; the steps run against the shown dialog in between.
    m_runner.Queue([&](QDialog& shown) {
        auto* find = static_cast<Dlg*>(&shown);
        find->OnChoose();
        EXPECT_TRUE(shown.isVisible()) << "no rows";
        find->ShowResults(*People({{7, "Ann", "Lee", ""}, {9, "Bo", "Ng", ""}}));
        // Rows without a selection are a different case from no rows at all. Both must leave the
        // dialog open and the id at -1.
        Results(&shown)->clearSelection();
        EXPECT_FALSE(Button(&shown, Dlg::kIdChoose)->isEnabled());
        find->OnChoose();
        EXPECT_TRUE(shown.isVisible()) << "no selection";
        EXPECT_EQ(find->GetSelectedId(), -1);
        Results(&shown)->SelectItem(1);
        EXPECT_TRUE(Button(&shown, Dlg::kIdChoose)->isEnabled());
        Button(&shown, Dlg::kIdChoose)->click();
    });
    // 1 is the OK result. Row 1 was selected, and the id returned is that row's record id, 9, not
    // its index.
    EXPECT_EQ(NBRunModal(*dialog), 1);
    EXPECT_EQ(dialog->GetSelectedId(), 9);

    // A double-click on a row chooses it.
    Dlg twice(nullptr);
    twice.Init(&m_document, &m_lookup, "Select", true, false);
    m_runner.Queue([&](QDialog& shown) {
        static_cast<Dlg*>(&shown)->ShowResults(*People({{7, "Ann", "Lee", ""}}));
        CCustomListCtrl* list = Results(&shown);
        // visualRect answers in viewport coordinates, so the double-click has to go to the
        // viewport and not to the list widget, whose origin is shifted by the frame and the
        // header.
        const QRect cell = list->visualRect(list->Model().index(0, 0));
        nb_widget_input::DoubleClick(list->viewport(), cell.center());
    });
    EXPECT_EQ(NBRunModal(twice), 1);
    EXPECT_EQ(twice.GetSelectedId(), 7);
    EXPECT_EQ(m_runner.LeftOpen(), 0);
}

TEST_F(FindCustomerDlgTest, Keyboard) {
    {
        auto dialog = Open(true, false);
        // Find has the focus after opening; Tab from the first name walks
        // the reading order, the disabled choosing button left out.
        NBFindControl(dialog.get(), Dlg::kIdFirstName)->setFocus();
        // Ten entries for nine controls: the last repeats the first, which shows that the tab
        // chain closes. An additional control in the chain would change the list.
        EXPECT_EQ(TabWalk(10), (std::vector<int32_t>{
                                   Dlg::kIdFirstName, Dlg::kIdLastName, Dlg::kIdCompany,
                                   Dlg::kIdCustomers, Dlg::kIdUsers, Dlg::kIdOptions, Dlg::kIdFind,
                                   Dlg::kIdResults, Dlg::kIdCancel, Dlg::kIdFirstName}));
        KeyClick(QApplication::focusWidget(), Qt::Key_F1);
        EXPECT_EQ(m_app.m_helpPages, std::vector<std::string>{"Search_customer.html"});
    }
    // A result of 0 is not a dialog result but marks a key that must leave the dialog open. Such a
    // run is expected to come back as 2, the Cancel id, with nothing chosen.
    struct Case {
        const char* what;
        bool rows;
        int32_t focus;
        int key;
        int32_t result;
        int32_t chosen;
    };
    // In the Escape case row 7 is selected and the id still ends as -1, so a selection alone does
    // not set it. Enter in an edit goes to the choosing button, which is the default while Find
    // lacks the focus. Without rows that button is disabled and Enter has no effect.
    const Case cases[] = {
        {"Escape cancels", true, Dlg::kIdFirstName, Qt::Key_Escape, 2, -1},
        {"Enter in an edit chooses the selected row", true, Dlg::kIdLastName, Qt::Key_Return, 1, 7},
        {"Enter in the results chooses", true, Dlg::kIdResults, Qt::Key_Return, 1, 7},
        {"Enter without rows does nothing", false, Dlg::kIdLastName, Qt::Key_Return, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dlg dialog(nullptr);
        dialog.Init(&m_document, &m_lookup, "Select", true, false);
        m_runner.Queue([&](QDialog& shown) {
            if (c.rows) {
                static_cast<Dlg*>(&shown)->ShowResults(*People({{7, "Ann", "Lee", ""}}));
            }
            NBFindControl(&shown, c.focus)->setFocus();
            KeyClick(QApplication::focusWidget(), c.key);
            if (c.result == 0) {
                EXPECT_TRUE(shown.isVisible());
            }
        });
        const int32_t result = NBRunModal(dialog);
        EXPECT_EQ(result, c.result == 0 ? 2 : c.result);
        EXPECT_EQ(dialog.GetSelectedId(), c.chosen);
    }
    // Enter on Find, which has the focus after opening, searches.
    auto dialog = Open(true, false);
    Type(dialog.get(), Dlg::kIdLastName, "Lee");
    // Typing moved the focus to the last name, where Enter would go to the choosing button. Back
    // on Find, Enter presses Find instead, and the dialog stays open after the failed search.
    Button(dialog.get(), Dlg::kIdFind)->setFocus();
    const size_t before = m_boxes.Boxes().size();
    KeyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_GT(m_boxes.Boxes().size(), before);
    EXPECT_TRUE(dialog->isVisible());
}

// ---------------------------------------------------------------- diagram options

TEST(DiagramLinkDlgTest, TheTwoKindsTheChosenOneAndTheKeyboard) {
    // This test has no fixture, so it sets up its own environment; prefs again has to precede the
    // client that uses its folder.
    NBTempFolder prefs;
    CNBHeadlessClient app{prefs.Root()};
    CNBScriptedModalRunner runner;
    struct Case {
        int32_t preset;
        int pick;
        int key;
        int32_t result;
        int32_t type;
    };
    // A pick of -1 keeps the preset. The last case starts at 1, picks 0 and presses Escape: the
    // result is Cancel, yet the type reads 0, so the dialog's type follows the list without
    // waiting for OK.
    const Case cases[] = {
        {0, -1, Qt::Key_Return, 1, 0},
        {0, 1, Qt::Key_Return, 1, 1},
        {1, -1, Qt::Key_Return, 1, 1},
        {1, 0, Qt::Key_Escape, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.preset << " " << c.pick);
        CDiagramLinkDlg dialog(nullptr);
        dialog.SetDiagramType(c.preset);
        runner.Queue([&](QDialog& shown) {
            EXPECT_EQ(shown.windowTitle(), QStringLiteral("Diagram Link Options"));
            auto* type =
                qobject_cast<QComboBox*>(NBFindControl(&shown, CDiagramLinkDlg::kIdDiagramType));
            // A failed ASSERT leaves only the lambda. The key below is then never sent, but the
            // checks after the run still execute.
            ASSERT_EQ(type->count(), 2);
            EXPECT_EQ(type->itemText(0), QStringLiteral("Defect-based"));
            EXPECT_EQ(type->itemText(1), QStringLiteral("Link-based"));
            EXPECT_EQ(type->currentIndex(), c.preset);
            EXPECT_TRUE(Button(&shown, CDiagramLinkDlg::kIdOk)->isDefault());
            EXPECT_EQ(FocusId(), CDiagramLinkDlg::kIdDiagramType);
            // Besides checking the order, the full round brings the focus back to the type list,
            // so the key sent below starts from there.
            EXPECT_EQ(TabWalk(4),
                      (std::vector<int32_t>{CDiagramLinkDlg::kIdDiagramType, CDiagramLinkDlg::kIdOk,
                                            CDiagramLinkDlg::kIdCancel,
                                            CDiagramLinkDlg::kIdDiagramType}));
            if (c.pick >= 0) {
                type->setCurrentIndex(c.pick);
            }
            KeyClick(QApplication::focusWidget(), c.key);
        });
        EXPECT_EQ(NBRunModal(dialog), c.result);
        EXPECT_EQ(dialog.GetDiagramType(), c.type);
    }
}

}  // namespace nb_find_customer_dlg_test
