// The three host add-ins driven by the test host's objects: Developer
// Studio's commands and events, the two toolbar hosts' toolbar, buttons,
// clicks and the toolbar's place in the profile.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "addins/addin_classes.h"
#include "addins/addin_operations.h"
#include "addins/addin_options.h"
#include "addins/addin_toolbar.h"
#include "addins/devstudio_addin.h"
#include "addins/dotnet_addin.h"
#include "addins/vb_addin.h"
#include "platform/registry/key_store.h"
#include "tests/addin_host/addin_host.h"
#include "tests/addin_host/host_objects.h"

namespace nb_host_addins_test {

// The operations the add-ins ask for, recorded with what the host showed
// while each ran.
class CRecordedOperations : public CNBAddInOperations {
public:
    // Installs the recorder as the object NBAddInOperations() hands to the add-ins. The destructor
    // takes it out again, so that no later call reaches a recorder that is gone.
    CRecordedOperations() { NBSetAddInOperations(this); }
    ~CRecordedOperations() override { NBSetAddInOperations(nullptr); }
    void Connect() override { Ran("Connect"); }
    void DisconnectFromServer() override { Ran("DisconnectFromServer"); }
    void OpenDefectList() override { Ran("OpenDefectList"); }
    void AddDefect() override { Ran("AddDefect"); }
    void OpenTaskList() override { Ran("OpenTaskList"); }
    void AddTask() override { Ran("AddTask"); }
    void EditAddInOptions(const std::string& path, int32_t type) override {
        // The parts are joined by single blanks, so an empty path shows as two blanks in a row, as
        // in "EditAddInOptions  1".
        Ran("EditAddInOptions " + path + " " + std::to_string(type));
    }
    void OnWorkspaceOpened(const std::string& path, int32_t type) override {
        Ran("OnWorkspaceOpened " + path + " " + std::to_string(type));
    }
    void ShowAbout() override { Ran("ShowAbout"); }

    std::vector<std::string> m_ran;
    // Runs inside each operation, as a modal window would let the host do.
    std::function<void()> m_during;

private:
    void Ran(const std::string& what) {
        // Recorded before m_during runs, so the entry is there even when m_during throws. The
        // exception test counts on that.
        m_ran.push_back(what);
        if (m_during) {
            m_during();
        }
    }
};

// Stands in for the class lookup by calling the creating functions directly, without an outer
// object. An id that is neither Developer Studio's nor .NET's gives the Visual Basic add-in.
int32_t CreateDirect(const char* progId, IUnknown** object) {
    const std::string id = progId;
    void** out = reinterpret_cast<void**>(object);
    if (id == kDevStudioProgId) {
        return NBCreateDevStudioAddIn(nullptr, IID_IUnknown, out);
    }
    if (id == kDotNetProgId) {
        return NBCreateDotNetAddIn(nullptr, IID_IUnknown, out);
    }
    return NBCreateVBAddIn(nullptr, IID_IUnknown, out);
}

// Every test has hives and a home of its own, so the profile starts empty.
class HostAddInsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The paths below lie in this temporary folder, so without it the test must stop before
        // any variable is changed.
        ASSERT_TRUE(m_home.isValid());
        for (const char* name :
             {"NIMBRA_HOME", "NIMBRA_REGISTRY_USER", "NIMBRA_REGISTRY_MACHINE"}) {
            // qgetenv gives a null array for a variable that is not set and an empty one for a
            // variable set to nothing. TearDown needs that difference.
            m_saved.emplace_back(name, qgetenv(name));
        }
        qputenv("NIMBRA_HOME", m_home.filePath("home").toUtf8());
        qputenv("NIMBRA_REGISTRY_USER", m_home.filePath("user").toUtf8());
        qputenv("NIMBRA_REGISTRY_MACHINE", m_home.filePath("machine").toUtf8());
        // The current folder belongs to the whole process, and the workspace tests change it.
        m_folder = QDir::currentPath();
    }
    void TearDown() override {
        // Leaves the temporary folder before the destructor of m_home deletes it.
        QDir::setCurrent(m_folder);
        for (const auto& [name, value] : m_saved) {
            // Null means the variable did not exist before. Setting it to an empty value instead
            // would leave a variable behind for the next test.
            if (value.isNull()) {
                qunsetenv(name);
            } else {
                qputenv(name, value);
            }
        }
    }

    QTemporaryDir m_home;
    QString m_folder;
    std::vector<std::pair<const char*, QByteArray>> m_saved;
    // As a member of the fixture it is in place before the test body starts and outlives each host
    // made there, so an add-in that calls an operation while it is taken down still finds the
    // recorder.
    CRecordedOperations m_operations;
};

// The bar's size as the add-in read it (the last answer of the kind).
int32_t AskedSize(const CNBAddInHost& host, const char* which) {
    // The host logs a size question as the prefix followed by its answer, so an entry "Bar.Height?
    // 40" gives 40. The prefix must include the blank after the question mark. The result is -1
    // when the size was never asked for.
    const std::vector<std::string> answers = host.CallsStartingWith(which);
    return answers.empty() ? -1 : std::stoi(answers.back().substr(std::string(which).size()));
}

