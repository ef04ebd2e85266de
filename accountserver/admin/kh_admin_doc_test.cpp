// The document's help display: the page of help/ beside the program, a
// tab query as its anchor, nothing shown when it does not open.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "accountserver/admin/kh_admin_doc.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/message_box_recorder.h"
#include "platform/registry/key_store.h"
#include "tests/support/temp_folder.h"

namespace nb_kh_admin_doc_test {

// Gives each test a registry folder of its own and recorders for message boxes and the desktop.
// The order of the members matters: the folder must exist before the environment variable names
// it, and the variable's guard goes before the folder does.
class KhAdminDocTest : public ::testing::Test {
protected:
    NBTempFolder m_hive;
    NBScopedEnv m_hiveEnv{kNBRegistryUserEnv, m_hive.Root()};
    CNBMessageBoxRecorder m_boxes;
    CNBDesktopServicesRecorder m_desktop;
};

TEST_F(KhAdminDocTest, ATabQueryBecomesThePagesAnchor) {
    struct Case {
        const char* topic;
        const char* shown;
    };
    // The second row keeps a bare '#' for an empty tab; the last two have no tab query and must
    // pass through unchanged.
    const Case cases[] = {
        {"Global_users.html?tab=security", "Global_users.html#security"},
        {"Edit_user.html?tab=", "Edit_user.html#"},
        {"Starting.html", "Starting.html"},
        {"Keyholm.html#index", "Keyholm.html#index"},
    };
    CKHAdminDoc doc;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.topic);
        EXPECT_EQ(CKHAdminDoc::HelpTopicWithAnchor(row.topic), QString::fromUtf8(row.shown));
        // Emptied for each row, so that a size of 1 proves this call opened exactly one page.
        m_desktop.m_helpTopics.clear();
        EXPECT_TRUE(doc.ShowHelp(row.topic, nullptr));
        ASSERT_EQ(m_desktop.m_helpTopics.size(), 1u);
        EXPECT_EQ(m_desktop.m_helpTopics[0], QString::fromUtf8(row.shown));
    }
}

TEST_F(KhAdminDocTest, HelpThatDoesNotOpenReportsNothing) {
    CKHAdminDoc doc;
    EXPECT_FALSE(doc.ShowHelp(nullptr, nullptr));
    EXPECT_FALSE(doc.ShowHelp("", nullptr));
    EXPECT_TRUE(m_desktop.m_helpTopics.empty()) << "no page, nothing opened";
    // From here the desktop refuses to open pages; ShowHelp must hand that on as false without a
    // message box of its own.
    m_desktop.m_bHelpOpens = false;
    EXPECT_FALSE(doc.ShowHelp("Starting.html", nullptr));
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(KhAdminDocTest, TheHelpFolderIsBesideTheProgram) {
    CKHAdminDoc doc;
    CNBString browser;
    CNBString folder;
    const bool opener = doc.GetHelpPaths(browser, folder);
    const QString expected = QCoreApplication::applicationDirPath() + QStringLiteral("/help/");
    EXPECT_EQ(QString::fromLocal8Bit(folder.GetText()), expected);
    // The machine running the test may have no opener, so the result is compared with the path and
    // not with a fixed value.
    EXPECT_EQ(opener, !browser.IsEmpty());
    // Asked again: the same folder, no second separator.
    CNBString again;
    EXPECT_EQ(doc.GetHelpPaths(browser, again), opener);
    EXPECT_STREQ(again.GetText(), folder.GetText());
}

}  // namespace nb_kh_admin_doc_test
