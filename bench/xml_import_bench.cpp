// The interchange import (120) over the 100,000-issue project of
// bench/project_load_fixture.h, exported once by the server's own export
// (122, only timed here), each row beside its baseline in the same run:
// - BM_ImportParsePasses: the validation pass (CNimbraValidationHandler),
//   then a validate-only import (120, numbers kept) through a logged-on
//   session's dispatcher, nothing saved; baseline BM_Baseline_BareSaxParserTwice: a
//   bare SAXParser with the same settings and an empty handler over the same
//   file, twice. Goal 1.3x. BM_Baseline_Libxml2ValidatingStream: libxml2's
//   validating stream parse of the file, as xmllint --valid --stream does,
//   printed beside them.
// - BM_ImportWithSaves: the whole import (120, numbers kept, missing pop-up
//   items added) into a project of the exporter's configuration and no
//   records, every issue saved on its own; baseline
//   BM_Baseline_CacheSaveDefectLoop: CNimbraDbCache::SaveDefectRecord of the
//   same issues in a loop into another such project. Goal 1.2x.
// - BM_UserListLookups: the file-list look-ups of a validate-only run over
//   100,000 users (CUserNameAndLoginNameList Find, then Add); baseline
//   BM_Baseline_UnorderedMapLookups: std::unordered_map over the same keys.
//   Goal 2x.
// Each import row prints the process's peak resident size (peak_MiB), which
// must not grow with the file beyond what the cache holds.
// NB_XML_IMPORT_BENCH_ISSUES=n keeps only the file's first n issues (and the
// save rows save as many), for profiling and for the durable save rows,
// whose commits bound them; unset, the whole project.

#include <benchmark/benchmark.h>
#include <libxml/xmlreader.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/bench_support.h"
#include "bench/issue_project_bench_support.h"
#include "bench/project_load_fixture.h"
#include "common/files/nb_file.h"
#include "common/wire/download_response.h"
#include "messages/mail/mail_messages.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/items/reported_by.h"
#include "model/users/user.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/sessions/user_session.h"
#include "server/sessions/xml/xml_import_handlers.h"
#include "serverbase/app/xml_import_support.h"
#include "serverbase/database/server_db_host.h"

