// Reports run through the session's handlers over the seeded project, with
// the real renderer and its helper process: the server's folders (its
// style sheets, images and temporary folder) lie in a folder of the test.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/registry/nb_registry.h"
#include "common/test_support.h"
#include "messages/files/report_file_messages.h"
#include "messages/mail/mail_messages.h"
#include "messages/reports/report_messages.h"
#include "model/reports/data/distrib_report_data.h"
#include "model/reports/data/list_report_data.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "model/reports/report_worker.h"
#include "model/users/display_settings.h"
#include "platform/registry/key_store.h"
#include "server/sessions/user_session_test_support.h"
#include "serverbase/database/server_db_host.h"
#include "tests/support/cairo_cache_reset.h"
#include "tests/support/temp_folder.h"

namespace nb_report_run_test {

using nb_user_session_test::GrantOnly;
using nb_user_session_test::Typed;

// The server's program folder and temporary folder, both in the test's folder.
class CReportRunHost : public CServerDbHost {
public:
    // Both paths get a trailing slash, so a file name can be appended to them directly; later
    // checks expect server paths of the form tmp/ plus the name.
    explicit CReportRunHost(const NBTempFolder& root)
        : m_strApp(root.Path("app") + "/"), m_strTemp(root.Path("tmp") + "/") {}
    void GetAppDirectory(CNBString& target) override { target = m_strApp.c_str(); }
    void GetTempFolder(CNBString& target) override { target = m_strTemp.c_str(); }

    // The getters hand out c_str() of these strings, so they are members that live as long as the
    // host does.
    std::string m_strApp;
    std::string m_strTemp;
};

// A form-1 sheet: a text page of the given body.
std::string TextSheet(const std::string& body) {
    // The body goes in unescaped and has to be well-formed XSLT itself. With text output the page
    // holds just the characters the template writes, no XML declaration, which lets tests compare
    // whole pages and exact byte counts.
    return R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">)"
           R"(<xsl:output method="text"/><xsl:template match="/">)" +
           body + "</xsl:template></xsl:stylesheet>";
}

// Gives each test a server folder of its own below m_root, and helpers that build a report, wrap
// it in a run request and send it. Files in tmp therefore come from the running test alone, while
// the stored project is shared by the suite.
class ReportRunTest : public nb_user_session_test::UserSessionTest {
protected:
    // The base class goes first. A failed ASSERT here ends SetUp and gtest then skips the test
    // body, so nothing is copied into a folder that could not be made.
    void SetUp() override {
        UserSessionTest::SetUp();
        ASSERT_TRUE(m_root.Ok());
        std::filesystem::create_directories(m_root.Path("app/images"));
        std::filesystem::create_directories(m_root.Path("tmp"));
        // permissions() replaces the mode by default, so the folder ends up open to its owner
        // only, whatever the umask gave it.
        std::filesystem::permissions(m_root.Path("tmp"), std::filesystem::perms::owner_all);
        // The runs use the real sheets. Without the recursive option only the files directly in
        // the folder would be copied, and the sheets in its subfolders would be absent.
        std::filesystem::copy(NIMBRA_STYLE_SHEETS_DIR, m_root.Path("app/StyleSheets"),
                              std::filesystem::copy_options::recursive);
        // Plain text is enough under a .png name, because the tests compare the path that is
        // answered and do not decode the picture.
        WriteWholeFile(m_root.Path("app/images/logo.png"), "server logo");
        SetServerDbHost(&m_host);
        Cache().SetProgramDirectory(m_root.Path("app").c_str());
    }
    // The host registered in SetUp is a member of this fixture and dies with it, so the pointer is
    // withdrawn here; otherwise the next user of the host would follow a dangling pointer.
    void TearDown() override {
        SetServerDbHost(nullptr);
        UserSessionTest::TearDown();
    }

    // The files in the server's temporary folder.
    std::set<std::string> TempFiles() { return ListTree(m_root.Path("tmp")); }

