/*
 * Pins down the byte layout of the peer messages and how they are read back. Most tests fill a
 * message, write it and compare the bytes with a wire built by hand; many then pass that wire to
 * NBReadServerMessage, which picks the class, and check the object that comes back. Others read
 * into a message that already holds data, to show that old contents do not survive. A message that
 * is given no session id is expected to travel with -1. The last test turns to input that must be
 * refused, such as flags other than 0 and 1 and counts larger than the data that follows.
 */
#include "messages/peer/peer_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/archive_dump.h"
#include "common/files/fs_helpers.h"
#include "common/wire/message_test_support.h"
#include "messages/message_check_test_support.h"
#include "messages/message_wire_test_support.h"

namespace {

// The flag word of a response that succeeded; the failure cases below add kMsgFlagError to it.
constexpr int32_t kResponse = kMsgFlagResponse;

TEST(ServerLogon, ProjectUserAndPasswordThePasswordMaskedInDumps) {
    CNBRequestServerLogon logon;
    logon.SetSessionId(-1);
    logon.m_nProjectId = 3;
    logon.m_strUserName = "scm";
    logon.m_strPassword = "hunter2";
    const NBWireBuilder wire =
        NBMessageWire(kMsgTypeServerLogon, 0, -1).Long(3).Text("scm").Text("hunter2");
    EXPECT_EQ(NBHexText(WireBytes(logon)), NBHexText(wire.Bytes()));
    // Members is shared by the writer and the dump. Its ar.Secret call gives the password the same
    // wire layout as the user name, while the dump must not show the value. Changing that call to
    // ar.Text would leave the byte comparison above passing and fail only here.
    EXPECT_EQ(NBDumpMembers(logon).find("hunter2"), std::string::npos);

    std::unique_ptr<CNBRequest> read = NBReadServerMessage(wire);
    // A cast to the wrong class gives null, so the assertion below also proves that the reader
    // chose the class from the message type. The pointer only borrows: the object lives as long as
    // read does.
    auto* back = dynamic_cast<CNBRequestServerLogon*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_nProjectId, 3);
    EXPECT_STREQ(back->m_strPassword.GetText(), "hunter2");
}

// The help-desk server cannot tell success from failure but by the error
// bit: status and text never travel.
TEST(ServerDefectAdd, ResponseIsTwoZerosAfterTheSessionIdSuccessOrFailure) {
    // This class calls CNBRequest::Members and passes over CNBRequestResponse::Members, which is
    // why the two numbers come straight after the session id.
    CNBRequestServerDefectAddResp added;
    added.SetSessionId(9);
    EXPECT_EQ(
        NBHexText(WireBytes(added)),
        NBHexText(NBMessageWire(kMsgTypeServerDefectAdd, kResponse, 9).Long(0).Long(0).Bytes()));

    CNBRequestServerDefectAddResp failed;
    failed.SetSessionId(9);
    // Setting a status that means failure must also raise the error flag: the test never sets the
    // flag itself, yet the expected header below contains it.
    failed.SetStatus(16);
    failed.SetMessageText("Unable to add");
    const NBWireBuilder failure =
        NBMessageWire(kMsgTypeServerDefectAdd, kResponse | kMsgFlagError, 9).Long(0).Long(0);
    EXPECT_EQ(NBHexText(WireBytes(failed)), NBHexText(failure.Bytes()));

    // Starts at -1 so that the 0 expected below can only have been stored by the reader.
    int32_t answer = -1;
    std::unique_ptr<CNBRequest> read = NBReadServerMessage(failure, &answer);
    auto* back = dynamic_cast<CNBRequestServerDefectAddResp*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(answer, 0);
    // The 16 and the text set above were never written, so the reader is left with their defaults.
    // Code that receives this answer has to test the error flag, because the status reads 0 for a
    // failure as well.
    EXPECT_EQ(back->GetStatus(), 0);
    EXPECT_TRUE(back->GetMessageText().IsEmpty());
    EXPECT_TRUE(back->HasFlag(kMsgFlagError));
}

