// Opening a file with the desktop's program, against a fake xdg-open first
// on PATH that records its arguments and answers with a chosen status; a new
// mail, against a stand-in for the desktop's mail program.
#include "client/widgets/desktop_services.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

#include "tests/support/temp_folder.h"

namespace nb_desktop_services_test {

// Runs the real services against a shell script found through PATH, so what the tests check is the
// process handling itself, seen through the files the script leaves behind.
class OpenFileWithResultTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.Ok()); }

    // An xdg-open that writes its pid and arguments, waits, and exits.
    void InstallOpener(int status, int sleepSeconds = 0) {
        const std::string script = m_folder.Path("bin/xdg-open");
        std::filesystem::create_directories(m_folder.Path("bin"));
        // Each argument is printed on its own line, so a path split at a space would show as two
        // lines. The pid is written before the sleep, so it can be read while the script still
        // runs.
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

    // Must stay declared before m_path, whose initializer asks it for a path; members are built in
    // declaration order.
    NBTempFolder m_folder;
    // The system folders stay on PATH because the script calls sleep. The bin folder need not
    // exist yet: InstallOpener creates it.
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
    // The leading dash looks like an option and the space would split the name in a shell; both
    // must arrive unchanged.
    const std::string file = m_folder.Path("-n shot.png");
    WriteWholeFile(file, "png");
    for (const auto& c : cases) {
        InstallOpener(c.status);
        // Removed in each round, so that Argv() cannot return what the round before wrote.
        std::filesystem::remove(m_folder.Path("argv"));
        // A relative name goes as an absolute path, one argument.
        const QString relative = QDir::current().relativeFilePath(QString::fromStdString(file));
        EXPECT_EQ(m_services.OpenFileWithResult(relative), c.result) << c.status;
        EXPECT_EQ(Argv(), file + "\n") << c.status;
    }
}

TEST_F(OpenFileWithResultTest, DesktopEntriesAndAMissingOpenerOpenNothing) {
    // The mixed case checks that the suffix test ignores case.
    const std::string entry = m_folder.Path("evil.Desktop");
    WriteWholeFile(entry, "[Desktop Entry]\nExec=true\n");
    InstallOpener(0);
    EXPECT_EQ(m_services.OpenFileWithResult(QString::fromStdString(entry)),
              ENBOpenFileResult::kFailed);
    // No argument file means that the opener was never run, not merely that it failed.
    EXPECT_FALSE(PathExists(m_folder.Path("argv")));

    NBScopedEnv noOpener("PATH", m_folder.Path("nothing"));
    // The pid file was never written, but that does not matter: the lookup of the opener ends the
    // call before the path is used.
    EXPECT_EQ(m_services.OpenFileWithResult(QString::fromStdString(m_folder.Path("pid"))),
              ENBOpenFileResult::kNoProgram);
}

TEST_F(OpenFileWithResultTest, AnOpenerStillRunningCountsAsOpenedAndIsReaped) {
    // Four seconds of sleep outlast the two-second wait. Status 9 would give kFailed if the call
    // had waited for the end, so kOpened shows that the timeout path was taken.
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
        // Running events lets QProcess notice the child's end and collect it, which removes the
        // /proc entry.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // processEvents does not deliver deferred deletes in a loop like this one, so the
        // deleteLater from the finished signal is delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(20);
    }
    EXPECT_FALSE(PathExists(proc));
}

// Stands for the desktop's mail program: Qt hands it every mailto: address
// the real seam opens.
class CMailHandler : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by its name, so Open must remain a slot taking a QUrl. The destructor
    // unregisters it, as it must not be called after the object is gone.
    CMailHandler() { QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "Open"); }
    ~CMailHandler() override { QDesktopServices::unsetUrlHandler(QStringLiteral("mailto")); }
    CMailHandler(const CMailHandler&) = delete;
    CMailHandler& operator=(const CMailHandler&) = delete;

    std::vector<QUrl> m_urls;

public slots:
    void Open(const QUrl& url) { m_urls.push_back(url); }
};

TEST(DesktopServicesMailTest, TheDesktopGetsOnlyAPlainAddressAsANewMail) {
    CMailHandler handler;
    CNBDesktopServices services;
    // The first '@' is at index 1, so the domain is everything after it and fails at the '?'. The
    // next address has no '@' at all, and the third fails at the line break.
    EXPECT_FALSE(services.OpenMailTo(QStringLiteral("a@example.org?cc=b@example.org")));
    EXPECT_FALSE(services.OpenMailTo(QStringLiteral("https://example.org")));
    EXPECT_FALSE(services.OpenMailTo(QStringLiteral("a@example.org\nBcc: b@example.org")));
    EXPECT_TRUE(handler.m_urls.empty());
    EXPECT_TRUE(services.OpenMailTo(QStringLiteral("support@example.org")));
    ASSERT_EQ(handler.m_urls.size(), 1u);
    EXPECT_EQ(handler.m_urls[0].toString(QUrl::FullyEncoded).toStdString(),
              "mailto:support@example.org");
}

}  // namespace nb_desktop_services_test

#include "desktop_services_test.moc"
