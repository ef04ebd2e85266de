// The logon, password change, scrollable message and default-password
// warning dialogs without a server: their widgets as the forms name them,
// the keyboard, and what the warnings report after each way out.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>

#include <functional>
#include <string>
#include <vector>

#include "accountserver/admin/kh_change_password_dlg.h"
#include "accountserver/admin/kh_confirm_default_passwd_dlg.h"
#include "accountserver/admin/kh_login_dlg.h"
#include "accountserver/admin/kh_scrollable_message_dlg.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "tests/support/scripted_modal_runner.h"

namespace kh_logon_forms_test {

// A miss is recorded as a non-fatal failure, because the ASSERT macros of Google Test need a
// function returning void, and null still comes back. A caller that reads several properties
// asserts on the pointer first.
template <class T>
T* Find(QWidget& dialog, const char* name) {
    T* found = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The widgets reached by Tab from the first one, until it comes back.
std::vector<std::string> TabChain(QWidget* first) {
    std::vector<std::string> chain;
    QWidget* widget = first;
    // The body runs before the first comparison, so the starting widget is listed once and the
    // walk ends when it comes round again. The limit of 20 names ends a walk whose ring never
    // leads back to the start.
    do {
        chain.push_back(widget->objectName().toStdString());
        widget = widget->nextInFocusChain();
        // Qt's focus chain also links widgets that take no Tab focus, such as labels, so they are
        // stepped over here. Testing for the first widget as well keeps this inner loop from
        // circling for ever when nothing else accepts Tab.
        while (widget != first && (widget->focusPolicy() & Qt::TabFocus) == 0) {
            widget = widget->nextInFocusChain();
        }
    } while (widget != first && chain.size() < 20);
    return chain;
}

// One label of the form. The buddy is the object name of the widget that the label's mnemonic
// moves the focus to.
struct SLabelCase {
    const char* label;
    const char* text;
    const char* buddy;
};

// The dialog is built with a null document and exec() is not called, so this covers what the
// constructor sets up; a constructor that used the document would break here.
TEST(KHLogonForms, TheLogonFormNamesItsWidgetsAndTabsInTheFormsOrder) {
    CKHLoginDlg dialog(nullptr, nullptr);
    EXPECT_EQ(dialog.objectName(), "Keyholm Login");
    EXPECT_EQ(dialog.windowTitle(), "Keyholm Login");
    EXPECT_TRUE(dialog.isModal());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    // Lower bounds rather than exact sizes, since fonts and styles may need more room than the
    // form asks for.
    EXPECT_GE(dialog.width(), 414);
    EXPECT_GE(dialog.height(), 210);
    for (const SLabelCase& row :
         {SLabelCase{"m_labelServer", "&Server:", "m_comboServer"},
          SLabelCase{"m_labelUsername", "&Username:", "m_lineeditUsername"},
          SLabelCase{"m_labelPassword", "&Password:", "m_lineeditPassword"}}) {
        auto* label = Find<QLabel>(dialog, row.label);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), row.text);
        // Fatal, because the next line reads through the buddy pointer.
        ASSERT_NE(label->buddy(), nullptr) << row.label;
        EXPECT_EQ(label->buddy()->objectName(), row.buddy);
        EXPECT_EQ(label->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    }
    struct SButtonCase {
        const char* name;
        const char* text;
        bool isDefault;
    };
    for (const SButtonCase& row :
         {SButtonCase{"m_buttonSetup", "S&etup", false}, SButtonCase{"m_buttonHelp", "Help", false},
          SButtonCase{"m_buttonConnect", "&Connect", true},
          SButtonCase{"m_buttonCancel", "Cancel", false}}) {
        auto* button = Find<QPushButton>(dialog, row.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), row.text);
        // Connect is the one default button in the table; the Return key test below depends on
        // that.
        EXPECT_EQ(button->isDefault(), row.isDefault) << row.name;
        EXPECT_GE(button->minimumWidth(), 80);
        EXPECT_GE(button->minimumHeight(), 25);
    }
    EXPECT_FALSE(Find<QComboBox>(dialog, "m_comboServer")->isEditable());
    EXPECT_EQ(Find<QLineEdit>(dialog, "m_lineeditPassword")->echoMode(), QLineEdit::Password);
    ASSERT_NE(Find<QLabel>(dialog, "m_labelConnectBanner"), nullptr);
    // A pixmap that failed to load would report 0 by 0, so the size also proves that the banner is
    // there.
    EXPECT_EQ(dialog.m_labelConnectBanner->pixmap().size(), QSize(412, 72));
    // The walk starts at the user name, where typing begins, so the server combo and Setup appear
    // last: after Cancel the ring wraps to them and then closes at the user name.
    EXPECT_EQ(TabChain(dialog.m_lineeditUsername),
              (std::vector<std::string>{"m_lineeditUsername", "m_lineeditPassword", "m_buttonHelp",
                                        "m_buttonConnect", "m_buttonCancel", "m_comboServer",
                                        "m_buttonSetup"}));
}