// The command strings as the host must receive them, byte for byte.
const char* const kCommandStrings[] = {
    "NBConnect\nConnect\nConnect to Nimbra Pro project\nConnect",
    "NBDisconnect\nDisconnect\nDisconnect from Nimbra Pro project\nDisconnect",
    "NBDefectList\nDefect List\nDisplay defect list\nDefect List",
    "NBAddDefect\nAdd Defect\nAdd new defect\nAdd Defect",
    "NBTaskList\nTask List\nDisplay task list\nTask List",
    "NBAddTask\nAdd Task\nAdd new task\nAdd Task",
    "NBAddInOptions\nOptions\nEdit Nimbra Pro Add-In options\nOptions",
    "NBAbout\nAbout\nAbout Nimbra Pro Developer Studio Add-In\nAbout",
};
// In the order of kCommandStrings, so one index serves both arrays. NBProCreateTask is therefore
// sixth, although its dispid is 8.
const char* const kMethods[] = {
    "NBProConnectMethod", "NBProDisconnectMethod", "NBProDefectList",   "NBProCreateDefect",
    "NBProTaskList",      "NBProCreateTask",       "NBProAddInOptions", "NBProAbout"};

}  // namespace nb_host_addins_test

using namespace nb_host_addins_test;

TEST_F(HostAddInsTest, DevStudioRegistersTheEightCommandsAndButtonsOnlyTheFirstTime) {
    CNBAddInHost host(NBHostPersonality::kDevStudio, CreateDirect);
    // The argument is the first-time flag here. The result only says that the call worked; whether
    // the add-in called itself connected is what WasConnected tells, and the two can differ.
    ASSERT_TRUE(host.ConnectAddIn(1));
    EXPECT_TRUE(host.WasConnected());
    const std::vector<std::string> added = host.CallsStartingWith("AddCommand ");
    ASSERT_EQ(added.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        // The fields are command text, method, image index and cookie. For i = 5 the line ends in
        // "|NBProCreateTask|5|7", which pins the image to the position and not to the dispid.
        EXPECT_EQ(added[i], "AddCommand " + std::string(kCommandStrings[i]) + "|" + kMethods[i] +
                                "|" + std::to_string(i) + "|7");
    }
    const std::vector<std::string> buttons = host.CallsStartingWith("AddCommandBarButton ");
    ASSERT_EQ(buttons.size(), 8u);
    // The button names its command by the first part of the command text, and carries the same
    // cookie 7.
    EXPECT_EQ(buttons.front(), "AddCommandBarButton 1|NBConnect|7");
    EXPECT_EQ(buttons.back(), "AddCommandBarButton 1|NBAbout|7");
    // The image strips: eight 16 by 16 and eight 32 by 32 images.
    EXPECT_EQ(host.CallsStartingWith("SetAddInInfo "),
              std::vector<std::string>{"SetAddInInfo instance 128x16 256x32 7"});
    // The one sink is the add-in's own application event interface, advised in OnConnection.
    EXPECT_EQ(host.GetDSApplication()->GetEvents().GetSinkCount(), 1u);

    host.DisconnectAddIn(1);
    EXPECT_EQ(host.GetDSApplication()->GetEvents().GetSinkCount(), 0u);
    // Drops the first connection's calls, so the counts below belong to the second one alone.
    host.ClearCalls();
    ASSERT_TRUE(host.ConnectAddIn(0));
    EXPECT_TRUE(host.WasConnected());
    // The commands are registered on each connection; only the buttons depend on the first-time
    // flag.
    EXPECT_EQ(host.CallsStartingWith("AddCommand ").size(), 8u);
    EXPECT_TRUE(host.CallsStartingWith("AddCommandBarButton ").empty());
}

TEST_F(HostAddInsTest, DevStudioRefusedCommandEndsTheRegistrationNotConnected) {
    CNBAddInHost host(NBHostPersonality::kDevStudio, CreateDirect);
    // Task List is the fifth command, so there are commands on both sides of the refused one.
    host.GetDSApplication()->RefuseCommand("NBTaskList");
    // A refusal is not an error to the host: the call succeeds and only the connected flag stays
    // false.
    ASSERT_TRUE(host.ConnectAddIn(1));
    EXPECT_FALSE(host.WasConnected());
    // Connect to Task List were asked for; nothing after, nothing undone.
    EXPECT_EQ(host.CallsStartingWith("AddCommand ").size(), 5u);
    // Though this is a first connection, no buttons follow, because the registration returned
    // before reaching them.
    EXPECT_TRUE(host.CallsStartingWith("AddCommandBarButton ").empty());
    // The four commands before the refused one stay registered.
    EXPECT_EQ(host.GetDSApplication()->GetCommandTexts().size(), 4u);
}