namespace {

constexpr int kUsers = 100000;

[[noreturn]] void Stop(const char* what) {
    std::fprintf(stderr, "xml_import_bench: %s\n", what);
    std::abort();
}

// The issues the file keeps; 0: all of them.
size_t IssueLimit() {
    const char* text = std::getenv("NB_XML_IMPORT_BENCH_ISSUES");
    return text != nullptr ? static_cast<size_t>(std::strtoul(text, nullptr, 10)) : 0;
}

// The export cut after its first limit issues, the root closed as before.
void KeepFirstIssues(const std::string& path, size_t limit) {
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string close = "</defect>";
    const size_t last = text.rfind(close);
    size_t at = 0;
    for (size_t kept = 0; kept < limit; ++kept) {
        const size_t next = text.find(close, at);
        if (next == std::string::npos) {
            return;
        }
        at = next + close.size();
    }
    if (last == std::string::npos || at > last) {
        return;
    }
    text.erase(at, last + close.size() - at);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The project, a logged-on administrator's session and the exported file.
class CImportProject {
public:
    CImportProject() {
        xercesc::XMLPlatformUtils::Initialize();
        NBSetXmlPlatformInitialized(true);
        // The server reads its DTD beside its program.
        m_strDtd = std::string(GetProgramDirectory().GetText()) + kInterchangeDtdName;
        std::filesystem::copy_file(NB_INTERCHANGE_DTD, m_strDtd,
                                   std::filesystem::copy_options::overwrite_existing);
        int32_t lockStatus = 0;
        if (!m_db.m_cache.Initialize(
                1, nb_project_load::NativeDir(nb_project_load::Fixture()).c_str(), false,
                &lockStatus, kConnectionTypeNative, -1, nb_project_load::kProjectUUID)) {
            Stop("the project did not load");
        }
        SetProcessServerDB(&m_db);
        const int32_t admin = NBFindBenchUserId(m_db.m_cache, "admin");
        m_session.SetSessionID((1 << 16) | 0x78);
        m_session.SetServerDB(&m_db);
        m_session.SetLoggedOnUser(1, admin, "admin", "admin");
        m_session.SetUpSecurity();
        m_session.UnlockDbCache();
        m_strRoot = (std::filesystem::temp_directory_path() / "xml_import_bench_XXXXXX").string();
        if (mkdtemp(m_strRoot.data()) == nullptr) {
            Stop("mkdtemp");
        }
        ::setenv("TMPDIR", m_strRoot.c_str(), 1);
        m_strFile = m_strRoot + "/export.xml";
        // libxml2 reads the DTD the file names beside the file.
        std::filesystem::copy_file(NB_INTERCHANGE_DTD,
                                   m_strRoot + "/" + std::string(kInterchangeDtdName));
        Export();
    }
    ~CImportProject() {
        std::error_code ignored;
        std::filesystem::remove_all(m_strRoot, ignored);
    }

    // 122 of every kind into the file; the time it took.
    void Export() {
        CNBRequestExportRecords request;
        auto kinds = std::make_unique<CAdvDynamicArray>(4);
        for (int32_t kind : {kItemKindSystem, kItemKindUser, kItemKindCustomer, kItemKindDefect}) {
            kinds->AppendItem(static_cast<uint32_t>(kind));
        }
        request.SetTables(std::move(kinds));
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<CNBRequestResponse> response = m_session.HandleRequest(request);
        m_dExportSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        auto* file = dynamic_cast<CNBDownloadFileResponse*>(response.get());
        if (response->GetStatus() != 0 || file == nullptr) {
            Stop("the export failed");
        }
        std::filesystem::copy_file(file->GetFileToDelete().GetText(), m_strFile,
                                   std::filesystem::copy_options::overwrite_existing);
        if (IssueLimit() != 0) {
            KeepFirstIssues(m_strFile, IssueLimit());
        }
    }
    // A validate-only 120 of a copy of the file (the request deletes it).
    void ValidateOnly(benchmark::State& state) { Import(state, m_session, true); }
    // 120 of a copy of the file by the session; numbers kept, missing
    // pop-up items added.
    void Import(benchmark::State& state, CNBUserSession& session, bool validateOnly) {
        state.PauseTiming();
        const std::string upload = m_strRoot + "/upload.xml";
        std::filesystem::copy_file(m_strFile, upload,
                                   std::filesystem::copy_options::overwrite_existing);
        CNBRequestImportXMLFile request;
        request.SetValidateOnly(validateOnly);
        // Numbers kept: validating, every one is looked up in the project
        // that holds them, and each is reported taken.
        request.SetFirstOption(1);
        request.SetSecondOption(1);
        request.GetTransfer().GetCaption() = "export.xml";
        request.GetTransfer().SetFile(std::make_unique<CNBFile>(upload.c_str()));
        state.ResumeTiming();
        std::unique_ptr<CNBRequestResponse> response = session.HandleRequest(request);
        if (response->GetStatus() != 0 && response->GetStatus() != 255) {
            Stop("the import failed");
        }
    }

    NBBenchServerDB m_db;
    CNBUserSession m_session;
    std::string m_strRoot;
    std::string m_strFile;
    std::string m_strDtd;
    double m_dExportSeconds = 0;
};

CImportProject& Project() {
    static CImportProject* project = new CImportProject();
    // The project stays loaded to the end; only its folder (the export and
    // the projects of the save rows) goes at exit.
    static const int removal = std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(project->m_strRoot, ignored);
    });
    (void)removal;
    return *project;
}

void BM_ImportParsePasses(benchmark::State& state) {
    CImportProject& project = Project();
    SXmlImportContext context;
    context.dtdPath = project.m_strDtd.c_str();
    context.path = project.m_strFile.c_str();
    context.displayName = "export.xml";
    for (auto _ : state) {
        CNBString message;
        {
            xercesc::SAXParser parser;
            xercesc::SecurityManager security;
            NBConfigureImportParser(parser, security);
            CNimbraValidationHandler validation(&parser, message, context);
            if (NBRunImportPasses(message, context.displayName,
                                  [&] { RunXmlImportPass(parser, validation, context); }) ||
                !message.IsEmpty()) {
                Stop(message.GetText());
            }
        }
        project.ValidateOnly(state);
    }
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(project.m_strFile)) / 1e6;
    state.counters["export_s"] = project.m_dExportSeconds;
    state.counters["peak_MiB"] = PeakMiB();
}