TEST(ServerDefectAdd, FieldCodesTravelInReadingOrderInsideTheCarrier) {
    CNBRequestServerDefectAdd add;
    add.m_nTicketId = 41;
    uint32_t summaryField = 2;
    // Numbers travel low byte first, so 2 would go out as 02 00 00 00. Swapped, it becomes
    // 0x02000000 and goes out as 00 00 00 02, the order in which a person reads it. Code that
    // takes the id from the carrier has to swap it back to get 2.
    SwapBytes32(summaryField);
    add.m_fieldValues.InsertItem(-1, static_cast<int32_t>(summaryField), "Printer jams");
    // Ticket id 41, the unused number, then the carrier: a count of 1, a -1, the item id and its
    // text. Raw is given the length 4 because the literal begins with a zero byte and would
    // otherwise count as an empty string.
    const NBWireBuilder wire = NBMessageWire(kMsgTypeServerDefectAdd, 0, -1)
                                   .Long(41)
                                   .Long(0)
                                   .Long(1)
                                   .Long(-1)
                                   .Raw("\x00\x00\x00\x02", 4)
                                   .Text("Printer jams");
    EXPECT_EQ(NBHexText(WireBytes(add)), NBHexText(wire.Bytes()));

    // Read into a used request: the carrier holds only what was sent.
    CNBReqBuffer received;
    Load(received, wire.Bytes());
    add.ReadFromBuffer(received);
    // The request still held the item inserted above, so a reader that appended would give 2.
    EXPECT_EQ(add.m_fieldValues.GetCount(), 1);
}

TEST(ServerDetailReport, KindAndFieldIdsThenTheTextSizedBeforeWriting) {
    CNBRequestServerDetailReport request;
    // The code keeps its first letter in the highest byte. Written low byte first, 'dfct'
    // therefore appears on the wire as "tcfd". After it the array writes a 4, its count of 2 and
    // the ids 1 and 26.
    request.m_nRecordKind = NBKindCode("dfct");
    request.m_fieldIds.ParseCommaList("1,26");
    EXPECT_EQ(NBHexText(WireBytes(request)),
              NBHexText(NBMessageWire(kMsgTypeServerDetailReport, 0, -1)
                            .Raw("tcfd", 4)
                            .Long(4)
                            .Long(2)
                            .Long(1)
                            .Long(26)
                            .Bytes()));

    CNBRequestServerDetailReportResp report(request);
    // The getter returns a reference, so this assignment fills the response's own text.
    report.GetReportText() = std::string(5000, 'r').c_str();
    std::unique_ptr<CNBReqBuffer> buffer = Written(report);
    // The step comes from the callback that Members hands to ar.Writing. It has to run before the
    // base class writes the text: it makes room for the current length plus 5000 plus 512 bytes in
    // one go, where a buffer growing in steps of 4096 would have to be enlarged more than once.
    EXPECT_EQ(buffer->GetGrowthStep(), 4096);
    EXPECT_EQ(
        NBHexText(NBBytesOf(*buffer)),
        NBHexText(
            NBResponseWire(kMsgTypeServerDetailReport, -1).Text(std::string(5000, 'r')).Bytes()));
}

// The name means four flags of one byte each, not flags four bytes wide. Each flag is directly
// followed by its object when that is present, so the position of a later flag depends on the
// objects before it.
TEST(ServerFetchFullDefectData, FourByteFlagsEachObjectReadFreshAndOwned) {
    CNBRequestServerFetchFullDefectDataForNBProIntegration request;
    request.m_strText = "Kim";
    EXPECT_EQ(WireBytes(request),
              NBMessageWire(kMsgTypeServerFetchFullDefectDataForNBProIntegration, 0, -1)
                  .Text("Kim")
                  .Bytes());

    // With nothing held, the four zero flags are all that follows the common response body.
    CNBRequestServerFetchFullDefectDataForNBProIntegrationResp none;
    EXPECT_EQ(NBHexText(WireBytes(none)),
              NBHexText(NBResponseWire(kMsgTypeServerFetchFullDefectDataForNBProIntegration, -1)
                            .Byte(0)
                            .Byte(0)
                            .Byte(0)
                            .Byte(0)
                            .Bytes()));

    // Filters and the two labels present: filter id, name; two texts.
    const NBWireBuilder wire =
        NBResponseWire(kMsgTypeServerFetchFullDefectDataForNBProIntegration, 5)
            .Byte(0)
            .Byte(1)
            .Long(1)
            .Long(8)
            .Text("Mine")
            .Byte(0)
            .Byte(1)
            .Text("Title")
            .Text("Steps");
    std::unique_ptr<CNBRequest> read = NBReadServerMessage(wire);
    auto* back =
        dynamic_cast<CNBRequestServerFetchFullDefectDataForNBProIntegrationResp*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->m_rows);
    EXPECT_FALSE(back->m_columns);
    // Owned means that the reader created these objects and the message will free them. Both are
    // checked in a fatal assertion because the lines below dereference them.
    ASSERT_TRUE(back->m_filters.IsOwned() && back->m_renamableFields.IsOwned());
    EXPECT_EQ(back->m_filters->GetCount(), 1);
    EXPECT_STREQ(back->m_renamableFields->GetDescriptionLabel().GetText(), "Steps");
    // Writing the message again must give the same bytes, which also covers what is not checked
    // one by one: session id 5, the filter's id and name, and the two absent objects.
    EXPECT_EQ(NBHexText(WireBytes(*back)), NBHexText(wire.Bytes()));
}