TEST_F(HostAddInsTest, DevStudioCommandsRunBetweenDisablingAndEnablingModelessWindows) {
    CNBAddInHost host(NBHostPersonality::kDevStudio, CreateDirect);
    ASSERT_TRUE(host.ConnectAddIn(1));
    const QString folder = m_home.filePath("ws");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The new folder is empty, so the workspace lookup finds nothing whatever folder the test
    // program was started in.
    ASSERT_TRUE(host.SetCurrentFolder(folder.toStdString()));
    // Two blanks, as the path between them is empty; 1 is Developer Studio's workspace type.
    const std::string optionsRan = "EditAddInOptions  1";
    const struct {
        const char* command;
        std::string ran;
    } cases[] = {
        {"NBConnect", "Connect"},           {"NBDisconnect", "DisconnectFromServer"},
        {"NBDefectList", "OpenDefectList"}, {"NBAddDefect", "AddDefect"},
        {"NBTaskList", "OpenTaskList"},     {"NBAddTask", "AddTask"},
        {"NBAddInOptions", optionsRan},     {"NBAbout", "ShowAbout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        m_operations.m_ran.clear();
        std::vector<std::string> during;
        // Takes the host's log while the operation is still running. Only the disabling call may
        // be there at that moment; the enabling one must come after the operation.
        m_operations.m_during = [&]() { during = host.CallsStartingWith("EnableModeless"); };
        // Each round starts with an empty log, as the comparison below is with the whole list of
        // EnableModeless calls.
        host.ClearCalls();
        EXPECT_EQ(host.InvokeCommand(c.command), S_OK);
        EXPECT_EQ(m_operations.m_ran, std::vector<std::string>{c.ran});
        EXPECT_EQ(during, std::vector<std::string>{"EnableModeless false"});
        EXPECT_EQ(host.CallsStartingWith("EnableModeless"),
                  (std::vector<std::string>{"EnableModeless false", "EnableModeless true"}));
    }
    // The name already fails at the lookup, so Invoke is never reached with a made-up number.
    EXPECT_EQ(host.InvokeMethod("NoSuchMethod"), DISP_E_UNKNOWNNAME);
}

TEST_F(HostAddInsTest, DevStudioWorkspaceOpenPassesTheFolderFirstWorkspace) {
    CNBAddInHost host(NBHostPersonality::kDevStudio, CreateDirect);
    ASSERT_TRUE(host.ConnectAddIn(1));
    const QString folder = m_home.filePath("ws");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Alpha.dsw is created after zeta.dsw and is not the file opened below, so only sorting by
    // name can pick it. notes.txt checks that other files are passed over.
    for (const char* name : {"zeta.dsw", "Alpha.dsw", "notes.txt"}) {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The event itself has no path parameter. The host makes the file's folder current, which is
    // where the add-in then looks.
    host.FireWorkspaceOpened((folder + "/zeta.dsw").toStdString());
    ASSERT_EQ(m_operations.m_ran.size(), 1u);
    EXPECT_EQ(m_operations.m_ran[0], "OnWorkspaceOpened " + folder.toStdString() + "/Alpha.dsw 1");
    // A folder without a workspace passes an empty path.
    const QString empty = m_home.filePath("empty");
    ASSERT_TRUE(QDir().mkpath(empty));
    // An empty path names no folder, so the current folder is set by hand before the event.
    ASSERT_TRUE(host.SetCurrentFolder(empty.toStdString()));
    host.FireWorkspaceOpened("");
    // The event still runs the operation when nothing is found; the two blanks enclose the empty
    // path.
    EXPECT_EQ(m_operations.m_ran.back(), "OnWorkspaceOpened  1");
}

TEST_F(HostAddInsTest, FindWorkspaceFileJoinsTheFolderWithOneSlash) {
    const QString folder = m_home.filePath("ws");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + "/a.dsw");
    // Opening for writing creates the file. It may stay empty, as the lookup goes by name only.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // With the trailing "/" no second one is added; without it, in the next line, one is put in.
    // Both give the same path.
    EXPECT_EQ(NBFindWorkspaceFile(folder.toStdString() + "/"), folder.toStdString() + "/a.dsw");
    EXPECT_EQ(NBFindWorkspaceFile(folder.toStdString()), folder.toStdString() + "/a.dsw");
    // A folder that does not exist lists no entries, so it gives the same empty result as a folder
    // without a workspace.
    EXPECT_EQ(NBFindWorkspaceFile(m_home.filePath("missing").toStdString()), "");
}

TEST_F(HostAddInsTest, ToolbarHostsPutUpTheirButtons) {
    // The two hosts differ in the Options button, which Visual Basic's toolbar lacks, and in the
    // bar's protection, so the counts below come from the captions and are not fixed at eight.
    const struct {
        NBHostPersonality personality;
        std::vector<std::string> captions;
        int32_t protection;
    } cases[] = {
        {NBHostPersonality::kDotNet,
         {"Connect", "Disconnect", "Defect List", "Add Defect", "Task List", "Add Task", "Options",
          "About"},
         0},
        {NBHostPersonality::kVB,
         {"Connect", "Disconnect", "Defect List", "Add Defect", "Task List", "Add Task", "About"},
         1},
    };
    for (const auto& c : cases) {
        CNBAddInHost host(c.personality, CreateDirect);
        // A startup connection, with an empty profile: the toolbar has to be built from nothing.
        ASSERT_TRUE(host.ConnectAddIn(kConnectStartup));
        CNBHostCommandBar* bar = host.GetAddInBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetName(), "Nimbra Pro");
        EXPECT_EQ(bar->GetProtection(), c.protection);
        const std::vector<CNBHostButton*> buttons = bar->GetButtons();
        ASSERT_EQ(buttons.size(), c.captions.size());
        for (size_t k = 0; k < buttons.size(); ++k) {
            std::string caption;
            buttons[k]->get_Caption(&caption);
            EXPECT_EQ(caption, c.captions[k]);
            // The faces are read back from the host's buttons, so this checks what arrived there
            // and not what the add-in loaded.
            EXPECT_EQ(buttons[k]->GetFace().size(), QSize(32, 32));
            // One sink for each button. None would make clicks go unheard, two would run an
            // operation twice.
            EXPECT_EQ(buttons[k]->GetEvents().GetSinkCount(), 1u);
        }
        // Before positions 1..n, custom buttons, not temporary.
        const std::vector<std::string> adds = host.CallsStartingWith("Controls.Add ");
        // Checked before front() and back(), which need a list that is not empty.
        ASSERT_EQ(adds.size(), c.captions.size());
        EXPECT_EQ(adds.front(), "Controls.Add 1|1|1|false");
        // The last position equals the number of buttons: 8 in the .NET environment, 7 in Visual
        // Basic.
        EXPECT_EQ(adds.back(), "Controls.Add 1|1|" + std::to_string(adds.size()) + "|false");
        if (c.personality == NBHostPersonality::kDotNet) {
            // The two hosts make the bar by different calls. The .NET one takes name, kind of bar
            // (23), a null parent and the floating position (4); Visual Basic's takes the position
            // and a temporary flag instead.
            EXPECT_EQ(host.CallsStartingWith("Commands.AddCommandBar "),
                      std::vector<std::string>{"Commands.AddCommandBar Nimbra Pro|23|null|4"});
            // The solution sink, which only the .NET add-in has, next to the sinks of the buttons.
            EXPECT_EQ(host.GetDTE()->GetSolutionEvents().GetSinkCount(), 1u);
        } else {
            EXPECT_EQ(host.CallsStartingWith("CommandBars.Add "),
                      std::vector<std::string>{"CommandBars.Add Nimbra Pro|4|false"});
        }
        host.DisconnectAddIn(0);
        // The test host marks deleted bars and buttons instead of freeing them, so the pointers
        // taken before the disconnection can still be asked.
        EXPECT_TRUE(bar->IsDeleted());
        for (CNBHostButton* button : buttons) {
            EXPECT_TRUE(button->IsDeleted());
            // The sinks have to be gone as well, or a button would go on calling into an add-in
            // that has been disconnected.
            EXPECT_EQ(button->GetEvents().GetSinkCount(), 0u);
        }
    }
}

