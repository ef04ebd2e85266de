// Issues imported from generated text lines one request each into the
// project of servers started afresh, exported as one interchange file, read
// back by libxml2 against the DTD the server ships, compared field by field
// with their lines, and exported again after the server reloaded the project.
// The servers hold a native project; the same round trip on both back ends
// runs in process beside the import handler.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "common/files/nb_file.h"
#include "common/wire/download_response.h"
#include "messages/mail/mail_messages.h"
#include "messages/numbering/numbering_messages.h"
#include "tests/server/session_suite.h"
#include "tests/support/import_round_trip.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xml_dtd_check.h"

namespace nb_import_export_round_trip_test {

using namespace nb_record_road_client;
using namespace nb_round_trip_test;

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
        return ReadWholeFile(download->GetTransfer().GetFile()->GetPathText());
    }
};

TEST_F(ImportExportRoundTrip, ImportedLinesComeBackFieldByFieldAndTheSameAfterAReload) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    std::map<std::string, SSourceLine> lines;
    for (int32_t n = 1; n <= kRoundTripLines; ++n) {
        const SSourceLine line = Generated(n);
        CNBRequestImportDefect request;
        for (const int32_t code : kRoundTripColumns) {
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

    EXPECT_EQ(NBCompareExportWithLines(path, lines), kRoundTripLines);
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
