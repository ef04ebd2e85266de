// The conversion confirmation and the help settings dialog without a
// server: the answer Yes keeps, the refused incomplete entry, the browse
// dialogs keeping a cancelled field, F1 opening nothing, the mnemonics, and
// the two stored values with their defaults.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_confirm_server_db_conversion_dlg.h"
#include "accountserver/admin/kh_help_settings_dlg.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "common/registry/nb_registry.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace kh_conversion_help_dlgs_test {

// Counts the pages asked for instead of opening them.
class CountingDoc : public CKHAdminDoc {
public:
    bool ShowHelp(const char* topic, QWidget*) override {
        m_topics.emplace_back(topic != nullptr ? topic : "");
        return true;
    }
    std::vector<std::string> m_topics;
};

class KHConversionHelpDlgsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.Ok()); }

    NBTempFolder m_folder;
    NBScopedEnv m_env{kNBRegistryUserEnv, m_folder.Root()};
};

TEST_F(KHConversionHelpDlgsTest, YesKeepsTheUseChoiceAndNoRejectsWhateverItIs) {
    struct Case {
        bool preset;
        bool toggle;
        const char* button;
        int result;
        bool useConverted;
    };
    const Case cases[] = {
        {true, false, "m_buttonYes", QDialog::Accepted, true},
        {false, false, "m_buttonYes", QDialog::Accepted, false},
        {true, true, "m_buttonYes", QDialog::Accepted, false},
        {false, true, "m_buttonYes", QDialog::Accepted, true},
        {true, false, "m_buttonNo", QDialog::Rejected, false},
        {false, true, "m_buttonNo", QDialog::Rejected, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.preset ? " preset" : "") +
                     (c.toggle ? " toggled" : ""));
        CKHConfirmServerDBConversionDlg confirm(nullptr, c.preset);
        auto* check = confirm.findChild<QCheckBox*>(QStringLiteral("m_checkUseNew"));
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->text().toStdString(), "Use the converted database ");
        EXPECT_EQ(check->isChecked(), c.preset);
        CNBScriptedModalRunner runner;
        runner.Queue([&](QDialog& dialog) {
            if (c.toggle) {
                check->click();
            }
            dialog.findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
        });
        EXPECT_EQ(confirm.exec(), c.result);
        EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Conversion Confirmation"});
        EXPECT_EQ(confirm.GetUseConverted(), c.useConverted);
    }
}

TEST_F(KHConversionHelpDlgsTest, OkRefusesAnEmptyFieldAndTakesBothPathsUnchecked) {
    struct Case {
        const char* browser;
        const char* helpDir;
        bool accepted;
    };
    const Case cases[] = {
        {"", "/usr/share/help", false},
        {"/usr/bin/browser", "", false},
        {"", "", false},
        // Neither path has to exist.
        {"/no/such/browser", "/no/such/folder", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.browser) + " | " + c.helpDir);
        CountingDoc doc;
        CKHHelpSettingsDlg settings(CNBString(c.browser), CNBString(c.helpDir), &doc, nullptr);
        CNBMessageBoxRecorder boxes;
        CNBScriptedModalRunner runner;
        bool stayedOpen = false;
        runner.Queue([&](QDialog& dialog) {
            dialog.findChild<QPushButton*>(QStringLiteral("m_ppushOk"))->click();
            stayedOpen = dialog.isVisible();
        });
        const int result = settings.exec();
        EXPECT_EQ(result, c.accepted ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(stayedOpen, !c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(boxes.Boxes().empty());
            EXPECT_EQ(std::string(settings.GetBrowserPath().GetText()), c.browser);
            EXPECT_EQ(std::string(settings.GetHelpDirectory().GetText()), c.helpDir);
        } else {
            ASSERT_EQ(boxes.Boxes().size(), 1U);
            EXPECT_EQ(boxes.Boxes()[0].text, "Input not completed.");
            EXPECT_EQ(boxes.Boxes()[0].caption, "Help Settings");
        }
        EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Help Settings"});
    }
}

