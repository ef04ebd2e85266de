// The Keyholm page over the sheet's values and the search dialog's list,
// without a server: what the controls show, the port's leave check, what a
// save writes, and the list's Select rules.
#include "serveradmin/options/option_keyholm_page.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

#include "accountserver/protocol/responding_servers.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "serveradmin/options/kh_find_dlg.h"

namespace nb_option_keyholm_page_test {

// The port test compares this with the recorded box text as a whole, so the page's message must
// match it character for character.
constexpr char kPortText[] = "The port must be a valid number between 1 and 65535.";

// Callers use the result without a null test, so the id must belong to a line edit that exists on
// the page.
QLineEdit* Edit(QWidget& page, int32_t id) {
    return qobject_cast<QLineEdit*>(NBFindControl(&page, id));
}

// The returned std::string takes its own copy of the characters before the converted temporary
// goes away at the end of the statement.
std::string Text(QWidget& page, int32_t id) {
    return NBFromQString(Edit(page, id)->text()).GetText();
}

QComboBox* Refresh(QWidget& page) {
    return qobject_cast<QComboBox*>(NBFindControl(&page, 1183));
}

// A sheet with the values an 87 answer brings, and its Keyholm page shown.
class KeyholmPage {
public:
    // The sheet is filled before the page is built, so that the controls are created from these
    // values. The default refresh choice 2 is the one the first test expects at index 1.
    explicit KeyholmPage(int16_t refresh = 2, bool withOptions = true) {
        m_sheet.m_strAccountServerAddress = "kh.example.net";
        m_sheet.m_nAccountServerPort = 5100;
        // Passing false leaves m_pOptions null, the state in which the password and the refresh
        // list have no record behind them.
        if (withOptions) {
            m_sheet.m_pOptions = std::make_unique<CServerDbOptions>();
            m_sheet.m_pOptions->m_strAccountServerPassword = "********";
            m_sheet.m_pOptions->m_nUserCacheRefresh = refresh;
            m_sheet.m_pOptions->m_nWebTimeout = 33;
        }
        m_pPage = std::make_unique<COptionKeyholm>(m_sheet);
        m_pPage->EnsureCreated();
    }
    COptionDlg& Sheet() { return m_sheet; }
    COptionKeyholm& Page() { return *m_pPage; }

private:
    // Declared before the page, which is built on a reference to it. Members are destroyed in
    // reverse order, so the page goes while its sheet still exists.
    COptionDlg m_sheet{nullptr};
    std::unique_ptr<COptionKeyholm> m_pPage;
};

TEST(OptionKeyholmPageTest, ShowsTheLoadedValuesAndTheNote) {
    KeyholmPage shown;
    COptionKeyholm& page = shown.Page();
    EXPECT_EQ(Text(page, 1184), "kh.example.net");
    EXPECT_EQ(Text(page, 1185), "5100");
    EXPECT_EQ(Text(page, 1180), "********");
    EXPECT_EQ(Edit(page, 1180)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Edit(page, 1185)->maxLength(), 6);
    auto* note = qobject_cast<QLabel*>(NBFindControl(&page, 1182));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text().toStdString(), COptionKeyholm::kNote);
    ASSERT_EQ(Refresh(page)->count(), 5);
    EXPECT_EQ(Refresh(page)->itemText(0).toStdString(), "1 minute");
    EXPECT_EQ(Refresh(page)->itemText(4).toStdString(), "1 hour");
    EXPECT_EQ(Refresh(page)->currentIndex(), 1) << "choice 2 is the second item";
    for (int32_t id : {1195, 1198}) {
        EXPECT_NE(qobject_cast<QPushButton*>(NBFindControl(&page, id)), nullptr) << id;
    }
}

// Choices count from 1 and list items from 0. Stored 5 shows index 4 and saves 5 again, stored 9
// is cut to index 4 and so also saves 5, and stored 0 gives index -1, which saves 0.
TEST(OptionKeyholmPageTest, TheStoredRefreshChoiceSelectsItsItemClampedToTheLast) {
    struct Case {
        int16_t stored;
        int32_t index;
        int16_t saved;
    };
    // A choice past the list shows and saves the last; one below it shows
    // none and saves 0, the server's default.
    for (const Case& c : {Case{1, 0, 1}, Case{5, 4, 5}, Case{9, 4, 5}, Case{0, -1, 0}}) {
        KeyholmPage shown(c.stored);
        EXPECT_EQ(Refresh(shown.Page())->currentIndex(), c.index) << c.stored;
        ASSERT_TRUE(shown.Page().SaveIfCreated());
        EXPECT_EQ(shown.Sheet().m_pOptions->m_nUserCacheRefresh, c.saved) << c.stored;
    }
}

