/*
 * Pins the wire layout of the numbering, bug-report and import messages. Most tests fill a
 * message, spell the expected bytes by hand with a wire builder, compare the two, and then read
 * the expected bytes back into a message to check its members. Nested records such as signatures
 * are the exception: their bytes come from the record's own writer, so these tests fix where a
 * record stands, not its inner layout. The last test feeds malformed and cut-off bytes through the
 * server factory and checks the answer of the read.
 */
#include "messages/numbering/numbering_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "messages/files/file_message_test_support.h"
#include "messages/message_wire_test_support.h"
#include "model/items/tracked_item.h"

namespace {

using nb_file_msg_test::MessageHead;
using nb_file_msg_test::ReadAs;
using nb_file_msg_test::ResponseHead;

// Makes a new object with the same contents on each call. A message takes ownership of the
// signature it is given, so each one needs its own, while the equal contents let one set of
// expected bytes serve for all of them.
std::unique_ptr<CElectronicSignature> Signature() {
    auto signature = std::make_unique<CElectronicSignature>();
    signature->SetSignatureText("0123456789abcdef0123456789abcdef");
    signature->SetSigner("ada");
    signature->SetMeaning("Merged");
    signature->SetRecordKind(kItemKindDefect);
    signature->SetRecord(12);
    return signature;
}

// The id array: item size 4, count, the ids.
NBWireBuilder& NumberingIds(NBWireBuilder& b, std::initializer_list<int32_t> ids) {
    // For {12, 7} this writes the longs 4, 2, 12, 7. An empty list would still write 4 and 0.
    b.Long(4).Long(static_cast<int32_t>(ids.size()));
    for (int32_t id : ids) {
        b.Long(id);
    }
    return b;
}

// 44 and 45 share their layout; 47 puts its flag and start number first.
TEST(NumberingMessages, IdsAndSignatureGoldenBytesBothWays) {
    const NBBytes signature = NBRecordBytes(*Signature());
    // The pass without a signature shows that an absent one costs exactly one zero byte and
    // nothing after it.
    for (const bool withSignature : {false, true}) {
        SCOPED_TRACE(withSignature);
        CNBRequestMergeDefects merge;
        merge.SetSessionId(3);
        merge.m_ids.ParseCommaList("12,7");
        CNBRequestNumberDefects number;
        number.SetSessionId(3);
        number.m_ids.ParseCommaList("12,7");
        CNBRequestRenumberDefects renumber;
        renumber.SetSessionId(3);
        renumber.m_nStartNumber = 100;
        renumber.m_ids.ParseCommaList("12,7");
        if (withSignature) {
            merge.m_signature.Own(Signature());
            number.m_signature.Own(Signature());
            renumber.m_signature.Own(Signature());
        }
        // The part common to all three requests: the id array, the presence byte and, when that
        // byte is 1, the signature record. Only what precedes it differs, so it is built once and
        // appended to each header.
        NBWireBuilder tail;
        NumberingIds(tail, {12, 7}).Byte(withSignature ? 1 : 0);
        if (withSignature) {
            tail.Append(signature);
        }
        const NBBytes mergeBytes = MessageHead(0, 44, 0, 3).Cat(tail).Bytes();
        const NBBytes numberBytes = MessageHead(0, 45, 0, 3).Cat(tail).Bytes();
        // Stop on conflict is on by default.
        const NBBytes renumberBytes = MessageHead(0, 47, 0, 3).Byte(1).Long(100).Cat(tail).Bytes();
        EXPECT_EQ(NBHexText(WireBytes(merge)), NBHexText(mergeBytes));
        EXPECT_EQ(NBHexText(WireBytes(number)), NBHexText(numberBytes));
        EXPECT_EQ(NBHexText(WireBytes(renumber)), NBHexText(renumberBytes));

        auto read = ReadAs<CNBRequestRenumberDefects>(renumberBytes);
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->m_bStopOnConflict);
        // Positions count from one, so 2 is the last of the ids 12 and 7.
        EXPECT_EQ(read->m_ids.GetValue(2), 7);
        ASSERT_EQ(read->m_signature.IsHeld(), withSignature);
        if (withSignature) {
            // The signature was made by the read, so the message that was read must own it; nobody
            // else would free it.
            EXPECT_TRUE(read->m_signature.IsOwned());
            EXPECT_STREQ(read->m_signature->GetSigner().GetText(), "ada");
        }
        // Merge and number use the one Members of their base class, so a read that succeeds is all
        // that is asked of them here.
        ASSERT_NE(ReadAs<CNBRequestMergeDefects>(mergeBytes), nullptr);
        ASSERT_NE(ReadAs<CNBRequestNumberDefects>(numberBytes), nullptr);
    }
}