TEST_F(HostAddInsTest, ToolbarStateRoundTripsPerHostAndStartsCentred) {
    CNBAddInHost dotNet(NBHostPersonality::kDotNet, CreateDirect);
    // An origin other than zero and unequal sides, so that a forgotten offset or a mix-up of top
    // and left shows in the numbers below.
    dotNet.setGeometry(100, 50, 900, 700);
    ASSERT_TRUE(dotNet.ConnectAddIn(kConnectStartup));
    CNBHostCommandBar* bar = dotNet.GetAddInBar();
    ASSERT_NE(bar, nullptr);
    // The size depends on the buttons, so the test takes the very answers the add-in worked with
    // instead of fixed numbers.
    const int32_t width = AskedSize(dotNet, "Bar.Width? ");
    const int32_t height = AskedSize(dotNet, "Bar.Height? ");
    // AskedSize gives -1 if the width was never asked for; without this check a wrong place could
    // be worked out from it.
    ASSERT_GT(width, 0);
    // First start: floating, centred on the main window, shown.
    EXPECT_EQ(bar->GetPosition(), kBarFloating);
    // The halves are taken one by one in whole numbers, so rounding matters. With a height of 41
    // the top is 50 + 350 - 20 = 380.
    EXPECT_EQ(bar->GetTop(), 50 + 700 / 2 - height / 2);
    EXPECT_EQ(bar->GetLeft(), 100 + 900 / 2 - width / 2);
    EXPECT_TRUE(bar->IsVisible());
    // The person docks it on row 2 and hides it.
    bar->MoveTo(kBarTop, 3, 41, 2);
    // Hidden as the user would do it, so that the saved state differs from the default in
    // visibility too.
    bar->SetVisibleByUser(false);
    // The place is written to the profile on disconnecting, which is why it is read only after
    // this line.
    dotNet.DisconnectAddIn(0);
    // As the profile holds them: 32-bit numbers, visibility as -1 or 0.
    const std::string key = std::string(kAddInProfileKey) + "\\DotNetAddIn";
    // Opens the user hive in the test's own temporary folder, where SetUp pointed it.
    CNBKeyStore profile(NBRegHive::kUser);
    for (const auto& [name, value] :
         std::vector<std::pair<const char*, uint32_t>>{{"ToolbarPosition", 1},
                                                       {"ToolbarTop", 3},
                                                       {"ToolbarLeft", 41},
                                                       {"ToolbarRowIndex", 2},
                                                       {"ToolbarVisible", 0}}) {
        // 99 is none of the expected values, so a number that was not read cannot pass by chance,
        // not even for the visibility, where 0 is expected.
        uint32_t stored = 99;
        EXPECT_TRUE(profile.GetDword(key, name, stored)) << name;
        EXPECT_EQ(stored, value) << name;
    }

    // The Visual Basic toolbar keeps its own place: first start there too.
    CNBAddInHost vb(NBHostPersonality::kVB, CreateDirect);
    vb.setGeometry(0, 0, 600, 400);
    ASSERT_TRUE(vb.ConnectAddIn(kConnectStartup));
    ASSERT_NE(vb.GetAddInBar(), nullptr);
    // Had the two add-ins shared one profile section, this bar would come up at the top, where the
    // .NET toolbar was left.
    EXPECT_EQ(vb.GetAddInBar()->GetPosition(), kBarFloating);
    // A place unlike the .NET one in each number, so that either add-in reading the other's values
    // would be noticed below.
    vb.GetAddInBar()->MoveTo(kBarBottom, 7, 9, 1);
    vb.DisconnectAddIn(0);

    // The log still holds the calls of the first start, and the order checked below must be that
    // of the restoring alone.
    dotNet.ClearCalls();
    ASSERT_TRUE(dotNet.ConnectAddIn(kConnectStartup));
    bar = dotNet.GetAddInBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetPosition(), kBarTop);
    EXPECT_EQ(bar->GetTop(), 3);
    EXPECT_EQ(bar->GetLeft(), 41);
    EXPECT_EQ(bar->GetRow(), 2);
    // On a startup connection the saved visibility is obeyed, so the toolbar stays hidden.
    EXPECT_FALSE(bar->IsVisible());
    // Restored in that order: position, top, left, row.
    const std::vector<std::string> restored = dotNet.CallsStartingWith("Bar.");
    const std::vector<std::string> expected = {"Bar.Position 1", "Bar.Top 3", "Bar.Left 41",
                                               "Bar.RowIndex 2"};
    // Guards begin() + 4 in the next line. Calls on the bar after the first four are not compared.
    ASSERT_GE(restored.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(restored.begin(), restored.begin() + 4), expected);
    // Loaded from the add-in manager later, a hidden toolbar shows at once.
    dotNet.DisconnectAddIn(0);
    // The profile still holds visibility 0 at this point, so it is the kind of connection alone
    // that brings the toolbar up.
    ASSERT_TRUE(dotNet.ConnectAddIn(kConnectAfterStartup));
    EXPECT_TRUE(dotNet.GetAddInBar()->IsVisible());
    dotNet.DisconnectAddIn(0);

    ASSERT_TRUE(vb.ConnectAddIn(kConnectStartup));
    EXPECT_EQ(vb.GetAddInBar()->GetPosition(), kBarBottom);
    EXPECT_EQ(vb.GetAddInBar()->GetRow(), 1);
    // The .NET toolbar was saved as hidden; this one was not, and must not take over that state.
    EXPECT_TRUE(vb.GetAddInBar()->IsVisible());
    vb.DisconnectAddIn(0);
    // Starts as 0, the value for a hidden toolbar, so only a real read can give the expected
    // number.
    uint32_t visible = 0;
    EXPECT_TRUE(
        CNBKeyStore(NBRegHive::kUser)
            .GetDword(std::string(kAddInProfileKey) + "\\VBAddIn", "ToolbarVisible", visible));
    // Visible is stored as -1, which reads as 0xFFFFFFFF from an unsigned 32-bit number.
    EXPECT_EQ(visible, 0xFFFFFFFFu);
}