TEST(ServerFetchDefectListByFilterID, UserFilterAndTwoUnreadBytesThenThreeFlags) {
    CNBRequestServerFetchDefectListByFilterID request;
    request.m_strUserName = "kim";
    request.m_nFilterId = -1;
    // Only the second byte is set, so a change in the order of the two would show up in the bytes.
    request.m_nUnused2 = 1;
    EXPECT_EQ(WireBytes(request), NBMessageWire(kMsgTypeServerFetchDefectListByFilterID, 0, -1)
                                      .Text("kim")
                                      .Long(-1)
                                      .Byte(0)
                                      .Byte(1)
                                      .Bytes());

    CNBRequestServerFetchDefectListByFilterIDResp response;
    // Only the middle object is present, so the expected flags are 0, 1, 0 with the list between
    // the last two. This fixes both the order of the members and the rule that an object comes
    // right after its own flag, not after all the flags.
    response.m_columnLabels.Make().AddText("Number");
    EXPECT_EQ(NBHexText(WireBytes(response)),
              NBHexText(NBResponseWire(kMsgTypeServerFetchDefectListByFilterID, -1)
                            .Byte(0)
                            .Byte(1)
                            .Long(1)
                            .Text("Number")
                            .Byte(0)
                            .Bytes()));
}

TEST(ServerFetchDefectSpecificData, Int16FlagBeforeTheCustomFieldValues) {
    CNBRequestServerFetchDefectSpecificDataForNBProIntegration request;
    // The number users see on the issue, not its record id; the save request (285) carries the
    // record id instead.
    request.m_nValue = 1204;
    EXPECT_EQ(WireBytes(request),
              NBMessageWire(kMsgTypeServerFetchDefectSpecificDataForNBProIntegration, 0, -1)
                  .Long(1204)
                  .Bytes());

    // An unknown issue number: event not allowed, unset dates, no list.
    CNBRequestServerFetchDefectSpecificDataForNBProIntegrationResp unknown(request);
    // The flag before the custom field values takes two bytes, unlike the one-byte flags of the
    // other responses. Changing Optional16 to Optional in Members would shorten the message by a
    // byte and fail here.
    EXPECT_EQ(NBHexText(WireBytes(unknown)),
              NBHexText(NBResponseWire(kMsgTypeServerFetchDefectSpecificDataForNBProIntegration, -1)
                            .Byte(0)
                            .NoDate()
                            .NoDate()
                            .Short(0)
                            .Bytes()));

    CNBRequestServerFetchDefectSpecificDataForNBProIntegrationResp allowed(request);
    allowed.m_bEventAllowed = true;
    // 301 lies in the custom field range, which starts above 300. The list takes the object over
    // through the move below, so field must not be used after that.
    auto field = std::make_unique<CFieldDropdownList>(301);
    field->GetDropdownData().InsertItem(-1, 4, "Build 4");
    allowed.m_customFieldValues.Make().AddOrReplace(std::move(field));
    // Event allowed, two unset dates, the int16 flag, then one field: its id 301, a value count of
    // 1, the carrier's -1, and the value with id 4 and its text. Dropdown data has the same form
    // here as in the new issue request (1026).
    const NBWireBuilder wire =
        NBResponseWire(kMsgTypeServerFetchDefectSpecificDataForNBProIntegration, -1)
            .Byte(1)
            .NoDate()
            .NoDate()
            .Short(1)
            .Long(1)
            .Long(301)
            .Long(1)
            .Long(-1)
            .Long(4)
            .Text("Build 4");
    EXPECT_EQ(NBHexText(WireBytes(allowed)), NBHexText(wire.Bytes()));

    std::unique_ptr<CNBRequest> read = NBReadServerMessage(wire);
    auto* back =
        dynamic_cast<CNBRequestServerFetchDefectSpecificDataForNBProIntegrationResp*>(read.get());
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->m_customFieldValues.IsOwned());
    EXPECT_NE(back->m_customFieldValues->FindByFieldId(301), nullptr);
}

