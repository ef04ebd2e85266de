// The detail report's records through the interchange writer, against the
// schema the report style sheets are written for.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <memory>
#include <string>

#include "common/files/mem_file.h"
#include "model/reports/data/detail_report_data.h"
#include "model/reports/data/report_test_project.h"
#include "model/reports/report.h"
#include "server/cache/xml/xml_output_file.h"

namespace {

// The report project as the cache is: its record writer is the interchange writer.
class XMLWriterProject : public nb_report_test::NBReportTestProject {
public:
    // The unnamed int32_t plays no part: whatever value arrives, the interchange writer is
    // returned.
    std::unique_ptr<CNBReportRecordWriter> CreateReportRecordWriter(
        CNBFile* file, CItemToZazizList* items, const CUser* user,
        CFieldSecurityList* fieldSecurity, int32_t) override {
        return std::make_unique<CXMLReportRecordWriter>(file, *this, items, user, fieldSecurity,
                                                        nullptr);
    }
};

// Appends the format text as it arrives and leaves the arguments unexpanded. SchemaErrors depends
// on the string turning non-empty, so each reported error leaves a trace there.
void CollectError(void* sink, const char* format, ...) {
    static_cast<std::string*>(sink)->append(format);
}

// "" when the document is valid against DetailReport.xsd, else the errors.
std::string SchemaErrors(const std::string& document) {
    const std::string path = std::string(NIMBRA_REPORT_SCHEMAS_DIR) + "/DetailReport.xsd";
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(path.c_str());
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    if (!schema) {
        return "no schema";
    }
    std::string errors;
    // XML_PARSE_NONET keeps the parse off the network, and XML_PARSE_NOERROR silences libxml's own
    // messages, so malformed input shows up as a null document.
    xmlDocPtr doc = xmlReadMemory(document.data(), static_cast<int>(document.size()), "data.xml",
                                  nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR);
    if (!doc) {
        errors = "not well-formed";
    } else {
        xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(schema);
        xmlSchemaSetValidErrors(context, &CollectError, nullptr, &errors);
        // A non-zero result covers invalid documents and internal failures. The fallback word
        // keeps a failure that reported no message from looking like the empty, valid result.
        if (xmlSchemaValidateDoc(context, doc) != 0 && errors.empty()) {
            errors = "invalid";
        }
        xmlSchemaFreeValidCtxt(context);
        xmlFreeDoc(doc);
    }
    // The schema goes last, because the validation context refers to it, and both branches reach
    // this line.
    xmlSchemaFree(schema);
    return errors;
}

TEST(XMLReportWriterTest, DetailReportRecordsMeetTheReportSchema) {
    // The element text includes the closing bracket, so a plural container or a tag with
    // attributes does not count as a record.
    struct Case {
        int16_t contents;
        const char* element;
        size_t count;
    };
    const Case cases[] = {
        {kReportShowDefects, "<defect>", 5},
        {kReportShowUsers, "<user>", 3},
        {kReportShowCustomers, "<customer>", 2},
        {kReportShowTestConfigs, "<test-config>", 2},
    };
    XMLWriterProject project;
    for (const Case& c : cases) {
        auto report = std::make_unique<CDetailReport>();
        report->SetTitle("Details");
        report->SetTypeToShow(c.contents);
        report->SetPrintAll(true);
        CNBItemDetailReportData detail(std::move(report));
        // An ASSERT ends the whole test, leaving later cases unrun; the EXPECT checks further down
        // let the loop go on.
        ASSERT_TRUE(detail.PrepareReportData(1, &project, &project.Lookup(), nullptr, nullptr));
        CNBMemFile file;
        ASSERT_TRUE(file.Open(kNBOpenEmpty));
        detail.WriteXML(&file, project.User(1), "/schemas/", &project.Lookup(), nullptr, &project,
                        0);
        const std::string xml(reinterpret_cast<const char*>(file.GetBytes()),
                              static_cast<size_t>(file.GetLength()));
        size_t found = 0;
        for (size_t at = xml.find(c.element); at != std::string::npos;
             at = xml.find(c.element, at + 1)) {
            ++found;
        }
        EXPECT_EQ(found, c.count) << xml;
        EXPECT_EQ(SchemaErrors(xml), "") << xml;
        // Thirteen is the length of the closing root tag, so even a trailing newline would fail
        // here.
        EXPECT_EQ(xml.substr(xml.size() - 13), "</NimbraData>");
    }
}

}  // namespace