TEST_F(HostAddInsTest, ClickRunsTheOperationWithTheButtonsDisabled) {
    CNBAddInHost host(NBHostPersonality::kDotNet, CreateDirect);
    ASSERT_TRUE(host.ConnectAddIn(kConnectStartup));
    // Gives the Options button a path to pass on; the other operations do not use it.
    host.GetDTE()->SetSolutionName("/src/app.sln");
    // Both start as true, the outcome that must not happen, so the first round fails if the
    // callback never runs.
    bool secondClick = true;
    bool enabledDuring = true;
    m_operations.m_during = [&]() {
        // Button 3 is looked at whichever button was clicked, which shows that the whole row is
        // disabled and not just the clicked button.
        host.GetAddInBar()->GetButtons()[3]->get_Enabled(&enabledDuring);
        // Clicks while the operation is still running. The host refuses a disabled button, so
        // m_ran must keep its single entry.
        secondClick = host.ClickButton(3);
    };
    const std::vector<std::string> ran = {"Connect",
                                          "DisconnectFromServer",
                                          "OpenDefectList",
                                          "AddDefect",
                                          "OpenTaskList",
                                          "AddTask",
                                          "EditAddInOptions /src/app.sln 2",
                                          "ShowAbout"};
    for (int32_t k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        m_operations.m_ran.clear();
        // Must come before the click: the caption count at the end of the round belongs to this
        // one click.
        host.ClearCalls();
        EXPECT_TRUE(host.ClickButton(k));
        // The position of the button picks the operation; 6 is Options, with the solution's path
        // and workspace type 2.
        EXPECT_EQ(m_operations.m_ran, std::vector<std::string>{ran[static_cast<size_t>(k)]});
        EXPECT_FALSE(enabledDuring);
        EXPECT_FALSE(secondClick);
        // The click is reported as handled, and the host's own action is not cancelled.
        EXPECT_EQ(host.CallsStartingWith("Handled "),
                  std::vector<std::string>{"Handled true cancel false"});
        bool enabled = false;
        host.GetAddInBar()->GetButtons()[3]->get_Enabled(&enabled);
        // Read after the operation has come back, to show that the buttons do not stay disabled.
        EXPECT_TRUE(enabled);
        // Connect and Disconnect give the buttons their captions anew.
        EXPECT_EQ(host.CallsStartingWith("Button.Caption ").size(), k < 2 ? 8u : 0u);
    }
}

TEST_F(HostAddInsTest, SolutionOpenedPassesItsPathAndRefreshesTheCaptions) {
    CNBAddInHost host(NBHostPersonality::kDotNet, CreateDirect);
    ASSERT_TRUE(host.ConnectAddIn(kConnectStartup));
    // The captions set while the toolbar was built would otherwise be counted with those of the
    // events.
    host.ClearCalls();
    host.FireWorkspaceOpened("/src/My App.sln");
    // An empty name is still the name of an open solution, so the operation runs with an empty
    // path. That differs from having no solution at all, which is tried below.
    host.FireWorkspaceOpened("");
    EXPECT_EQ(m_operations.m_ran, (std::vector<std::string>{"OnWorkspaceOpened /src/My App.sln 2",
                                                            "OnWorkspaceOpened  2"}));
    // Two events with eight buttons each.
    EXPECT_EQ(host.CallsStartingWith("Button.Caption ").size(), 16u);
    // Without a solution nothing runs, but the captions follow all the same.
    host.GetDTE()->SetNoSolution(true);
    host.ClearCalls();
    host.FireWorkspaceOpened("/src/other.sln");
    // Still the two entries from before: the third event added none.
    EXPECT_EQ(m_operations.m_ran.size(), 2u);
    EXPECT_EQ(host.CallsStartingWith("Button.Caption ").size(), 8u);
}

