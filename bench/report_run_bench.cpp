// A list report run into its page (195) over the 100,000 issues of
// filter_bench_project.h moved into a loaded project's cache, through
// CNBUserSession::HandleRequest: gathering, the XML file, the built-in list
// sheet applied by the confined helper on the session's report worker, the
// page listed (BM_RunListReport). Columns Number, Summary, Status, Priority,
// Found By, every issue, sorted by number.
//
// Baseline (BM_Baseline_HandWrittenThenXsltproc): the same issues sorted by
// number by hand, their five texts read through the lookup and written with
// libxml2's xmlTextWriter into a file, then xsltproc run by argument vector
// on the XML the session writes and the same sheet. The page sizes are
// checked against each other once before timing. Goal: within 1.5x.

#include <benchmark/benchmark.h>
#include <libxml/xmlwriter.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/filter_bench_project.h"
#include "bench/issue_project_bench_support.h"
#include "common/files/nb_file.h"
#include "common/registry/nb_registry.h"
#include "messages/reports/report_messages.h"
#include "model/defects/defect_list.h"
#include "model/reports/data/list_report_data.h"
#include "model/reports/report.h"
#include "platform/registry/key_store.h"
#include "server/sessions/user_session.h"
#include "serverbase/database/server_db_host.h"

// Times one report request through a session against the same page made by hand and by an external
// program. Both benchmarks share one CReportRun, built by the first call of the free function
// Run() outside any timed loop. Its constructor makes a temporary folder tree, installs itself as
// the process's host and database, fills the cache and signs the session in. Before anything is
// timed, each path runs once and the page sizes are compared. A failed setup step or run ends the
// process through Fail, so no number comes from a partial run.
extern char** environ;

namespace {

// Set on the session and on each request in Run(); the two must stay the same value, here 65536 +
// 97 = 65633.
constexpr int32_t kSessionId = (1 << 16) | 0x61;
// Field keys in display order. The report's show list and the hand-written XML both loop over this
// vector, so a change here alters both sides alike.
const std::vector<int32_t> kColumns = {1, 2, 6, 5, 9};

// Being noreturn, it lets callers use a pointer straight after its null check. abort() skips
// destructors and exit handlers, so the temporary folder stays behind after a failure.
[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "report_run_bench: %s\n", what.c_str());
    std::abort();
}

// The server's program folder (with the built-in sheets) and temporary
// folder in the benchmark's own folder.
class CBenchHost : public CServerDbHost {
public:
    void GetAppDirectory(CNBString& target) override { target = m_strApp.c_str(); }
    void GetTempFolder(CNBString& target) override { target = m_strTemp.c_str(); }
    // Both paths end in a slash, because file and folder names are appended to them directly.
    std::string m_strApp;
    std::string m_strTemp;
};

// Builds a new report on each call, since every CNBItemListReportData takes the unique_ptr over.
// The session run and the XML prepared for xsltproc both start from it and so describe the same
// report.
std::unique_ptr<CListReport> IssueList(int32_t owner) {
    auto report = std::make_unique<CListReport>();
    report->SetRecordID(-1);
    report->SetName("All issues");
    report->SetTitle("All issues by number");
    report->SetOwnerId(owner);
    report->SetAccessStat(kReportPrivate);
    report->SetTypeToShow(kReportShowDefects);
    auto keys = std::make_unique<CAdvDynamicArray>(4);
    for (int32_t key : kColumns) {
        keys->AppendItem(static_cast<uint32_t>(key));
    }
    report->SetShowList(std::move(keys));
    report->ApplyDefaultStyleSheet();
    return report;
}