TEST(NumberingMessages, InitLeavesNoStaleIdsOrSignature) {
    CNBRequestMergeDefects merge;
    CNBRequestNumberDefects number;
    CNBRequestRenumberDefects renumber;
    // The casts give both list elements the same pointer type; without them the loop's initializer
    // list could not be deduced.
    for (CNBIssueIdsSignedRequest* request : {static_cast<CNBIssueIdsSignedRequest*>(&merge),
                                              static_cast<CNBIssueIdsSignedRequest*>(&number)}) {
        request->m_ids.ParseCommaList("1,2");
        request->m_signature.Own(Signature());
        ASSERT_TRUE(request->Init());
        EXPECT_EQ(request->m_ids.GetCount(), 0u);
        EXPECT_FALSE(request->m_signature.IsHeld());
    }
    // Each member gets a value other than its default, so an Init that left one out would fail
    // below. Renumber does not share the base of the other two and has its own Init to check.
    renumber.m_bStopOnConflict = false;
    renumber.m_nStartNumber = 9;
    renumber.m_ids.ParseCommaList("1");
    renumber.m_signature.Own(Signature());
    ASSERT_TRUE(renumber.Init());
    EXPECT_TRUE(renumber.m_bStopOnConflict);
    EXPECT_EQ(renumber.m_nStartNumber, 0);
    EXPECT_EQ(renumber.m_ids.GetCount(), 0u);
    EXPECT_FALSE(renumber.m_signature.IsHeld());
}

TEST(NumberingMessages, ResponsesGoldenBytes) {
    // No merge: the record id stays -1.
    CNBRequestMergeDefects request;
    request.SetSequence(5);
    // Built from the request, the response answers with its sequence 5 and type 44, as the
    // expected header shows. The session id is set separately.
    CNBRequestMergeDefectsResp merged(request);
    merged.SetSessionId(2);
    const NBBytes mergedBytes = ResponseHead(5, 44, kMsgFlagResponse, 2).Long(-1).Bytes();
    EXPECT_EQ(WireBytes(merged), mergedBytes);
    auto readMerged = ReadAs<CNBRequestMergeDefectsResp>(mergedBytes);
    ASSERT_NE(readMerged, nullptr);
    EXPECT_EQ(readMerged->m_nValue, -1);

    for (const bool withNames : {false, true}) {
        SCOPED_TRACE(withNames);
        CNBFieldDefinitionList unused;
        CFieldDisplayNameLookupList names;
        names.Add("%DFCT_L%", "Bug", 1);
        CNBRequestLoadRenumberResp renumber;
        renumber.SetSessionId(2);
        renumber.m_nFeatureFlags = 0x41;
        renumber.m_nNextNumber = 1207;
        renumber.m_bSignaturesRequired = true;
        NBWireBuilder wire = ResponseHead(0, 46, kMsgFlagResponse, 2);
        wire.Short(0x41).Long(1207).Byte(withNames ? 1 : 0);
        if (withNames) {
            // The response takes this list over, so the expected bytes are made from names, an
            // equal list filled in the same way.
            auto owned = std::make_unique<CFieldDisplayNameLookupList>();
            owned->Add("%DFCT_L%", "Bug", 1);
            renumber.m_displayNames.Own(std::move(owned));
            wire.Append(NBRecordBytes(names));
        }
        // The signatures flag comes last, behind the optional names. A read that took too many or
        // too few bytes for the names would therefore get this flag wrong as well.
        const NBBytes bytes = wire.Byte(1).Bytes();
        EXPECT_EQ(NBHexText(WireBytes(renumber)), NBHexText(bytes));
        auto read = ReadAs<CNBRequestLoadRenumberResp>(bytes);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->m_nNextNumber, 1207);
        EXPECT_TRUE(read->m_bSignaturesRequired);
        EXPECT_EQ(read->m_displayNames.IsHeld(), withNames);
    }
}

