/*
 * Tests the application base, the message box functions and the label boxes through recorders
 * instead of a real desktop. The fixture installs a message box recorder and a desktop recorder
 * and keeps preferences in a temporary folder. A test then sets up a fake document, calls the
 * application and compares the logged events and box texts with what it expects. The plain TEST
 * cases do without the fixture and install a box recorder just where they need one.
 */
#include "client/shell/base/app_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/shell/base/desktop_seam_recorder.h"
#include "client/widgets/message_box_recorder.h"
#include "client/shell/base/string_table.h"
#include "common/wire/backend.h"
#include "model/users/display_settings.h"
#include "tests/support/temp_folder.h"

namespace nb_app_base_test {

constexpr char kKey[] = "SOFTWARE\\Test\\Client";

// Stands in for an open project's document: m_bActive says whether it takes timer steps, m_nTicks
// counts them, and m_settings carries the sound and question choices. Its null lookup makes label
// expansion fall back to the built-in names.
class FakeDocument : public CHVAppDocument {
public:
    void OnTimer() override { ++m_nTicks; }
    bool IsTimerActive() const override { return m_bActive; }
    const CHVLookup* GetProjectLookup() const override { return nullptr; }
    const CUserDisplaySettings* GetUserDisplaySettings() const override { return &m_settings; }

    CUserDisplaySettings m_settings;
    bool m_bActive = true;
    int m_nTicks = 0;
};

class AppBaseTest : public ::testing::Test {
protected:
    // There is one application base per process, so a test lets go of one application before it
    // makes the next.
    std::unique_ptr<CHVWinAppBase> MakeApp() {
        return std::make_unique<CHVWinAppBase>(
            "Test", CNBKeyStore(NBRegHive::kUser, m_folder.Root()), kKey);
    }