    // A list report of issues on Number and Summary with its default sheet.
    static std::unique_ptr<CListReport> IssueList(int32_t owner, int16_t access) {
        auto report = std::make_unique<CListReport>();
        report->SetName("issues");
        report->SetTypeToShow(kReportShowDefects);
        report->SetOwnerId(owner);
        report->SetAccessStat(access);
        auto columns = std::make_unique<CAdvDynamicArray>(4);
        columns->AppendItem(1);
        columns->AppendItem(2);
        report->SetShowList(std::move(columns));
        // For a list report this picks NonDetailReport.xslt, the name the report data test expects
        // when no other sheet is chosen.
        report->ApplyDefaultStyleSheet();
        return report;
    }
    // A distribution of the issues by priority with one chart.
    static std::unique_ptr<CDistribReport> PriorityChart(int32_t owner) {
        auto report = std::make_unique<CDistribReport>();
        report->SetName("by priority");
        report->SetOwnerId(owner);
        report->SetReportOn(2);
        report->SetReportByField(5);
        report->GetChartList().AddChart(std::make_unique<CReportChart>());
        // Chart positions count from 1, so GetAt(1) is the chart added on the line before.
        report->GetChartList().GetAt(1)->SetPosition(1);
        report->ApplyDefaultStyleSheet();
        return report;
    }
    // Ownership passes from the report to its data and from there to the request. The kind has to
    // be read before the report is moved, since the pointer is null afterwards. The sheet text
    // matters for reports whose scope is kStyleScopeWithData; the others find their sheet by scope
    // and name.
    static std::unique_ptr<CNBRequestRunReportHTMLFiles> RunOf(std::unique_ptr<CReport> report,
                                                               const char* prefix = "",
                                                               const std::string& sheet = "") {
        auto run = std::make_unique<CNBRequestRunReportHTMLFiles>();
        std::unique_ptr<CNBReportData> data = MakeReportDataOfKind(report->GetReportKind());
        data->SetReport(std::move(report));
        data->SetStyleSheetText(sheet.c_str());
        run->m_data.Own(std::move(data));
        run->m_strChartPrefix = prefix;
        return run;
    }
    // Switches the report to the sheet text sent along in the request, so the caller must also
    // hand that text to RunOf.
    static std::unique_ptr<CListReport> WithTextSheet(std::unique_ptr<CListReport> report) {
        report->GetStyleSheet().SetScope(kStyleScopeWithData);
        return report;
    }
    // Sends the request the way a client's would arrive, through HandleRequest. Callers assert
    // that the result is not null before they read it, as an answer of another type would have no
    // fields to check.
    std::unique_ptr<CNBRequestRunReportHTMLFilesResp> Run(CNBUserSession& session,
                                                          CNBRequestRunReportHTMLFiles& run) {
        return Typed<CNBRequestRunReportHTMLFilesResp>(session.HandleRequest(run));
    }
    // Under a name of its own: the suite's stored project keeps earlier tests' reports.
    int32_t StoreReport(CReport& report) {
        // The counter is static and so runs on across all tests of the process: names go "stored
        // 1", "stored 2" and do not repeat. The caller's report is renamed as a side effect, which
        // is why tests recognise a stored report by its title or id.
        static int32_t stored = 0;
        report.SetName(("stored " + std::to_string(++stored)).c_str());
        // An id of -1 marks the report as new; the id it is stored under comes back through the
        // last argument of SaveReport. If saving fails the EXPECT reports it, and the test goes on
        // with whatever id holds, 0 at the start.
        report.SetRecordID(-1);
        int32_t id = 0;
        EXPECT_EQ(Cache().SaveReport(report, 0, &id), 0);
        return id;
    }
    // Sessions from LoggedOn belong to this user, so a report owned by Admin() counts as the
    // session's own and one owned by Ann() as another's.
    int32_t Admin() { return m_project.Users()[0]; }
    int32_t Ann() { return m_project.Users()[1]; }

    NBTempFolder m_root;
    // Has to stay below m_root: members are built in declaration order, and the initializer reads
    // m_root's paths.
    CReportRunHost m_host{m_root};
};

// Cuts a server path down to the form TempFiles uses for files lying directly in tmp, which is
// also the name a graphic file request carries.
std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// ---------------------------------------------------------------- 195 and 196

TEST_F(ReportRunTest, ListReportPageIsListedAndFetchedWhileTheRunsFilesAreGone) {
    // The argument holds session flags, not a user: 0 here, kFlagWeb in the web page tests.
    auto session = LoggedOn(0);
    std::vector<std::string> progress;
    // Returning true tells the run that the client is still there; the long-run test below returns
    // false to play a client that has gone.
    session->SetProgressObserver([&](const char* text) {
        progress.emplace_back(text);
        return true;
    });
    auto run = RunOf(IssueList(Admin(), kReportPrivate));
    auto files = Run(*session, *run);
    ASSERT_NE(files, nullptr);
    ASSERT_EQ(files->GetStatus(), 0) << files->GetMessageText().GetText();
    // The last text is padded with four blanks to the width of "Transforming XML....", with which
    // it alternates. A run shorter than one tick shows just this first form.
    EXPECT_EQ(progress, (std::vector<std::string>{"Preparing report data.", "Generating XML.",
                                                  "Transforming XML    "}));
    const std::vector<std::string> pages = Texts(files->m_htmlFiles);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(ReadWholeFile(pages[0]).find("seeded 1"), std::string::npos);
    // Only the page stays: the XML is deleted and unlisted.
    EXPECT_EQ(TempFiles(), (std::set<std::string>{FileName(pages[0])}));

    CNBRequestReportResultFile fetch;
    fetch.GetPath() = pages[0].c_str();
    fetch.GetNamePrefix() = "C:\\Reports\\";
    auto sent = Typed<CNBRequestReportResultFileResp>(session->HandleRequest(fetch));
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->GetStatus(), 0);
    EXPECT_EQ(std::string(sent->GetTransfer().GetPath().GetText()), pages[0]);
    EXPECT_EQ(std::string(sent->GetTransfer().GetCaption().GetText()),
              "C:\\Reports\\" + FileName(pages[0]));