TEST(OptionKeyholmPageTest, ThePageIsLeftOnlyWithAPortFrom1To65535) {
    struct Case {
        const char* text;
        bool passes;
        uint16_t port;
    };
    // The cases sit on both sides of each bound: 0 and 1, 65535 and 65536. "51a" shows that
    // trailing letters are refused instead of being cut to 51, and "040000" that a leading zero is
    // allowed and still read as decimal. That text uses the full six characters the field takes.
    for (const Case& c :
         {Case{"abc", false, 0}, Case{"0", false, 0}, Case{"70000", false, 0},
          Case{"5100", true, 5100}, Case{"", false, 0}, Case{"-1", false, 0},
          Case{"65536", false, 0}, Case{"51a", false, 0}, Case{"65535", true, 65535},
          Case{"1", true, 1}, Case{"040000", true, 40000}}) {
        KeyholmPage shown;
        // A new recorder for each case, made before the check runs, lets the lines below expect
        // either no box or exactly one.
        CNBMessageBoxRecorder boxes;
        Edit(shown.Page(), 1185)->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(shown.Page().DataExchange(), c.passes) << c.text;
        if (c.passes) {
            EXPECT_TRUE(boxes.Texts().empty()) << c.text;
            shown.Page().SaveControls();
            // The sheet keeps the port in a signed 16-bit field, so 65535 is held there as -1. The
            // cast brings back the number that was typed.
            EXPECT_EQ(static_cast<uint16_t>(shown.Sheet().m_nAccountServerPort), c.port) << c.text;
        } else {
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kPortText}) << c.text;
            EXPECT_EQ(boxes.Boxes()[0].style & kMbIconMask, kMbIconExclamation);
            // The refused text is left selected, so typing replaces it. For the empty case both
            // sides are empty.
            EXPECT_EQ(Edit(shown.Page(), 1185)->selectedText(), Edit(shown.Page(), 1185)->text());
            EXPECT_FALSE(shown.Page().SaveIfCreated()) << "nothing saved: " << c.text;
            // The fixture's 5100 has to survive, which shows that a refused port leaves the sheet
            // as it was.
            EXPECT_EQ(shown.Sheet().m_nAccountServerPort, 5100) << c.text;
        }
    }
}

TEST(OptionKeyholmPageTest, APortAbove32767ShowsAndSavesUnsigned) {
    KeyholmPage shown;
    // 40000 does not fit in an int16_t and is held as 40000 - 65536 = -25536. A page that printed
    // the field as signed would show that negative number.
    shown.Sheet().m_nAccountServerPort = static_cast<int16_t>(static_cast<uint16_t>(40000));
    // A second page is needed because the fixture's own page created its controls while the port
    // was still 5100.
    COptionKeyholm again(shown.Sheet());
    again.EnsureCreated();
    EXPECT_EQ(Text(again, 1185), "40000");
    ASSERT_TRUE(again.SaveIfCreated());
    EXPECT_EQ(static_cast<uint16_t>(shown.Sheet().m_nAccountServerPort), 40000);
}

TEST(OptionKeyholmPageTest, ASaveWritesTheTypedValuesAndNothingElse) {
    KeyholmPage shown;
    COptionKeyholm& page = shown.Page();
    Edit(page, 1184)->setText(QStringLiteral("10.1.2.3"));
    Edit(page, 1185)->setText(QStringLiteral("5200"));
    Edit(page, 1180)->setText(QStringLiteral("s\u00e9cret"));
    // Index 3 is the fourth item, so the save below is expected to store choice 4.
    Refresh(page)->setCurrentIndex(3);
    ASSERT_TRUE(page.SaveIfCreated());
    const COptionDlg& sheet = shown.Sheet();
    EXPECT_STREQ(sheet.m_strAccountServerAddress.GetText(), "10.1.2.3");
    EXPECT_EQ(sheet.m_nAccountServerPort, 5200);
    // The typed U+00E9 is stored as the single byte E9. The literal is split because "c" is a hex
    // digit and would otherwise be read as part of the \x escape.
    EXPECT_STREQ(sheet.m_pOptions->m_strAccountServerPassword.GetText(),
                 "s\xe9"
                 "cret");
    EXPECT_EQ(sheet.m_pOptions->m_nUserCacheRefresh, 4);
    // No control on this page was given the timeout, so the fixture's 33 must come through the
    // save unchanged.
    EXPECT_EQ(sheet.m_pOptions->m_nWebTimeout, 33);
}