TEST(ReportBugMessages, ListIdsSpellTheirBytesInReadingOrder) {
    CNBRequestReportBug report;
    report.SetSessionId(7);
    report.GetTransfer().GetCaption() = "crash.log";
    report.m_nProjectId = 3;
    report.AddFieldValue(2, "Crash on save");
    // NBKindCode puts F in the high byte, giving 0x464E414D. Written unswapped on a little-endian
    // wire that would read MANF; AddContactDatum swaps it first, so the wire reads FNAM.
    report.AddContactDatum(NBKindCode("FNAM"), "Ada");
    // The caption, an empty text, two longs and two bytes are the file-transfer members; the
    // project id 3 follows them. Each one-item list is then the count 1, a long of -1, the id and
    // the text. The test never sets the file-follows flag: the message brings it along itself.
    const NBBytes bytes = MessageHead(0, 48, kMsgFlagFileFollows, 7)
                              .Text("crash.log")
                              .Text("")
                              .Long(0)
                              .Long(0)
                              .Byte(0)
                              .Byte(0)
                              .Long(3)
                              .Long(1)
                              .Long(-1)
                              .Byte(0)
                              .Byte(0)
                              .Byte(0)
                              .Byte(2)
                              .Text("Crash on save")
                              .Long(1)
                              .Long(-1)
                              .Raw("FNAM", 4)
                              .Text("Ada")
                              .Bytes();
    EXPECT_EQ(NBHexText(WireBytes(report)), NBHexText(bytes));

    auto read = ReadAs<CNBRequestReportBug>(bytes);
    ASSERT_NE(read, nullptr);
    // Reading leaves the ids as the wire carried them, so the receiver has to apply WireId itself:
    // 0x02000000 turns back into 2.
    EXPECT_EQ(CNBRequestReportBug::WireId(read->m_fieldValues.GetItemId(1)), 2);
    EXPECT_EQ(CNBRequestReportBug::WireId(read->m_contact.GetItemId(1)), NBKindCode("FNAM"));
    EXPECT_TRUE(read->GetTransfer().IsPathFromPeer());
}

TEST(ReportBugMessages, ContactCodesInPageOrder) {
    // A blank is added after every code, the last one included, which is why the expected text
    // ends in one. Adding, removing or moving a code changes this text.
    std::string codes;
    for (const NBReportBugContactCode& c : kReportBugContactCodes) {
        codes += c.code;
        codes += ' ';
    }
    EXPECT_EQ(codes,
              "FNAM LNAM EMAL PHON CMPY BRND MODL CPUT CPUS RAMS ROMS HDSZ HDTP VIDC MMON SCMD "
              "MDMD PRMD CDMD OSTP OTYP OSVR ADHW ");
}

