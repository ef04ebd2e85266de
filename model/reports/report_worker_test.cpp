/*
 * Exercises the worker through a scripted module call that can return a value, throw or block, and
 * once through the real renderer. Script installs itself as the worker's generate function and
 * notes the arguments it was given, which a test reads after WaitForFinish has joined the thread.
 * Blocking runs are held by a promise that the test fulfils, so a run can be kept unfinished for
 * as long as a check needs it. Expected log lines are compared whole, including their leading
 * number.
 */
#include "model/reports/report_worker.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/log_test_support.h"
#include "platform/plotwright/plotwright.h"
#include "tests/support/temp_folder.h"

namespace {

using nb_log_test::LogCapture;

// What the module call of a scripted worker does.
struct Script {
    enum class Mode { kReturn, kThrow, kBlock };
    Mode m_mode = Mode::kReturn;
    uint8_t m_nReturn = 0;
    // Used in kBlock mode only. It must be given a valid future before Start, since the module
    // call waits on it.
    std::shared_future<void> m_release;
    std::atomic<bool> m_bReturned{false};
    // Written on the worker thread without a lock. Reading or clearing it is sound only once the
    // run has been joined, which is why the tests touch it after WaitForFinish returned true.
    std::string m_strSeen;

    void Apply(CNBReportWorkerThread& worker) {
        // The function captures this, so the Script must outlive the worker's thread. The tests
        // declare the script before the worker; locals are destroyed in reverse order, so the
        // worker's destructor joins first.
        worker.SetGenerateFunction([this](CPlotwright&, const CNBString& xmlPath,
                                          const CNBString& styleSheetPath,
                                          const CNBString& outputName, bool hasCharts) {
            m_strSeen = std::string(xmlPath.GetText()) + "|" + styleSheetPath.GetText() + "|" +
                        outputName.GetText() + "|" + (hasCharts ? "charts" : "no charts");
            if (m_mode == Mode::kThrow) {
                throw std::runtime_error("bad sheet");
            }
            if (m_mode == Mode::kBlock) {
                m_release.wait();
            }
            // Set on the normal way out only, after any blocking, so a true value shows that the
            // call got past its wait.
            m_bReturned = true;
            return m_nReturn;
        });
    }
};

TEST(CNBReportWorkerThreadTest, RunsTheModuleWithTheGivenTextsAndKeepsItsResult) {
    CPlotwright module;
    Script script;
    script.m_nReturn = 3;
    CNBReportWorkerThread worker;
    script.Apply(worker);
    ASSERT_TRUE(worker.Start(&module, "in.xml", "sheet.xslt", "NBf1", true));
    EXPECT_TRUE(worker.WaitForFinish());
    EXPECT_TRUE(worker.IsFinished());
    // WaitForFinish raises the stop request even for a run that ends by itself, and nothing lowers
    // it until the next Start.
    EXPECT_TRUE(worker.IsStopRequested());
    EXPECT_EQ(worker.GetResult(), 3);
    EXPECT_EQ(script.m_strSeen, "in.xml|sheet.xslt|NBf1|charts");

    // A second run on the same worker; a null module leaves the result as it was.
    script.m_strSeen.clear();
    // The generate function is still installed, but Run tests the module pointer first and never
    // reaches it. That is why the 3 of the first run survives and no text is recorded.
    ASSERT_TRUE(worker.Start(nullptr, "a", "b", "c", false));
    EXPECT_FALSE(worker.IsStopRequested()) << "each Start clears the stop request";
    EXPECT_TRUE(worker.WaitForFinish());
    EXPECT_EQ(worker.GetResult(), 3);
    EXPECT_EQ(script.m_strSeen, "");
}

TEST(CNBReportWorkerThreadTest, NullWorkerProcedureDoesNothing) {
    EXPECT_EQ(ReportWorkerThreadProc(nullptr), 0u);
}

TEST(CNBReportWorkerThreadTest, IdleWorkerHasNothingToWaitFor) {
    LogCapture log;
    CNBReportWorkerThread worker;
    worker.SetFinishWaitMs(1000);
    EXPECT_TRUE(worker.IsFinished());
    // Returns at once, because the finished flag starts out true and no thread was ever created;
    // the 1000 ms bound only limits the damage if that changes.
    EXPECT_TRUE(worker.WaitForFinish());
    EXPECT_EQ(worker.GetResult(), 0);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(CNBReportWorkerThreadTest, ThrowingModuleGives255AndTheTransformLogLine) {
    LogCapture log;
    CPlotwright module;
    Script script;
    script.m_mode = Script::Mode::kThrow;
    CNBReportWorkerThread worker;
    script.Apply(worker);
    ASSERT_TRUE(worker.Start(&module, "in.xml", "sheet.xslt", "NBf1", false));
    EXPECT_TRUE(worker.WaitForFinish());
    EXPECT_EQ(worker.GetResult(), CNBReportWorkerThread::kResultFailed);
    // The captured line starts with a number that follows the severity: 2 here for kLogError, and
    // 1 in the tests below where kLogSevereError is logged.
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{
                  "2 An exception occurred while transforming report XML.  This may be caused by "
                  "invalid syntax in the report stylesheet."});
}

TEST(CNBReportWorkerThreadTest, FailedThreadCreationIsLoggedAndLeavesAFinishedFailedRun) {
    LogCapture log;
    CPlotwright module;
    CNBReportWorkerThread worker;
    // The check runs before std::thread is constructed, so the failure needs no shortage of system
    // resources and leaves no thread to join.
    worker.SetThreadCreationCheck([] { return EAGAIN; });
    EXPECT_FALSE(worker.Start(&module, "in.xml", "sheet.xslt", "NBf1", false));
    // A caller that waits for the flag anyway is not left waiting.
    EXPECT_TRUE(worker.IsFinished());
    EXPECT_EQ(worker.GetResult(), CNBReportWorkerThread::kResultFailed);
    EXPECT_TRUE(worker.WaitForFinish());
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"1 An error [" + std::to_string(EAGAIN) +
                                                    "] occurred creating a worker thread for the "
                                                    "Nimbra server."});
}

