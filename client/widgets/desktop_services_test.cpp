// Opening a file with the desktop's program, against a fake xdg-open first
// on PATH that records its arguments and answers with a chosen status.
#include "client/widgets/desktop_services.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include "tests/support/temp_folder.h"

namespace nb_desktop_services_test {

class OpenFileWithResultTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.Ok()); }

    // An xdg-open that writes its pid and arguments, waits, and exits.
    void InstallOpener(int status, int sleepSeconds = 0) {
        const std::string script = m_folder.Path("bin/xdg-open");
        std::filesystem::create_directories(m_folder.Path("bin"));
        WriteWholeFile(script,
                       "#!/bin/sh\n"
                       "echo $$ > '" +
                           m_folder.Path("pid") +
                           "'\n"
                           "printf '%s\\n' \"$@\" > '" +
                           m_folder.Path("argv") +
                           "'\n"
                           "sleep " +
                           std::to_string(sleepSeconds) +
                           "\n"
                           "exit " +
                           std::to_string(status) + "\n");
        ::chmod(script.c_str(), 0700);
    }
    std::string Argv() const { return ReadWholeFile(m_folder.Path("argv")); }

    NBTempFolder m_folder;
    NBScopedEnv m_path{"PATH", m_folder.Path("bin") + ":/usr/bin:/bin"};
    CNBDesktopServices m_services;
};

TEST_F(OpenFileWithResultTest, TheOpenersStatusSaysWhatHappened) {
    const struct {
        int status;
        ENBOpenFileResult result;
    } cases[] = {{0, ENBOpenFileResult::kOpened},
                 {3, ENBOpenFileResult::kNoProgram},
                 {4, ENBOpenFileResult::kFailed},
                 {1, ENBOpenFileResult::kFailed}};
    const std::string file = m_folder.Path("-n shot.png");
    WriteWholeFile(file, "png");
    for (const auto& c : cases) {
        InstallOpener(c.status);
        std::filesystem::remove(m_folder.Path("argv"));
        // A relative name goes as an absolute path, one argument.
        const QString relative = QDir::current().relativeFilePath(QString::fromStdString(file));
        EXPECT_EQ(m_services.OpenFileWithResult(relative), c.result) << c.status;
        EXPECT_EQ(Argv(), file + "\n") << c.status;
    }
}

TEST_F(OpenFileWithResultTest, DesktopEntriesAndAMissingOpenerOpenNothing) {
    const std::string entry = m_folder.Path("evil.Desktop");
    WriteWholeFile(entry, "[Desktop Entry]\nExec=true\n");
    InstallOpener(0);
    EXPECT_EQ(m_services.OpenFileWithResult(QString::fromStdString(entry)),
              ENBOpenFileResult::kFailed);
    EXPECT_FALSE(PathExists(m_folder.Path("argv")));

    NBScopedEnv noOpener("PATH", m_folder.Path("nothing"));
    EXPECT_EQ(m_services.OpenFileWithResult(QString::fromStdString(m_folder.Path("pid"))),
              ENBOpenFileResult::kNoProgram);
}

TEST_F(OpenFileWithResultTest, AnOpenerStillRunningCountsAsOpenedAndIsReaped) {
    InstallOpener(9, 4);
    const std::string file = m_folder.Path("notes.txt");
    WriteWholeFile(file, "x");
    EXPECT_EQ(m_services.OpenFileWithResult(QString::fromStdString(file)),
              ENBOpenFileResult::kOpened);
    const std::string pid = ReadWholeFile(m_folder.Path("pid"));
    ASSERT_FALSE(pid.empty());
    // A zombie keeps its /proc entry until its parent waits for it.
    const std::string proc = "/proc/" + pid.substr(0, pid.find('\n'));
    EXPECT_TRUE(PathExists(proc));
    QDeadlineTimer deadline(20000);
    while (PathExists(proc) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(20);
    }
    EXPECT_FALSE(PathExists(proc));
}

}  // namespace nb_desktop_services_test