    // The session's list is the only way to a server path.
    const std::string xml = pages[0].substr(0, pages[0].size() - 5);
    // Three paths no run has listed: the page's path less its last five characters, a file that
    // does exist on the server, and an empty path. The existing file shows that being on the list
    // decides, not being on the disk.
    for (const std::string& path : {xml, m_root.Path("app/images/logo.png"), std::string()}) {
        SCOPED_TRACE(path);
        fetch.GetPath() = path.c_str();
        auto refused = Typed<CNBRequestReportResultFileResp>(session->HandleRequest(fetch));
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(refused->GetStatus(), 16);
        EXPECT_STREQ(refused->GetMessageText().GetText(),
                     "Nimbra was unable to locate one or more images included in this report's "
                     "XSLT file.");
        // A refused answer must not carry a path, or the transfer could still be started from it.
        EXPECT_TRUE(refused->GetTransfer().GetPath().IsEmpty());
    }
    // The session's end deletes what its runs left.
    session->DeleteTemporaryReportFiles();
    EXPECT_TRUE(TempFiles().empty());
}

// A chart of a run can be fetched by its bare name, and a name that matches no listed file is
// looked up in the images folder instead.
TEST_F(ReportRunTest, ChartsArePngsThatGraphicFileSendsByName) {
    auto session = LoggedOn(0);
    auto run = RunOf(PriorityChart(Admin()), "");
    auto files = Run(*session, *run);
    ASSERT_NE(files, nullptr);
    ASSERT_EQ(files->GetStatus(), 0) << files->GetMessageText().GetText();
    const std::vector<std::string> images = Texts(files->m_imageFiles);
    ASSERT_EQ(images.size(), 1u);
    // A PNG file starts with the byte 0x89 followed by the letters PNG, hence the three characters
    // from index 1.
    EXPECT_EQ(ReadWholeFile(images[0]).substr(1, 3), "PNG");

    struct Case {
        std::string name;
        std::string path;
    };
    // Same name as the picture in app/images, but no run listed it. The lookup has to pass over
    // this file and answer with the one in the images folder.
    WriteWholeFile(m_root.Path("tmp/logo.png"), "not listed");
    // An empty path means that nothing was found. "../app/images/logo.png" would reach a real file
    // if it were joined to tmp, and "images/logo.png" if it were joined to app, so both show that
    // names with folder parts do not resolve.
    const Case cases[] = {
        {FileName(images[0]), images[0]},
        // Only listed files of the temporary folder; else the images folder.
        {"logo.png", m_root.Path("app/images/logo.png")},
        {"../app/images/logo.png", ""},
        {"images/logo.png", ""},
        {"..", ""},
        {"missing.png", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNBRequestGetGraphicFile fetch;
        fetch.GetName() = c.name.c_str();
        auto sent = Typed<CNBRequestGetGraphicFileResp>(session->HandleRequest(fetch));
        ASSERT_NE(sent, nullptr);
        // The status is 0 even when no file matches: the caption repeats the requested name and
        // the empty path alone tells the client that there is nothing to send.
        EXPECT_EQ(sent->GetStatus(), 0);
        EXPECT_EQ(std::string(sent->GetTransfer().GetCaption().GetText()), c.name);
        EXPECT_EQ(std::string(sent->GetTransfer().GetPath().GetText()), c.path);
    }
}

// One's own report needs right 91, another's needs right 26 and has to be shared as well. Status 5
// is the refusal. Right 2, the view right on issues, is in every row, so the rows differ in the
// run rights, the owner and the sharing only.
TEST_F(ReportRunTest, WhoMayRunAReport) {
    const int32_t annPrivate = StoreReport(*IssueList(Ann(), kReportPrivate));
    const int32_t annShared = StoreReport(*IssueList(Ann(), kReportSharedWithEveryone));
    struct Case {
        const char* name;
        int32_t storedId;
        int32_t owner;
        int16_t access;
        std::vector<int32_t> rights;
        int32_t status;
    };
    // Where a stored id is given, the stored report decides. Ann's private report sent with Admin
    // as owner is refused even with 26 and 91, while her shared report sent as private runs with
    // 26, since the stored one is shared.
    const Case cases[] = {
        {"own with 91", 0, Admin(), kReportPrivate, {2, 91}, 0},
        {"own without 91", 0, Admin(), kReportPrivate, {2, 26}, 5},
        {"another's private with 26", 0, Ann(), kReportPrivate, {2, 26, 91}, 5},
        {"another's shared with 26", 0, Ann(), kReportSharedWithEveryone, {2, 26}, 0},
        {"another's shared without 26", 0, Ann(), kReportSharedWithEveryone, {2, 91}, 5},
        // The client's copy claims what the stored report does not grant.
        {"stored private sent as own", annPrivate, Admin(), kReportPrivate, {2, 26, 91}, 5},
        {"stored shared sent as private", annShared, Ann(), kReportPrivate, {2, 26}, 0},
        {"neither run right", 0, Admin(), kReportPrivate, {2}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session per row, because GrantOnly changes the rights of the session it is given.
        auto session = LoggedOn(0);
        GrantOnly(*session, c.rights);
        auto report = IssueList(c.owner, c.access);
        // With -1 the server has no stored report to compare with, so the owner and access in the
        // sent copy decide. The rows mark this with a storedId of 0.
        report->SetRecordID(c.storedId > 0 ? c.storedId : -1);
        auto run = RunOf(std::move(report));
        auto files = Run(*session, *run);
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->GetStatus(), c.status) << files->GetMessageText().GetText();
    }
}

TEST_F(ReportRunTest, ViewRightOfTheGroupAndHiddenFieldsRefuseTheRun) {
    auto* group = static_cast<CUserGroup*>(
        Cache().GetUserGroupList().FindItemByRecordID(User(0)->GetGroupId()));
    ASSERT_NE(group, nullptr);
    auto denied = std::make_unique<CAdvDynamicArray>(4);
    // Command 2 carries the same number as the view right on issues that the row lists of the
    // other tests grant.
    denied->AppendItem(2);
    // The denial is put on the group in the cache before the logon, so the session starts out with
    // it. Even the owner's private report is then refused with status 5.
    group->SetDeniedCommands(std::move(denied));
    auto session = LoggedOn(0);
    auto run = RunOf(IssueList(Admin(), kReportPrivate));
    auto files = Run(*session, *run);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->GetStatus(), 5);
    // The refusal must come without leftovers: neither XML nor page may remain in the temporary
    // folder.
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(ReportRunTest, StyleSheetFormsAndTheirFailures) {
    // A sheet sent by a client must not be able to copy a file of the server into the page. The
    // run has to fail with 103 instead of returning the file's text.
    const std::string readsServerFile =
        TextSheet("<xsl:value-of select=\"document('/etc/passwd')\"/>");
    struct Case {
        const char* name;
        int16_t scope;
        const char* sheetName;
        std::string text;
        int32_t status;
    };
    // Status 101 means the named sheet cannot be used, 102 a scope the server does not know, 103 a
    // transformation that failed. NonDetailReport.xslt exists as a server sheet, yet the project
    // row gets 101: one scope does not fall back on another. The name starting with ../ is refused
    // for leading out of the sheet folder.
    const Case cases[] = {
        {"text sheet", kStyleScopeWithData, "",
         TextSheet("page of <xsl:value-of "
                   "select=\"count(//Row)\"/> rows"),
         0},
        {"server sheet removed", kStyleScopeServer, "Gone.xslt", "", 101},
        {"server sheet outside its folder", kStyleScopeServer, "../Detail/DefectDetailReport.xslt",
         "", 101},
        {"project sheet missing", kStyleScopeProject, "NonDetailReport.xslt", "", 101},
        {"unknown form", 4, "NonDetailReport.xslt", "", 102},
        {"text sheet reads a server file", kStyleScopeWithData, "", readsServerFile, 103},
        {"text sheet that is no sheet", kStyleScopeWithData, "", "<html/>", 103},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = LoggedOn(0);
        auto report = IssueList(Admin(), kReportPrivate);
        report->GetStyleSheet().SetScope(c.scope);
        // An empty name leaves the default name from IssueList in place, which is harmless in the
        // rows where the text sent along is used.
        if (*c.sheetName != '\0') {
            report->GetStyleSheet().SetStyleName(c.sheetName);
        }
        auto run = RunOf(std::move(report), "", c.text);
        auto files = Run(*session, *run);
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->GetStatus(), c.status) << files->GetMessageText().GetText();
        if (c.status == 0) {
            ASSERT_EQ(files->m_htmlFiles.GetCount(), 1);
            // The seeded project has four issues, and the sheet counts one Row element for each.
            EXPECT_EQ(ReadWholeFile(files->m_htmlFiles.GetAt(1)->GetText()), "page of 4 rows");
        } else {
            // No page, and neither the XML nor the sheet stays behind.
            EXPECT_EQ(files->m_htmlFiles.GetCount(), 0);
            EXPECT_TRUE(TempFiles().empty());
        }
        if (c.status == 103) {
            EXPECT_FALSE(files->GetMessageText().IsEmpty());
        }
        // Removes the page the successful row leaves, so that the following rows can demand an
        // empty temporary folder.
        session->DeleteTemporaryReportFiles();
    }
}

