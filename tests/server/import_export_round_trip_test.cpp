// Issues imported from generated text lines one request each into the
// project of servers started afresh, exported as one interchange file, read
// back by libxml2 against the DTD the server ships, compared field by field
// with their lines, and exported again after the server reloaded the project.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/files/nb_file.h"
#include "common/wire/download_response.h"
#include "messages/mail/mail_messages.h"
#include "messages/numbering/numbering_messages.h"
#include "tests/server/session_suite.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xml_dtd_check.h"

namespace nb_import_export_round_trip_test {

using namespace nb_record_road_client;

constexpr int32_t kRecordCount = 1000;
// summary, reference, product, type, version found, description, found by
const std::vector<int32_t> kColumns = {2, 25, 3, 4, 12, 54, 9};

struct SSourceLine {
    std::string summary, reference, product, type, version, description, foundLast, foundFirst;
    std::string Line() const {
        return summary + "\t" + reference + "\t" + product + "\t" + type + "\t" + version + "\t\"" +
               description + "\"\t" + foundLast + ", " + foundFirst;
    }
};

// Latin-1 bytes as libxml2 hands them back, in UTF-8.
std::string Utf8(const std::string& latin1) {
    std::string out;
    for (const unsigned char c : latin1) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

SSourceLine Generated(int32_t n) {
    const std::string k = std::to_string(n);
    SSourceLine line;
    line.summary = "Round trip " + k + (n % 7 == 0 ? " & <markup> caf\xe9" : "");
    line.reference = "REF-" + k;
    line.product = "Product " + std::to_string(n % 5);
    line.type = n % 2 == 0 ? "Bug" : "Request";
    line.version = "1." + std::to_string(n % 3);
    line.description = "First line of " + k + "\r\nsecond, with a comma";
    line.foundLast = "Finder" + std::to_string(n % 10);
    line.foundFirst = "Fay";
    return line;
}

std::string ChildText(xmlNodePtr parent, const char* name) {
    for (xmlNodePtr child = parent->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, BAD_CAST name) == 0) {
            xmlChar* text = xmlNodeGetContent(child);
            std::string value = text != nullptr ? reinterpret_cast<const char*>(text) : "";
            xmlFree(text);
            return value;
        }
    }
    return "<missing " + std::string(name) + ">";
}

xmlNodePtr Child(xmlNodePtr parent, const char* name) {
    for (xmlNodePtr child = parent->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, BAD_CAST name) == 0) {
            return child;
        }
    }
    return nullptr;
}

class ImportExportRoundTrip : public NBSessionSuite {
protected:
    // The whole project's issues as the server writes them.
    static std::string ExportIssues(CClient& client) {
        CNBRequestExportRecords request;
        auto kinds = std::make_unique<CAdvDynamicArray>(4);
        kinds->AppendItem(static_cast<uint32_t>(kItemKindDefect));
        request.SetTables(std::move(kinds));
        std::unique_ptr<CNBRequest> answer;
        const int32_t status = client.Send(request, answer);
        EXPECT_EQ(status, 0);
        auto* download = dynamic_cast<CNBDownloadFileResponse*>(answer.get());
        if (download == nullptr || download->GetTransfer().GetFile() == nullptr) {
            return "";
        }
        std::ifstream in(download->GetTransfer().GetFile()->GetPathText(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(ImportExportRoundTrip, ImportedLinesComeBackFieldByFieldAndTheSameAfterAReload) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    std::map<std::string, SSourceLine> lines;
    for (int32_t n = 1; n <= kRecordCount; ++n) {
        const SSourceLine line = Generated(n);
        CNBRequestImportDefect request;
        for (const int32_t code : kColumns) {
            request.m_fieldIds.AppendItem(static_cast<uint32_t>(code));
        }
        const std::string text = line.Line();
        request.m_strLine.AssignBytes(text.data(), static_cast<int32_t>(text.size()));
        std::unique_ptr<CNBRequest> answer;
        ASSERT_EQ(admin->Send(request, answer), 0)
            << n << ": " << dynamic_cast<CNBRequestResponse&>(*answer).GetMessageText().GetText();
        lines[line.reference] = line;
    }

    const std::string exported = ExportIssues(*admin);
    ASSERT_FALSE(exported.empty());
    EXPECT_NE(exported.find("<description>First line of 1\r\nsecond, with a comma</description>"),
              std::string::npos);
    NBTempFolder folder;
    const std::string path = folder.Path("export.xml");
    std::ofstream(path, std::ios::binary) << exported;
    std::string errors;
    EXPECT_TRUE(nb_xml_test::NBValidatesAgainstDtd(path, NB_INTERCHANGE_DTD, errors)) << errors;

    xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr);
    int32_t compared = 0;
    for (xmlNodePtr issue = xmlDocGetRootElement(doc)->children; issue != nullptr;
         issue = issue->next) {
        if (issue->type != XML_ELEMENT_NODE) {
            continue;
        }
        const auto found = lines.find(ChildText(issue, "reference"));
        ASSERT_NE(found, lines.end()) << ChildText(issue, "summary");
        const SSourceLine& line = found->second;
        SCOPED_TRACE(line.reference);
        EXPECT_EQ(ChildText(issue, "summary"), Utf8(line.summary));
        EXPECT_EQ(ChildText(issue, "product"), line.product);
        EXPECT_EQ(ChildText(issue, "type"), line.type);
        EXPECT_EQ(ChildText(issue, "creation-method"), "Text file import");
        xmlNodePtr record = Child(issue, "reported-by-record");
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(ChildText(record, "version-found"), line.version);
        // A reader turns the CR LF the file keeps into LF.
        std::string description = line.description;
        description.replace(description.find("\r\n"), 2, "\n");
        EXPECT_EQ(ChildText(record, "description"), description);
        xmlNodePtr finder = Child(record, "found-by");
        ASSERT_NE(finder, nullptr);
        EXPECT_EQ(ChildText(finder, "last-name"), line.foundLast);
        EXPECT_EQ(ChildText(finder, "first-name"), line.foundFirst);
        ++compared;
    }
    xmlFreeDoc(doc);
    EXPECT_EQ(compared, kRecordCount);
    ASSERT_TRUE(admin->LogOff()) << admin->Failure();

    // The stored project, loaded again, writes the same file.
    Servers().Restart();
    ASSERT_TRUE(Servers().IsRunning()) << Servers().Output();
    std::unique_ptr<CClient> again = LogOnAdmin();
    ASSERT_FALSE(again->Failed()) << again->Failure();
    EXPECT_TRUE(ExportIssues(*again) == exported) << "the export changed with the reload";
    EXPECT_TRUE(again->LogOff()) << again->Failure();
}

}  // namespace nb_import_export_round_trip_test
