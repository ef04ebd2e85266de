// Folder-name rules by the server's operating system, and the project
// set-up dialog's own rules with an OS type given by hand (no server).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <string>
#include <vector>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "model/serverdb/rdbms_connection.h"
#include "serveradmin/projects/db_set_dlg.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_db_set_dlg_test {

// A bare folder name refuses two characters more than a path: the backslash and the colon, both of
// which a full path such as C:\Projects\Demo needs.
constexpr char kWindowsNameChars[] = "\\ / : * ? \" < > |";
constexpr char kWindowsPathChars[] = "/ * ? \" < > |";

// One row of the rule table. What listed holds depends on os and pathsAllowed and not on text, so
// a row whose text is valid still carries the list for its server.
struct PathCase {
    uint16_t os;
    bool pathsAllowed;
    const char* text;
    bool valid;
    // The refused characters the message lists; empty: no message.
    const char* listed;
};

// Runs the check and the message for each row, and the two are independent: "Demo" is valid, yet
// asking for the message still lists the nine Windows characters. The OS type is written straight
// into the dialog, so no server is asked.
TEST(DBManageBaseDlgTest, PathRulesAndTheirMessageByOSType) {
    const std::vector<PathCase> cases = {
        // Windows: a bare folder name refuses the separators and the colon.
        {1, false, "a:b", false, kWindowsNameChars},
        {1, false, "C:\\Projects\\Demo", false, kWindowsNameChars},
        {1, false, "a*b", false, kWindowsNameChars},
        {1, false, "a/b", false, kWindowsNameChars},
        {1, false, "Demo", true, kWindowsNameChars},
        {1, true, "a:b", true, kWindowsPathChars},
        {1, true, "C:\\Projects\\Demo", true, kWindowsPathChars},
        {1, true, "a*b", false, kWindowsPathChars},
        {1, true, "a/b", false, kWindowsPathChars},
        // Nothing reported counts as Windows.
        {0, false, "a:b", false, kWindowsNameChars},
        {0, true, "a|b", false, kWindowsPathChars},
        // Mac OS X: only the slash, and nothing with full paths allowed.
        {2, false, "a:b", true, "/"},
        {2, false, "C:\\Projects\\Demo", true, "/"},
        {2, false, "a*b", true, "/"},
        {2, false, "a/b", false, "/"},
        {2, true, "a/b", true, ""},
        // Linux and Solaris follow the Mac OS X rule: a slash would make the
        // folder name a path.
        {4, false, "a:b", true, "/"},
        {4, false, "C:\\Projects\\Demo", true, "/"},
        {4, false, "a*b", true, "/"},
        {4, false, "a/b", false, "/"},
        {4, true, "a/b", true, ""},
        {4, true, "a*b", true, ""},
        {3, false, "a/b", false, "/"},
        {3, true, "/srv/projects/Demo", true, ""},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.os) + (c.pathsAllowed ? " paths " : " names ") + c.text);
        CDBSetDlg dlg(nullptr);
        dlg.m_nServerOSType = c.os;
        dlg.SetPathsAllowed(c.pathsAllowed ? 1 : 0);
        // IsValidPathText takes no argument and judges m_strBuffer, so the text has to be put
        // there before the call.
        dlg.m_strBuffer = c.text;
        EXPECT_EQ(dlg.IsValidPathText(), c.valid);

        // Created after the check, so the texts it holds come from ShowInvalidCharsMessage alone.
        CNBMessageBoxRecorder boxes;
        dlg.ShowInvalidCharsMessage(CDBSetDlg::kDirectoryFormat);
        // Where no character is refused, as on type 4 with paths allowed, there is nothing to list
        // and no box may appear.
        if (*c.listed == '\0') {
            EXPECT_TRUE(boxes.Texts().empty());
        } else {
            const std::string expected =
                std::string(
                    "The directory name cannot contain any of the following "
                    "characters:\n\t") +
                c.listed;
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{expected});
        }
    }
}