// Sends real key events, so the dialog has to be shown and the user name focused first.
TEST(KHLogonForms, ReturnInTheLogonPressesConnectAndEscapeRejects) {
    CKHLoginDlg dialog(nullptr, nullptr);
    nb_widget_input::ShowNow(&dialog);
    dialog.m_lineeditUsername->setFocus();
    QSignalSpy connect(dialog.m_buttonConnect, &QPushButton::clicked);
    nb_widget_input::KeyClick(dialog.m_lineeditUsername, Qt::Key_Return);
    // Exactly one click is expected: the dialog overrides keyPressEvent, and a Return handled both
    // there and by QDialog's default button would count 2.
    EXPECT_EQ(connect.count(), 1);
    // The press of Connect must leave the dialog open, otherwise the Escape below would have
    // nothing to close.
    EXPECT_TRUE(dialog.isVisible());
    nb_widget_input::KeyClick(dialog.m_lineeditUsername, Qt::Key_Escape);
    // Visibility is the stronger proof here, because result() of a dialog that was never finished
    // is 0 too, the same as Rejected.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// No document is passed, so the comparison of the two entries has to come before any use of the
// connection.
TEST(KHLogonForms, TheChangeRefusesTwoDifferentPasswordsBeforeAnythingIsSent) {
    // Catches the error box, so that the click on OK returns instead of waiting in a modal box.
    CNBMessageBoxRecorder boxes;
    CKHChangePasswordDlg dialog(nullptr, nullptr, "Administrator");
    EXPECT_EQ(dialog.objectName(), "Change Password");
    EXPECT_EQ(dialog.windowTitle(), "Change Password");
    EXPECT_EQ(dialog.textLabel3->text(), "New Password:");
    EXPECT_EQ(dialog.textLabel2->text(), "Confirm Password:");
    EXPECT_EQ(dialog.m_lineeditNewPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.m_lineeditConfirmPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dialog.m_buttonOK->isDefault());
    EXPECT_GE(dialog.width(), 380);
    nb_widget_input::ShowNow(&dialog);
    // Only the letter case differs: still two passwords.
    dialog.m_lineeditNewPassword->setText("Harbour7");
    dialog.m_lineeditConfirmPassword->setText("harbour7");
    dialog.m_buttonOK->click();
    // Fatal, since the lines below index the first box.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Passwords must match.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Change Password");
    // The style joins button and icon bits; the mask leaves the icon bits to compare.
    EXPECT_EQ(boxes.Boxes()[0].style & kMbIconMask, kMbIconStop);
    // A refusal keeps the dialog open so that the entries can be corrected; it takes Cancel to
    // leave it.
    EXPECT_TRUE(dialog.isVisible());
    dialog.m_buttonCancel->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(KHLogonForms, TheScrollableMessageShowsTheTextAsItIs) {
    CKHScrollableMessageDlg dialog(nullptr);
    EXPECT_EQ(dialog.m_pOKBtn->text(), "&OK");
    EXPECT_EQ(dialog.m_pHelpBtn->text(), "&Help");
    EXPECT_FALSE(dialog.isModal());
    // The tags and the line break are the point of this text: read as HTML, the bold tags would
    // vanish from toPlainText() and the comparison would fail.
    const QString text = QStringLiteral("Table <b>USERS</b> created.\nTable LOG created.");
    dialog.Setup(nullptr, text, QStringLiteral("Server Database Table Creation Failed"),
                 "CreateRDBMS.html");
    EXPECT_EQ(dialog.m_pEdit->toPlainText(), text);
    EXPECT_EQ(dialog.windowTitle(), "Server Database Table Creation Failed");
    // Null strings and a null page mean "leave as it is": the text and title of the first call
    // must survive the second.
    dialog.Setup(nullptr, QString(), QString(), nullptr);
    EXPECT_EQ(dialog.m_pEdit->toPlainText(), text);
    EXPECT_EQ(dialog.windowTitle(), "Server Database Table Creation Failed");
    CNBScriptedModalRunner runner;
    // The step is queued before exec(), which blocks; it runs while the dialog is up and must
    // close it, or exec() would not return by itself.
    runner.Queue([](QDialog& shown) {
        // Without a document Help opens nothing and leaves it open.
        Find<QPushButton>(shown, "m_pHelpBtn")->click();
        EXPECT_TRUE(shown.isVisible());
        Find<QPushButton>(shown, "m_pOKBtn")->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(runner.LeftOpen(), 0);
}

// One way out of a warning: how it is left and whether the box was checked.
struct SWarningCase {
    // Goes into the trace, so that a failure names its row.
    const char* name;
    bool check;
    // Closes the dialog from inside its modal loop.
    std::function<void(QDialog&)> leave;
    int result;
    // The expected m_bAskAgain afterwards. In each row it is the opposite of check, whatever the
    // result is.
    bool askAgain;
};

// Works for dialog classes that share the widget names, the m_bAskAgain flag and a constructor
// taking a parent; the object name, warning text and least size are what differ.
template <class Dialog>
void RunWarningCases(const char* objectName, const char* warning, const QSize& formSize) {
    // Builds a way out that presses the named button. The inner lambda keeps a copy of the
    // pointer, which is valid later because the names are string literals.
    const auto click = [](const char* button) {
        return [button](QDialog& shown) { Find<QPushButton>(shown, button)->click(); };
    };
    // Sends the key to whichever widget has the focus at that moment, so the step below has to
    // settle the focus first.
    const auto key = [](int code) {
        return [code](QDialog& shown) { nb_widget_input::KeyClick(shown.focusWidget(), code); };
    };
    const std::vector<SWarningCase> cases = {
        {"Yes", false, click("m_ppushYes"), QDialog::Accepted, true},
        {"Yes, checked", true, click("m_ppushYes"), QDialog::Accepted, false},
        {"No", false, click("m_ppushNo"), QDialog::Rejected, true},
        {"No, checked", true, click("m_ppushNo"), QDialog::Rejected, false},
        {"Return, checked", true, key(Qt::Key_Return), QDialog::Accepted, false},
        {"Escape, checked", true, key(Qt::Key_Escape), QDialog::Rejected, false},
        {"the close box, checked", true, [](QDialog& shown) { shown.close(); }, QDialog::Rejected,
         false},
        {"the close box", false, [](QDialog& shown) { shown.close(); }, QDialog::Rejected, true},
    };
    for (const SWarningCase& row : cases) {
        SCOPED_TRACE(std::string(objectName) + ": " + row.name);
        // A new dialog for each row, so that no check mark or flag carries over from the row
        // before.
        Dialog dialog(nullptr);
        EXPECT_EQ(dialog.objectName(), objectName);
        EXPECT_EQ(dialog.windowTitle(), "Keyholm Admin Utility");
        EXPECT_EQ(dialog.m_plabelDescription->text(), warning);
        EXPECT_EQ(dialog.m_pcheckNotAskAgain->text(), "Don't ask me about this again");
        EXPECT_FALSE(dialog.m_pcheckNotAskAgain->isChecked());
        EXPECT_EQ(dialog.m_ppushYes->text(), "&Yes");
        EXPECT_EQ(dialog.m_ppushNo->text(), "&No");
        EXPECT_TRUE(dialog.m_ppushYes->isDefault());
        EXPECT_TRUE(dialog.isModal());
        // Equal minimum and maximum sizes mean that the user can't resize the warning.
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
        EXPECT_GE(dialog.width(), formSize.width());
        EXPECT_GE(dialog.height(), formSize.height());
        // The flag starts true, so a false after exec() can come from the checked box alone.
        EXPECT_TRUE(dialog.m_bAskAgain);
        CNBScriptedModalRunner runner;
        // Capturing the row by reference is sound because exec() runs the step within this pass of
        // the loop.
        runner.Queue([&row](QDialog& shown) {
            if (row.check) {
                Find<QCheckBox>(shown, "m_pcheckNotAskAgain")->setChecked(true);
            }
            // Moving the focus to No and then to Yes makes sure that it ends on Yes by a real
            // change, even if Yes had it already. Return then accepts, and the key rows have a
            // focused widget to send to.
            Find<QPushButton>(shown, "m_ppushNo")->setFocus();
            Find<QPushButton>(shown, "m_ppushYes")->setFocus();
            row.leave(shown);
        });
        EXPECT_EQ(dialog.exec(), row.result);
        EXPECT_EQ(dialog.m_bAskAgain, row.askAgain);
        EXPECT_EQ(runner.LeftOpen(), 0);
    }
}

// Runs the same eight rows for both warnings. The size passed is the least one, as the dialog may
// be larger.
TEST(KHLogonForms, AWarningReportsTheCheckedBoxWhateverTheAnswer) {
    RunWarningCases<CKHConfirmDefaultAdminPasswdDlg>(
        "ConfirmDefaultAdminPasswd", ConfirmDefaultAdminPasswd::kWarning, QSize(322, 165));
    RunWarningCases<CKHConfirmDefaultCommPasswdDlg>(
        "ConfirmDefaultCommPasswd", ConfirmDefaultCommPasswd::kWarning, QSize(388, 187));
}

}  // namespace kh_logon_forms_test