TEST(ServerSaveDefectEvent, Int16FlagAndTheEventTheHandlerMayTakeOver) {
    CNBRequestServerSaveDefectEvent save;
    save.m_nDefectRecordId = 77;
    // Without an event, the record id is followed by an int16 0 and nothing more.
    EXPECT_EQ(WireBytes(save),
              NBMessageWire(kMsgTypeServerSaveDefectEvent, 0, -1).Long(77).Short(0).Bytes());

    // Make creates the event inside the message and returns a reference to it. The reference is
    // used again below for the expected bytes, so the message must keep the event until then.
    CDefectEvent& event = save.m_event.Make();
    event.SetNotes("Fixed in r12");
    event.SetEventDefinitionID(20);
    const NBBytes sent = WireBytes(save);
    // The expected record comes from the event's own writer. This test therefore proves that the
    // record follows the flag unchanged, but it does not fix the layout of the record itself.
    EXPECT_EQ(NBHexText(sent), NBHexText(NBMessageWire(kMsgTypeServerSaveDefectEvent, 0, -1)
                                             .Long(77)
                                             .Short(1)
                                             .Append(NBRecordBytes(event))
                                             .Bytes()));

    NBWireBuilder wire;
    wire.Append(sent);
    std::unique_ptr<CNBRequest> read = NBReadServerMessage(wire);
    auto* back = dynamic_cast<CNBRequestServerSaveDefectEvent*>(read.get());
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->m_event.IsOwned());
    // Taken over: the message no longer frees it (ASan sees a double free).
    std::unique_ptr<CDefectEvent> taken = back->m_event.Release();
    // Destroys the message, after which back dangles and only taken may be used. The notes must
    // still be readable below, which shows that Release really handed the event over.
    read.reset();
    EXPECT_STREQ(taken->GetNotes().GetText(), "Fixed in r12");
}

TEST(ServerAttachSCMFiles, ListWithoutFlagEmptiedByInitAndOnRead) {
    CNBRequestServerAttachSCMFileToDefectActions attach;
    auto file = std::make_unique<CAttachSCMFileToDefect>();
    file->SetFileName("src/io.c");
    file->AddIssueID(12);
    file->SetRevision(7);
    attach.m_files.AddItemIfNotNull(std::move(file));
    // A file count of 1, then the file: its name, an issue count of 1 with issue 12, revision 7,
    // an unset date and an empty text. No flag precedes the count, because Members writes this
    // list with NBFreshList and not as an optional object.
    const NBWireBuilder wire = NBMessageWire(kMsgTypeServerAttachSCMFileToDefectActions, 0, -1)
                                   .Long(1)
                                   .Text("src/io.c")
                                   .Long(1)
                                   .Long(12)
                                   .Long(7)
                                   .NoDate()
                                   .Text("");
    EXPECT_EQ(NBHexText(WireBytes(attach)), NBHexText(wire.Bytes()));

    // A reused message reads only what was sent.
    CNBReqBuffer received;
    Load(received, wire.Bytes());
    // A return value of 0 means the buffer was read successfully. The list already held one file,
    // so the count below would be 2 if the reader did not empty it first.
    EXPECT_EQ(attach.ReadFromBuffer(received), 0);
    EXPECT_EQ(attach.m_files.GetCount(), 1);

    // An empty list is not left out: the message still carries its count, now 0.
    attach.Init();
    EXPECT_EQ(WireBytes(attach),
              NBMessageWire(kMsgTypeServerAttachSCMFileToDefectActions, 0, -1).Long(0).Bytes());
}

// The issue server only sends this answer; its own factory reads a 175
// response as a plain one.
TEST(ServerAttachSCMFiles, LockedFilesAnswerIsSentOnly) {
    CNBRequestServerAttachSCMFileToDefectActionsResp answer;
    // A status other than success also raises the error flag, which is why the expected header
    // below includes kMsgFlagError.
    answer.SetStatus(44);
    answer.m_lockedFiles.Make().AddText("src/io.c");
    const NBWireBuilder wire = NBResponseWire(kMsgTypeServerAttachSCMFileToDefectActions, -1, 44,
                                              "", kResponse | kMsgFlagError)
                                   .Byte(1)
                                   .Long(1)
                                   .Text("src/io.c");
    EXPECT_EQ(NBHexText(WireBytes(answer)), NBHexText(wire.Bytes()));
    // The closing flag and list are m_lockedFiles; what stands before them comes from the base
    // class.
    EXPECT_EQ(NBMessageSignature(answer), "byte int32 text flag list");

    std::unique_ptr<CNBRequest> plain = NBReadServerMessage(wire);
    ASSERT_NE(plain, nullptr);
    // Compares the exact class. A dynamic_cast to CNBRequestResponse would succeed for the derived
    // answer too and so could not tell the two apart.
    EXPECT_EQ(typeid(*plain), typeid(CNBRequestResponse));
    EXPECT_EQ(static_cast<CNBRequestResponse&>(*plain).GetStatus(), 44);

    // The peer's read: a flag 1 replaces a held list, a flag 0 leaves none.
    CNBRequestServerAttachSCMFileToDefectActionsResp peer;
    // An entry that must vanish: if the reader added to the held list, the count at the end would
    // be 2.
    peer.m_lockedFiles.Make().AddText("stale");
    CNBReqBuffer received;
    Load(received, wire.Bytes());
    EXPECT_EQ(peer.ReadFromBuffer(received), 0);
    ASSERT_TRUE(peer.m_lockedFiles.IsOwned());
    EXPECT_EQ(peer.m_lockedFiles->GetCount(), 1);
}