// Refused characters are dropped and nothing is put in their place, so on Windows the nine of them
// between a and i leave "abcdefghi". On type 4 just the slash goes and the star stays. With paths
// allowed, "My/Project" comes back unchanged.
TEST(DBManageBaseDlgTest, FolderNameCleaning) {
    const struct {
        uint16_t os;
        bool pathsAllowed;
        const char* typed;
        const char* cleaned;
    } cases[] = {
        {1, false, "My/Project", "MyProject"},   {1, false, "a\\b:c*d?e\"f<g>h|i", "abcdefghi"},
        {1, true, "My/Project", "My/Project"},   {2, false, "My/Pro:ject", "MyPro:ject"},
        {4, false, "My/Project*", "MyProject*"}, {4, true, "My/Project", "My/Project"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The cleaning changes its argument in place, so each row works on a string of its own.
        CNBString text(c.typed);
        CDBManageBaseDlg::RemoveInvalidChars(text, c.os, c.pathsAllowed);
        EXPECT_STREQ(text.GetText(), c.cleaned);
    }
}

// Gives the dialog tests one connection, a recorder for message boxes and helpers that reach
// controls by id. The dialogs are locals of the test bodies, so they are gone before
// m_connections, to which they keep a pointer.
class DBSetDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* odbc = new CNBDbRDBMSConnection;
        // The tests pick the connection by this id, and expect the same 7 in m_nConnectionId after
        // OK.
        odbc->SetRecordID(7);
        odbc->m_strDataSource = "nimbra_pg";
        odbc->m_strUserName = "nimbra";
        m_connections.AddItem(odbc);
    }

    // The dialog shown by DoModal, driven by step, with the OS type given.
    int32_t Show(CDBSetDlg& dlg, const std::function<void(QDialog&)>& step,
                 uint16_t os = CDBManageBaseDlg::kOSWindows) {
        // Set before DoModal because the name checks depend on it. With no application given to
        // the dialog, the value must still stand when OK is pressed: the refusal row with type 4
        // expects the slash alone to be listed.
        dlg.m_nServerOSType = os;
        CNBScriptedModalRunner runner;
        // DoModal returns when the showing is over, so the step has to be queued first. Steps that
        // press no button, such as those that just read a list, leave it to the runner to end the
        // showing.
        runner.Queue(step);
        return dlg.DoModal();
    }
    // The id must belong to a line edit. For a control of another class qobject_cast gives null,
    // and the callers use the result unchecked; the same holds for the two helpers below.
    static QLineEdit* Edit(QDialog& dlg, int32_t id) {
        return qobject_cast<QLineEdit*>(NBFindControl(&dlg, id));
    }
    static QCheckBox* Check(QDialog& dlg, int32_t id) {
        return qobject_cast<QCheckBox*>(NBFindControl(&dlg, id));
    }
    static CNBDropdownDataMenu* Menu(QDialog& dlg, int32_t id) {
        return qobject_cast<CNBDropdownDataMenu*>(NBFindControl(&dlg, id));
    }
    // click() runs the connected slots before it returns, so a step can look at messages and at
    // the dialog's visibility right after this call.
    static void Ok(QDialog& dlg) {
        qobject_cast<QPushButton*>(NBFindControl(&dlg, CDBSetDlg::kIdOkButton))->click();
    }
    // Stands in for tabbing out of the field. setText sends no focus event, and sendEvent delivers
    // this one directly, so what the dialog does on leaving is finished when the call returns.
    static void Leave(QWidget* field) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field, &out);
    }
    // The texts come in the menu's own order, so comparing them checks order and count as well as
    // content.
    static std::vector<std::string> Items(CNBDropdownDataMenu* menu) {
        std::vector<std::string> items;
        for (int i = 0; i < menu->count(); ++i) {
            items.push_back(NBFromQString(menu->itemText(i)).GetText());
        }
        return items;
    }

    CNBDbRDBMSConnectionList m_connections;
    CNBMessageBoxRecorder m_boxes;
};