TEST_F(HostAddInsTest, FailedCreationStepLeavesNoToolbarAndSavesNothing) {
    for (NBHostPersonality personality : {NBHostPersonality::kDotNet, NBHostPersonality::kVB}) {
        CNBAddInHost host(personality, CreateDirect);
        // The host cannot give the bar's controls: no button can be made.
        host.SetFailBarControls(true);
        // The failure stays inside the add-in: the host sees a successful connection without a
        // toolbar.
        ASSERT_TRUE(host.ConnectAddIn(kConnectStartup));
        EXPECT_EQ(host.GetAddInBar(), nullptr);
        // The bar had been made before its controls failed. The host still lists it, and the next
        // line shows that the add-in took it back.
        ASSERT_EQ(host.GetBars().size(), 1u);
        EXPECT_TRUE(host.GetBars()[0]->IsDeleted());
        // Only the .NET host removes a bar through its Commands object; the Visual Basic add-in
        // deletes it without that call.
        EXPECT_EQ(host.CallsStartingWith("Commands.RemoveCommandBar").size(),
                  personality == NBHostPersonality::kDotNet ? 1u : 0u);
        EXPECT_TRUE(host.CallsStartingWith("Controls.Add").empty());
        // Disconnecting is the moment the place would be saved, so it has to run without a toolbar
        // too and leave the profile alone.
        host.DisconnectAddIn(0);
        // Nothing was saved: the next start is a first start again.
        host.SetFailBarControls(false);
        host.setGeometry(0, 0, 640, 480);
        ASSERT_TRUE(host.ConnectAddIn(kConnectStartup));
        ASSERT_NE(host.GetAddInBar(), nullptr);
        // The window is 480 high from 0, so its middle is at 240. Only a first start centres the
        // bar; a place saved by the failed attempt would have been restored instead.
        EXPECT_EQ(host.GetAddInBar()->GetTop(), 240 - AskedSize(host, "Bar.Height? ") / 2);
    }
}

TEST_F(HostAddInsTest, ConnectingAgainWithoutDisconnectingReplacesTheToolbar) {
    CNBAddInHost host(NBHostPersonality::kDotNet, CreateDirect);
    IUnknown* object = nullptr;
    // The object is made and connected by hand, since the test has to call OnConnection twice on
    // the same one.
    ASSERT_EQ(CreateDirect(kDotNetProgId, &object), S_OK);
    void* extensibility = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IDTExtensibility2, &extensibility), S_OK);
    IDTExtensibility2* addIn = static_cast<IDTExtensibility2*>(extensibility);
    // One host object plays both parts, environment and add-in instance; the two variables pick
    // the matching base of it.
    _DTE* environment = host.GetDTE();
    AddIn* instance = host.GetDTE();
    ASSERT_EQ(addIn->OnConnection(environment, kConnectAfterStartup, instance), S_OK);
    CNBHostCommandBar* first = host.GetAddInBar();
    ASSERT_NE(first, nullptr);
    const std::vector<CNBHostButton*> firstButtons = first->GetButtons();
    // Moved away from the default, so that the second toolbar shows whether the place of the first
    // was saved before it was removed.
    first->MoveTo(kBarTop, 3, 41, 2);
    // The host connects the same object once more.
    ASSERT_EQ(addIn->OnConnection(environment, kConnectAfterStartup, instance), S_OK);
    EXPECT_TRUE(first->IsDeleted());
    // Buttons left behind with their sinks would still answer clicks, next to the new ones.
    for (CNBHostButton* button : firstButtons) {
        EXPECT_TRUE(button->IsDeleted());
        EXPECT_EQ(button->GetEvents().GetSinkCount(), 0u);
    }
    CNBHostCommandBar* second = host.GetAddInBar();
    ASSERT_NE(second, nullptr);
    // The two pointers can be compared because the host keeps the deleted bar; a freed one might
    // have had its address used again.
    ASSERT_NE(second, first);
    // One set of buttons and sinks, the place the first toolbar was left in.
    ASSERT_EQ(second->GetButtons().size(), 8u);
    for (CNBHostButton* button : second->GetButtons()) {
        EXPECT_EQ(button->GetEvents().GetSinkCount(), 1u);
    }
    // A second solution sink would pass on each opened solution twice.
    EXPECT_EQ(host.GetDTE()->GetSolutionEvents().GetSinkCount(), 1u);
    EXPECT_EQ(second->GetPosition(), kBarTop);
    EXPECT_EQ(second->GetRow(), 2);
    // One click must give exactly one entry, which it would not if the first connection's sinks
    // were still listening.
    EXPECT_TRUE(host.ClickButton(7));
    EXPECT_EQ(m_operations.m_ran, std::vector<std::string>{"ShowAbout"});
    EXPECT_EQ(addIn->OnDisconnection(0), S_OK);
    EXPECT_TRUE(second->IsDeleted());
    // Gives back the reference from QueryInterface, then the one from the creation.
    addIn->Release();
    object->Release();
}

