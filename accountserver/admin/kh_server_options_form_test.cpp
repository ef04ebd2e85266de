// The server options form and dialog without a server: its name, the tab order the
// dialog is reached in, the buddies, the item lists and the field limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "accountserver/admin/forms/kh_server_options.h"
#include "accountserver/admin/kh_server_options_dlg.h"
#include "client/widgets/message_box_recorder.h"

namespace kh_server_options_form_test {

// Opens the protected slot.
class Form : public KHServerOptions {
public:
    using KHServerOptions::KHServerOptions;
    using KHServerOptions::languageChange;
};

// NamesTabOrderAndBuddies compares the form with this list exactly, so it needs editing together
// with the form's tab order. A name that the form lacks, or has in another place, fails the test.
// A widget the form gains without an entry here goes unnoticed, because the walk keeps listed
// names only.
const std::vector<std::string> kTabOrder = {
    "m_checkboxEncrypt",
    "m_lineeditListenPort",
    "m_lineeditPassword",
    "m_lineeditConfirmPassword",
    "m_checkRenameUsername",
    "m_comboServerLogLevel",
    "m_comboNTLogLevel",
    "m_checkboxWriteAllLog",
    "m_checkboxLogWarning",
    "m_pTestBtn",
    "m_pChangeBtn",
    "m_pConvertBtn",
    "m_pRDBMSValidateConnectionEdit",
    "m_pcomboboxLDAPSupport",
    "m_peditLDAPAutoSyncFrequency",
    "m_ptimeeditLDAPAutoSyncTime",
    "m_plistboxLDAPServers",
    "m_pbuttonUp",
    "m_pbuttonDown",
    "m_pbuttonAdd",
    "m_pbuttonEdit",
    "m_pbuttonDelete",
    "m_pbuttonActivate",
    "m_lineeditMinLength",
    "m_lineeditMinLetter",
    "m_lineeditMinNumeric",
    "m_lineeditMinNonAlphanumeric",
    "m_checkboxCannotSame",
    "m_checkboxCannotContain",
    "m_spinboxPasswordExpiresDays",
    "m_radioNoRestriction",
    "m_radioCannotReuseEver",
    "m_radioCannotReuseForDays",
    "m_spinboxPasswordReuseDays",
    "m_buttonOk",
    "m_buttonCancel",
};

TEST(KHServerOptionsForm, NamesTabOrderAndBuddies) {
    // Built without a name, the form has to call itself KHServerOptions; the next one shows that a
    // given name replaces that.
    Form unnamed;
    EXPECT_EQ(unnamed.objectName(), "KHServerOptions");
    Form form(nullptr, "Server Options");
    EXPECT_EQ(form.objectName(), "Server Options");
    // expandedTo takes the larger width and the larger height, so a font that needs more room than
    // 559 by 589 does not fail the test.
    EXPECT_EQ(form.size(), QSize(559, 589).expandedTo(form.minimumSizeHint()));

    // The named widgets in focus-chain order, from the tab pages on.
    std::vector<std::string> chain;
    QWidget* widget = form.m_tabOptions;
    // The focus chain is a ring that leads back to the tab widget, where the walk ends. The i == 0
    // test lets it begin there, and 400 steps bound it should the ring never return.
    for (int i = 0; i < 400 && (i == 0 || widget != form.m_tabOptions); ++i) {
        const std::string name = widget->objectName().toStdString();
        // Widgets in the chain that are not listed, such as those without a name, are passed over,
        // and a name counts only the first time it is met.
        if (std::find(kTabOrder.begin(), kTabOrder.end(), name) != kTabOrder.end() &&
            std::find(chain.begin(), chain.end(), name) == chain.end()) {
            chain.push_back(name);
        }
        widget = widget->nextInFocusChain();
    }
    EXPECT_EQ(chain, kTabOrder);

    EXPECT_EQ(form.m_labelServerlog->buddy(), form.m_comboServerLogLevel);
    EXPECT_EQ(form.m_labelNTLog->buddy(), form.m_comboNTLogLevel);
    EXPECT_TRUE(form.m_buttonOk->isDefault());
    const QStringList pages = {"Log", "Server", "Server Database", "LDAP", "Passwords"};
    // An assertion rather than an expectation, so a wrong page count ends the test before the loop
    // asks for the text of pages that are not there.
    ASSERT_EQ(form.m_tabOptions->count(), pages.size());
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(form.m_tabOptions->tabText(i), pages[i]);
    }
}