// Covers both sides of the filling in one showing: the directory starts empty and is filled, while
// the project name starts as "Kept" and must survive.
TEST_F(DBSetDlgTest, DescriptionLeftFillsEmptyNameAndDirectoryCleaned) {
    CDBSetDlg dlg(nullptr);
    dlg.SetConnections(&m_connections);
    dlg.GetProject().m_strProjectName = "Kept";
    const int32_t result = Show(dlg, [](QDialog& shown) {
        QLineEdit* description = Edit(shown, CDBSetDlg::kIdDescription);
        description->setText(QStringLiteral("My/Project"));
        Leave(description);
        EXPECT_EQ(Edit(shown, CDBSetDlg::kIdDirectory)->text(), QStringLiteral("MyProject"));
        // A name already there stays.
        EXPECT_EQ(Edit(shown, CDBSetDlg::kIdProjectName)->text(), QStringLiteral("Kept"));
        Ok(shown);
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(m_boxes.Texts().empty());
    // Cleaning applies to the filled-in copy; the description itself keeps its slash.
    EXPECT_STREQ(dlg.GetProject().m_strDescription.GetText(), "My/Project");
    EXPECT_STREQ(dlg.GetProject().m_strDirectory.GetText(), "MyProject");
    // The step never touches the type, so this is the type a new record gets when nothing is
    // chosen.
    EXPECT_EQ(dlg.GetProject().m_nProjectType, CNBDbProject::kNativeProject);
}

// "Demo. . " ends in a mixed run of periods and blanks, and the whole run goes, giving "Demo". The
// description keeps its two trailing blanks, which shows that trimming is a rule of the directory
// and not of each text field.
TEST_F(DBSetDlgTest, DirectoryLosesTrailingPeriodsAndBlanksOtherTextsAsTyped) {
    CDBSetDlg dlg(nullptr);
    const int32_t result = Show(dlg, [](QDialog& shown) {
        Edit(shown, CDBSetDlg::kIdDescription)->setText(QStringLiteral("Demo  "));
        Edit(shown, CDBSetDlg::kIdDirectory)->setText(QStringLiteral("Demo. . "));
        Ok(shown);
    });
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(dlg.GetProject().m_strDirectory.GetText(), "Demo");
    EXPECT_STREQ(dlg.GetProject().m_strDescription.GetText(), "Demo  ");
}

// Each row must give exactly one message and leave the dialog open. The rows for "a:b" and "a*b"
// also show that allowing paths changes both the wording, from directory name to path name, and
// the characters listed.
TEST_F(DBSetDlgTest, RefusalsStopAtTheFirstAndKeepTheDialogOpen) {
    const struct {
        const char* description;
        const char* directory;
        uint16_t os;
        uint8_t pathsAllowed;
        const char* refusal;
    } cases[] = {
        {"", "Demo", 1, 0, "You must enter a description."},
        {" Demo", "Demo", 1, 0, "The first character of the description cannot be a space."},
        {"Demo", "", 1, 0, "You must enter a directory name."},
        {"Demo", "a:b", 1, 0,
         "The directory name cannot contain any of the following characters:\n\t\\ / : * ? \" < > "
         "|"},
        {"Demo", "a*b", 1, 1,
         "The path name cannot contain any of the following characters:\n\t/ * ? \" < > |"},
        {"Demo", "a/b", 4, 0,
         "The directory name cannot contain any of the following "
         "characters:\n\t/"},
        {"Demo", " Demo", 1, 0, "The first character of the directory name cannot be a space."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.description) + "|" + c.directory);
        // A recorder for each row keeps the messages of earlier rows out of the comparison, even
        // though the fixture's m_boxes is alive too.
        CNBMessageBoxRecorder boxes;
        CDBSetDlg dlg(nullptr);
        dlg.SetPathsAllowed(c.pathsAllowed);
        bool open = false;
        Show(
            dlg,
            [&](QDialog& shown) {
                Edit(shown, CDBSetDlg::kIdDescription)->setText(QString::fromLatin1(c.description));
                Edit(shown, CDBSetDlg::kIdDirectory)->setText(QString::fromLatin1(c.directory));
                Ok(shown);
                // Read inside the step, right after OK: once the showing has ended the dialog is
                // hidden whatever the check decided.
                open = shown.isVisible();
            },
            c.os);
        EXPECT_TRUE(open);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.refusal});
    }
}

// A list with no entries must hide the RDBMS choice, since such a project could not be given a
// connection.
TEST_F(DBSetDlgTest, TypeListOffersRDBMSOnlyWithConnections) {
    CNBDbRDBMSConnectionList none;
    for (const CNBDbRDBMSConnectionList* list : {&none, &m_connections}) {
        CDBSetDlg dlg(nullptr);
        dlg.SetConnections(list);
        std::vector<std::string> types;
        // The texts are copied out during the showing and compared after it, when the expected
        // list is chosen by the address of the connection list.
        Show(dlg, [&](QDialog& shown) { types = Items(Menu(shown, CDBSetDlg::kIdProjectType)); });
        if (list == &none) {
            EXPECT_EQ(types, std::vector<std::string>{"Nimbra Pro Native"});
        } else {
            EXPECT_EQ(types, (std::vector<std::string>{"Nimbra Pro Native", "RDBMS"}));
        }
    }
}