TEST_F(KHConversionHelpDlgsTest, BrowseReplacesAFieldOnlyWithAChoiceAndF1OpensNothing) {
    CountingDoc doc;
    CKHHelpSettingsDlg settings(CNBString("/typed/browser"), CNBString("/typed/help"), &doc,
                                nullptr);
    nb_widget_input::ShowNow(&settings);
    CNBDesktopServicesRecorder desktop;
    // Cancelled: nothing queued answers empty.
    settings.m_ppushBrowserPath->click();
    settings.m_ppushHelpDir->click();
    EXPECT_EQ(settings.m_peditBrowserPath->text().toStdString(), "/typed/browser");
    EXPECT_EQ(settings.m_peditHelpDir->text().toStdString(), "/typed/help");
    desktop.QueueFileName(QStringLiteral("/chosen/browser"));
    settings.m_ppushBrowserPath->click();
    desktop.QueueFileName(QStringLiteral("/chosen/help"));
    settings.m_ppushHelpDir->click();
    EXPECT_EQ(settings.m_peditBrowserPath->text().toStdString(), "/chosen/browser");
    EXPECT_EQ(settings.m_peditHelpDir->text().toStdString(), "/chosen/help");
    ASSERT_EQ(desktop.m_fileDialogs.size(), 4U);
    EXPECT_EQ(desktop.m_fileDialogs[0].toStdString(), "Choose a browser | All Files (*.*)");
    EXPECT_EQ(desktop.m_fileDialogs[1].toStdString().rfind("Choose the Help Directory", 0), 0U);

    nb_widget_input::KeyClick(&settings, Qt::Key_F1);
    EXPECT_TRUE(doc.m_topics.empty());
    EXPECT_TRUE(desktop.m_helpTopics.empty());
}

TEST_F(KHConversionHelpDlgsTest, TheMnemonicsReachTheFieldsAndButtons) {
    CountingDoc doc;
    CKHHelpSettingsDlg settings(CNBString("/b"), CNBString("/h"), &doc, nullptr);
    EXPECT_EQ(settings.m_plabelBrowserPath->buddy(), settings.m_peditBrowserPath);
    EXPECT_EQ(settings.m_plabelHelpDir->buddy(), settings.m_peditHelpDir);
    const std::vector<std::pair<QWidget*, std::string>> texts = {
        {settings.m_plabelBrowserPath, "&Browser Path:"},
        {settings.m_plabelHelpDir, "&Help Directory:"},
        {settings.m_ppushBrowserPath, "B&rowse..."},
        {settings.m_ppushHelpDir, "Brow&se..."},
        {settings.m_ppushOk, "&OK"},
        {settings.m_ppushCancel, "&Cancel"},
    };
    for (const auto& [widget, text] : texts) {
        const QString shown = widget->property("text").toString();
        EXPECT_EQ(shown.toStdString(), text) << widget->objectName().toStdString();
    }
    // The tab order as the fields are read.
    std::vector<QWidget*> order;
    QWidget* next = settings.m_peditBrowserPath;
    for (int i = 0; i < 6; ++i) {
        order.push_back(next);
        next = next->nextInFocusChain();
        while (next->focusPolicy() == Qt::NoFocus) {
            next = next->nextInFocusChain();
        }
    }
    EXPECT_EQ(order,
              (std::vector<QWidget*>{settings.m_peditBrowserPath, settings.m_ppushBrowserPath,
                                     settings.m_peditHelpDir, settings.m_ppushHelpDir,
                                     settings.m_ppushOk, settings.m_ppushCancel}));
    EXPECT_GE(settings.width(), 496);
    EXPECT_GE(settings.height(), 151);
}

TEST_F(KHConversionHelpDlgsTest, TheStoredValuesDefaultAndComeBackAsWritten) {
    CNBString browser("left over");
    CNBString help;
    CKHHelpSettingsDlg::ReadStored(browser, help);
    EXPECT_STREQ(browser.GetText(), "");
    const std::string programHelp = QDir(QCoreApplication::applicationDirPath())
                                        .filePath(QStringLiteral("help"))
                                        .toStdString() +
                                    "/";
    EXPECT_EQ(std::string(help.GetText()), programHelp);

    ASSERT_TRUE(CKHHelpSettingsDlg::WriteStored(CNBString("/opt/browser"), CNBString("/srv/help")));
    CKHHelpSettingsDlg::ReadStored(browser, help);
    EXPECT_STREQ(browser.GetText(), "/opt/browser");
    EXPECT_STREQ(help.GetText(), "/srv/help");
    // As text values of the program's key.
    CNBRegistry registry(NBProgram::kAccountServerAdmin);
    registry.Load();
    CNBString value;
    ASSERT_TRUE(registry.GetValue("HelpDirectory", value, 0));
    EXPECT_STREQ(value.GetText(), "/srv/help");
}

}  // namespace kh_conversion_help_dlgs_test
