// The account server's user file, each against its baseline in the same run:
//  - the export writer (CKHXMLOutputFile) of 100,000 users (two phones, one
//    e-mail, notes) into a file, against libxml2's xmlTextWriter writing the
//    same elements and texts;
//  - the import's two parser passes with saves left out (the validation
//    pass, then a validate-only import pass against an account database
//    holding only its administrator), against a bare SAXParser with the
//    same settings and an empty handler over the same file, twice;
//  - the whole import into a fresh account database, saves included,
//    against CKeyholmDbCache::SaveUser of the same records in a loop. Run on
//    10,000 users: every save checks the new user against every stored one,
//    so 100,000 saves take minutes on either side.
// Passwords are written plain, so both writers give the same texts.
#include <benchmark/benchmark.h>
#include <libxml/xmlwriter.h>

#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include <memory>
#include <random>
#include <string>

#include "accountserver/app/xml/kh_xml_import_handlers.h"
#include "accountserver/app/xml/kh_xml_output_file.h"
#include "accountserver/database/keyholm_db_cache.h"
#include "bench/bench_ratio.h"
#include "bench/bench_support.h"
#include "common/files/nb_file.h"
#include "model/users/hv_user.h"
#include "serverbase/app/xml_import_support.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/kh_test_db_host.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kExportUsers = 100000;
constexpr int kSavedUsers = 10000;

std::unique_ptr<CHVUserList> MakeUsers(int count) {
    std::mt19937 rng(7);
    auto users = std::make_unique<CHVUserList>();
    for (int i = 0; i < count; ++i) {
        auto user = std::make_unique<CHVUser>();
        const std::string number = std::to_string(i);
        user->SetLastName((NBBenchNameWord(rng) + number).c_str());
        user->SetFirstName(NBBenchNameWord(rng).c_str());
        user->SetLoginName(("user" + number).c_str());
        user->SetPassword(("pw" + number).c_str());
        user->SetNotes(("Notes of " + number + "\r\nsecond line & more").c_str());
        for (const int type : {1, 5}) {
            auto phone = std::make_unique<CPhoneNumber>();
            phone->SetType(type);
            phone->SetText(("555-" + number).c_str());
            user->AddPhone(phone.release());
        }
        auto email = std::make_unique<CEmail>();
        email->SetType(1);
        email->SetText(("user" + number + "@nimbra.test").c_str());
        user->AddEmail(email.release());
        users->AddItem(user.release());
    }
    return users;
}

struct SFixture {
    NBTempFolder folder;
    std::unique_ptr<CHVUserList> exported = MakeUsers(kExportUsers);
    std::unique_ptr<CHVUserList> saved = MakeUsers(kSavedUsers);
    std::string bigFile = folder.Path("users100k.xml");
    std::string smallFile = folder.Path("users10k.xml");

    SFixture() {
        xercesc::XMLPlatformUtils::Initialize();
        NBSetXmlPlatformInitialized(true);
        Write(*exported, bigFile);
        Write(*saved, smallFile);
    }
    static void Write(const CHVUserList& users, const std::string& path) {
        CNBFile file;
        file.OpenPath(path.c_str(), kNBOpenEmpty);
        CKHXMLOutputFile out(file, users, false);
        out.WriteHeader();
        out.WriteAllUsers();
        out.WriteFooter();
    }
    SKHImportFile Import(const std::string& path) const {
        SKHImportFile file;
        file.dtdPath = NB_KEYHOLM_DTD;
        file.displayName = "users.xml";
        file.path = path.c_str();
        return file;
    }
};

SFixture& Fixture() {
    static SFixture fixture;
    return fixture;
}

// A fresh account database in a folder of its own, flushed by the engine's
// defaults on both sides alike.
struct SDatabase {
    NBTempFolder folder;
    NBKHTestDbHost host;
    CKeyholmDbCache cache{host};
    SDatabase() { cache.Initialize(kConnectionTypeNative, folder.Root().c_str(), true); }
    ~SDatabase() { cache.GetDatabase().Close(); }
};

void BM_ExportWriter(benchmark::State& state) {
    SFixture& fixture = Fixture();
    const std::string path = fixture.folder.Path("export.xml");
    for (auto _ : state) {
        SFixture::Write(*fixture.exported, path);
    }
    state.counters["users"] = kExportUsers;
}

void WriteText(xmlTextWriterPtr writer, const char* name, const CNBString& text,
               const char* attribute = nullptr, const char* value = nullptr) {
    xmlTextWriterStartElement(writer, BAD_CAST name);
    if (attribute != nullptr) {
        xmlTextWriterWriteAttribute(writer, BAD_CAST attribute, BAD_CAST value);
    }
    xmlTextWriterWriteString(writer, BAD_CAST text.GetText());
    xmlTextWriterEndElement(writer);
}