TEST_F(ReportRunTest, APageOfExactlyMaxReportSizePassesOneByteMoreIsRefused) {
    // Points the machine registry into the test's folder for the length of this test, so the
    // setting does not reach the real registry or other tests.
    NBScopedEnv machine(kNBRegistryMachineEnv, m_root.Path("registry"));
    CNBRegistry settings(NBProgram::kIssueServer);
    ASSERT_TRUE(settings.SetValue("MaxReportSize", "1", 0));
    // MaxReportSize counts in units of 1 MiB: with "1" a page of 1,048,576 bytes passes and one of
    // 1,048,577 gets status 104. The limit itself is still allowed.
    const std::string page(size_t{1} << 20, 'x');
    const struct {
        std::string text;
        int32_t status;
    } cases[] = {{page, 0}, {page + "y", 104}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        auto session = LoggedOn(0);
        auto run = RunOf(WithTextSheet(IssueList(Admin(), kReportPrivate)), "",
                         TextSheet("<xsl:text>" + c.text + "</xsl:text>"));
        auto files = Run(*session, *run);
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->GetStatus(), c.status) << files->GetMessageText().GetText();
        // The page is named and listed either way.
        ASSERT_EQ(files->m_htmlFiles.GetCount(), 1);
        // The oversized page is on disk in full, not cut at the limit. One ASCII character is one
        // byte and text output adds nothing, so the file is exactly as long as the text.
        EXPECT_EQ(std::filesystem::file_size(files->m_htmlFiles.GetAt(1)->GetText()),
                  c.text.size());
        // Being listed matters for the refused page too, since DeleteTemporaryReportFiles works
        // for the files the session's runs have left.
        EXPECT_TRUE(session->IsTemporaryReportFile(files->m_htmlFiles.GetAt(1)->GetText()));
    }
}