TEST(ServerFetchEventAndFilters, OneFlagEach) {
    CNBRequestServerFetchDefectFilterList filters;
    // A request without members is nothing but the header, so no bytes follow the session id.
    EXPECT_EQ(WireBytes(filters),
              NBMessageWire(kMsgTypeServerFetchDefectFilterList, 0, -1).Bytes());
    // No filters were put in, so the response body is followed by a single zero flag.
    CNBRequestServerFetchDefectFilterListResp offered(filters);
    EXPECT_EQ(WireBytes(offered),
              NBResponseWire(kMsgTypeServerFetchDefectFilterList, -1).Byte(0).Bytes());

    CNBRequestServerFetchDefectEventForNBProIntegrationResp form;
    form.m_fixEvent.Make().SetEventDefinitionID(20);
    const NBBytes sent = WireBytes(form);
    EXPECT_EQ(NBHexText(sent),
              NBHexText(NBResponseWire(kMsgTypeServerFetchDefectEventForNBProIntegration, -1)
                            .Byte(1)
                            .Append(NBRecordBytes(*form.m_fixEvent.Get()))
                            .Bytes()));
    // The reader takes a wire builder, so the bytes already written are wrapped in one unchanged.
    NBWireBuilder wire;
    wire.Append(sent);
    std::unique_ptr<CNBRequest> read = NBReadServerMessage(wire);
    auto* back = dynamic_cast<CNBRequestServerFetchDefectEventForNBProIntegrationResp*>(read.get());
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->m_fixEvent.IsOwned());
    EXPECT_EQ(back->m_fixEvent->GetEventDefinitionID(), 20);
}

TEST(PeerMessages, RefuseBadFlagsAndHostileCounts) {
    // Each wire is well formed up to the value its name points at, so that value must be the
    // reason for the refusal. The int16 256 travels as 00 01: a reader that looked only at the
    // first byte would take it for an absent object. The int16 -1 would pass a mere test for
    // non-zero. The counts of 0x7FFFFFFF announce over two billion entries with next to nothing
    // behind them, so they have to be refused before room is made for them.
    const struct {
        const char* name;
        NBWireBuilder wire;
    } cases[] = {
        {"174 rows flag 2",
         NBResponseWire(kMsgTypeServerFetchFullDefectDataForNBProIntegration, 1).Byte(2)},
        {"174 row count beyond the message",
         NBResponseWire(kMsgTypeServerFetchFullDefectDataForNBProIntegration, 1)
             .Byte(1)
             .Long(0x7FFFFFFF)},
        {"266 rows flag 2", NBResponseWire(kMsgTypeServerFetchDefectListByFilterID, 1).Byte(2)},
        {"284 int16 flag 256",
         NBResponseWire(kMsgTypeServerFetchDefectSpecificDataForNBProIntegration, 1)
             .Byte(0)
             .NoDate()
             .NoDate()
             .Short(256)},
        {"285 int16 flag -1", NBMessageWire(kMsgTypeServerSaveDefectEvent, 0, 1).Long(3).Short(-1)},
        {"175 file count beyond the message",
         NBMessageWire(kMsgTypeServerAttachSCMFileToDefectActions, 0, 1).Long(0x7FFFFFFF)},
        {"1025 field id count beyond the message",
         NBMessageWire(kMsgTypeServerDetailReport, 0, 1).Long(1).Long(4).Long(0x7FFFFFFF)},
        {"1026 carrier count beyond the message",
         NBMessageWire(kMsgTypeServerDefectAdd, 0, 1).Long(1).Long(0).Long(0x7FFFFFFF).Long(-1)},
    };
    for (const auto& c : cases) {
        // The name goes along with the wire to tell the cases apart. A new optional object or list
        // in these messages deserves its own entry in the table.
        NBExpectRefused(c.wire, c.name);
    }
}

}  // namespace