void BM_Baseline_XmlTextWriter(benchmark::State& state) {
    SFixture& fixture = Fixture();
    const std::string path = fixture.folder.Path("libxml2.xml");
    for (auto _ : state) {
        xmlTextWriterPtr writer = xmlNewTextWriterFilename(path.c_str(), 0);
        xmlTextWriterStartDocument(writer, "1.0", "iso-8859-1", "no");
        xmlTextWriterStartDTD(writer, BAD_CAST "KeyholmData", nullptr, BAD_CAST "KeyholmData.dtd");
        xmlTextWriterEndDTD(writer);
        xmlTextWriterStartElement(writer, BAD_CAST "KeyholmData");
        const CHVUserList& users = *fixture.exported;
        for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
            const CHVUser& user = *users.GetUserAt(i);
            xmlTextWriterStartElement(writer, BAD_CAST "user");
            xmlTextWriterStartElement(writer, BAD_CAST "full-name");
            WriteText(writer, "last-name", user.GetLastName());
            WriteText(writer, "first-name", user.GetFirstName());
            xmlTextWriterEndElement(writer);
            WriteText(writer, "login-name", user.GetLoginName());
            WriteText(writer, "password", user.GetPassword(), "encrypted", "no");
            xmlTextWriterStartElement(writer, BAD_CAST "active");
            xmlTextWriterWriteAttribute(writer, BAD_CAST "value", BAD_CAST "yes");
            xmlTextWriterEndElement(writer);
            WriteText(writer, "notes", user.GetNotes());
            WriteText(writer, "primary-telephone-number", user.GetPhones().GetEntry(1)->GetText(),
                      "type", "work");
            WriteText(writer, "secondary-telephone-number", user.GetPhones().GetEntry(2)->GetText(),
                      "type", "mobile");
            WriteText(writer, "email-address", user.GetEmails().GetEntry(1)->GetText(), "type",
                      "internet");
            xmlTextWriterEndElement(writer);
        }
        xmlTextWriterEndDocument(writer);
        xmlFreeTextWriter(writer);
    }
    state.counters["users"] = kExportUsers;
}

void BM_ImportParsePasses(benchmark::State& state) {
    SFixture& fixture = Fixture();
    const SKHImportFile file = fixture.Import(fixture.bigFile);
    SDatabase database;
    for (auto _ : state) {
        // The validation pass, then the import pass validating only.
        CNBString message;
        {
            xercesc::SAXParser parser;
            xercesc::SecurityManager security;
            NBConfigureImportParser(parser, security);
            CKeyholmValidationHandler validation(message, file);
            NBRunImportPass(parser, validation, file.path);
        }
        KHRunUserImportPasses(&database.cache, nullptr, true, message, file);
        if (!message.IsEmpty()) {
            state.SkipWithError(message.GetText());
        }
    }
    state.counters["users"] = kExportUsers;
}

// Every event does nothing; only the DTD is read, as the import reads it.
class CEmptyHandler : public xercesc::HandlerBase {
public:
    explicit CEmptyHandler(const SKHImportFile& file) : m_file(file) {}
    xercesc::InputSource* resolveEntity(const XMLCh*, const XMLCh* systemId) override {
        return NBResolveImportEntity(systemId, kKeyholmDtdName, m_file.dtdPath.GetText());
    }

private:
    const SKHImportFile& m_file;
};

void BM_Baseline_BareSaxParserTwice(benchmark::State& state) {
    SFixture& fixture = Fixture();
    const SKHImportFile file = fixture.Import(fixture.bigFile);
    for (auto _ : state) {
        for (int pass = 0; pass < 2; ++pass) {
            xercesc::SAXParser parser;
            xercesc::SecurityManager security;
            NBConfigureImportParser(parser, security);
            CEmptyHandler handler(file);
            NBRunImportPass(parser, handler, file.path);
        }
    }
    state.counters["users"] = kExportUsers;
}

void BM_ImportWithSaves(benchmark::State& state) {
    SFixture& fixture = Fixture();
    const SKHImportFile file = fixture.Import(fixture.smallFile);
    for (auto _ : state) {
        state.PauseTiming();
        auto database = std::make_unique<SDatabase>();
        state.ResumeTiming();
        CNBString message;
        KHRunUserImportPasses(&database->cache, nullptr, false, message, file);
        if (!message.IsEmpty() || database->cache.GetUsers().GetCount() != kSavedUsers + 1) {
            state.SkipWithError("the import did not save every user");
        }
        state.PauseTiming();
        database.reset();
        state.ResumeTiming();
    }
    state.counters["users"] = kSavedUsers;
}

void BM_Baseline_SaveUserLoop(benchmark::State& state) {
    SFixture& fixture = Fixture();
    const CHVUserList& users = *fixture.saved;
    for (auto _ : state) {
        state.PauseTiming();
        auto database = std::make_unique<SDatabase>();
        state.ResumeTiming();
        for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
            auto copy = users.GetUserAt(i)->CreateCopy();
            copy->SetRecordID(-1);
            database->cache.SaveUser(copy.get(), nullptr);
        }
        state.PauseTiming();
        database.reset();
        state.ResumeTiming();
    }
    state.counters["users"] = kSavedUsers;
}

}  // namespace

BENCHMARK(BM_ExportWriter)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Baseline_XmlTextWriter)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportParsePasses)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Baseline_BareSaxParserTwice)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportWithSaves)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Baseline_SaveUserLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

// Goal: the import's two passes within 1.3 times two bare parses.
int main(int argc, char** argv) {
    CNBRunsKept runs;
    if (!NBRunKept(argc, argv, runs)) {
        return 1;
    }
    runs.Ratio("keyholm_xml_bench", "import_passes_of_bare_parse_twice",
               runs.RealSeconds("BM_ImportParsePasses/iterations:3"),
               runs.RealSeconds("BM_Baseline_BareSaxParserTwice/iterations:3"), "<=", 1.3);
    return 0;
}