TEST_F(ReportRunTest, FailuresBeforeAndDuringTheRun) {
    {
        SCOPED_TRACE("no data");
        auto session = LoggedOn(0);
        // The request owns no report data at all. It must still get a proper answer with status
        // 16.
        CNBRequestRunReportHTMLFiles run;
        auto files = Run(*session, run);
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->GetStatus(), 16);
    }
    {
        SCOPED_TRACE("data that cannot be gathered");
        auto session = LoggedOn(0);
        auto report = IssueList(Admin(), kReportPrivate);
        // Turning the issue list into one of tasks makes the gathering of the data fail, before
        // any transformation; the message checked below belongs to that stage.
        report->SetTypeToShow(kReportShowTasks);
        auto run = RunOf(std::move(report));
        auto files = Run(*session, *run);
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->GetStatus(), 16);
        EXPECT_STREQ(files->GetMessageText().GetText(),
                     "Unable to generate the data for the report.");
    }
    {
        SCOPED_TRACE("the worker cannot start");
        auto session = LoggedOn(0);
        // Makes the worker see the error pthread_create gives when the system is short of threads,
        // without having to exhaust them. It is set on this session's worker.
        session->GetReportWorker().SetThreadCreationCheck([] { return EAGAIN; });
        auto run = RunOf(IssueList(Admin(), kReportPrivate));
        auto files = Run(*session, *run);
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->GetStatus(), 16);
        EXPECT_TRUE(TempFiles().empty());
    }
}