    NBTempFolder m_folder;
    CNBMessageBoxRecorder m_boxes;
    CNBDesktopRecorder m_desktop;
};

TEST(MessageBoxTest, TheDefaultAnswerIsTheStylesDefaultButton) {
    struct Case {
        uint32_t style;
        int32_t answer;
    };
    // The kMbDefButton flag counts within the button set: button 2 of kMbYesNo is No, while button
    // 2 of kMbAbortRetryIgnore is Retry. Without a flag the first button answers.
    const Case cases[] = {
        {kMbOk | kMbIconExclamation, kIdOk},
        {kMbOkCancel | kMbDefButton2, kIdCancel},
        {kMbYesNo, kIdYes},
        {kMbYesNo | kMbDefButton2 | kMbIconQuestion, kIdNo},
        {kMbYesNoCancel | kMbDefButton3, kIdCancel},
        {kMbAbortRetryIgnore | kMbDefButton2, kIdRetry},
        {kMbRetryCancel, kIdRetry},
        // Unknown button sets answer as a lone OK would.
        {0xE, kIdOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(NBDefaultMessageBoxAnswer(c.style), c.answer);
        EXPECT_EQ(NBMessageBox("text", c.style), c.answer);  // no seam: logged
    }
}

TEST(MessageBoxTest, ARecorderSeesEveryBoxAndAnswersFromItsQueue) {
    CNBMessageBoxRecorder outer;
    {
        CNBMessageBoxRecorder boxes;
        boxes.QueueAnswer(kIdNo);
        EXPECT_EQ(NBMessageBox("Save?", kMbYesNo, 12), kIdNo);
        // The single queued answer was used up by the first box, so this one gets the default of
        // its style, Yes.
        EXPECT_EQ(NBMessageBox(CNBString("Again?"), kMbYesNo), kIdYes);
        ASSERT_EQ(boxes.Boxes().size(), 2u);
        EXPECT_EQ(boxes.Boxes()[0].helpTopic, 12);
        EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Save?", "Again?"}));
    }
    // With the inner recorder destroyed, the outer one receives boxes again. It holds this text
    // alone, which shows that the earlier two went to the innermost recorder only.
    NBMessageBox("after");
    EXPECT_EQ(outer.Texts(), std::vector<std::string>{"after"});
}

TEST(LabelMessageBoxTest, TextsAreExpandedAndAMissingStringAnswersCancel) {
    CNBMessageBoxRecorder boxes;
    EXPECT_EQ(LabelMessageBox("Duplicating %DFLM_L%... %STAT_LL%", kMbOk), kIdOk);
    EXPECT_EQ(LabelMessageBoxFromResource(kStringNoConnection, kMbOk | kMbIconExclamation), kIdOk);
    // The id has no string. The caller asked for a yes/no box, yet the result is Cancel, so a
    // caller testing for Yes does not go ahead.
    EXPECT_EQ(LabelMessageBoxFromResource(99999, kMbYesNo), kIdCancel);
    EXPECT_EQ(
        boxes.Texts(),
        (std::vector<std::string>{
            "Duplicating defect(s)... %STAT_LL%", "There is not a connection with the server.",
            "Error loading string 99999. Please report error to Halvorn Software."}));
    // The error box drops the caller's yes/no style for a lone OK, so the Cancel returned above is
    // not a button of that box.
    EXPECT_EQ(boxes.Boxes()[2].style, kMbOk | kMbIconExclamation);
}

TEST_F(AppBaseTest, TheBaseIsTheProcesssApplicationWithItsPreferencesAndConnection) {
    // The fixture by itself makes no application, so the registration seen below comes from the
    // constructor, and the null after the block from the destructor.
    EXPECT_EQ(NBGetAppBase(), nullptr);
    {
        auto app = MakeApp();
        EXPECT_EQ(NBGetAppBase(), app.get());
        EXPECT_FALSE(app->HadRegistryError());
        EXPECT_TRUE(m_boxes.Boxes().empty());
        EXPECT_FALSE(app->GetBackend().IsConnected());
        EXPECT_EQ(app->GetRegistryKey(), kKey);
        const std::string temp = app->GetTempFolder();
        ASSERT_FALSE(temp.empty());
        EXPECT_EQ(temp.back(), '/');
        EXPECT_EQ(app->GetModuleFolder().back(), '/');

        EXPECT_FALSE(NBIsLogoffForced());
        // Set through the free function and read back through the object, which shows that the
        // flag lives in the registered application.
        NBSetLogoffForced(true);
        EXPECT_TRUE(app->IsLogoffForced());
    }
    EXPECT_EQ(NBGetAppBase(), nullptr);
}

TEST_F(AppBaseTest, TheTimerRunsTheOpenDocumentsStepOnlyOnceItIsOpen) {
    auto app = MakeApp();
    FakeDocument document;
    app->SetDocument(&document);
    app->OnMainFrameTimer();
    // The first tick ran while the document was active. The next one must not reach OnTimer, so
    // the count stays at 1.
    document.m_bActive = false;
    app->OnMainFrameTimer();
    EXPECT_EQ(document.m_nTicks, 1);
    app->SetDocument(nullptr);
    app->OnMainFrameTimer();  // the unconnected back end's keep-alive does nothing
}

TEST_F(AppBaseTest, ANewAssignmentShowsTheTrayIconOnceWithTheUsersSoundAndQuestion) {
    struct Case {
        bool sound;
        bool ask;
        int32_t answer;
        std::vector<std::string> events;
    };
    // The line the desktop recorder's AddTrayIcon writes: the word tray, the icon id 243 and the
    // tip.
    const std::string tray = "tray 243 New Bug Assignment";
    const Case cases[] = {
        {false, false, 0, {tray}},
        {true, false, 0, {tray, "sound 201"}},
        {true, true, kIdYes, {tray, "sound 201", "activate"}},
        {false, true, kIdNo, {tray, "restore foreground"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.events.size());
        auto app = MakeApp();
        FakeDocument document;
        document.m_settings.SetPlaySound(c.sound);
        document.m_settings.SetShowDialog(c.ask);
        app->SetDocument(&document);
        // The recorders outlive the loop's applications, so events such as the last case's icon
        // removal would otherwise be compared with this case.
        m_desktop.m_events.clear();
        m_boxes.Clear();
        // An answer of 0 marks a case that asks nothing. Queuing one there would leave it waiting
        // for the next case's question.
        if (c.answer != 0) {
            m_boxes.QueueAnswer(c.answer);
        }
        EXPECT_TRUE(app->IsAppInBackground());
        app->NotifyNewAssignment();
        app->NotifyNewAssignment();  // shown already: nothing
        // Order counts here: icon, then sound, then the effect of the answer. Yes activates the
        // main window, and No gives the foreground back to the window that had it.
        EXPECT_EQ(m_desktop.m_events, c.events);
        ASSERT_EQ(m_boxes.Boxes().size(), c.ask ? 1u : 0u);
        if (c.ask) {
            EXPECT_EQ(m_boxes.Texts()[0],
                      "One or more defects have been assigned to you. Do you want to activate "
                      "Nimbra?");
            EXPECT_EQ(m_boxes.Boxes()[0].style, kMbYesNo | kMbIconExclamation | kMbSetForeground);
        }
        EXPECT_TRUE(app->IsTrayIconShown());
        app->RemoveTrayIcon();
        EXPECT_FALSE(app->IsTrayIconShown());
    }
}

TEST_F(AppBaseTest, WithoutATrayTheIconIsNotShownAndTheSoundFollowsTheForeground) {
    auto app = MakeApp();
    FakeDocument document;
    document.m_settings.SetPlaySound(true);
    app->SetDocument(&document);
    // AddTrayIcon still logs the attempt but answers false, and the application must then not
    // count the icon as shown.
    m_desktop.m_bHasTray = false;
    app->NotifyNewAssignment();
    EXPECT_FALSE(app->IsTrayIconShown());
    m_desktop.m_bForeground = true;
    EXPECT_FALSE(app->IsAppInBackground());
    // Drops the icon attempt and the sound that NotifyNewAssignment logged, so that the final
    // check sees the two direct calls alone.
    m_desktop.m_events.clear();
    // Plays although the main window is now in front. The second call, with the setting turned
    // off, adds nothing, so the setting is read at the time of the call.
    app->PlayNewAssignmentSound();
    document.m_settings.SetPlaySound(false);
    app->PlayNewAssignmentSound();
    EXPECT_EQ(m_desktop.m_events, std::vector<std::string>{"sound 201"});
}

TEST_F(AppBaseTest, AnUnreadablePreferenceKeyIsToldAndRemembered) {
    // A file in the hive's place: the key can be neither read nor made.
    NBTempFolder broken;
    // Asking the key store for the path puts the bad file exactly where the application will look
    // for its hive.
    const std::string hive = CNBKeyStore(NBRegHive::kUser, broken.Root()).GetFilePath();
    {
        FILE* file = fopen(hive.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fputs("not a hive", file);
        // Closing flushes the text to disk before the application below opens the same path.
        fclose(file);
    }
    // Built directly, since MakeApp would use the fixture's own working folder.
    CHVWinAppBase app("Test", CNBKeyStore(NBRegHive::kUser, broken.Root()), kKey);
    EXPECT_TRUE(app.HadRegistryError());
    EXPECT_EQ(m_boxes.Texts(),
              std::vector<std::string>{"There was an error reading the registry.  You must have "
                                       "registry read/write privileges to use this application."});
}

}  // namespace nb_app_base_test