TEST(ReportBugMessages, ScreenResponseListsMayBeAbsentLentOrOwned) {
    CNBDropdownData types;  // the server's, lent
    types.InsertItem(-1, 1, "Bug");
    CNBFieldDefinitionList definitions;
    CNBRequestReportBugScreen request;
    request.SetSequence(4);
    // The response lives only inside this lambda, so it is destroyed before the lent list is
    // looked at again. A holder that deleted what it was merely lent would be deleting a local
    // variable of this test.
    const NBBytes bytes = [&] {
        CNBRequestReportBugScreenResp screen(request);
        screen.SetSessionId(1);
        screen.m_strPage = "postrill.htm";
        screen.m_fieldLists[0].Lend(&types);
        screen.m_nVersionFormat = 2;
        auto relations = std::make_unique<CNBDropdownData>();
        relations->InsertItem(-1, 0, "1");
        screen.m_fieldRelations.Own(std::move(relations));
        screen.m_fieldDefinitions.Lend(&definitions);
        screen.m_bUseDefaultValues = true;
        // The lent types and definitions make this true; the owned relations would not. One lent
        // object is enough.
        EXPECT_TRUE(screen.BorrowsObjects());
        screen.PrepareBuffer();
        return WireBytes(screen);
    }();
    // The lent list outlives the response.
    EXPECT_EQ(types.GetCount(), 1);

    NBWireBuilder wire = ResponseHead(4, 49, kMsgFlagResponse, 1);
    wire.Text("postrill.htm").Long(1).Long(-1).Long(1).Text("Bug");
    // Starts at 1 because list 0 was written above with its item. Each of the other six is absent
    // and takes a single long of -1 in the place where a count would stand.
    for (int i = 1; i < CNBRequestReportBugScreenResp::kFieldLists; ++i) {
        wire.Long(-1);
    }
    wire.Short(2).Long(-1);                   // versions found
    wire.Long(1).Long(-1).Long(0).Text("1");  // field relations
    wire.Long(-1);                            // dispositions
    // The definitions are held, so a presence byte goes before them even though the list is empty.
    // The display names below are a plain member and have no such byte; they are written whether
    // or not they contain anything.
    wire.Byte(1).Append(NBRecordBytes(definitions));
    wire.Append(NBRecordBytes(CFieldDisplayNameLookupList())).Byte(1);
    EXPECT_EQ(NBHexText(bytes), NBHexText(wire.Bytes()));

    auto read = ReadAs<CNBRequestReportBugScreenResp>(wire.Bytes());
    ASSERT_NE(read, nullptr);
    // The same bytes that came from lent objects give a response that owns everything it holds.
    EXPECT_FALSE(read->BorrowsObjects());
    ASSERT_TRUE(read->m_fieldLists[0].IsHeld());
    EXPECT_FALSE(read->m_fieldLists[1].IsHeld());
    EXPECT_FALSE(read->m_versionsFound.IsHeld());
    ASSERT_TRUE(read->m_fieldRelations.IsHeld());
    EXPECT_STREQ(read->m_fieldRelations->GetItemTextPtr(1)->GetText(), "1");
    EXPECT_FALSE(read->m_dispositions.IsHeld());
    EXPECT_TRUE(read->m_fieldDefinitions.IsHeld());
    EXPECT_TRUE(read->m_bUseDefaultValues);
}

TEST(ImportMessages, DefaultsAndMemberOrderGoldenBytes) {
    CNBRequestImportDefect line;
    line.SetSessionId(6);
    line.m_fieldIds.ParseCommaList("2,4");
    line.m_strLine = "Crash\tBug";
    // The last three bytes are the tab delimiter, quoting on and no signature, none of which the
    // test sets on the message. The builder is a named variable because NumberingIds takes a
    // non-const reference, which a temporary cannot bind to.
    const NBBytes lineBytes = [] {
        NBWireBuilder b = MessageHead(0, 102, 0, 6);
        NumberingIds(b, {2, 4}).Text("Crash\tBug").Byte(9).Byte(1).Byte(0);
        return b.Bytes();
    }();
    EXPECT_EQ(NBHexText(WireBytes(line)), NBHexText(lineBytes));

    CNBRequestImportUserOrCustomer user;
    user.SetSessionId(6);
    user.m_bCustomer = true;
    user.m_strLine = "Ada,Lovelace";
    user.m_nDelimiter = ',';
    // No field ids were set, yet the array still writes its item size 4 and a count of 0. Unlike
    // the issue import, this message ends with the quoting byte and has no signature flag.
    const NBBytes userBytes = MessageHead(0, 105, 0, 6)
                                  .Byte(1)
                                  .Long(4)
                                  .Long(0)
                                  .Text("Ada,Lovelace")
                                  .Byte(',')
                                  .Byte(1)
                                  .Bytes();
    EXPECT_EQ(NBHexText(WireBytes(user)), NBHexText(userBytes));
    auto readUser = ReadAs<CNBRequestImportUserOrCustomer>(userBytes);
    ASSERT_NE(readUser, nullptr);
    EXPECT_TRUE(readUser->m_bCustomer);
    // A comma differs from the tab default, so this value can only have come from the wire.
    EXPECT_EQ(readUser->m_nDelimiter, ',');
}