TEST_F(ReportRunTest, ALongRunAlternatesItsProgressTextsAndALostClientDoesNotStopIt) {
    auto session = LoggedOn(0);
    // The tick is far shorter than the 180 ms the transformation takes, so several progress texts
    // fall into one run.
    session->SetReportTickForTest(10);
    // Replaces the transformation by a pause that reports success with 0. No page is written, so
    // the test looks at the status and the progress alone.
    session->GetReportWorker().SetGenerateFunction(
        [](CPlotwright&, const CNBString&, const CNBString&, const CNBString&, bool) {
            std::this_thread::sleep_for(std::chrono::milliseconds(180));
            return uint8_t{0};
        });
    std::vector<std::string> progress;
    session->SetProgressObserver([&](const char* text) {
        progress.emplace_back(text);
        // The fifth text makes the size 5, and 5 < 5 is false: the client is lost at that moment,
        // while the worker is still busy.
        return progress.size() < 5;
    });
    auto run = RunOf(IssueList(Admin(), kReportPrivate));
    auto files = Run(*session, *run);
    ASSERT_NE(files, nullptr);
    // The run completed, so its own status stands.
    EXPECT_EQ(files->GetStatus(), 0);
    // Exactly five: preparing, generating, then blanks, dots and blanks for the transformation.
    // After the false answer the observer is not called again, though ticks still pass.
    ASSERT_EQ(progress.size(), 5u);
    EXPECT_EQ(progress[3], "Transforming XML....");
    EXPECT_EQ(progress[4], "Transforming XML    ");
    // What remains of the lost client is this flag on the session; the status of the run is not
    // changed by it.
    EXPECT_TRUE(session->HasFlag(CNBSession::kFlagEndsWithConnection));
}

// ---------------------------------------------------------------- 71

TEST_F(ReportRunTest, ReportDataIsACopyOfTheStoredReportWithTheChosenSheet) {
    auto stored = IssueList(Ann(), kReportSharedWithEveryone);
    // StoreReport overwrites the name, so the title is what identifies the copy in the answers.
    stored->SetTitle("stored title");
    const int32_t id = StoreReport(*stored);
    auto sheet = std::make_unique<CStyleSheet>();
    sheet->SetStyleName("Other.xslt");
    sheet->SetReportKind(kStyleReportList);
    sheet->SetScope(kStyleScopeServer);
    // Puts the sheet among those the server offers for lists, so that the drop-down below can
    // contain it.
    Cache().GetListStyleSheets().AddSheet(std::move(sheet));

    auto session = LoggedOn(0);
    // The pop-up names sheets by place; the chosen one needs it built.
    EXPECT_EQ(session->FindStyleSheetForReportKind(kReportKindList, 1), nullptr);
    CNBDropdownData sheets;
    bool done = false;
    session->GetStyleSheetDropdown(sheets, done, kReportKindList, 0);
    ASSERT_TRUE(done);
    // The id a client sends is the one the drop-down gave the entry. It is looked up by name, as
    // the entry's place depends on which other sheets are listed.
    const int32_t otherId = sheets.GetItemId(sheets.FindIndexByCText("Other.xslt"));

    // A sheet id of 0 keeps the sheet stored with the report; otherwise the copy gets the chosen
    // one. Report 999999 does not exist and gives status 6.
    const struct {
        int32_t reportId;
        int32_t sheetId;
        int32_t status;
        const char* sheetName;
    } cases[] = {
        {id, 0, 0, "NonDetailReport.xslt"},
        {id, otherId, 0, "Other.xslt"},
        {999999, 0, 6, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheetId);
        CNBRequestGetReportData get;
        get.SetReportId(c.reportId);
        get.SetStyleSheetId(c.sheetId);
        auto answer = Typed<CNBRequestGetReportDataResp>(session->HandleRequest(get));
        ASSERT_NE(answer, nullptr);
        ASSERT_EQ(answer->GetStatus(), c.status);
        // A failed request carries no report data, so the row ends here, before the copy is read.
        if (c.status != 0) {
            EXPECT_FALSE(answer->GetReportData());
            continue;
        }
        const CReport* copy = answer->GetReportData()->GetReport();
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->GetTitle().GetText(), "stored title");
        EXPECT_STREQ(copy->GetStyleSheet().GetStyleName().GetText(), c.sheetName);
    }
    // The same session fetched this report above. With right 2 alone it is refused, so the rights
    // are checked on each request and not just at the first.
    GrantOnly(*session, {2});
    CNBRequestGetReportData get;
    get.SetReportId(id);
    EXPECT_EQ(session->HandleRequest(get)->GetStatus(), 5);
}