TEST_F(HostAddInsTest, AnOperationEndingInAnExceptionLeavesTheButtonsEnabled) {
    // Thrown from inside the operation, while the buttons are disabled.
    m_operations.m_during = [] { throw std::runtime_error("the operation failed"); };
    for (NBHostPersonality personality : {NBHostPersonality::kDotNet, NBHostPersonality::kVB}) {
        CNBAddInHost host(personality, CreateDirect);
        ASSERT_TRUE(host.ConnectAddIn(kConnectStartup));
        m_operations.m_ran.clear();
        // The exception does not reach the host: the click still counts as delivered. The second
        // click gets through only if the first one left the button enabled.
        EXPECT_TRUE(host.ClickButton(2));
        EXPECT_TRUE(host.ClickButton(2));
        EXPECT_EQ(m_operations.m_ran,
                  (std::vector<std::string>{"OpenDefectList", "OpenDefectList"}));
        // The solution event disables the buttons around its operation as well, so it has to
        // enable them after an exception too.
        if (personality == NBHostPersonality::kDotNet) {
            host.FireWorkspaceOpened("/src/app.sln");
        }
        for (CNBHostButton* button : host.GetAddInBar()->GetButtons()) {
            bool enabled = false;
            button->get_Enabled(&enabled);
            EXPECT_TRUE(enabled);
        }
        host.DisconnectAddIn(0);
    }
}

TEST_F(HostAddInsTest, ToolbarHostMethodsFromAnotherThreadAnswerWrongThread) {
    // Neither object is connected to a host here, so the answers come from the thread check and
    // not from a missing toolbar.
    for (const char* progId : {kDotNetProgId, kVBProgId}) {
        SCOPED_TRACE(progId);
        const bool dotNet = std::string(progId) == kDotNetProgId;
        IUnknown* object = nullptr;
        ASSERT_EQ(CreateDirect(progId, &object), S_OK);
        void* dispatch = nullptr;
        void* extensibility = nullptr;
        ASSERT_EQ(object->QueryInterface(IID_IDispatch, &dispatch), S_OK);
        ASSERT_EQ(object->QueryInterface(dotNet ? IID_IDTExtensibility2 : IID_IDTExtensibility,
                                         &extensibility),
                  S_OK);
        // The void pointer must first be cast back to the type it was asked for. Only then may the
        // .NET interface be turned into its base, through which both kinds are called.
        IDTExtensibility* addIn = dotNet ? static_cast<IDTExtensibility2*>(extensibility)
                                         : static_cast<IDTExtensibility*>(extensibility);
        std::vector<int32_t> results;
        // The results are only collected here and compared after the join, so no two threads use
        // the vector at once.
        std::thread other([&]() {
            results.push_back(static_cast<IDispatch*>(dispatch)->Invoke(1, nullptr, 0, nullptr));
            results.push_back(addIn->OnAddInsUpdate());
            results.push_back(addIn->OnStartupComplete());
            results.push_back(addIn->OnDisconnection(0));
            if (dotNet) {
                // Allowed because dotNet says which interface the pointer came from;
                // OnBeginShutdown exists on that one alone.
                results.push_back(static_cast<IDTExtensibility2*>(addIn)->OnBeginShutdown());
            }
        });
        other.join();
        // Five calls for the .NET add-in, four for the Visual Basic one.
        EXPECT_EQ(results, std::vector<int32_t>(dotNet ? 5 : 4, RPC_E_WRONG_THREAD));
        // On the apartment's thread they answer as before.
        EXPECT_EQ(static_cast<IDispatch*>(dispatch)->Invoke(1, nullptr, 0, nullptr),
                  DISP_E_MEMBERNOTFOUND);
        // Shows that a refused call from another thread does not spoil the object for its own
        // thread.
        EXPECT_EQ(addIn->OnAddInsUpdate(), S_OK);
        static_cast<IDispatch*>(dispatch)->Release();
        addIn->Release();
        object->Release();
    }
}

TEST_F(HostAddInsTest, TheUsersClipboardIsUnchanged) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Put there before the connection, which builds the toolbar and gives the buttons their
    // pictures. The text must survive that.
    clipboard->setText(QStringLiteral("the user's text"));
    CNBAddInHost host(NBHostPersonality::kDotNet, CreateDirect);
    ASSERT_TRUE(host.ConnectAddIn(kConnectStartup));
    EXPECT_EQ(clipboard->text(), QStringLiteral("the user's text"));
}