// Its own members stand before the file-transfer members.
TEST(ImportMessages, BugFileRequestPutsItsOwnMembersFirst) {
    CNBRequestImportFenlarkFile file;
    file.SetSessionId(6);
    file.m_nUnused = 11;
    file.m_signature.Own(Signature());
    file.GetTransfer().GetCaption() = "bugs.fbf";
    file.GetTransfer().SetByteCount(20);
    // The long 11 and the signature come directly after the header. In the bug report above, the
    // caption stands there instead, so the two file-carrying messages cannot share one reading
    // order.
    const NBBytes bytes = MessageHead(0, 103, kMsgFlagFileFollows, 6)
                              .Long(11)
                              .Byte(1)
                              .Append(NBRecordBytes(*Signature()))
                              .Text("bugs.fbf")
                              .Text("")
                              .Long(20)
                              .Long(0)
                              .Byte(0)
                              .Byte(0)
                              .Bytes();
    EXPECT_EQ(NBHexText(WireBytes(file)), NBHexText(bytes));
    auto read = ReadAs<CNBRequestImportFenlarkFile>(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_nUnused, 11);
    EXPECT_TRUE(read->m_signature.IsOwned());
    EXPECT_STREQ(read->GetTransfer().GetCaption().GetText(), "bugs.fbf");
    EXPECT_EQ(read->GetTransfer().GetByteCount(), 20);
    EXPECT_TRUE(read->GetTransfer().IsPathFromPeer());
}

TEST(NumberingMessages, RefusesBadFlagsAndHostileCounts) {
    // The arguments here are type, flags and session id; MessageHead in the tests above takes the
    // sequence first. A presence byte may be 0 or 1, so the 2 is refused.
    NBWireBuilder badFlag = NBMessageWire(44, 0, 3);
    NumberingIds(badFlag, {1}).Byte(2);
    NBExpectRefused(badFlag, "signature flag 2");
    // The count claims over two billion ids while four bytes follow, so the read has to refuse it
    // rather than believe it.
    NBExpectRefused(NBMessageWire(45, 0, 3).Long(4).Long(0x7FFFFFFF).Long(1), "hostile id count");
    // Everything up to the final byte is well formed, so the refusal comes from the 7 alone.
    NBExpectRefused(NBMessageWire(102, 0, 3).Long(4).Long(0).Text("x").Byte(9).Byte(1).Byte(7),
                    "import signature flag 7");
    // Type 46 names both a request and its response, and the response flag tells them apart.
    // Status, session id and text make up the common body; the feature flags, the next number and
    // the bad presence byte follow.
    NBExpectRefused(
        NBMessageWire(46, kWireResponseFlag, 3).Byte(0).Long(3).Text("").Short(0).Long(1).Byte(3),
        "display-name flag 3");
    // Cut before the id array: zeros, not a refusal.
    int32_t answer = -1;
    // The bytes end after the stop-on-conflict flag, with the start number, ids and signature flag
    // all absent. The answer begins at -1, so the 0 must have been set by the read.
    auto read = NBReadServerMessage(NBMessageWire(47, 0, 3).Byte(0), &answer);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(answer, 0);
}

}  // namespace