// The definition leaves the server under the rule of its run: the owner's
// run right for one's own, the shared right and the sharing for another's.
TEST_F(ReportRunTest, WhoMayFetchAStoredReportsData) {
    const int32_t own = StoreReport(*IssueList(Admin(), kReportPrivate));
    const int32_t annPrivate = StoreReport(*IssueList(Ann(), kReportPrivate));
    const int32_t annShared = StoreReport(*IssueList(Ann(), kReportSharedWithEveryone));
    // Each run right covers its own side only: 26 does not open one's own report and 91 does not
    // open another's. Both together still do not open a private report of someone else.
    const struct {
        const char* name;
        int32_t id;
        std::vector<int32_t> rights;
        int32_t status;
    } cases[] = {
        {"own with 91", own, {2, 91}, 0},
        {"own with 26 alone", own, {2, 26}, 5},
        {"another's shared with 26", annShared, {2, 26}, 0},
        {"another's shared with 91 alone", annShared, {2, 91}, 5},
        {"another's private with both", annPrivate, {2, 26, 91}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = LoggedOn(0);
        GrantOnly(*session, c.rights);
        CNBRequestGetReportData get;
        get.SetReportId(c.id);
        auto answer = Typed<CNBRequestGetReportDataResp>(session->HandleRequest(get));
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->GetStatus(), c.status);
        // Data comes with the answer exactly when the status is 0, so a refusal gives away nothing
        // of the definition.
        EXPECT_EQ(static_cast<bool>(answer->GetReportData()), c.status == 0);
    }
}

TEST_F(ReportRunTest, StyleSheetPopupsOfListsAreBuiltOnceAndDetailOnesEachTime) {
    auto add = [&](CStyleSheetList& list, const char* name, int16_t kind) {
        auto sheet = std::make_unique<CStyleSheet>();
        sheet->SetStyleName(name);
        sheet->SetReportKind(kind);
        sheet->SetScope(kStyleScopeServer);
        list.AddSheet(std::move(sheet));
    };
    add(Cache().GetListStyleSheets(), "First.xslt", kStyleReportList);
    add(Cache().GetDetailStyleSheets(), "Detail A.xslt", kStyleReportDetail);
    auto session = LoggedOn(0);
    // Returns the number of entries, and expects the session to have handled the kind, which done
    // reports.
    auto popup = [&](int16_t kind, int32_t selected) {
        CNBDropdownData sheets;
        bool done = false;
        session->GetStyleSheetDropdown(sheets, done, kind, selected);
        EXPECT_TRUE(done);
        return sheets.GetCount();
    };
    // These two counts are the baseline. Later counts are compared with them and not with fixed
    // numbers, so sheets already in the lists do not disturb the test.
    const int32_t lists = popup(kReportKindList, 0);
    const int32_t details = popup(kReportKindDetail, 1);
    add(Cache().GetListStyleSheets(), "Later.xslt", kStyleReportList);
    add(Cache().GetDetailStyleSheets(), "Detail B.xslt", kStyleReportDetail);
    // The list pop-up still shows its first count although a sheet was added, while the detail
    // pop-up has grown by one. Code that adds list sheets cannot expect an open session to show
    // them.
    EXPECT_EQ(popup(kReportKindList, 0), lists);
    EXPECT_EQ(popup(kReportKindDetail, 1), details + 1);
    CNBDropdownData none;
    bool done = false;
    // Kind 5 has no pop-up: done stays false, and looking up a sheet for it gives null.
    session->GetStyleSheetDropdown(none, done, 5, 0);
    EXPECT_FALSE(done);
    EXPECT_EQ(session->FindStyleSheetForReportKind(5, 1), nullptr);
}

// ---------------------------------------------------------------- 42 and 108