// The type set in the record decides the single entry offered. With RDBMS there, the native choice
// is missing and the directory and compacting controls are hidden.
TEST_F(DBSetDlgTest, TemplateOffersOnlyItsOwnType) {
    CDBSetDlg dlg(nullptr);
    dlg.SetMode(CDBSetDlg::kModeCreateFromTemplate);
    dlg.SetConnections(&m_connections);
    dlg.GetProject().m_nProjectType = CNBDbProject::kRDBMSProject;
    dlg.GetProject().m_nConnectionId = 7;
    Show(dlg, [](QDialog& shown) {
        EXPECT_EQ(shown.windowTitle(), QStringLiteral("Create Project From Template"));
        EXPECT_EQ(Items(Menu(shown, CDBSetDlg::kIdProjectType)), std::vector<std::string>{"RDBMS"});
        EXPECT_EQ(Items(Menu(shown, CDBSetDlg::kIdConnection)),
                  std::vector<std::string>{"nimbra_pg - nimbra"});
        // A child widget counts as visible only while its dialog is shown, so these checks have to
        // stand inside the step.
        EXPECT_TRUE(NBFindControl(&shown, CDBSetDlg::kIdProjectName)->isVisible());
        EXPECT_FALSE(NBFindControl(&shown, CDBSetDlg::kIdDirectory)->isVisible());
        EXPECT_FALSE(NBFindControl(&shown, CDBSetDlg::kIdCompactAlways)->isVisible());
    });
}

// Switches the type during the showing, then presses OK twice: first with no project name, then
// with one. The single message expected at the end proves that the second press was accepted.
TEST_F(DBSetDlgTest, RDBMSProjectTakesConnectionAndNameAsDirectory) {
    CDBSetDlg dlg(nullptr);
    dlg.SetConnections(&m_connections);
    const int32_t result = Show(dlg, [](QDialog& shown) {
        // Choosing the type must change the visible controls at once. The list of available
        // projects stays hidden because the dialog is creating a project and not adding one.
        Menu(shown, CDBSetDlg::kIdProjectType)->SelectId(CNBDbProject::kRDBMSProject);
        EXPECT_TRUE(NBFindControl(&shown, CDBSetDlg::kIdProjectName)->isVisible());
        EXPECT_FALSE(NBFindControl(&shown, CDBSetDlg::kIdAvailableProjects)->isVisible());
        Menu(shown, CDBSetDlg::kIdConnection)->SelectId(7);
        EXPECT_EQ(qobject_cast<QLabel*>(NBFindControl(&shown, CDBSetDlg::kIdDataSource))->text(),
                  QStringLiteral("nimbra_pg"));
        Edit(shown, CDBSetDlg::kIdDescription)->setText(QStringLiteral("Pg"));
        Ok(shown);
        // The name is refused empty, then taken.
        EXPECT_TRUE(shown.isVisible());
        Edit(shown, CDBSetDlg::kIdProjectName)->setText(QStringLiteral("PgDemo. "));
        Ok(shown);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"You must enter a project name."});
    const CNBDbProject& project = dlg.GetProject();
    EXPECT_EQ(project.m_nProjectType, CNBDbProject::kRDBMSProject);
    EXPECT_EQ(project.m_nConnectionId, 7);
    EXPECT_STREQ(project.m_connection.m_strDataSource.GetText(), "nimbra_pg");
    // One typed text ends up in two fields: the name keeps "PgDemo. " as typed, while the
    // directory loses the trailing period and blank and becomes "PgDemo".
    EXPECT_STREQ(project.m_strProjectName.GetText(), "PgDemo. ");
    EXPECT_STREQ(project.m_strDirectory.GetText(), "PgDemo");
}