TEST(KHServerOptionsForm, TextsAgainLeaveTheListsAsTheyWere) {
    Form form;
    // Stands for an entry added at run time: setting the texts again must neither drop it nor
    // double it.
    form.m_comboServerLogLevel->addItem(QStringLiteral("Information"));
    form.languageChange();
    // The second call catches a list that is appended to instead of refilled, which would then
    // hold more than its 3 entries.
    form.languageChange();
    EXPECT_EQ(form.m_pcomboboxLDAPSupport->count(), 3);
    EXPECT_EQ(form.m_pcomboboxLDAPSupport->itemText(2), "Users must be retrieved from LDAP");
    EXPECT_EQ(form.m_comboServerLogLevel->count(), 1);
    EXPECT_EQ(form.m_comboNTLogLevel->count(), 0);
}

TEST(KHServerOptionsForm, FieldLimits) {
    Form form;
    form.show();
    for (QLineEdit* edit : {form.m_lineeditPassword, form.m_lineeditConfirmPassword}) {
        // Typed key by key, 33 characters against a limit of 32, so the last one has to be
        // refused.
        QTest::keyClicks(edit, QString(33, QLatin1Char('x')));
        EXPECT_EQ(edit->text().size(), 32);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    }
    EXPECT_EQ(form.m_spinboxPasswordExpiresDays->maximum(), 365);
    EXPECT_EQ(form.m_spinboxPasswordReuseDays->maximum(), 99);
    EXPECT_EQ(form.m_spinboxPasswordReuseDays->minimum(), 0);
    EXPECT_EQ(form.m_groupPasswordHistoryIds->checkedId(), 0);
    // The group's ids are 0 for no restriction, 1 for never reusing and 2 for a number of days.
    // Code that reads checkedId() depends on these numbers, whatever order the buttons stand in.
    EXPECT_EQ(form.m_groupPasswordHistoryIds->id(form.m_radioCannotReuseForDays), 2);
    form.m_radioCannotReuseEver->click();
    EXPECT_EQ(form.m_groupPasswordHistoryIds->checkedId(), 1);
    // The group is exclusive: clicking one button has to clear the one that was checked at the
    // start.
    EXPECT_FALSE(form.m_radioNoRestriction->isChecked());
}

}  // namespace kh_server_options_form_test

namespace kh_server_options_form_test {

// Leaving a numeric field puts a text its range refuses back in range; a
// blank validation period stays blank (it means the server's default).
TEST(KHServerOptionsForm, LeavingANumericFieldCorrectsItsText) {
    // Declared ahead of the dialog, so it exists before the dialog's constructor runs and outlives
    // its destructor.
    CNBMessageBoxRecorder boxes;
    CKHServerOptionsDlg dialog(nullptr, nullptr, 0);
    struct Case {
        QLineEdit* edit;
        const char* text;
        const char* after;
    } const cases[] = {
        {dialog.m_lineeditListenPort, "", "1"},
        {dialog.m_lineeditListenPort, "70000", "65535"},
        {dialog.m_lineeditMinLetter, "150", "99"},
        {dialog.m_peditLDAPAutoSyncFrequency, "0", "1"},
        {dialog.m_pRDBMSValidateConnectionEdit, "75", "60"},
        {dialog.m_pRDBMSValidateConnectionEdit, "", ""},
        {dialog.m_lineeditMinNumeric, "12", "12"},
    };
    // All cases share one dialog and run in order. The validation period is first corrected from
    // 75 to 60 and then blanked, so the blank case starts from a filled field.
    for (const Case& c : cases) {
        // setText does not consult the validator, which is how a text such as 70000 gets into the
        // field at all.
        c.edit->setText(QString::fromLatin1(c.text));
        QFocusEvent out(QEvent::FocusOut);
        // The event goes straight to the field, so the test needs no real keyboard focus.
        // sendEvent returns after the handlers have run, so the corrected text can be read at
        // once.
        QCoreApplication::sendEvent(c.edit, &out);
        EXPECT_EQ(c.edit->text(), c.after) << c.edit->objectName().toStdString() << " " << c.text;
    }
    // Without a document nothing loads, and OK stays off.
    EXPECT_FALSE(dialog.IsLoaded());
    EXPECT_FALSE(dialog.m_buttonOk->isEnabled());
}

}  // namespace kh_server_options_form_test