// With a null options record the save has to succeed for the port and must not create a record,
// which the last line checks.
TEST(OptionKeyholmPageTest, WithoutAnOptionsRecordOnlyAddressAndPortAreEdited) {
    KeyholmPage shown(2, false);
    COptionKeyholm& page = shown.Page();
    EXPECT_FALSE(Edit(page, 1180)->isEnabled());
    EXPECT_FALSE(Refresh(page)->isEnabled());
    Edit(page, 1185)->setText(QStringLiteral("5300"));
    ASSERT_TRUE(page.SaveIfCreated());
    EXPECT_EQ(shown.Sheet().m_nAccountServerPort, 5300);
    EXPECT_EQ(shown.Sheet().m_pOptions, nullptr);
}

TEST(KHFindDlgTest, SelectIsEnabledExactlyWhileARowIsSelected) {
    CKHFindDlg find(nullptr);
    // Select has control id 1, the same number the dialog returns as its result when a row is
    // taken.
    auto* select = qobject_cast<QPushButton*>(NBFindControl(&find, 1));
    ASSERT_NE(select, nullptr);
    CCustomListCtrl& list = find.GetList();
    EXPECT_EQ(NBGetControlId(&list), 1197);
    ASSERT_EQ(list.GetColumnCount(), 2);
    EXPECT_EQ(list.Model().Heading(0).toStdString(), "IP Address");
    EXPECT_EQ(list.Model().Heading(1).toStdString(), "Port");
    EXPECT_EQ(list.GetColumnWidth(0), 200);
    EXPECT_EQ(list.GetColumnWidth(1), 50);

    find.FillList(CKHRespondingServerList());
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_FALSE(select->isEnabled()) << "nothing found";

    CKHRespondingServerList servers;
    servers.Append(std::make_unique<CKHRespondingServer>("192.168.7.20", 5100));
    // The port is passed as the signed value -25536, and the list must print it as 40000.
    servers.Append(std::make_unique<CKHRespondingServer>("10.0.0.9", static_cast<int16_t>(40000)));
    find.FillList(servers);
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_STREQ(list.GetItemText(0, 0).GetText(), "192.168.7.20");
    EXPECT_STREQ(list.GetItemText(0, 1).GetText(), "5100");
    EXPECT_STREQ(list.GetItemText(1, 1).GetText(), "40000");
    EXPECT_FALSE(select->isEnabled());
    list.SelectItem(1);
    EXPECT_TRUE(select->isEnabled());
    // Clearing the selection, not just making one, has to update the button as well.
    list.clearSelection();
    EXPECT_FALSE(select->isEnabled());
    // Calling accept directly goes round the disabled button, so this checks the dialog's own
    // guard for a missing row.
    find.accept();
    EXPECT_TRUE(find.m_strAddress.IsEmpty()) << "Select without a row does nothing";

    list.SelectItem(1);
    // Row 1 is chosen instead of the first row, so a dialog that took row 0 regardless would fail
    // the address and port checks.
    select->click();
    EXPECT_EQ(find.result(), 1);
    EXPECT_STREQ(find.m_strAddress.GetText(), "10.0.0.9");
    EXPECT_STREQ(find.m_strPort.GetText(), "40000");
}

TEST(KHFindDlgTest, EnterSelectsOnlyWithARowAndEscapeCancels) {
    // Both dialogs below are filled from this one list, so it is declared outside the inner block.
    CKHRespondingServerList servers;
    servers.Append(std::make_unique<CKHRespondingServer>("192.168.7.20", 5100));
    {
        CKHFindDlg find(nullptr);
        find.FillList(servers);
        // The dialog must be on screen first, or the isVisible checks after the key presses would
        // prove nothing.
        nb_widget_input::ShowNow(&find);
        nb_widget_input::KeyClick(&find, Qt::Key_Return);
        EXPECT_TRUE(find.isVisible()) << "Select is disabled";
        find.GetList().SelectItem(0);
        nb_widget_input::KeyClick(&find, Qt::Key_Return);
        EXPECT_FALSE(find.isVisible());
        EXPECT_EQ(find.result(), 1);
        EXPECT_STREQ(find.m_strAddress.GetText(), "192.168.7.20");
    }
    CKHFindDlg find(nullptr);
    find.FillList(servers);
    find.GetList().SelectItem(0);
    nb_widget_input::ShowNow(&find);
    nb_widget_input::KeyClick(&find, Qt::Key_Escape);
    EXPECT_FALSE(find.isVisible());
    // A QDialog that has not finished also reports 0, so it is the visibility check above that
    // shows Escape closed it.
    EXPECT_EQ(find.result(), 0) << "rejected";
    EXPECT_TRUE(find.m_strAddress.IsEmpty());
}

}  // namespace nb_option_keyholm_page_test
