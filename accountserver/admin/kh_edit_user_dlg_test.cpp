// The user dialog without a server: the rights encoding, the form's
// defaults, limits, mnemonics and focus order, and view mode over a given
// user.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include "accountserver/admin/forms/kh_edit_user.h"
#include "accountserver/admin/kh_commands_denied.h"
#include "accountserver/admin/kh_edit_user_dlg.h"
#include "accountserver/admin/kh_text_edit.h"
#include "client/widgets/widget_test_input.h"
#include "common/nb_string.h"
#include "model/users/hv_user.h"

namespace kh_edit_user_dlg_test {

// Tests the text encoding of the security rights, then the bare form, then the dialog over a user
// handed to it directly. The dialog tests pass a null document, take their record from SampleUser
// and call Initialize() instead of exec(), so nothing blocks and no server is needed. Tests that
// depend on focus or key input show the window first. WaitFor covers results that arrive only
// after the event loop has run.
template <class W>
W* Find(QWidget& dialog, const char* name) {
    W* widget = dialog.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// A button pressed by its mnemonic clicks after its press animation.
template <class Done>
bool WaitFor(Done done) {
    // Up to 1000 rounds of 10 ms, so about ten seconds at most before giving up. The condition is
    // evaluated again for the result, so it must be repeatable and free of side effects.
    for (int i = 0; i < 1000 && !done(); ++i) {
        QTest::qWait(10);
    }
    return done();
}

TEST(KHCommandsDenied, TextsReadAsTheirRightAndRightsWriteTheirText) {
    struct Case {
        const char* text;
        KHSecurityRight right;
        bool full;
        bool userAdministration;
    };
    // The empty text is the full right, because the text lists what is denied. A comparison by
    // content instead of by exact text would fail here: "2,1" names the same numbers as "1,2" but
    // is expected to fall through to the no-login default, as is "2 " with its trailing blank.
    const Case cases[] = {
        {"", kKHRightManageAll, true, false},
        {"2", kKHRightManageGlobalUsers, false, true},
        {"1,2", kKHRightCannotLogin, false, false},
        // Anything else gives no right: near misses of the two texts too.
        {"1", kKHRightCannotLogin, false, false},
        {"2,1", kKHRightCannotLogin, false, false},
        {" 2", kKHRightCannotLogin, false, false},
        {"2 ", kKHRightCannotLogin, false, false},
        {"12", kKHRightCannotLogin, false, false},
        {" ", kKHRightCannotLogin, false, false},
    };
    for (const Case& c : cases) {
        const CNBString text(c.text);
        EXPECT_EQ(KHSecurityRightOf(text), c.right) << '"' << c.text << '"';
        EXPECT_EQ(IsFullAccess(text), c.full) << '"' << c.text << '"';
        EXPECT_EQ(IsUserAdministrationAccess(text), c.userAdministration) << '"' << c.text << '"';
    }
    EXPECT_STREQ(KHCommandsDeniedOf(kKHRightManageAll), "");
    EXPECT_STREQ(KHCommandsDeniedOf(kKHRightManageGlobalUsers), "2");
    EXPECT_STREQ(KHCommandsDeniedOf(kKHRightCannotLogin), "1,2");
    // No checked button (-1) or an unknown id stores no right.
    EXPECT_STREQ(KHCommandsDeniedOf(-1), "1,2");
    EXPECT_STREQ(KHCommandsDeniedOf(7), "1,2");

    // Starting from junk and reusing one string shows that each setter replaces the whole text. If
    // SetUserAdministrationAccess appended instead, the result would no longer be exactly "2" and
    // the check after it would fail.
    CNBString text("junk");
    SetFullAccess(text);
    EXPECT_TRUE(IsFullAccess(text));
    SetUserAdministrationAccess(text);
    EXPECT_TRUE(IsUserAdministrationAccess(text));
    SetNoAccess(text);
    EXPECT_EQ(std::string(text.GetText()), "1,2");
}

TEST(KHEditUserForm, StartsOnInfoWithTheDefaultChoicesAndKeepsItsLimits) {
    KHEditUser form;
    EXPECT_EQ(form.objectName(), "KHEditUser");
    EXPECT_EQ(form.windowTitle(), "Edit User");
    EXPECT_EQ(form.m_tabEditUser->currentWidget(), form.m_pageInfo);
    const QStringList tabs = {form.m_tabEditUser->tabText(0), form.m_tabEditUser->tabText(1),
                              form.m_tabEditUser->tabText(2), form.m_tabEditUser->tabText(3)};
    EXPECT_EQ(tabs, QStringList({"Info", "Security", "Address", "Notes"}));
    EXPECT_TRUE(form.m_radioUser->isChecked());
    EXPECT_TRUE(form.m_radioCannotLogin->isChecked());
    EXPECT_TRUE(form.m_checkboxActive->isChecked());
    // The bare form leaves its type lists empty; the dialog fills them, as the view mode test
    // shows with 5 phone and 3 email entries.
    EXPECT_EQ(form.m_comboPhoneType1->count(), 0);
    EXPECT_EQ(form.m_comboEmailType->count(), 0);
    EXPECT_EQ(form.m_lineeditPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.m_lineeditConfirmPassword->echoMode(), QLineEdit::Password);
    // A Qt button takes its shortcut from an ampersand in its text, so this also holds that the
    // form's caption carries no mnemonic.
    EXPECT_TRUE(form.m_pbuttonReassociate->shortcut().isEmpty());
    EXPECT_GE(form.width(), 486);
    EXPECT_GE(form.height(), 669);

    nb_widget_input::ShowNow(&form);
    form.m_lineeditFirstName->setFocus();
    // One character more than the field takes: 33 are typed and 32 must remain.
    QTest::keyClicks(form.m_lineeditFirstName, QString(33, QChar('a')));
    EXPECT_EQ(form.m_lineeditFirstName->text().size(), 32);

    // Far larger than the form needs, so that any field free to grow does. The LDAP error box must
    // stay capped even then.
    form.resize(1600, 1600);
    QApplication::processEvents();
    EXPECT_LE(form.m_ptexteditLDAPError->height(), 60);
    // A tab page that is not current is hidden and may not have its final layout, so the page is
    // made current and events are processed before heights are read. The notes field has to take
    // the spare height that the old names box refuses.
    form.m_tabEditUser->setCurrentWidget(form.m_pageNotes);
    QApplication::processEvents();
    EXPECT_LE(form.m_ptextOldNames->height(), 40);
    EXPECT_GT(form.m_texteditNotes->height(), 40);
}

TEST(KHEditUserForm, MnemonicsReachTheirFieldsAndTabFollowsTheFormOrder) {
    KHEditUser form;
    nb_widget_input::ShowNow(&form);
    // QApplication::focusWidget() reports a widget only while its window is active, so without
    // this the focus checks below could see null.
    QApplication::setActiveWindow(&form);
    const struct {
        Qt::Key key;
        QWidget* target;
    } mnemonics[] = {{Qt::Key_L, form.m_lineeditLastName},
                     {Qt::Key_U, form.m_lineeditUsername},
                     {Qt::Key_F, form.m_lineeditFirstName},
                     {Qt::Key_P, form.m_lineeditPassword},
                     {Qt::Key_D, form.m_lineeditConfirmPassword}};
    // The key goes to the form, not to the field, so it is the mnemonic that has to move the
    // focus.
    for (const auto& m : mnemonics) {
        QTest::keyClick(&form, m.key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), m.target) << QTest::toString(m.key);
    }

    // On the Info page Tab passes the fields in the form's order.
    const std::vector<QWidget*> infoOrder = {form.m_lineeditFirstName,
                                             form.m_lineeditLastName,
                                             form.m_lineeditUsername,
                                             form.m_tabEditUser->tabBar(),
                                             form.m_comboPhoneType1,
                                             form.m_lineeditPhoneNumber1,
                                             form.m_comboPhoneType2,
                                             form.m_lineeditPhoneNumber2,
                                             form.m_comboEmailType,
                                             form.m_lineeditEmailAddress,
                                             form.m_lineeditPassword,
                                             form.m_lineeditConfirmPassword,
                                             form.m_checkboxChangePassword,
                                             form.m_checkboxUserCantChangePassword,
                                             form.m_radioUser,
                                             form.m_ptexteditLDAPError,
                                             form.m_pbuttonReassociate,
                                             form.m_checkboxActive,
                                             form.m_buttonOk,
                                             form.m_buttonCancel};
    form.m_lineeditFirstName->setFocus();
    form.m_lineeditFirstName->setFocus();
    // Starts at 1 because the first field already holds the focus. Each Tab goes to the widget
    // that has the focus now, so one wrong step usually makes the following ones fail too; the
    // first failure is the one to read. Fields on the other tab pages are absent from the list
    // because hidden widgets take no focus. An editable QTextEdit keeps Tab as text unless
    // tabChangesFocus is set, so the step out of m_ptexteditLDAPError checks that as well.
    for (size_t i = 1; i < infoOrder.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), infoOrder[i])
            << "after " << infoOrder[i - 1]->objectName().toStdString() << " came "
            << (QApplication::focusWidget()
                    ? QApplication::focusWidget()->objectName().toStdString()
                    : "none");
    }

    QSignalSpy accepted(&form, &QDialog::accepted);
    QTest::keyClick(&form, Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(WaitFor([&] { return accepted.count() == 1; }));
    // Accepting hid the form, and a mnemonic works only in a visible window, so it is shown again
    // before Alt+C.
    nb_widget_input::ShowNow(&form);
    QSignalSpy rejected(&form, &QDialog::rejected);
    QTest::keyClick(&form, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(WaitFor([&] { return rejected.count() == 1; }));
}

// A user as the server sends one to a client.
std::unique_ptr<CHVUser> SampleUser(bool ldap) {
    auto made = std::make_unique<CHVUser>();
    CHVUser& user = *made;
    user.SetFirstName("Ann");
    user.SetLastName("Lee");
    user.SetLoginName("ann");
    user.SetPassword(PasswordPlaceholder.GetText());
    user.SetCompany("Halvorn");
    user.SetAddress("1 Main St\r\nSpringfield");
    user.SetNotes("first\r\nsecond");
    user.SetEnabled(true);
    user.SetCommandsDenied("2");
    user.AddOldUsername("annie");
    user.AddOldUsername("al");
    auto* phone = new CPhoneNumber;
    // Type 5 is the entry shown as "Mobile". With only one phone and no email, the second phone
    // row and the email row show what the dialog picks by default.
    phone->SetType(5);
    phone->SetText("555-0101");
    user.AddPhone(phone);
    if (ldap) {
        user.SetLdapServerId(7);
    }
    return made;
}

TEST(KHEditUserDlg, ViewModeShowsTheUserWithEveryFieldLockedAndClose) {
    for (const bool ldap : {false, true}) {
        SCOPED_TRACE(ldap ? "LDAP user" : "plain user");
        // The user returned by SampleUser is destroyed at the end of this statement, so everything
        // checked below must come from the dialog's own copy.
        CKHEditUserDlg dialog(nullptr, *SampleUser(ldap), CKHEditUserDlg::kModeView, nullptr);
        dialog.Initialize();
        EXPECT_EQ(dialog.windowTitle(), "View User");
        EXPECT_EQ(dialog.m_lineeditFirstName->text(), "Ann");
        // The placeholder from the record is displayed as it came, while the confirmation stays
        // empty.
        EXPECT_EQ(dialog.m_lineeditPassword->text(), "********");
        EXPECT_TRUE(dialog.m_lineeditConfirmPassword->text().isEmpty());
        EXPECT_EQ(dialog.m_comboPhoneType1->currentText(), "Mobile");
        EXPECT_EQ(dialog.m_lineeditPhoneNumber1->text(), "555-0101");
        EXPECT_EQ(dialog.m_comboPhoneType2->currentText(), "Fax");
        EXPECT_EQ(dialog.m_comboEmailType->currentText(), "Internet");
        EXPECT_EQ(dialog.m_comboPhoneType1->count(), 5);
        EXPECT_EQ(dialog.m_comboEmailType->count(), 3);
        // The sample's denied text "2" reads as the right to manage global users.
        EXPECT_TRUE(dialog.m_radioManageGlobalUser->isChecked());
        EXPECT_EQ(dialog.m_ptextOldNames->toPlainText(), "annie, al");
        ASSERT_NE(dialog.GetAddressEdit(), nullptr);
        // The record separates lines with "\r\n", but the edit's plain text has a single "\n".
        EXPECT_EQ(dialog.GetAddressEdit()->toPlainText(), "1 Main St\nSpringfield");
        EXPECT_EQ(dialog.GetAddressEdit()->GetMaxLength(), 255);
        EXPECT_EQ(dialog.GetNotesEdit()->GetMaxLength(), 4000);
        // A line break is one character in the edit but two in the record: "first\r\nsecond" is 12
        // characters on screen and 13 stored. A limit that counted it once could let through text
        // too long for the record.
        EXPECT_TRUE(dialog.GetNotesEdit()->m_bCountLineBreaksTwice);
        // The form's own address field must be hidden, since the edit returned by GetAddressEdit()
        // takes its place.
        EXPECT_TRUE(dialog.m_texteditAddress->isHidden());

        // Text fields are read-only rather than disabled, so their content can still be selected
        // and copied. Combos, check boxes and radio buttons have no read-only state and are
        // disabled instead, in the next loop.
        for (QLineEdit* edit : {dialog.m_lineeditFirstName, dialog.m_lineeditLastName,
                                dialog.m_lineeditUsername, dialog.m_lineeditPhoneNumber1,
                                dialog.m_lineeditEmailAddress, dialog.m_lineeditPassword,
                                dialog.m_lineeditConfirmPassword, dialog.m_lineeditCompany}) {
            EXPECT_TRUE(edit->isReadOnly()) << edit->objectName().toStdString();
        }
        EXPECT_TRUE(dialog.GetAddressEdit()->isReadOnly());
        EXPECT_TRUE(dialog.GetNotesEdit()->isReadOnly());
        // The element type is spelled out because the pointers are of different widget classes,
        // from which a plain braced list could not deduce a common type.
        for (QWidget* widget : std::initializer_list<QWidget*>{
                 dialog.m_comboPhoneType1, dialog.m_comboEmailType, dialog.m_checkboxChangePassword,
                 dialog.m_checkboxUserCantChangePassword, dialog.m_radioUser,
                 dialog.m_radioCustomer, dialog.m_radioCannotLogin, dialog.m_radioManageAll,
                 dialog.m_radioManageGlobalUser, dialog.m_checkboxActive}) {
            EXPECT_FALSE(widget->isEnabled()) << widget->objectName().toStdString();
        }
        // isHidden() tells whether the button itself was hidden. The dialog is never shown in this
        // test, so isVisible() would be false for every widget and prove nothing.
        EXPECT_TRUE(dialog.m_buttonOk->isHidden());
        EXPECT_EQ(dialog.m_buttonCancel->text(), "Cl&ose");
        // A user made from a search result has nothing to associate.
        EXPECT_TRUE(dialog.m_pbuttonReassociate->isHidden());
        EXPECT_EQ(dialog.GetUserName(), CNBString("ann"));
    }
}

TEST(KHEditUserDlg, AnInactiveUserHasNoRightAndTheTwoPasswordBoxesExcludeEachOther) {
    std::unique_ptr<CHVUser> user = SampleUser(false);
    // The record still carries denied text "2", so the checks below show that being inactive
    // overrides the stored right.
    user->SetEnabled(false);
    CKHEditUserDlg dialog(nullptr, *user, CKHEditUserDlg::kModeEdit, nullptr);
    dialog.Initialize();
    EXPECT_FALSE(dialog.m_checkboxActive->isChecked());
    EXPECT_TRUE(dialog.m_radioCannotLogin->isChecked());
    EXPECT_FALSE(dialog.m_radioManageGlobalUser->isEnabled());

    // Made active again by an administrator without full access: every
    // right but the full one.
    dialog.m_checkboxActive->setChecked(true);
    // Toggling the box must unlock the rights at once, without another Initialize(). With a null
    // document there is no logon that could have full access, so the full right stays locked.
    EXPECT_TRUE(dialog.m_radioCannotLogin->isEnabled());
    EXPECT_TRUE(dialog.m_radioManageGlobalUser->isEnabled());
    EXPECT_FALSE(dialog.m_radioManageAll->isEnabled());

    QCheckBox* must = dialog.m_checkboxChangePassword;
    QCheckBox* cannot = dialog.m_checkboxUserCantChangePassword;
    nb_widget_input::ShowNow(&dialog);
    // click() does nothing on a disabled box, so going on without this would make the later
    // failures misleading.
    ASSERT_TRUE(must->isEnabled() && cannot->isEnabled());
    // Checking one box must disable the other, and clearing it must enable the other again; then
    // the same is tried from the other side.
    must->click();
    EXPECT_TRUE(must->isChecked());
    EXPECT_FALSE(cannot->isEnabled());
    must->click();
    EXPECT_TRUE(cannot->isEnabled());
    cannot->click();
    EXPECT_FALSE(must->isEnabled());
}

}  // namespace kh_edit_user_dlg_test