TEST(CNBReportWorkerThreadTest, WaitIsBoundedAndAStartDuringARunIsRefused) {
    LogCapture log;
    CPlotwright module;
    std::promise<void> release;
    Script script;
    script.m_mode = Script::Mode::kBlock;
    script.m_release = release.get_future().share();
    script.m_nReturn = 4;
    CNBReportWorkerThread worker;
    script.Apply(worker);
    ASSERT_TRUE(worker.Start(&module, "in.xml", "sheet.xslt", "NBf1", false));

    // Refused before any member is written, so the texts of the blocked run stay untouched. The
    // check of m_strSeen at the end confirms it: it still shows in.xml and NBf1, not other.xml and
    // NBf2.
    EXPECT_FALSE(worker.Start(&module, "other.xml", "other.xslt", "NBf2", true));
    // The run cannot end before the promise is fulfilled, so a short bound makes the timeout
    // certain without slowing the test.
    worker.SetFinishWaitMs(30);
    EXPECT_FALSE(worker.WaitForFinish());
    EXPECT_FALSE(worker.IsFinished());
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "1 An error [" + std::to_string(EBUSY) +
                                   "] occurred creating a worker thread for the Nimbra server.",
                               "2 The report worker did not finish within 30 ms."}));

    release.set_value();
    // The long bound is restored so that a slow machine does not turn the remaining work into a
    // second timeout. This second wait also joins the thread that the first one had to leave
    // running.
    worker.SetFinishWaitMs(CNBReportWorkerThread::kDefaultFinishWaitMs);
    EXPECT_TRUE(worker.WaitForFinish());
    EXPECT_EQ(worker.GetResult(), 4);
    EXPECT_EQ(script.m_strSeen, "in.xml|sheet.xslt|NBf1|no charts");
}

TEST(CNBReportWorkerThreadTest, DestructorWaitsForARunningThread) {
    CPlotwright module;
    std::promise<void> release;
    Script script;
    script.m_mode = Script::Mode::kBlock;
    script.m_release = release.get_future().share();
    // Declared outside the block because it is assigned inside it and must still exist when it is
    // joined after the worker's destruction.
    std::thread releaser;
    {
        CNBReportWorkerThread worker;
        script.Apply(worker);
        ASSERT_TRUE(worker.Start(&module, "in.xml", "sheet.xslt", "NBf1", false));
        releaser = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            release.set_value();
        });
        // Destroyed while the run may still be blocked; the join keeps it safe.
    }
    // The destructor has to join for this to hold: the module call sets the flag only after the
    // release, which comes about 20 ms after the releaser starts.
    EXPECT_TRUE(script.m_bReturned);
    releaser.join();
}

// The real renderer behind the worker: a page is made from a document and a sheet.
TEST(CNBReportWorkerThreadTest, RealRendererMakesThePage) {
    NBTempFolder temp;
    ASSERT_TRUE(temp.Ok());
    const std::string root = temp.Root();
    // Both streams are temporaries that close at the end of their statement, so the files are
    // complete before the worker reads them.
    std::ofstream(root + "/report.xml") << "<?xml version=\"1.0\"?><HalvornReport><Title>Weekly "
                                           "&amp; more</Title></HalvornReport>";
    std::ofstream(root + "/sheet.xslt")
        << "<xsl:stylesheet version=\"1.0\" "
           "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"><xsl:output method=\"html\"/>"
           "<xsl:template match=\"/HalvornReport\"><html><body><h1><xsl:value-of "
           "select=\"Title\"/></h1></body></html></xsl:template></xsl:stylesheet>";

    CPlotwright module;
    CNBReportWorkerThread worker;
    ASSERT_TRUE(worker.Start(&module, (root + "/report.xml").c_str(),
                             (root + "/sheet.xslt").c_str(), (root + "/NBf1").c_str(), false));
    ASSERT_TRUE(worker.WaitForFinish());
    EXPECT_EQ(worker.GetResult(), 0) << module.GetErrorText();
    ASSERT_EQ(module.GetNumberOfHTMLFiles(), 1);
    std::ifstream page(module.GetHTMLFilenames()[0]);
    std::string html((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    // The entity is parsed to a plain ampersand on input and must be escaped again in the HTML
    // output, so this covers both directions.
    EXPECT_NE(html.find("<h1>Weekly &amp; more</h1>"), std::string::npos) << html;

    // A missing document is the renderer's own failure, not the worker's 255.
    ASSERT_TRUE(worker.Start(&module, (root + "/missing.xml").c_str(),
                             (root + "/sheet.xslt").c_str(), (root + "/NBf2").c_str(), false));
    ASSERT_TRUE(worker.WaitForFinish());
    EXPECT_EQ(worker.GetResult(), CPlotwright::kResultBadArguments);
}

}  // namespace
