/*
 * Builds messages in memory, serialises them and compares the result with byte sequences assembled
 * by hand, so a changed field order, width or default shows up as a mismatch. Most checks also run
 * the other way: the same expected bytes go through ReadAs, and the new object is inspected for
 * values, concrete class and ownership. Malformed bytes go to NBExpectRefused instead. The helpers
 * Report, EmptyDropdown and EmptyChoices supply the repeated parts of the load response. The last
 * test is separate from the wire format and pins the fixed choice tables by id, text and order.
 */
#include "messages/reports/report_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "messages/files/file_message_test_support.h"
#include "messages/message_samples_test_support.h"
#include "messages/message_texts.h"
#include "messages/message_wire_test_support.h"
#include "messages/reports/report_choices.h"
#include "model/reports/data/detail_report_data.h"

namespace {

using nb_file_msg_test::MessageHead;
using nb_file_msg_test::ReadAs;
using nb_file_msg_test::ResponseHead;

// A dropdown starts with its item count, here 0, followed by a second number that is -1 in all
// these tests. Both are written even when there are no items, so an empty list still takes 8
// bytes. The same builder is returned to allow chaining.
NBWireBuilder& EmptyDropdown(NBWireBuilder& b) {
    return b.Long(0).Long(-1);
}

TEST(ReportMessages, RequestsGoldenBytes) {
    CNBRequestLoadEditReport load;
    load.SetSessionId(4);
    load.m_nRecordId = 31;
    load.m_nMode = kReportOpenView;
    load.m_nReportKind = kReportKindTrend;
    // The mode takes one byte and the kind two, so kReportOpenView appears as Byte(2) and
    // kReportKindTrend as Short(4). The head carries the message type, 39, and the session id, 4.
    EXPECT_EQ(WireBytes(load), MessageHead(0, 39, 0, 4).Long(31).Byte(2).Short(4).Bytes());

    // No action unless one is named.
    CNBRequestModifyReportField modify;
    modify.SetSessionId(4);
    modify.m_nRecordId = 31;
    modify.m_strFieldKeys = "65541,6";
    EXPECT_EQ(WireBytes(modify),
              MessageHead(0, 40, 0, 4).Long(4).Long(31).Short(0).Text("65541,6").Bytes());

    // The code's letters in reading order on the wire.
    CNBRequestUpdateReport update;
    update.SetSessionId(4);
    update.m_nRecordId = 31;
    update.m_bExisting = true;
    update.m_bResetStyleSettings = true;
    update.m_nFieldGroup = 3;
    // The first letter sits in the lowest byte, and the id is sent low byte first. 'U' therefore
    // goes out first and the four bytes read "UPDN", which Raw can state directly without a
    // byte-swapped number.
    update.m_values.InsertItem(-1, 'U' | 'P' << 8 | 'D' << 16 | 'N' << 24, "1");
    const NBBytes updateBytes = MessageHead(0, 41, 0, 4)
                                    .Long(31)
                                    .Byte(1)
                                    .Short(0)
                                    .Byte(1)
                                    .Short(3)
                                    .Long(1)
                                    .Long(-1)
                                    .Raw("UPDN", 4)
                                    .Text("1")
                                    .Bytes();
    EXPECT_EQ(NBHexText(WireBytes(update)), NBHexText(updateBytes));

    CNBRequestRunReportHTML run;
    run.SetSessionId(4);
    run.m_reportIds.ParseCommaList("31,32");
    run.m_strCookie = "c00k1e";
    run.m_strCommandPage = "https://gw/cmd";
    // The id list is its count and then its values: "31,32" becomes 2, 31, 32. The 4 before it and
    // the 0 at the end are members this test leaves at their defaults.
    const NBBytes runBytes = MessageHead(0, 42, 0, 4)
                                 .Long(4)
                                 .Long(2)
                                 .Long(31)
                                 .Long(32)
                                 .Text("c00k1e")
                                 .Text("https://gw/cmd")
                                 .Long(0)
                                 .Bytes();
    EXPECT_EQ(NBHexText(WireBytes(run)), NBHexText(runBytes));
    auto readRun = ReadAs<CNBRequestRunReportHTML>(runBytes);
    ASSERT_NE(readRun, nullptr);
    // Positions in the id list count from 1, so GetValue(1) is the first id, 31.
    EXPECT_EQ(readRun->m_reportIds.GetValue(1), 31);
    // Init has to clear what an earlier read left behind; otherwise an object used again would
    // carry the old ids and cookie into its next message.
    readRun->Init();
    EXPECT_EQ(readRun->m_reportIds.GetCount(), 0u);
    EXPECT_TRUE(readRun->m_strCookie.IsEmpty());

    CNBRequestRunWorkflowGraph graph;
    graph.SetSessionId(4);
    graph.GetGraph() = "digraph G { a -> b; }";
    EXPECT_EQ(WireBytes(graph), MessageHead(0, 260, 0, 4).Text("digraph G { a -> b; }").Bytes());

    // No item unless one is named.
    CNBRequestGenerateLinkDiagram diagram;
    diagram.SetSessionId(4);
    EXPECT_EQ(WireBytes(diagram), MessageHead(0, 347, 0, 4).Short(0).Long(0).Long(-1).Bytes());
}

TEST(ReportMessages, ImageAndPageResponsesGoldenBytes) {
    CNBRequestRunWorkflowGraphResp graph;
    graph.SetSessionId(4);
    graph.GetImageFile() = "wf1.dot.jpg";
    EXPECT_EQ(WireBytes(graph),
              ResponseHead(0, 260, kMsgFlagResponse, 4).Text("wf1.dot.jpg").Bytes());
    CNBRequestGenerateLinkDiagramResp diagram;
    diagram.SetSessionId(4);
    diagram.SetStatus(5);
    diagram.SetFlags(kMsgFlagResponse | kMsgFlagError);
    // An error response keeps its full layout: the image name is still written, as an empty text.
    // The status 5 travels in the head, as the last argument of ResponseHead, which the successful
    // responses omit.
    EXPECT_EQ(WireBytes(diagram),
              ResponseHead(0, 347, kMsgFlagResponse | kMsgFlagError, 4, 5).Text("").Bytes());

    CNBRequestRunReportHTMLResp page;
    page.SetSessionId(4);
    page.m_strHtml = "<html/>";
    page.m_styleSheets.InsertItem(-1, 7, "Plain");
    const NBBytes pageBytes = ResponseHead(0, 42, kMsgFlagResponse, 4)
                                  .Short(0)
                                  .Text("<html/>")
                                  .Append(NBRecordBytes(CFieldDisplayNameLookupList()))
                                  .Long(1)
                                  .Long(-1)
                                  .Long(7)
                                  .Text("Plain")
                                  .Bytes();
    EXPECT_EQ(NBHexText(WireBytes(page)), NBHexText(pageBytes));

    CNBRequestRunReportHTMLFilesResp files;
    files.SetSessionId(4);
    files.m_htmlFiles.AddText("/tmp/r/1.htm");
    files.m_imageFiles.AddText("/tmp/r/c1.png");
    files.m_imageFiles.AddText("logo.gif");
    const NBBytes filesBytes = ResponseHead(0, 195, kMsgFlagResponse, 4)
                                   .Long(1)
                                   .Text("/tmp/r/1.htm")
                                   .Long(2)
                                   .Text("/tmp/r/c1.png")
                                   .Text("logo.gif")
                                   .Bytes();
    EXPECT_EQ(NBHexText(WireBytes(files)), NBHexText(filesBytes));
    auto read = ReadAs<CNBRequestRunReportHTMLFilesResp>(filesBytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_imageFiles.GetCount(), 2u);
    // GetAt counts from 1 as well, so 2 is the last of the two image names. This also shows that
    // the order of AddText survives the round trip.
    EXPECT_STREQ(read->m_imageFiles.GetAt(2)->GetText(), "logo.gif");
}

// The kind must be one that CReportList::CreateReport can make, because the result is used without
// a null check. The callers here pass kReportKindDetail to kReportKindTrend, 1 to 4.
std::unique_ptr<CReport> Report(int16_t kind) {
    std::unique_ptr<CReport> report = CReportList::CreateReport(kind);
    report->SetRecordID(31);
    report->SetName("Open by priority");
    report->SetAccessStat(kReportPrivate);
    return report;
}

// The tail after the report: four carriers, 21 and one and five more, the
// display names; all empty.
NBWireBuilder EmptyChoices() {
    NBWireBuilder b;
    EmptyDropdown(b);
    EmptyDropdown(b);
    // The last two of the four carriers are a bare zero each, without the -1 of a dropdown. Before
    // the display names the tail is thus 16 + 8 + 168 + 4 + 40 = 236 bytes, and a list added to
    // the response must be added here and in the load test too.
    b.Long(0).Long(0);
    for (int i = 0; i < 21; ++i) {
        EmptyDropdown(b);
    }
    b.Long(0);
    for (int i = 0; i < 5; ++i) {
        EmptyDropdown(b);
    }
    return b.Append(NBRecordBytes(CFieldDisplayNameLookupList()));
}

TEST(ReportMessages, LoadResponseLendsTheEditCopyAndReadsEachKindAsItsClass) {
    for (int16_t kind = kReportKindDetail; kind <= kReportKindTrend; ++kind) {
        SCOPED_TRACE(kind);
        std::unique_ptr<CReport> editCopy = Report(kind);
        // The bytes are declared outside the inner block because they must outlive the response.
        // The block ends the response's life before editCopy is looked at again.
        NBBytes bytes;
        {
            CNBRequestLoadEditReportResp response;
            response.SetSessionId(4);
            response.m_nLockState = kReportHasHiddenFields;
            response.m_strLockHolder = kReportHiddenFieldsText;
            response.m_bMayChangeSharing = true;
            // Lend leaves ownership with editCopy, which therefore has to outlive the response.
            // Had the response taken ownership, its destructor would have deleted the report, and
            // the GetRecordID check after the block would read freed memory.
            response.m_report.Lend(editCopy.get());
            response.m_choices[kChoiceSharing].InsertItem(-1, 3, "Private");
            EXPECT_TRUE(response.BorrowsObjects());
            response.PrepareBuffer();
            bytes = WireBytes(response);
        }
        EXPECT_EQ(editCopy->GetRecordID(), 31);  // still the session's

        NBWireBuilder expected = ResponseHead(0, 39, kMsgFlagResponse, 4);
        expected.Short(0).Byte(72).Text("Contains hidden field(s)").Byte(1);
        // The presence byte comes first, then the kind, then the report's own record. The kind
        // must precede the record because the reader needs it to pick the class before it can read
        // the members.
        expected.Byte(1).Short(kind).Append(NBRecordBytes(*editCopy));
        EmptyDropdown(expected);
        EmptyDropdown(expected);
        expected.Long(0).Long(0);
        for (int i = 0; i < 21; ++i) {
            // Only the sharing list has an item, so an exchange of two lists in the array would
            // move these bytes and fail the comparison. The other twenty remain empty dropdowns.
            if (i == kChoiceSharing) {
                expected.Long(1).Long(-1).Long(3).Text("Private");
            } else {
                EmptyDropdown(expected);
            }
        }
        expected.Long(0);
        for (int i = 0; i < 5; ++i) {
            EmptyDropdown(expected);
        }
        expected.Append(NBRecordBytes(CFieldDisplayNameLookupList()));
        EXPECT_EQ(NBHexText(bytes), NBHexText(expected.Bytes()));

        auto read = ReadAs<CNBRequestLoadEditReportResp>(bytes);
        ASSERT_NE(read, nullptr);
        // The sender lent its report, but the reader has nobody to borrow from and must own the
        // one it made. Comparing typeid on the dereferenced objects then checks the dynamic class,
        // which a base-class CReport would not satisfy.
        ASSERT_TRUE(read->m_report.IsOwned());
        EXPECT_EQ(typeid(*read->m_report.Get()), typeid(*editCopy));
        EXPECT_STREQ(read->m_report->GetName().GetText(), "Open by priority");
        EXPECT_EQ(read->m_choices[kChoiceSharing].GetItemId(1), 3);
        EXPECT_EQ(read->m_nLockState, 72);
    }
}

TEST(ReportMessages, ReportKindsNoClassIsMadeForRefuse) {
    const NBBytes detail = NBRecordBytes(*Report(kReportKindDetail));
    // The valid kinds are 1 to 4, so 0 and 5 lie just outside each end and -1 covers a negative
    // value. The load response around them is otherwise complete, with a real detail record and
    // the full tail, which leaves the kind as the thing to refuse.
    for (const int16_t kind : {0, 5, -1}) {
        SCOPED_TRACE(kind);
        NBExpectRefused(NBResponseWire(39, 4)
                            .Short(0)
                            .Byte(0)
                            .Text("")
                            .Byte(0)
                            .Byte(1)
                            .Short(kind)
                            .Append(detail)
                            .Cat(EmptyChoices()),
                        "load response");
        NBExpectRefused(NBMessageWire(195, 0, 4).Byte(1).Short(kind).Text("p"), "run on data");
    }
    NBExpectRefused(NBResponseWire(39, 4).Short(0).Byte(0).Text("").Byte(0).Byte(2), "flag 2");
    NBExpectRefused(NBMessageWire(195, 0, 4).Byte(3), "data flag 3");
    // A list count the message cannot hold.
    NBExpectRefused(NBMessageWire(42, 0, 4).Long(4).Long(0x7FFFFFFF), "hostile id count");
    NBExpectRefused(
        NBMessageWire(41, 0, 4).Long(1).Byte(1).Short(0).Byte(0).Short(0).Long(0x7FFFFFFF).Long(-1),
        "hostile value count");
}

TEST(ReportMessages, RunOnDataOwnsWhatItReadsAndKeepsThePrefixWithoutData) {
    for (const bool withData : {false, true}) {
        SCOPED_TRACE(withData);
        CNBRequestRunReportHTMLFiles run;
        run.SetSessionId(4);
        run.m_strChartPrefix = "charts/";
        NBWireBuilder wire = MessageHead(0, 195, 0, 4);
        if (withData) {
            std::unique_ptr<CNBReportData> data = MakeReportDataOfKind(kReportKindDetail);
            CNBArchivePopulator fill(1);
            NBSampleFill(*data, fill);
            CNBReqBuffer dataBytes;
            ASSERT_TRUE(data->WriteToReqBuffer(dataBytes));
            // WriteToReqBuffer puts a header in front of the data. The message has its own head,
            // so the header is skipped at the start and subtracted from the length; the Short(1)
            // before it is the detail kind.
            wire.Byte(1).Short(1).Raw(dataBytes.GetData() + CNBReqBuffer::kHeaderSize,
                                      dataBytes.GetLength() - CNBReqBuffer::kHeaderSize);
            // The data is handed over only after its expected bytes have been taken, since the
            // move leaves the local pointer empty.
            run.m_data.Own(std::move(data));
        } else {
            wire.Byte(0);
        }
        const NBBytes bytes = wire.Text("charts/").Bytes();
        EXPECT_EQ(NBHexText(WireBytes(run)), NBHexText(bytes));
        auto read = ReadAs<CNBRequestRunReportHTMLFiles>(bytes);
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read->m_strChartPrefix.GetText(), "charts/");
        // Without data the flag byte 0 is followed directly by the prefix, so no kind is sent. The
        // assertion stops the test here if the presence is wrong, before the data is dereferenced
        // below.
        ASSERT_EQ(read->m_data.IsHeld(), withData);
        if (withData) {
            EXPECT_TRUE(read->m_data.IsOwned());
            EXPECT_EQ(typeid(*read->m_data.Get()), typeid(CNBItemDetailReportData));
        }
    }
}