// Every event does nothing; only the DTD is read, as the import reads it.
class CEmptyHandler : public xercesc::HandlerBase {
public:
    explicit CEmptyHandler(const std::string& dtd) : m_strDtd(dtd) {}
    xercesc::InputSource* resolveEntity(const XMLCh*, const XMLCh* systemId) override {
        return NBResolveImportEntity(systemId, kInterchangeDtdName, m_strDtd.c_str());
    }

private:
    const std::string& m_strDtd;
};

void BM_Baseline_BareSaxParserTwice(benchmark::State& state) {
    CImportProject& project = Project();
    for (auto _ : state) {
        for (int pass = 0; pass < 2; ++pass) {
            xercesc::SAXParser parser;
            xercesc::SecurityManager security;
            NBConfigureImportParser(parser, security);
            CEmptyHandler handler(project.m_strDtd);
            NBRunImportPass(parser, handler, project.m_strFile.c_str());
        }
    }
    state.counters["peak_MiB"] = PeakMiB();
}

void BM_Baseline_Libxml2ValidatingStream(benchmark::State& state) {
    CImportProject& project = Project();
    for (auto _ : state) {
        xmlTextReaderPtr reader =
            xmlReaderForFile(project.m_strFile.c_str(), nullptr, XML_PARSE_DTDVALID);
        if (reader == nullptr) {
            Stop("libxml2 could not open the file");
        }
        int result = 0;
        while ((result = xmlTextReaderRead(reader)) == 1) {
        }
        const bool valid = xmlTextReaderIsValid(reader) == 1;
        xmlFreeTextReader(reader);
        if (result != 0 || !valid) {
            Stop("libxml2 found the file invalid");
        }
    }
}

// A project of the exporter's configuration (the defaults the fixture was
// built on) and no records, loaded, with its administrator's session; the
// process's project while it lives, as sessions find theirs through it.
class CEmptyProject {
public:
    CEmptyProject(const std::string& dir, const char* guid, NBBenchServerDB& previous)
        : m_previous(previous) {
        SetProcessServerDB(&m_db);
        const CUser& admin = NBLoadBenchProject(m_db.m_cache, dir, "admin", guid);
        m_session.SetSessionID((1 << 16) | 0x79);
        m_session.SetServerDB(&m_db);
        m_session.SetLoggedOnUser(1, admin.GetRecordID(), "admin", "admin");
        m_session.SetUpSecurity();
        m_session.UnlockDbCache();
    }
    ~CEmptyProject() {
        m_db.m_cache.Uninitialize();
        SetProcessServerDB(&m_previous);
    }

    NBBenchServerDB m_db;
    CNBUserSession m_session;
    NBBenchServerDB& m_previous;
};

void BM_ImportWithSaves(benchmark::State& state) {
    CImportProject& project = Project();
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<CEmptyProject>(
            project.m_strRoot + "/Q/", "{5A1C0E2B-0000-4000-8000-00000000B0AE}", project.m_db);
        state.ResumeTiming();
        project.Import(state, target->m_session, false);
        state.PauseTiming();
        const CDefectList& saved = target->m_db.m_cache.GetDefectList();
        state.counters["issues"] = static_cast<double>(saved.GetCount());
        target.reset();
        std::filesystem::remove_all(project.m_strRoot + "/Q");
        std::filesystem::remove_all(project.m_strRoot + "/Q.program");
        state.ResumeTiming();
    }
    state.counters["peak_MiB"] = PeakMiB();
}

