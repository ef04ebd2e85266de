/*
 * Checks the report file messages against bytes built by hand, in both directions: what a message
 * writes, and what a reader gets from the same bytes. The report-data response gets the closest
 * look, because its reader must pick a class from the kind before it can read the data. SampleData
 * supplies filled data for those tests, and the last test feeds in damaged bodies.
 */
#include "messages/files/report_file_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/archive_test_support.h"
#include "messages/files/file_message_test_support.h"
#include "messages/message_samples_test_support.h"
#include "model/reports/data/detail_report_data.h"
#include "model/reports/data/distrib_report_data.h"
#include "model/reports/data/list_report_data.h"
#include "model/reports/data/trend_report_data.h"

namespace {

using nb_file_msg_test::MessageHead;
using nb_file_msg_test::ReadAs;
using nb_file_msg_test::ResponseHead;

TEST(ReportFileMessages, RequestsGoldenBytes) {
    CNBRequestReportResultFile result;
    result.SetSequence(8);
    result.SetSessionId(3);
    result.GetPath() = "/var/nimbra/tmp/run42.htm";
    result.GetNamePrefix() = "Weekly ";
    // The head holds sequence 8, type 196, no flags and session 3. The path comes before the
    // prefix, in the order of Members.
    const NBBytes resultBytes =
        MessageHead(8, 196, 0, 3).Text("/var/nimbra/tmp/run42.htm").Text("Weekly ").Bytes();
    EXPECT_EQ(WireBytes(result), resultBytes);

    CNBRequestGetGraphicFile graphic;
    graphic.SetSequence(9);
    graphic.SetSessionId(3);
    graphic.GetName() = "chart1.jpg";
    const NBBytes graphicBytes = MessageHead(9, 198, 0, 3).Text("chart1.jpg").Bytes();
    EXPECT_EQ(WireBytes(graphic), graphicBytes);

    // Reading starts from the hand-built bytes, so a fault shared by writer and reader cannot
    // cancel itself out.
    auto readResult = ReadAs<CNBRequestReportResultFile>(resultBytes);
    ASSERT_NE(readResult, nullptr);
    EXPECT_STREQ(readResult->GetPath().GetText(), "/var/nimbra/tmp/run42.htm");
    EXPECT_STREQ(readResult->GetNamePrefix().GetText(), "Weekly ");
    auto readGraphic = ReadAs<CNBRequestGetGraphicFile>(graphicBytes);
    ASSERT_NE(readGraphic, nullptr);
    EXPECT_STREQ(readGraphic->GetName().GetText(), "chart1.jpg");
}

TEST(ReportDataResponse, WithoutDataIsTheCommonBodyAndAZeroByte) {
    CNBRequestGetReportData request;
    request.SetSequence(14);
    // Built from the request, the response takes over its sequence, 14, which the expected head
    // repeats.
    CNBRequestGetReportDataResp response(request);
    response.SetSessionId(6);
    response.SetStatus(3);
    response.SetMessageText("No such report.");
    // With status 3 and a text set, the head carries the error flag beside the response flag. The
    // single 0 is the presence flag; Members returns right after it, so no kind follows.
    const NBBytes bytes =
        ResponseHead(14, 71, kMsgFlagResponse | kMsgFlagError, 6, 3, "No such report.")
            .Byte(0)
            .Bytes();
    EXPECT_EQ(WireBytes(response), bytes);
    auto read = ReadAs<CNBRequestGetReportDataResp>(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->GetReportData());
    EXPECT_EQ(read->GetStatus(), 3);
}

// The data of each kind, filled as the whole-catalogue tests fill it.
std::unique_ptr<CNBReportData> SampleData(int16_t kind) {
    // The kind must be 1 to 4: any other gives null here, and the fill below dereferences the
    // result.
    std::unique_ptr<CNBReportData> data = MakeReportDataOfKind(kind);
    CNBArchivePopulator fill(kind);
    NBSampleFill(*data, fill);
    return data;
}

TEST(ReportDataResponse, EachKindReadsAsItsOwnClass) {
    struct Case {
        int16_t kind;
        const std::type_info& type;
    };
    const Case cases[] = {
        {1, typeid(CNBItemDetailReportData)},
        {2, typeid(CNBItemDistribReportData)},
        {3, typeid(CNBItemListReportData)},
        {4, typeid(CNBItemTrendReportData)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<CNBReportData> data = SampleData(c.kind);
        // Dereferencing the base pointer makes typeid report the class of the object itself, not
        // the declared one.
        ASSERT_EQ(typeid(*data), c.type);
        ASSERT_NE(data->GetReport(), nullptr);
        // The data is written by itself first, because the response takes the pointer away below
        // and leaves it null.
        CNBReqBuffer dataBytes;
        ASSERT_TRUE(data->WriteToReqBuffer(dataBytes));

        CNBRequestGetReportDataResp response;
        response.SetSessionId(6);
        response.GetReportData().Own(std::move(data));
        // For kind 3 the body is 1, the int16 3, then the list data. The buffer's own header is
        // skipped, since the data goes into the message without one. The test never sets the kind,
        // so the 3 must come from the data.
        const NBBytes bytes = ResponseHead(0, 71, kMsgFlagResponse, 6)
                                  .Byte(1)
                                  .Short(c.kind)
                                  .Raw(dataBytes.GetData() + CNBReqBuffer::kHeaderSize,
                                       dataBytes.GetLength() - CNBReqBuffer::kHeaderSize)
                                  .Bytes();
        EXPECT_EQ(WireBytes(response), bytes);

        // Starts at -1 so that the 0 checked below must have been set by the reader.
        int32_t answer = -1;
        auto read = ReadAs<CNBRequestGetReportDataResp>(bytes, &answer);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(answer, 0);
        ASSERT_TRUE(read->GetReportData());
        EXPECT_TRUE(read->GetReportData().IsOwned());
        EXPECT_EQ(typeid(*read->GetReportData().Get()), c.type);
        EXPECT_EQ(read->GetReportData()->GetReport()->GetReportKind(), c.kind);
        // Writing the read message again must give the same bytes, which shows that the reader
        // lost nothing that travels.
        EXPECT_EQ(WireBytes(*read), bytes);
    }
}

TEST(ReportDataResponse, RefusesWhatNoReaderCanMakeSenseOf) {
    CNBReqBuffer detail;
    ASSERT_TRUE(SampleData(1)->WriteToReqBuffer(detail));
    const NBBytes detailBytes(detail.GetData() + CNBReqBuffer::kHeaderSize,
                              detail.GetData() + detail.GetLength());
    // Eight bytes are too few for the detail data, so its reader runs out part way.
    const NBBytes cutData(detailBytes.begin(), detailBytes.begin() + 8);
    // The cases marked true have a presence flag other than 0 or 1, a kind outside 1 to 4, or data
    // that stops early. Kinds 0 and 5 are followed by good detail bytes, so the kind alone is
    // wrong there. The two marked false bring no data: an explicit 0, and a body that ends before
    // the flag.
    nb_file_msg_test::ExpectTailsRead<CNBRequestGetReportDataResp>(
        71,
        {
            {"flag 2", NBWireBuilder().Byte(2).Short(1).Append(detailBytes).Bytes(), true},
            {"kind 0", NBWireBuilder().Byte(1).Short(0).Append(detailBytes).Bytes(), true},
            {"kind 5", NBWireBuilder().Byte(1).Short(5).Append(detailBytes).Bytes(), true},
            {"kind -1", NBWireBuilder().Byte(1).Short(-1).Bytes(), true},
            {"data cut short", NBWireBuilder().Byte(1).Short(1).Append(cutData).Bytes(), true},
            {"flag 0", NBWireBuilder().Byte(0).Bytes(), false},
            {"cut before the flag", NBBytes(), false},
        },
        [](CNBRequestGetReportDataResp& read) { return read.GetReportData().IsHeld(); });
}

}  // namespace