TEST_F(HostAddInsTest, OnlyTheDotNetClassRefusesAnOuterObject) {
    CNBAddInHost outerHost(NBHostPersonality::kVB, CreateDirect);
    // Plays the aggregating object; its count shows whose references the inner object takes.
    CNBHostAddInInstance* outer = new CNBHostAddInInstance();
    void* inner = nullptr;
    // The refusal must also leave the out pointer null, so that a caller has nothing to release.
    EXPECT_EQ(NBCreateDotNetAddIn(outer, IID_IUnknown, &inner), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(inner, nullptr);
    for (auto create : {&NBCreateDevStudioAddIn, &NBCreateVBAddIn}) {
        // An aggregated object has to be created through IUnknown, which gives the caller the
        // inner object's own unknown.
        ASSERT_EQ(create(outer, IID_IUnknown, &inner), S_OK);
        ASSERT_NE(inner, nullptr);
        // The inner object's interfaces count on the outer object.
        void* dispatch = nullptr;
        ASSERT_EQ(static_cast<IUnknown*>(inner)->QueryInterface(IID_IDispatch, &dispatch), S_OK);
        // The outer object's count goes from 1 to 2, as an interface other than the inner unknown
        // passes its counting on to the outer object.
        EXPECT_EQ(outer->GetRefCount(), 2u);
        static_cast<IDispatch*>(dispatch)->Release();
        EXPECT_EQ(outer->GetRefCount(), 1u);
        // The inner unknown keeps its own count, so this ends the inner object without touching
        // the outer one.
        static_cast<IUnknown*>(inner)->Release();
        // Reset so that the null check of the next round looks at a fresh result.
        inner = nullptr;
    }
    outer->Release();
}

TEST_F(HostAddInsTest, CallsFromAnotherThreadAnswerWrongThread) {
    CNBAddInHost host(NBHostPersonality::kDotNet, CreateDirect);
    IUnknown* devStudio = nullptr;
    IUnknown* dotNet = nullptr;
    ASSERT_EQ(CreateDirect(kDevStudioProgId, &devStudio), S_OK);
    ASSERT_EQ(CreateDirect(kDotNetProgId, &dotNet), S_OK);
    void* commands = nullptr;
    void* extensibility = nullptr;
    void* events = nullptr;
    ASSERT_EQ(devStudio->QueryInterface(IID_IDispatch, &commands), S_OK);
    ASSERT_EQ(dotNet->QueryInterface(IID_IDTExtensibility2, &extensibility), S_OK);
    ASSERT_EQ(devStudio->QueryInterface(IID_IApplicationEvents, &events), S_OK);
    // The three start as S_OK, so a call that never took place cannot look like a refused one.
    int32_t invoked = S_OK;
    int32_t connected = S_OK;
    int32_t named = S_OK;
    // The events the add-in only accepts pass the guard too.
    std::vector<int32_t> accepted;
    std::thread other([&]() {
        int32_t dispid = 0;
        named = static_cast<IDispatch*>(commands)->GetIDsOfNames("NBProConnectMethod", &dispid);
        // Dispid 1 is Connect, so a call that slipped through would leave an entry in m_ran.
        invoked = static_cast<IDispatch*>(commands)->Invoke(1, nullptr, 0, nullptr);
        connected = static_cast<IDTExtensibility2*>(extensibility)
                        ->OnConnection(static_cast<_DTE*>(host.GetDTE()), 1, nullptr);
        auto* sink = static_cast<IApplicationEvents*>(events);
        // Each event the add-in only accepts is here. WorkspaceOpen is left out, as it runs an
        // operation.
        accepted = {sink->BeforeBuildStart(),
                    sink->BuildFinish(0, 0),
                    sink->BeforeApplicationShutDown(),
                    sink->DocumentOpen(nullptr),
                    sink->BeforeDocumentClose(nullptr),
                    sink->DocumentSave(nullptr),
                    sink->NewDocument(nullptr),
                    sink->WindowActivate(nullptr),
                    sink->WindowDeactivate(nullptr),
                    sink->WorkspaceClose(),
                    sink->NewWorkspace()};
    });
    other.join();
    EXPECT_EQ(named, RPC_E_WRONG_THREAD);
    EXPECT_EQ(invoked, RPC_E_WRONG_THREAD);
    EXPECT_EQ(connected, RPC_E_WRONG_THREAD);
    EXPECT_EQ(accepted, std::vector<int32_t>(11, RPC_E_WRONG_THREAD));
    static_cast<IApplicationEvents*>(events)->Release();
    // The refusal has to come before the command starts, not after it has run.
    EXPECT_TRUE(m_operations.m_ran.empty());
    // The connection from the other thread was turned away before any toolbar was made.
    EXPECT_EQ(host.GetAddInBar(), nullptr);
    static_cast<IDispatch*>(commands)->Release();
    static_cast<IDTExtensibility2*>(extensibility)->Release();
    devStudio->Release();
    dotNet->Release();
}

// A button's or a solution's sink answers the host's look-ups only on the
// apartment's thread, as its Invoke does.
TEST_F(HostAddInsTest, AnEventSinkFromAnotherThreadAnswersWrongThread) {
    // The smallest possible sink: it handles dispid 1, the number passed to Invoke below, and does
    // nothing with it.
    struct CProbeSink : CNBDispEventSink {
        void OnEvent(NBVariant*, uint32_t) override {}
        int32_t HandledDispid() const override { return 1; }
    } sink;
    // Starts as something other than null, so the check after the join proves that the refused
    // query cleared it.
    void* interface = &sink;
    int32_t dispid = 0;
    std::vector<int32_t> results;
    // The sink lives on this function's stack, so the thread must be joined before the function
    // ends.
    std::thread other([&]() {
        results = {sink.QueryInterface(IID_IDispatch, &interface),
                   sink.GetIDsOfNames("Click", &dispid), sink.Invoke(1, nullptr, 0, nullptr)};
    });
    other.join();
    EXPECT_EQ(results, std::vector<int32_t>(3, RPC_E_WRONG_THREAD));
    EXPECT_EQ(interface, nullptr);
    // The same query on the sink's own thread succeeds, so the refusal above was due to the thread
    // and not to the interface id.
    EXPECT_EQ(sink.QueryInterface(IID_IDispatch, &interface), S_OK);
    // The sink does not know the name on its own thread either, but says so with another code than
    // the wrong-thread one.
    EXPECT_EQ(sink.GetIDsOfNames("Click", &dispid), DISP_E_UNKNOWNNAME);
}