void BM_Baseline_CacheSaveDefectLoop(benchmark::State& state) {
    CImportProject& project = Project();
    const CDefectList& issues = project.m_db.m_cache.GetDefectList();
    const size_t limit = IssueLimit();
    const auto count = static_cast<ArrayIndexT>(
        limit != 0 && limit < static_cast<size_t>(issues.GetCount()) ? limit : issues.GetCount());
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<CEmptyProject>(
            project.m_strRoot + "/R/", "{5A1C0E2B-0000-4000-8000-00000000B0AF}", project.m_db);
        // New copies, as the import makes new records.
        std::vector<std::unique_ptr<CDefect>> copies;
        copies.reserve(static_cast<size_t>(count));
        for (ArrayIndexT i = 1; i <= count; ++i) {
            std::unique_ptr<CDefect> copy = issues.GetDefectAt(i)->CreateCopy();
            copy->SetRecordID(-1);
            for (int32_t e = 1; e <= copy->GetEventCount(); ++e) {
                copy->GetEvent(e)->SetRecordID(-1);
            }
            for (int32_t r = 1; r <= copy->GetReportedByCount(); ++r) {
                copy->GetReportedByRecord(r)->SetRecordID(-1);
            }
            copies.push_back(std::move(copy));
        }
        CNimbraDbCache& cache = target->m_db.m_cache;
        const int32_t session = target->m_session.GetSessionID();
        const int32_t user = target->m_session.GetUserRecordID();
        state.ResumeTiming();
        for (const std::unique_ptr<CDefect>& copy : copies) {
            if (cache.SaveDefectRecord(*copy, user, session, nullptr) != 0) {
                Stop("an issue was not saved");
            }
        }
        state.PauseTiming();
        state.counters["issues"] = static_cast<double>(copies.size());
        copies.clear();
        target.reset();
        std::filesystem::remove_all(project.m_strRoot + "/R");
        std::filesystem::remove_all(project.m_strRoot + "/R.program");
        state.ResumeTiming();
    }
}

// The keys of 100,000 users as a validate-only run meets them.
struct SUserKeys {
    std::vector<std::string> first;
    std::vector<std::string> last;
    std::vector<std::string> login;
    SUserKeys() {
        std::mt19937 rng(11);
        for (int i = 0; i < kUsers; ++i) {
            first.push_back(NBBenchNameWord(rng));
            last.push_back(NBBenchNameWord(rng) + std::to_string(i));
            login.push_back("login" + std::to_string(i));
        }
    }
};

const SUserKeys& Keys() {
    static const SUserKeys keys;
    return keys;
}

void BM_UserListLookups(benchmark::State& state) {
    const SUserKeys& keys = Keys();
    for (auto _ : state) {
        CUserNameAndLoginNameList list;
        size_t found = 0;
        for (int i = 0; i < kUsers; ++i) {
            if (list.Find(keys.first[i].c_str(), keys.last[i].c_str(), keys.login[i].c_str())
                    .found) {
                ++found;
            } else {
                list.Add(keys.first[i].c_str(), keys.last[i].c_str(), keys.login[i].c_str(), false);
            }
        }
        benchmark::DoNotOptimize(found);
    }
}

void BM_Baseline_UnorderedMapLookups(benchmark::State& state) {
    const SUserKeys& keys = Keys();
    for (auto _ : state) {
        std::unordered_map<std::string, size_t> byLogin;
        std::unordered_map<std::string, size_t> byName;
        size_t found = 0;
        for (int i = 0; i < kUsers; ++i) {
            std::string name = keys.first[i];
            name.push_back('\0');
            name += keys.last[i];
            if (byLogin.count(keys.login[i]) != 0 || byName.count(name) != 0) {
                ++found;
            } else {
                byLogin.emplace(keys.login[i], static_cast<size_t>(i));
                byName.emplace(std::move(name), static_cast<size_t>(i));
            }
        }
        benchmark::DoNotOptimize(found);
    }
}

}  // namespace

BENCHMARK(BM_ImportParsePasses)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Baseline_BareSaxParserTwice)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Baseline_Libxml2ValidatingStream)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ImportWithSaves)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Baseline_CacheSaveDefectLoop)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UserListLookups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_UnorderedMapLookups)->Unit(benchmark::kMillisecond);

// Goals as the header gives them.
int main(int argc, char** argv) {
    CNBRunsKept runs;
    if (!NBRunKept(argc, argv, runs)) {
        return 1;
    }
    runs.Ratio("xml_import_bench", "import_passes_of_bare_parse_twice",
               runs.RealSeconds("BM_ImportParsePasses/iterations:2"),
               runs.RealSeconds("BM_Baseline_BareSaxParserTwice/iterations:2"), "<=", 1.3);
    runs.Ratio("xml_import_bench", "import_with_saves_of_save_loop",
               runs.RealSeconds("BM_ImportWithSaves/iterations:1"),
               runs.RealSeconds("BM_Baseline_CacheSaveDefectLoop/iterations:1"), "<=", 1.2);
    runs.Ratio("xml_import_bench", "user_list_lookups_of_unordered_map",
               runs.RealSeconds("BM_UserListLookups"),
               runs.RealSeconds("BM_Baseline_UnorderedMapLookups"), "<=", 2);
    return 0;
}