class CReportRun {
public:
    CReportRun() {
        // mkdtemp replaces the six X characters in place, so m_strRoot holds the real folder name
        // afterwards and every later path can be built from it.
        m_strRoot = (std::filesystem::temp_directory_path() / "report_run_bench_XXXXXX").string();
        if (mkdtemp(m_strRoot.data()) == nullptr) {
            Fail("mkdtemp");
        }
        m_host.m_strApp = m_strRoot + "/app/";
        m_host.m_strTemp = m_strRoot + "/tmp/";
        std::filesystem::create_directories(m_host.m_strApp + "images");
        std::filesystem::create_directories(m_host.m_strTemp);
        // The recursive copy creates the StyleSheets folder itself but not its parent, so the
        // program folder has to exist by now.
        std::filesystem::copy(NIMBRA_STYLE_SHEETS_DIR, m_host.m_strApp + "StyleSheets",
                              std::filesystem::copy_options::recursive);
        m_strSheet = m_host.m_strApp + "StyleSheets/List/NonDetailReport.xslt";
        SetServerDbHost(&m_host);
        // The page of 100,000 rows is larger than the default limit.
        setenv(kNBRegistryMachineEnv, (m_strRoot + "/registry").c_str(), 1);
        // The environment variable is set first, so that this value goes under the benchmark's own
        // folder.
        if (!CNBRegistry(NBProgram::kIssueServer).SetValue("MaxReportSize", "512", 0)) {
            Fail("MaxReportSize not set");
        }
        m_pAdmin = &NBLoadBenchProject(m_db.m_cache, m_strRoot + "/P/", "Administrator",
                                       "{2B7E4C19-8A3D-4F60-9C15-6E2D8B7A0F31}");
        m_db.m_cache.SetProgramDirectory(m_host.m_strApp.c_str());
        nb_filter_bench::CFilterBenchProject project;
        CDefectList& issues = m_db.m_cache.GetDefectList();
        for (std::unique_ptr<CDefect>& issue : project.issues) {
            // release() hands the issue over and leaves a null pointer in the local project, whose
            // destructor therefore frees none of the issues now in the cache.
            issues.AddItem(issue.release());
        }
        SetProcessServerDB(&m_db);
        m_session.SetSessionID(kSessionId);
        m_session.SetServerDB(&m_db);
        m_session.SetLoggedOnUser(1, m_pAdmin->GetRecordID(), "Administrator", "Administrator");
        m_session.SetUpSecurity();
        m_session.UnlockDbCache();
        // Comes last because it reads the filled cache, the administrator and the program folder
        // set up above.
        WriteSessionXml();
    }
    // Undoes the setup while its parts still exist: the session removes its report files first,
    // the process-wide pointers are cleared before the members they point to are destroyed, and
    // the folder goes last.
    ~CReportRun() {
        m_session.DeleteTemporaryReportFiles();
        SetProcessServerDB(nullptr);
        m_db.m_cache.Uninitialize();
        SetServerDbHost(nullptr);
        std::filesystem::remove_all(m_strRoot);
    }

    // 195 through the session; the page's size. Its files go before the next run.
    int64_t Run() {
        CNBRequestRunReportHTMLFiles run;
        run.SetSessionId(kSessionId);
        run.m_data.Make<CNBItemListReportData>(IssueList(m_pAdmin->GetRecordID()));
        std::unique_ptr<CNBRequestResponse> answer = m_session.HandleRequest(run);
        // The cast gives null both for a missing answer and for an answer of another type, so the
        // one check below covers both.
        auto* files = dynamic_cast<CNBRequestRunReportHTMLFilesResp*>(answer.get());
        if (files == nullptr || files->GetStatus() != 0 || files->m_htmlFiles.GetCount() != 1) {
            Fail("the report did not run: " +
                 std::string(answer != nullptr ? answer->GetMessageText().GetText() : ""));
        }
        // The file list counts from 1. The size must be read before the next call deletes the
        // page.
        const int64_t size = static_cast<int64_t>(
            std::filesystem::file_size(files->m_htmlFiles.GetAt(1)->GetText()));
        m_session.DeleteTemporaryReportFiles();
        return size;
    }

    // The baseline; the page's size.
    int64_t HandWrittenThenXsltproc() {
        // This file only adds the cost of writing the XML by hand; xsltproc reads m_strSessionXml,
        // so that both sides transform the same input.
        WriteHandXml(m_strRoot + "/hand.xml");
        const std::string out = m_strRoot + "/baseline.html";
        std::vector<std::string> arguments = {"xsltproc", "--nonet",  "-o",
                                              out,        m_strSheet, m_strSessionXml};
        // argv points into the strings of arguments, which must not change or go away before the
        // child is started. posix_spawnp needs the closing null pointer.
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        pid_t child = 0;
        int status = 0;
        // The order matters: waitpid runs only if a child was started, and the exit code is read
        // only once WIFEXITED says the child ended normally.
        if (posix_spawnp(&child, "xsltproc", nullptr, nullptr, argv.data(), environ) != 0 ||
            waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            Fail("xsltproc failed");
        }
        return static_cast<int64_t>(std::filesystem::file_size(out));
    }

private:
    // The XML a run writes, once, for xsltproc.
    void WriteSessionXml() {
        m_strSessionXml = m_strRoot + "/session.xml";
        CNBLookup& lookup = m_db.m_cache.GetLookup();
        CNBItemListReportData data(IssueList(m_pAdmin->GetRecordID()));
        if (!data.PrepareReportData(m_pAdmin->GetRecordID(), &m_db.m_cache, &lookup, nullptr,
                                    nullptr)) {
            Fail("the list did not prepare");
        }
        CNBFile file(m_strSessionXml.c_str());
        if (!file.Open(kNBOpenEmpty)) {
            Fail("no XML file");
        }
        data.WriteXML(&file, m_pAdmin, (m_host.m_strApp + "schemas/").c_str(), &lookup, nullptr,
                      &m_db.m_cache, 0);
        file.Close();
    }