TEST_F(ReportRunTest, WebPageOfAStoredReportLinksChartsThroughTheGateway) {
    const int32_t chart = StoreReport(*PriorityChart(Admin()));
    auto noSheet = IssueList(Admin(), kReportPrivate);
    // Without a sheet name the server cannot tell how to render this report, which leads to the
    // choice of sheets checked further down.
    noSheet->GetStyleSheet().SetStyleName("");
    const int32_t unstyled = StoreReport(*noSheet);
    auto sheet = std::make_unique<CStyleSheet>();
    sheet->SetStyleName("NonDetailReport.xslt");
    sheet->SetReportKind(kStyleReportList);
    Cache().GetListStyleSheets().AddSheet(std::move(sheet));
    auto session = LoggedOn(CNBSession::kFlagWeb);

    CNBRequestRunReportHTML page;
    page.m_reportIds.AppendItem(static_cast<uint32_t>(chart));
    // The cookie holds a blank and a plus, which have to be percent-encoded in the link:
    // a%20b%2Bc. A bare plus could be read back as a blank.
    page.m_strCookie = "a b+c";
    page.m_strCommandPage = "http://gw/nimbra.cgi";
    auto answer = Typed<CNBRequestRunReportHTMLResp>(session->HandleRequest(page));
    ASSERT_NE(answer, nullptr);
    ASSERT_EQ(answer->GetStatus(), 0) << answer->GetMessageText().GetText();
    const std::string html = answer->m_strHtml.GetText();
    const std::string link =
        "http://gw/nimbra.cgi?command=GetGraphicFile&amp;Cookie=a%20b%2Bc&amp;FILE=";
    const size_t at = html.find("src=\"" + link);
    ASSERT_NE(at, std::string::npos) << html;
    // The linked name is one the gateway fetches with 198.
    const size_t nameStart = at + 5 + link.size();
    // The name starts after src=" (five characters) and the link, and runs up to the quote that
    // closes the attribute.
    const std::string name = html.substr(nameStart, html.find('"', nameStart) - nameStart);
    CNBRequestGetGraphicFile fetch;
    fetch.GetName() = name.c_str();
    auto sent = Typed<CNBRequestGetGraphicFileResp>(session->HandleRequest(fetch));
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(std::string(sent->GetTransfer().GetPath().GetText()), m_root.Path("tmp/") + name);

    // A hostile gateway address cannot end the attribute it goes into.
    page.m_strCommandPage = "http://gw/\"><script>x()</script>";
    // The request is sent again with nothing changed but the address, so the page is rendered anew
    // with it.
    answer = Typed<CNBRequestRunReportHTMLResp>(session->HandleRequest(page));
    ASSERT_NE(answer, nullptr);
    ASSERT_EQ(answer->GetStatus(), 0);
    EXPECT_EQ(std::string(answer->m_strHtml.GetText()).find("<script>x()"), std::string::npos);

    // Copying an empty array in drops the earlier ids; appending alone would ask for the chart
    // report once more.
    page.m_reportIds.CopyFrom(CAdvDynamicArray(4));
    page.m_reportIds.AppendItem(static_cast<uint32_t>(unstyled));
    answer = Typed<CNBRequestRunReportHTMLResp>(session->HandleRequest(page));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetStatus(), 0);
    // A report without a sheet is answered with a choice instead of a page: status 0, empty HTML
    // and the sheets to pick from, here the one added above.
    EXPECT_TRUE(answer->m_strHtml.IsEmpty());
    EXPECT_EQ(answer->m_styleSheets.GetCount(), 1);

    page.m_reportIds.CopyFrom(CAdvDynamicArray(4));
    page.m_reportIds.AppendItem(999999);
    answer = Typed<CNBRequestRunReportHTMLResp>(session->HandleRequest(page));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetStatus(), 6);
}

TEST_F(ReportRunTest, PageOfChosenRecords) {
    auto session = LoggedOn(CNBSession::kFlagWeb);
    CColumnAttributeList* columns = session->GetColumnAttributeList(kItemKindDefect);
    ASSERT_NE(columns, nullptr);
    // The list page takes its columns from the session, so they are replaced by a known pair;
    // column 2 brings the summaries the rows look for.
    columns->EmptyListAndDeleteContents();
    columns->AddColumn(1, 10);
    columns->AddColumn(2, 40);
    const int32_t first = m_project.Issues()[0];
    struct Case {
        const char* name;
        int32_t recordType;
        int16_t kind;
        std::vector<int32_t> ids;
        int32_t status;
        const char* text;
        const char* inPage;
    };
    // Report kind 3 is a list, 1 a detail page and 2 a distribution, which is refused here.
    // Without ids the page covers the session's current list, so the fourth issue appears too.
    // Unknown ids are not an error in themselves: the run fails because no record is left to
    // print.
    const Case cases[] = {
        {"list of one issue", kItemKindDefect, 3, {first}, 0, "", "seeded 1"},
        {"detail of one issue", kItemKindDefect, 1, {first}, 0, "", "seeded 1"},
        {"list of the current list", kItemKindDefect, 3, {}, 0, "", "seeded 4"},
        {"distribution", kItemKindDefect, 2, {first}, 16, "Invalid Report Type", ""},
        {"unknown record type", NBKindCode("zzzz"), 3, {first}, 16, "Invalid Report Type", ""},
        {"no such issues",
         kItemKindDefect,
         3,
         {999999},
         16,
         "Report contained no pages to print.",
         ""},
        {"no such users",
         kItemKindUser,
         1,
         {999999},
         16,
         "Report contained no pages to print.",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNBRequestDynamicReportHTML page;
        page.SetKind(c.recordType);
        page.SetReportKind(c.kind);
        page.GetGatewayAddress() = "http://gw/nimbra.cgi";
        for (int32_t id : c.ids) {
            page.GetIds().AppendItem(static_cast<uint32_t>(id));
        }
        auto answer = Typed<CNBRequestDynamicReportHTMLResp>(session->HandleRequest(page));
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->GetStatus(), c.status) << answer->GetMessageText().GetText();
        EXPECT_STREQ(answer->GetMessageText().GetText(), c.text);
        // Searching for an empty string succeeds at position 0, so this check holds trivially for
        // the rows that expect no page.
        EXPECT_NE(std::string(answer->GetPage().GetText()).find(c.inPage), std::string::npos);
    }
}

}  // namespace nb_report_run_test
