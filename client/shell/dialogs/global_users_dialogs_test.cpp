// The global user dialogs without a server: the add dialog over a list of
// global accounts it is handed (which accounts show, how, and what its
// keys, layout and buttons do), the promote dialog's choices and check, and
// the activation question's buttons and answers. The round trips with the
// real servers are in tests/client.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/shell/db_doc.h"
#include "client/shell/dialogs/add_global_users_dlg.h"
#include "client/shell/dialogs/focus_walk_test_support.h"
#include "client/shell/dialogs/global_user_test_fixture.h"
#include "client/shell/dialogs/inactivate_user_dialog.h"
#include "client/shell/dialogs/promote_user_dialog.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/widget_test_input.h"
#include "messages/session/logon_messages.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"
#include "model/users/hv_user.h"
#include "model/users/user_base.h"
#include "tests/support/headless_client.h"
#include "tests/support/temp_folder.h"

namespace nb_global_users_dialogs_test {

using nb_focus_walk::FocusId;
using nb_focus_walk::TabWalk;
using nb_widget_input::Click;
using nb_widget_input::DoubleClick;
using nb_widget_input::KeyClick;
using nb_widget_input::ShowNow;

// Gives null for a control that is not a QPushButton. The box for inactive accounts is reached
// through here too, so it has to stay a QPushButton.
QPushButton* Button(const QWidget& dialog, int32_t id) {
    return qobject_cast<QPushButton*>(NBFindControl(&dialog, id));
}

// The accounts come in descending order of last name, from Zed down to Adams, so the ascending
// rows the tests expect can't come from keeping this order. For the kind 'user' only 11, 12 and 17
// can show, and 12 only on request. A null and an empty address must both show as a single space.
const std::vector<NBGlobalUserSpec> kGlobals = {
    {11, "Bob", "Zed", "bob", false, true, false, "bob@example.com"},
    {12, "Cid", "Young", "cid", false, false, false, nullptr},
    {13, "Ada", "Xu", "ada", false, true, false, "ada@example.com"},    // the project has "ADA"
    {14, "\xC9mile", "Wu", "\xC9MILE", false, true, false, nullptr},    // and "\xE9mile"
    {15, "Dee", "Vance", "dee", true, true, false, "dee@example.com"},  // a customer
    {16, "Eve", "Under", "eve", false, true, true, nullptr},            // deleted
    {17, "Fay", "Adams", "fay", false, true, false, ""},
};

// A project of two users whose login names differ in case from two global
// users', names shown last name first.
class GlobalUsersProject : public ::testing::Test {
protected:
    // Opens the project from a logon answer built by hand, so no server is needed. A failed ASSERT
    // here keeps the test's body from running on a document that didn't open.
    void SetUp() override {
        CNBRequestLogon request;
        CNBRequestLogonResp logon(request);
        CNBLookup& lookup = logon.m_lookup.Make();
        lookup.SetNameFormat(kNameOrderLastFirst);
        auto* users = new CUserBaseList;
        // "ADA" must hide the global "ada", and "\xE9mile" the global "\xC9MILE". The second pair
        // shows that folding goes beyond ASCII: 0xC9 and 0xE9 are the upper and lower case of one
        // Windows-1252 letter.
        for (const char* login : {"ADA", "\xE9mile"}) {
            auto* user = new CUserBase;
            // The count is read before the append, so the two users get the ids 1 and 2.
            user->SetRecordID(static_cast<int32_t>(users->GetCount()) + 1);
            user->SetLoginName(login);
            users->AppendItem(reinterpret_cast<ListValue>(user));
        }
        lookup.SetList(kItemKindUser, users, true);
        logon.m_displaySettings.Make();
        logon.m_deniedCommands.Make(4);
        logon.m_options.Make();
        ASSERT_TRUE(m_document.OpenDocument(1, logon, nullptr));
    }