// When editing, where a project is stored is fixed, while its description, notes and switches can
// change. The directory therefore has to come back as it went in.
TEST_F(DBSetDlgTest, EditKeepsStorageAndLocationButNotSettings) {
    CDBSetDlg dlg(nullptr);
    dlg.SetMode(CDBSetDlg::kModeEdit);
    dlg.SetConnections(&m_connections);
    // A reference into the dialog, so the expectations after the showing read the record that OK
    // filled.
    CNBDbProject& project = dlg.GetProject();
    project.m_strDescription = "Default";
    project.m_strDirectory = "Default";
    project.m_bCompactAlways = true;
    // Both flags are set on purpose: the dialog cannot express that pair and must show the second
    // one cleared and disabled.
    project.m_bCompactOnce = true;
    const int32_t result = Show(dlg, [](QDialog& shown) {
        EXPECT_EQ(shown.windowTitle(), QStringLiteral("Edit Project"));
        for (const int32_t id : {CDBSetDlg::kIdProjectType, CDBSetDlg::kIdDirectory,
                                 CDBSetDlg::kIdConnection, CDBSetDlg::kIdProjectName}) {
            EXPECT_FALSE(NBFindControl(&shown, id)->isEnabled()) << id;
        }
        for (const int32_t id : {CDBSetDlg::kIdDescription, CDBSetDlg::kIdActive,
                                 CDBSetDlg::kIdNotes, CDBSetDlg::kIdCompactAlways}) {
            EXPECT_TRUE(NBFindControl(&shown, id)->isEnabled()) << id;
        }
        // Always compacting leaves no room for once.
        QCheckBox* once = Check(shown, CDBSetDlg::kIdCompactOnce);
        EXPECT_FALSE(once->isChecked());
        EXPECT_FALSE(once->isEnabled());
        // The clicks go through each transition: always off frees once, always on again clears the
        // ticked once, and the last two clicks leave always off and once on, which is what the
        // record must hold.
        Check(shown, CDBSetDlg::kIdCompactAlways)->click();
        EXPECT_TRUE(once->isEnabled());
        once->click();
        Check(shown, CDBSetDlg::kIdCompactAlways)->click();
        EXPECT_FALSE(once->isChecked());
        EXPECT_FALSE(once->isEnabled());
        Check(shown, CDBSetDlg::kIdCompactAlways)->click();
        once->click();
        Check(shown, CDBSetDlg::kIdActive)->click();
        Edit(shown, CDBSetDlg::kIdDescription)->setText(QStringLiteral("Renamed"));
        Ok(shown);
    });
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(project.m_strDescription.GetText(), "Renamed");
    EXPECT_STREQ(project.m_strDirectory.GetText(), "Default");
    EXPECT_FALSE(project.m_bActive);
    EXPECT_FALSE(project.m_bCompactAlways);
    EXPECT_TRUE(project.m_bCompactOnce);
}

// The edit control works with bare line feeds, so "\r\n" is turned into "\n" on loading and back
// on OK. Without the way back, saving untouched notes would change them.
TEST_F(DBSetDlgTest, NotesKeepTheirLineEnds) {
    CDBSetDlg dlg(nullptr);
    dlg.SetMode(CDBSetDlg::kModeEdit);
    dlg.GetProject().m_strDescription = "Default";
    dlg.GetProject().m_strDirectory = "Default";
    dlg.GetProject().m_strNotes = "First\r\nSecond";
    Show(dlg, [](QDialog& shown) {
        auto* notes = qobject_cast<QPlainTextEdit*>(NBFindControl(&shown, CDBSetDlg::kIdNotes));
        EXPECT_EQ(notes->toPlainText(), QStringLiteral("First\nSecond"));
        Ok(shown);
    });
    EXPECT_STREQ(dlg.GetProject().m_strNotes.GetText(), "First\r\nSecond");
}

// The second showing of the same dialog gets no new values, so whatever it displays was stored by
// the first OK and loaded again. The web login box starts ticked, hence one click leaves it off.
TEST_F(DBSetDlgTest, ShownAgainKeepsWhatWasTyped) {
    CDBSetDlg dlg(nullptr);
    dlg.SetConnections(&m_connections);
    Show(dlg, [](QDialog& shown) {
        Edit(shown, CDBSetDlg::kIdDescription)->setText(QStringLiteral("Demo"));
        Edit(shown, CDBSetDlg::kIdDirectory)->setText(QStringLiteral("DemoDir"));
        Check(shown, CDBSetDlg::kIdWebLogin)->click();
        Ok(shown);
    });
    // As the Projects window does after the server refused it.
    Show(dlg, [](QDialog& shown) {
        EXPECT_EQ(Edit(shown, CDBSetDlg::kIdDescription)->text(), QStringLiteral("Demo"));
        EXPECT_EQ(Edit(shown, CDBSetDlg::kIdDirectory)->text(), QStringLiteral("DemoDir"));
        EXPECT_FALSE(Check(shown, CDBSetDlg::kIdWebLogin)->isChecked());
    });
}

}  // namespace nb_db_set_dlg_test