    // Every issue sorted by number, its five texts through the lookup.
    void WriteHandXml(const std::string& path) {
        CNBLookup& lookup = m_db.m_cache.GetLookup();
        const CDefectList& list = m_db.m_cache.GetDefectList();
        // Sorts pointers only, so the cache keeps its own order and every timed run starts from
        // the same unsorted list.
        std::vector<const CDefect*> issues;
        issues.reserve(static_cast<size_t>(list.GetCount()));
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            issues.push_back(list.GetDefectAt(i));
        }
        std::sort(issues.begin(), issues.end(), [](const CDefect* a, const CDefect* b) {
            return a->GetDefectNum() < b->GetDefectNum();
        });
        xmlTextWriterPtr writer = xmlNewTextWriterFilename(path.c_str(), 0);
        if (writer == nullptr) {
            Fail("xmlNewTextWriterFilename failed");
        }
        auto x = [](const char* s) { return reinterpret_cast<const xmlChar*>(s); };
        xmlTextWriterStartDocument(writer, "1.0", "UTF-8", nullptr);
        xmlTextWriterStartElement(writer, x("HalvornReport"));
        xmlTextWriterStartElement(writer, x("Report"));
        xmlTextWriterStartElement(writer, x("DataRows"));
        CNBFieldValue value;
        CNBString text;
        int32_t row = 0;
        for (const CDefect* issue : issues) {
            xmlTextWriterStartElement(writer, x("Row"));
            xmlTextWriterWriteFormatAttribute(writer, x("ID"), "%d", ++row);
            int32_t column = 0;
            for (int32_t key : kColumns) {
                // value and text are reused for all cells and must be emptied each time; a field
                // without a value then gives an empty Data element instead of the previous cell's
                // text.
                value.Clear();
                int32_t kind = 2;
                text.Empty();
                if (issue->GetFieldValue(key, value, kind, &lookup)) {
                    lookup.GetItemText(text, value, kind, true);
                }
                text.EncodeHtmlChars();
                xmlTextWriterStartElement(writer, x("Col"));
                xmlTextWriterWriteFormatAttribute(writer, x("ID"), "%d", ++column);
                xmlTextWriterWriteElement(writer, x("DataType"), x("String"));
                xmlTextWriterWriteElement(writer, x("Data"), x(text.GetText()));
                xmlTextWriterEndElement(writer);
            }
            xmlTextWriterEndElement(writer);
        }
        // Also closes the three elements still open here: DataRows, Report and HalvornReport.
        xmlTextWriterEndDocument(writer);
        xmlFreeTextWriter(writer);
    }

    std::string m_strRoot;
    std::string m_strSheet;
    std::string m_strSessionXml;
    CBenchHost m_host;
    NBBenchServerDB m_db;
    CUser* m_pAdmin = nullptr;
    CNBUserSession m_session;
};

CReportRun& Run() {
    static CReportRun* run = [] {
        auto* made = new CReportRun;
        // The same sheet on the same rows: the pages are of one size.
        const int64_t session = made->Run();
        const int64_t baseline = made->HandWrittenThenXsltproc();
        // Allows a difference of one fiftieth, or 2%: a baseline page of 10,000,000 bytes accepts
        // a session page up to 200,000 bytes larger or smaller.
        if (session <= 0 || baseline <= 0 || std::abs(session - baseline) > baseline / 50) {
            Fail("the pages differ: " + std::to_string(session) + " and " +
                 std::to_string(baseline) + " bytes");
        }
        // Registered only after both trial runs agree. By the time the handler runs, the static
        // pointer is set, so Run() returns the existing object and builds nothing.
        std::atexit([] { delete &Run(); });
        return made;
    }();
    return *run;
}

void BM_RunListReport(benchmark::State& state) {
    CReportRun& run = Run();
    int64_t bytes = 0;
    for (auto _ : state) {
        // The timed step includes reading the page's size and deleting the session's report files,
        // not just the request.
        bytes = run.Run();
    }
    state.counters["issues"] = nb_filter_bench::kIssues;
    state.counters["page_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RunListReport)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Baseline_HandWrittenThenXsltproc(benchmark::State& state) {
    CReportRun& run = Run();
    int64_t bytes = 0;
    for (auto _ : state) {
        bytes = run.HandWrittenThenXsltproc();
    }
    state.counters["issues"] = nb_filter_bench::kIssues;
    state.counters["page_bytes"] = static_cast<double>(bytes);
}
// Five iterations, as for the session run, so both means rest on equally many runs. Each one
// overwrites hand.xml and baseline.html.
BENCHMARK(BM_Baseline_HandWrittenThenXsltproc)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