// Each choice becomes its id, a space, its text and a semicolon, so {1, "Days"} gives "1 Days;".
// One string comparison then covers ids, texts, order and number of entries, and a choice added to
// a table fails until the expected text is extended.
std::string Joined(const NBReportChoice* begin, const NBReportChoice* end) {
    std::string text;
    for (const NBReportChoice* c = begin; c != end; ++c) {
        text += std::to_string(c->id) + " " + c->text + ";";
    }
    return text;
}
// std::begin and std::end need the real array with its size, so the table must not have decayed to
// a pointer.
#define NB_JOINED(table) Joined(std::begin(table), std::end(table))

TEST(ReportChoices, FixedListsHoldTheirChoicesInOrder) {
    EXPECT_EQ(NB_JOINED(kReportSharingChoices),
              "3 Private;1 Shared With Everyone;4 Shared With Users;5 Shared With Customers;");
    EXPECT_EQ(NB_JOINED(kReportPeriodUnits), "1 Days;2 Weeks;3 Months;");
    EXPECT_EQ(NB_JOINED(kReportChartTypes),
              "1 Pie;2 3DPie;3 Bar;4 3DBar;7 Area;8 3DArea;9 Line;10 3DLine;");
    EXPECT_EQ(NB_JOINED(kReportChartSizes), "1 Very Small;2 Small;3 Medium;4 Large;5 Very Large;");
    // An id is red * 65536 + green * 256 + blue: Navy is 128, Green 128 * 256 = 32768, and Teal
    // their sum, 32896. Red is in the high byte, the reverse of a Windows COLORREF.
    EXPECT_EQ(NB_JOINED(kReportColours),
              "0 Black;128 Navy;255 Blue;32768 Green;32896 Teal;65280 Lime;65535 Aqua;"
              "8388608 Maroon;8388736 Purple;8421376 Olive;8421504 Gray;12632256 Silver;"
              "16711680 Red;16711935 Fuchsia;16776960 Yellow;16777215 White;");
    EXPECT_EQ(NB_JOINED(kReportFontFamilies),
              "0 Serif;1 Sans Serif;2 Cursive;3 Monospace;4 Fantasy;");
    // The id is a step and not the weight itself: id n stands for (n + 1) * 100, so 3 is 400.
    EXPECT_EQ(NB_JOINED(kReportFontWeights),
              "0 100;1 200;2 300;3 400;4 500;5 600;6 700;7 800;8 900;");
    EXPECT_EQ(NB_JOINED(kReportHorizontalAlignments), "0 Left;1 Center;2 Right;3 Justify;");
    EXPECT_EQ(NB_JOINED(kReportVerticalAlignments), "0 Top;1 Middle;2 Bottom;3 Baseline;");
    EXPECT_EQ(NB_JOINED(kReportFormatElements),
              "1000 Report Header;2000 Report Detail Table;3000 Column Heading;4000 Row Heading;"
              "5000 Data Cells;6000 Row Totals;7000 Column Totals;8000 Report Footer;");
    // Several tables use 0 as a real choice, such as Black or Left, so this extra choice needs an
    // id outside them; none of the ids above is negative.
    EXPECT_EQ(kReportUseStyleSheetChoice.id, -1);
    EXPECT_STREQ(kReportUseStyleSheetChoice.text, "<use xsl>");
}

}  // namespace