    // The order of these members matters. The client is built from the folder's path, so the
    // folder comes first, and as members are destroyed in reverse, the document goes before the
    // client and the client before the folder.
    NBTempFolder m_prefs;
    CNBHeadlessClient m_app{m_prefs.Root()};
    CDBDoc m_document;
};

// Answers the fixture's accounts instead of asking the server.
class CHandedGlobalUsersDlg : public CAddGlobalUsersDlg {
public:
    // Tells a refill that asked again from one that reused the accounts at hand.
    int m_nFetches = 0;
    // Makes the fetch answer null, which is not the same as an empty list.
    bool m_bAnswerNone = false;

protected:
    std::unique_ptr<CHVUserList> FetchGlobalUsers(CDBDoc&) override {
        ++m_nFetches;
        // Each call builds new accounts and hands them over, so a list fetched earlier shares
        // nothing with a later one.
        return m_bAnswerNone ? nullptr : NBMakeGlobalUsers(kGlobals);
    }
};

std::vector<std::string> Rows(const CGlobalUserListCtrl& list) {
    std::vector<std::string> rows;
    for (int32_t row = 0; row < list.GetItemCount(); ++row) {
        rows.push_back(std::string(list.GetItemText(row, 0).GetText()) + "|" +
                       list.GetItemText(row, 1).GetText() + "|" +
                       list.GetItemText(row, 2).GetText() + "|" +
                       std::to_string(static_cast<int32_t>(list.GetItemData(row))));
    }
    return rows;
}

TEST_F(GlobalUsersProject, TheAddDialogListsTheKindsAccountsTheProjectLacks) {
    struct Case {
        int32_t kind;
        bool showInactive;
        const char* title;
        const char* prompt;
        const char* box;
        std::vector<std::string> rows;
    };
    // From the seven accounts, 13 and 14 drop out because the project has their logins, 15 because
    // it is a customer and 16 because it is deleted. That leaves 17, 12 and 11 by last name, and
    // without the inactive 12 just two rows. For customers only 15 remains.
    const Case cases[] = {
        {kItemKindUser,
         false,
         "Retrieve Global User",
         "Select the global users you want to add to the current project.",
         "Display inactive users",
         {"Adams, Fay|fay| |17", "Zed, Bob|bob|bob@example.com|11"}},
        {kItemKindUser,
         true,
         "Retrieve Global User",
         "Select the global users you want to add to the current project.",
         "Display inactive users",
         {"Adams, Fay|fay| |17", "Young, Cid|cid| |12", "Zed, Bob|bob|bob@example.com|11"}},
        {kItemKindCustomer,
         false,
         "Retrieve Global Customer",
         "Select the global customers you want to add to the current project.",
         "Display inactive customers",
         {"Vance, Dee|dee|dee@example.com|15"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box + std::string(c.showInactive ? " checked" : ""));
        // A new dialog for each case starts with the box unchecked and the fetch count at 0.
        CHandedGlobalUsersDlg dialog;
        dialog.SetTarget(&m_document, c.kind);
        dialog.SetTarget(&m_document, NBKindCode("dfct"));  // not a kind of person: kept
        EXPECT_EQ(dialog.GetKind(), c.kind);
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.m_nFetches, 1);
        if (c.showInactive) {
            Click(NBFindControl(&dialog, CAddGlobalUsersDlg::kIdShowInactive), QPoint(5, 5));
            EXPECT_EQ(dialog.m_nFetches, 2) << "the box fetches anew";
        }
        EXPECT_EQ(dialog.windowTitle().toStdString(), c.title);
        EXPECT_EQ(qobject_cast<QLabel*>(NBFindControl(&dialog, CAddGlobalUsersDlg::kIdPrompt))
                      ->text()
                      .toStdString(),
                  c.prompt);
        EXPECT_EQ(Button(dialog, CAddGlobalUsersDlg::kIdShowInactive)->text().toStdString(), c.box);
        EXPECT_EQ(Rows(dialog.List()), c.rows);
        // The pointer is checked with ASSERT because the next line goes through it.
        ASSERT_NE(dialog.List().GetUserList(), nullptr);
        // Row n is drawn from the n-th shown user, so the two counts have to agree; a longer or
        // shorter list would dim the wrong rows.
        EXPECT_EQ(dialog.List().GetUserList()->GetCount(), c.rows.size());
        // Neither the first fill nor the refill may leave a row selected, so there is nothing to
        // add yet.
        EXPECT_FALSE(Button(dialog, CAddGlobalUsersDlg::kIdAdd)->isEnabled());
    }
}

TEST_F(GlobalUsersProject, TheAddDialogsColumnsShareTheListsClientWidth) {
    CHandedGlobalUsersDlg dialog;
    dialog.SetTarget(&m_document, kItemKindUser);
    dialog.OnInitDialog();
    const CGlobalUserListCtrl& list = dialog.List();
    // The width inside the frame is the base for the shares, not the control's full width.
    const int32_t width = list.contentsRect().width();
    ASSERT_EQ(list.GetColumnCount(), 3);
    EXPECT_EQ(list.Model().Heading(0).toStdString(), "Name");
    EXPECT_EQ(list.Model().Heading(1).toStdString(), "Username");
    EXPECT_EQ(list.Model().Heading(2).toStdString(), "Email Address");
    // Whole-number division: a width of 500 gives 166 for the name and 83 for the username. The
    // last column's width is not pinned here.
    EXPECT_EQ(list.GetColumnWidth(0), width / 3);
    EXPECT_EQ(list.GetColumnWidth(1), width / 6);
}

TEST_F(GlobalUsersProject, WithoutAListOrADocumentTheAddDialogStaysEmpty) {
    CHandedGlobalUsersDlg none;
    // This dialog has a document but gets no list from the fetch. The second one below has no
    // document, because SetTarget is never called on it.
    none.m_bAnswerNone = true;
    none.SetTarget(&m_document, kItemKindUser);
    none.OnInitDialog();
    EXPECT_EQ(none.List().GetItemCount(), 0);
    EXPECT_FALSE(Button(none, CAddGlobalUsersDlg::kIdAdd)->isEnabled());

    CHandedGlobalUsersDlg unattached;
    unattached.OnInitDialog();
    // Without a document the fill has to stop before the fetch, since FetchGlobalUsers takes the
    // document by reference.
    EXPECT_EQ(unattached.m_nFetches, 0);
}

TEST_F(GlobalUsersProject, TheAddDialogsKeysAndTheAddButtonFollowTheSelection) {
    CHandedGlobalUsersDlg dialog;
    dialog.SetTarget(&m_document, kItemKindUser);
    dialog.OnInitDialog();
    // The dialog has to be on screen from here on, as focus, Tab and isVisible() mean nothing
    // before that. The steps that follow build on each other: the focus and selection one leaves
    // are what the next starts from.
    ShowNow(&dialog);
    CGlobalUserListCtrl& list = dialog.List();
    QPushButton* add = Button(dialog, CAddGlobalUsersDlg::kIdAdd);
    EXPECT_TRUE(add->isDefault());
    EXPECT_EQ(FocusId(), CAddGlobalUsersDlg::kIdList);
    // Add is disabled, so Tab passes it.
    EXPECT_EQ(TabWalk(3), (std::vector<int32_t>{CAddGlobalUsersDlg::kIdList,
                                                CAddGlobalUsersDlg::kIdShowInactive,
                                                CAddGlobalUsersDlg::kIdCancel}));
    // TabWalk notes the focus first and then presses Tab, so after three steps the focus is one
    // stop past Cancel, which is the list again.
    EXPECT_EQ(FocusId(), CAddGlobalUsersDlg::kIdList);

    // Enter without a selection does nothing.
    KeyClick(&list, Qt::Key_Return);
    // Add is the default button but disabled, and that must be enough to keep Enter from closing
    // the dialog.
    EXPECT_TRUE(dialog.isVisible());

    // A double click selects the row and only updates Add.
    const QRect second = list.visualRect(list.Model().index(1, 0));
    // visualRect answers in the viewport's coordinates, so the click goes to the viewport and not
    // to the list itself. Row 1 is Bob, after Fay in row 0.
    DoubleClick(list.viewport(), second.center());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(add->isEnabled());
    // With a row selected the round has four stops instead of three, as Add now takes the focus
    // between the box and Cancel.
    EXPECT_EQ(TabWalk(4), (std::vector<int32_t>{
                              CAddGlobalUsersDlg::kIdList, CAddGlobalUsersDlg::kIdShowInactive,
                              CAddGlobalUsersDlg::kIdAdd, CAddGlobalUsersDlg::kIdCancel}));

    // Enter adds; without a server the add fails: its text, the error icon,
    // and the dialog stays.
    list.setFocus();
    // The selection from the double click is still there, so this time Enter reaches the add
    // itself.
    KeyClick(&list, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    // Guards back(), which is undefined on an empty vector.
    ASSERT_FALSE(m_app.m_boxes.Boxes().empty());
    const CNBMessageBoxRecorder::Box& last = m_app.m_boxes.Boxes().back();
    EXPECT_EQ(last.text,
              "The server encountered an error trying to add the selected global users.");
    // Only the icon bits are compared, so the box's buttons are left open.
    EXPECT_EQ(last.style & kMbIconMask, kMbIconStop);

    KeyClick(&list, Qt::Key_F1);
    // Comparing the whole vector also shows that no earlier key in this test opened a help page.
    EXPECT_EQ(m_app.m_helpPages, std::vector<std::string>{"Add_global.html"});
    KeyClick(&list, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(GlobalUsersProject, TheAddDialogGrowsFromItsFirstSizeAndNeverShrinksBelowIt) {
    CHandedGlobalUsersDlg dialog;
    dialog.SetTarget(&m_document, kItemKindUser);
    dialog.OnInitDialog();
    ShowNow(&dialog);
    const CNBDialogUnits units(dialog.font());
    const QSize first = dialog.GetInitialSize();
    // The size is given in dialog units, which depend on the font, so the expected pixels are
    // worked out from the dialog's own font and not written as fixed numbers.
    EXPECT_EQ(first, QSize(units.ToPixelsX(CAddGlobalUsersDlg::kWidthUnits),
                           units.ToPixelsY(CAddGlobalUsersDlg::kHeightUnits)));
    EXPECT_EQ(dialog.minimumSize(), first);
    // Rectangles are relative to the parent widget, so moving the dialog on the screen doesn't
    // change them.
    auto rect = [&](int32_t id) { return NBFindControl(&dialog, id)->geometry(); };
    const int32_t ids[] = {CAddGlobalUsersDlg::kIdPrompt, CAddGlobalUsersDlg::kIdList,
                           CAddGlobalUsersDlg::kIdShowInactive, CAddGlobalUsersDlg::kIdAdd,
                           CAddGlobalUsersDlg::kIdCancel};
    std::vector<QRect> before;
    for (int32_t id : ids) {
        // Taken at the first size; both checks below measure against these rectangles.
        before.push_back(rect(id));
    }

    const int dx = 120;
    const int dy = 80;
    dialog.resize(first + QSize(dx, dy));
    // Lets the resize and the layout that follows it finish before the rectangles are read.
    QApplication::processEvents();
    // The prompt stays put, the list takes up all the growth, the box keeps its distance to the
    // bottom edge, and Add and Cancel keep theirs to the bottom right corner. With 120 by 80 more
    // pixels the list's right edge moves by 120 and its bottom by 80, while its top left corner
    // stays.
    EXPECT_EQ(rect(ids[0]), before[0]);
    EXPECT_EQ(rect(ids[1]), before[1].adjusted(0, 0, dx, dy));
    EXPECT_EQ(rect(ids[2]), before[2].translated(0, dy));
    EXPECT_EQ(rect(ids[3]), before[3].translated(dx, dy));
    EXPECT_EQ(rect(ids[4]), before[4].translated(dx, dy));

    // Asks for less than the minimum size, which Qt raises to the minimum, so the dialog ends at
    // its first size again.
    dialog.resize(first - QSize(50, 40));
    QApplication::processEvents();
    EXPECT_EQ(dialog.size(), first);
    // The list must return to exactly its first rectangle. A layout that added up the steps
    // instead of measuring from the start could drift here.
    EXPECT_EQ(rect(ids[1]), before[1]);
}

// Gathers the colours found in one row's band of the picture. The cell in column 0 only gives the
// top and bottom; the scan runs over the full width, so the texts of all three columns count.
std::set<QRgb> ColoursOfRow(const CGlobalUserListCtrl& list, const QImage& image, int32_t row) {
    QRect rect = list.visualRect(list.Model().index(row, 0));
    std::set<QRgb> colours;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Sets the alpha to opaque, because QColor::rgb() answers opaque values and the two
            // are compared as whole numbers.
            colours.insert(image.pixel(x, y) | 0xFF000000u);
        }
    }
    return colours;
}

TEST_F(GlobalUsersProject, InactiveAccountsAreDrawnDimmedAfterTheRefill) {
    CHandedGlobalUsersDlg dialog;
    dialog.SetTarget(&m_document, kItemKindUser);
    dialog.OnInitDialog();
    CGlobalUserListCtrl& list = dialog.List();
    QFont font(QStringLiteral("DejaVu Sans"), 9);
    // Without smoothing, the letters are drawn in the exact text colour. Smoothed edges are blends
    // with the background, and a thin letter might hold no pixel of the pure colour for the sets
    // to find.
    font.setStyleStrategy(QFont::NoAntialias);
    list.setFont(font);
    ShowNow(&dialog);
    list.viewport()->grab();  // painted once from the first fill
    Click(NBFindControl(&dialog, CAddGlobalUsersDlg::kIdShowInactive), QPoint(5, 5));
    // The rows are now Fay, Cid and Bob. Cid has pushed in at row 1, where Bob was painted before,
    // so a look kept from the first paint would show up as an undimmed row.
    ASSERT_EQ(list.GetItemCount(), 3);
    ASSERT_EQ(list.GetItemText(1, 1), CNBString("cid"));

    const QImage image = list.viewport()->grab().toImage();
    const QRgb text = list.palette().color(QPalette::Text).rgb();
    const QRgb dimmed = list.DisabledTextColour().rgb();
    // If the palette gave both the same colour, the four checks below would contradict each other.
    ASSERT_NE(text, dimmed);
    const std::set<QRgb> active = ColoursOfRow(list, image, 0);
    const std::set<QRgb> inactive = ColoursOfRow(list, image, 1);
    // Each row must have its own colour and lack the other, so dimming only some of a row's
    // columns fails as well.
    EXPECT_TRUE(active.count(text));
    EXPECT_FALSE(active.count(dimmed));
    EXPECT_TRUE(inactive.count(dimmed));
    EXPECT_FALSE(inactive.count(text));
    // The three rows are 0 to 2, so 3 is the first index past the end.
    EXPECT_EQ(list.RowLook(3), EListRowLook::kHidden) << "a row without a user";
}

// ---- promote

CNBDropdownData& FillChoices(CPromoteUserDialog& dialog, int32_t selection) {
    dialog.m_choices.InsertItem(-1, -1, "<New Global User>");
    dialog.m_choices.InsertItem(-1, 21, "Lovelace, Ada");
    dialog.m_choices.InsertItem(-1, 22, "Hopper, Grace");
    // The selection counts from 1: 1 is the entry for a new account, 2 is id 21 and 3 is id 22.
    // The new entry carries the id -1, which the dialog later answers as the chosen id. The tests
    // call this before OnInitDialog, so that the choices are there when the controls are set up.
    dialog.m_choices.SetSelection(selection);
    return dialog.m_choices;
}

TEST(PromoteUserDialogTest, TheKindsTexts) {
    NBTempFolder prefs;
    // Declared before any dialog, so that it outlives them all.
    CNBHeadlessClient app(prefs.Root());
    struct Case {
        int32_t kind;
        const char* title;
        const char* label;
        const char* group;
        const char* descriptionStart;
    };
    const Case cases[] = {
        {kItemKindUser, "Promote to Global User", "User:", "User to Promote",
         "You can promote a local user to a global user"},
        {kItemKindCustomer, "Promote to Global Customer", "Customer:", "Customer to Promote",
         "You can promote a local customer to a global customer"},
        {NBKindCode("dfct"), "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        CPromoteUserDialog dialog;
        // Kind and name are set before OnInitDialog, which is what brings them into the controls.
        dialog.m_nKind = c.kind;
        dialog.m_strName = "Ada Lovelace";
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.windowTitle().toStdString(), c.title);
        auto text = [&](int32_t id) {
            return qobject_cast<QLabel*>(NBFindControl(&dialog, id))->text().toStdString();
        };
        EXPECT_EQ(text(CPromoteUserDialog::kIdLabel), c.label);
        EXPECT_EQ(text(CPromoteUserDialog::kIdName), "Ada Lovelace");
        // rfind from position 0 can match only at the very start, so this is a prefix check. An
        // empty start matches any text.
        EXPECT_EQ(text(CPromoteUserDialog::kIdDescription).rfind(c.descriptionStart, 0), 0u);
        EXPECT_EQ(qobject_cast<QGroupBox*>(NBFindControl(&dialog, CPromoteUserDialog::kIdGroup))
                      ->title()
                      .toStdString(),
                  c.group);
    }
}

TEST(PromoteUserDialogTest, TheUsernameCountsOnlyForANewAccount) {
    NBTempFolder prefs;
    CNBHeadlessClient app(prefs.Root());
    const std::string userMissing =
        "To promote the user as a new global user, you must enter a unique username. You can "
        "also select an existing global user to replace this local user with.";
    const std::string customerMissing =
        "To promote the customer as a new global customer, you must enter a unique username. "
        "You can also select an existing global customer to replace this local customer with.";
    // Two ways of counting meet here: selection starts at 1, like the dialog's choices, while
    // choose is a combo box index and starts at 0. Selection 3 is therefore index 2.
    struct Case {
        const char* what;
        int32_t kind;
        int32_t selection;  // at the start
        int choose;         // -1: keep; else the index chosen
        const char* typed;
        bool accepted;
        std::string box;
        // -1 stands for a new account, and a refused dialog is not checked for it.
        int32_t chosenId;
    };
    // The last case starts on Hopper with the username disabled and goes back to the first entry.
    // The username must be enabled again and, being empty, refuse the dialog just as in the first
    // case.
    const Case cases[] = {
        {"new, empty", kItemKindUser, 1, -1, "", false, userMissing, -1},
        {"new customer, empty", kItemKindCustomer, 1, -1, "", false, customerMissing, -1},
        {"new, named", kItemKindUser, 1, -1, "ada.l", true, "", -1},
        {"preselected existing", kItemKindUser, 2, -1, "", true, "", 21},
        {"existing chosen", kItemKindUser, 1, 2, "", true, "", 22},
        {"back to new", kItemKindUser, 3, 0, "", false, userMissing, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder is shared by all cases, so a box left from the case before would spoil the
        // count below.
        app.m_boxes.Clear();
        CPromoteUserDialog dialog;
        dialog.m_nKind = c.kind;
        FillChoices(dialog, c.selection);
        dialog.OnInitDialog();
        ShowNow(&dialog);
        auto* promoteAs =
            qobject_cast<QComboBox*>(NBFindControl(&dialog, CPromoteUserDialog::kIdPromoteAs));
        auto* username =
            qobject_cast<QLineEdit*>(NBFindControl(&dialog, CPromoteUserDialog::kIdUsername));
        EXPECT_EQ(promoteAs->count(), 3);
        EXPECT_EQ(promoteAs->currentIndex(), c.selection - 1);
        EXPECT_EQ(username->isEnabled(), c.selection == 1);
        if (c.choose >= 0) {
            // setCurrentIndex emits currentIndexChanged but not activated, which Qt keeps for a
            // choice made by the user. The username's state has to follow the former for this to
            // pass.
            promoteAs->setCurrentIndex(c.choose);
        }
        EXPECT_EQ(username->isEnabled(), promoteAs->currentIndex() == 0);
        // Text goes in only where a user could type it; with an existing account chosen the
        // username stays empty.
        if (username->isEnabled()) {
            username->setText(QString::fromLatin1(c.typed));
        }
        // Enter is OK with its check, from the edit or the drop-down.
        KeyClick(promoteAs, Qt::Key_Return);
        // A refused dialog stays on screen so the name can be corrected; only an accepted one
        // closes.
        EXPECT_EQ(!dialog.isVisible(), c.accepted);
        if (c.box.empty()) {
            EXPECT_TRUE(app.m_boxes.Boxes().empty());
        } else {
            // ASSERT, because the next two lines read the first box.
            ASSERT_EQ(app.m_boxes.Boxes().size(), 1u);
            EXPECT_EQ(app.m_boxes.Boxes()[0].text, c.box);
            EXPECT_EQ(app.m_boxes.Boxes()[0].style & kMbIconMask, kMbIconStop);
        }
        if (c.accepted) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.m_nChosenId, c.chosenId);
            EXPECT_EQ(dialog.m_strUsername, CNBString(c.typed));
        }
    }
}

TEST(PromoteUserDialogTest, TabSkipsADisabledUsernameAndTheKeysOfADialog) {
    NBTempFolder prefs;
    CNBHeadlessClient app(prefs.Root());
    CPromoteUserDialog dialog;
    dialog.m_nKind = kItemKindUser;
    FillChoices(dialog, 1);
    dialog.OnInitDialog();
    ShowNow(&dialog);
    EXPECT_TRUE(Button(dialog, CPromoteUserDialog::kIdOk)->isDefault());
    // The first entry is selected, so the username is enabled and has its place in the round.
    EXPECT_EQ(TabWalk(4), (std::vector<int32_t>{
                              CPromoteUserDialog::kIdPromoteAs, CPromoteUserDialog::kIdUsername,
                              CPromoteUserDialog::kIdOk, CPromoteUserDialog::kIdCancel}));
    auto* promoteAs =
        qobject_cast<QComboBox*>(NBFindControl(&dialog, CPromoteUserDialog::kIdPromoteAs));
    // Index 1 is the existing account 21, so the username is disabled and the same round is one
    // stop shorter.
    promoteAs->setCurrentIndex(1);
    // Starts the second walk from a known control, whatever the change of choice did to the focus.
    promoteAs->setFocus();
    EXPECT_EQ(TabWalk(3),
              (std::vector<int32_t>{CPromoteUserDialog::kIdPromoteAs, CPromoteUserDialog::kIdOk,
                                    CPromoteUserDialog::kIdCancel}));
    // The Tab after Cancel has wrapped round, so F1 and Escape below are pressed where the focus
    // really is.
    EXPECT_EQ(FocusId(), CPromoteUserDialog::kIdPromoteAs);
    KeyClick(promoteAs, Qt::Key_F1);
    EXPECT_EQ(app.m_helpPages, std::vector<std::string>{"Promote_users.html"});
    KeyClick(promoteAs, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// ---- activation question

TEST(InactivateUserDialogTest, TheRightChoosesTheButtonsAndEachButtonItsAnswer) {
    NBTempFolder prefs;
    CNBHeadlessClient app(prefs.Root());
    struct Case {
        bool right;
        bool activate;
        const char* title;
        const char* questionStart;
        std::vector<int32_t> tabOrder;  // the visible buttons
        int32_t defaultId;
        // The answer of each visible button, in tab order.
        std::vector<int32_t> answers;
    };
    using D = CInactivateUserDialog;
    // An answer of 1 activates and 2 inactivates in the current project; 3 and 4 do the same in
    // all projects, and 0 is Cancel. Without the right there is no button for all projects, and OK
    // gives the same answer as the current project's button would.
    const Case cases[] = {
        {true,
         true,
         "Activation Warning",
         "One or more users are global users. Do you want to activate the global users",
         {D::kIdCurrentProject, D::kIdAllProjects, D::kIdCancel},
         D::kIdCurrentProject,
         {1, 3, 0}},
        {true,
         false,
         "Inactivation Warning",
         "One or more users are global users. Do you want to inactivate the global users",
         {D::kIdCurrentProject, D::kIdAllProjects, D::kIdCancel},
         D::kIdCurrentProject,
         {2, 4, 0}},
        {false,
         true,
         "Activation Warning",
         "At least one selected user is a global user. You do not have security to administer "
         "global users. Do you want to activate the selected",
         {D::kIdOk, D::kIdCancel},
         D::kIdOk,
         {1, 0}},
        {false,
         false,
         "Inactivation Warning",
         "At least one selected user is a global user. You do not have security to administer "
         "global users. Do you want to inactivate the selected",
         {D::kIdOk, D::kIdCancel},
         D::kIdOk,
         {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + (c.right ? " with the right" : " without"));
        {
            // Each part of a case uses a dialog of its own, in its own block, so the closed one is
            // gone before the next one takes the focus and no answer carries over.
            D dialog;
            // The answer before any button is pressed is 2, whatever the mode will be. A test that
            // inactivates and expects 2 could not tell a working button from an idle one; the
            // activating cases can, as they expect 1.
            EXPECT_EQ(dialog.GetResult(), 2);
            // The right is set before SetMode and the start, since both the question and the set
            // of buttons depend on it.
            dialog.m_bMayAdministerGlobalUsers = c.right;
            dialog.SetMode(c.activate);
            dialog.OnInitDialog();
            ShowNow(&dialog);
            EXPECT_EQ(dialog.windowTitle().toStdString(), c.title);
            EXPECT_EQ(std::string(dialog.GetQuestion().GetText()).rfind(c.questionStart, 0), 0u);
            // The label must carry the whole question, not just the beginning checked above.
            EXPECT_EQ(qobject_cast<QLabel*>(NBFindControl(&dialog, D::kIdQuestion))->text(),
                      NBToQString(dialog.GetQuestion()));
            EXPECT_TRUE(
                qobject_cast<QLabel*>(NBFindControl(&dialog, D::kIdSecondText))->text().isEmpty());
            EXPECT_TRUE(Button(dialog, c.defaultId)->isDefault());
            EXPECT_EQ(FocusId(), c.defaultId);
            // One step per visible button. A hidden button that still took the focus would turn up
            // in this list and push another out.
            EXPECT_EQ(TabWalk(c.tabOrder.size()), c.tabOrder);
            // Enter from anywhere is the default button: the current project.
            KeyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.GetResult(), c.activate ? 1 : 2);
        }
        {
            D dialog;
            dialog.m_bMayAdministerGlobalUsers = c.right;
            dialog.SetMode(c.activate);
            // OnInitDialog is not called here or in the loop below; showing the dialog must be
            // enough for its keys and buttons to work.
            ShowNow(&dialog);
            KeyClick(QApplication::focusWidget(), Qt::Key_Escape);
            // Escape has to replace the initial 2 with 0, or a caller reading only GetResult()
            // would take a cancelled question for a yes to inactivating.
            EXPECT_EQ(dialog.GetResult(), 0);
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
        }
        for (size_t i = 0; i < c.tabOrder.size(); ++i) {
            D dialog;
            dialog.m_bMayAdministerGlobalUsers = c.right;
            dialog.SetMode(c.activate);
            ShowNow(&dialog);
            // click() needs neither focus nor mouse position, but does nothing on a disabled
            // button, so this also shows that each listed button is enabled.
            Button(dialog, c.tabOrder[i])->click();
            EXPECT_EQ(dialog.GetResult(), c.answers[i]) << "button " << c.tabOrder[i];
            // Only the answer 0 rejects the dialog; 1 to 4 all accept it, so the caller needs
            // GetResult() to tell them apart.
            EXPECT_EQ(dialog.result(), c.answers[i] == 0 ? QDialog::Rejected : QDialog::Accepted);
        }
    }
}

}  // namespace nb_global_users_dialogs_test
