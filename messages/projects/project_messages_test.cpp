/*
 * Pins the wire form of the project messages, mostly by building the expected stream by hand and
 * comparing hex texts. NBMessageWire and NBResponseWire supply what precedes a message's own
 * members, so a test spells out just those members, in the order in which Members visits them.
 * Each test also reads a stream back to check what the receiver ends up with, and some feed a
 * malformed stream and expect a refusal with a given text.
 */
#include "messages/projects/project_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/archive_dump.h"
#include "common/wire/message_test_support.h"
#include "messages/message_bytes_test_support.h"
#include "messages/message_wire_test_support.h"

namespace {

constexpr int32_t kProjectTestDefect = 0x64666374;  // 'dfct'

// One pop-up field entry: text, kind, owner id, position, owner order.
NBWireBuilder& ProjectTestFieldEntry(NBWireBuilder& b, const char* text, int32_t kind,
                                     int32_t owner, int32_t position, int32_t order) {
    // The wire puts the position before the owner order, while AddEntry takes them the other way
    // round: AddEntry("Cause", kind, 3, 2, 302) is written as 3, 302, 2.
    return b.Text(text).Long(kind).Long(owner).Long(position).Long(order);
}

TEST(ProjectAdminAvailResp, IssueFieldsCarryTheirKindInWireOrder) {
    CNBRequestGetProjectAdminAvail request;
    request.m_bIncludeDropdownFields = true;
    EXPECT_EQ(NBHexText(WireBytes(request)),
              NBHexText(NBMessageWire(kMsgTypeGetProjectAdminAvail, 0, -1).Byte(1).Bytes()));

    CNBRequestGetProjectAdminAvailResp response(request);
    response.m_nAdminRights = kAdminAvailRight29 | kAdminAvailLinkDefinitions;
    response.m_issueFields.AddEntry("Severity", kWebDropdownKindIssueField, 0, 0, 301);
    response.m_eventFields.AddEntry("Cause", kWebDropdownKindEventField, 3, 2, 302);
    NBWireBuilder expected = NBResponseWire(kMsgTypeGetProjectAdminAvail, -1);
    // The rights are 0x1 | 0x2 | 0x20000 = 0x20003. After them come the feature flags as a short,
    // a count of 0 display names and a count of 1 issue field.
    expected.Long(0x20003).Short(0).Long(0).Long(1);
    // The trailing 1 is not part of this entry but the count of the event field list that follows.
    ProjectTestFieldEntry(expected, "Severity", kWebDropdownKindIssueField, 0, 301, 0).Long(1);
    ProjectTestFieldEntry(expected, "Cause", kWebDropdownKindEventField, 3, 302, 2);
    const NBBytes bytes = WireBytes(response);
    EXPECT_EQ(NBHexText(bytes), NBHexText(expected.Bytes()));
    // 'zddc' has the first letter in the top byte: the wire spells "cddz".
    EXPECT_TRUE(NBHasBytes(bytes, "cddz"));

    auto read = NBReadAs<CNBRequestGetProjectAdminAvailResp>(expected.Bytes());
    // ASSERT ends the test on a failed read, since the checks below dereference the pointer.
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->m_issueFields.GetCount(), 1u);
    // GetEntryAt counts from 1, so this is the sole entry.
    EXPECT_EQ(read->m_issueFields.GetEntryAt(1)->GetKind(), kWebDropdownKindIssueField);

    // The code read the other way round is no kind.
    NBWireBuilder wrongKind = NBResponseWire(kMsgTypeGetProjectAdminAvail, -1);
    wrongKind.Long(0).Short(0).Long(0).Long(1);
    // The closing 0 is an empty event field list, which leaves the kind as the one thing wrong in
    // the stream.
    ProjectTestFieldEntry(wrongKind, "Severity", 0x6364647A, 0, 301, 0).Long(0);
    NBExpectRefused(wrongKind, "149: kind 'cddz'");
}

TEST(ValidateSignature, PasswordIsSecretAndTheAnswerOwnsTheSignature) {
    CNBRequestValidateSignature request;
    request.m_strUserName = "ada";
    request.m_strPassword = "s3cret";
    request.m_strReason = "Approved";
    EXPECT_EQ(NBHexText(WireBytes(request)),
              NBHexText(NBMessageWire(kMsgTypeValidateSignature, 0, -1)
                            .Text("ada")
                            .Text("s3cret")
                            .Text("Approved")
                            .Bytes()));
    // Secret writes the same bytes as Text would; the difference shows in the dump, where the
    // password becomes ***.
    EXPECT_EQ(NBDumpMembers(request), "text \"ada\", text ***, text \"Approved\"");

    CNBRequestValidateSignatureResp answer(request);
    CElectronicSignature& signature = answer.m_object.Make();
    signature.SetSignatureText("0123456789abcdef0123456789abcdef");
    NBWireBuilder expected = NBResponseWire(kMsgTypeValidateSignature, -1);
    // The 1 is the presence byte that goes ahead of the optional signature's record.
    expected.Byte(1).Append(NBRecordBytes(signature));
    EXPECT_EQ(NBHexText(WireBytes(answer)), NBHexText(expected.Bytes()));
    auto read = NBReadAs<CNBRequestValidateSignatureResp>(expected.Bytes());
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->m_object.IsOwned());
}

TEST(RelationalParentFieldValues, CarriesTheLastNumberAsGiven) {
    CNBRequestRelationalParentFieldValues request;
    request.m_issueIds.ParseCommaList("12,13");
    request.m_parentFields.Append(std::make_unique<CParentFieldValue>(304, -1));
    request.m_nRecordType = kProjectTestDefect;
    NBWireBuilder expected = NBMessageWire(kMsgTypeRelationalParentFieldValues, 0, -1);
    // The leading 4 is the number m_issueIds is constructed with. The count 2 and the ids 12 and
    // 13 follow, then one parent field, 304, with the value -1.
    expected.Long(4).Long(2).Long(12).Long(13).Long(1).Long(304).Long(-1);
    expected.Long(kProjectTestDefect).Long(-1);
    EXPECT_EQ(NBHexText(WireBytes(request)), NBHexText(expected.Bytes()));

    NBWireBuilder sent = NBMessageWire(kMsgTypeRelationalParentFieldValues, 0, -1);
    // Both lists are empty here: 4 and 0 stand for the ids, the next 0 for the parent fields. The
    // 77 then lands in m_nChildFieldId.
    sent.Long(4).Long(0).Long(0).Long(kProjectTestDefect).Long(77);
    auto read = NBReadAs<CNBRequestRelationalParentFieldValues>(sent.Bytes());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_nChildFieldId, 77);

    // The stream ends right after the count, so a claim of 0x10000000 entries has to be refused on
    // the count itself.
    NBExpectRefused(NBResponseWire(kMsgTypeRelationalParentFieldValues, -1).Long(0x10000000),
                    "278: an entry count the message cannot hold");
}

TEST(EventDropdownFieldDef, AnotherSessionsLockInsteadOfTheFieldAndAReadOwnsBoth) {
    CNBReqGetEventDropdownFieldDefForItemListEdit request;
    EXPECT_EQ(NBHexText(WireBytes(request)),
              NBHexText(NBMessageWire(kMsgTypeGetEventDropdownFieldDefForItemListEdit, 0, -1)
                            .Long(-1)
                            .Short(0)
                            .Bytes()));

    CNBReqGetEventDropdownFieldDefForItemListEditResp locked(request);
    CRecordLock& lock = locked.m_lock.Make();
    // The assignment goes through the reference into the lock that Make created, so the answer
    // keeps owning it.
    lock = CRecordLock(kEventDropdownLockRecordId, 0x65646469, 7, 21);
    NBWireBuilder expected = NBResponseWire(kMsgTypeGetEventDropdownFieldDefForItemListEdit, -1);
    // Not exclusive, no field, one lock. An absent optional still takes its presence byte, so the
    // lock's 1 comes third.
    expected.Byte(0).Byte(0).Byte(1).Append(NBRecordBytes(lock));
    EXPECT_EQ(NBHexText(WireBytes(locked)), NBHexText(expected.Bytes()));

    CNBReqGetEventDropdownFieldDefForItemListEditResp editable(request);
    editable.m_bExclusive = true;
    // A field with default contents is enough, as the checks below look at presence and ownership.
    editable.m_field.Make();
    auto read = NBReadAs<CNBReqGetEventDropdownFieldDefForItemListEditResp>(WireBytes(editable));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->m_bExclusive);
    EXPECT_TRUE(read->m_field.IsOwned());
    EXPECT_FALSE(read->m_lock.IsHeld());

    // A presence byte is 0 or 1; a 2 is refused instead of being taken as true.
    NBExpectRefused(NBMessageWire(kMsgTypeSaveEventDropdownFieldDefItemList, 0, -1).Byte(2),
                    "281: presence byte 2");
}

TEST(ProjectList, AnswersTheProjectsAsAPopUpList) {
    const CNBRequestGetProjectList request;
    CNBRequestGetProjectListResponse response(request);
    response.m_projects.InsertItem(-1, 4, "Alpha (Waiting...)");
    NBWireBuilder expected = NBResponseWire(kMsgTypeGetProjectList, -1);
    // The list's own record bytes are reused, so this pins where the list stands in the message,
    // not how the list itself is laid out.
    expected.Append(NBRecordBytes(response.m_projects));
    EXPECT_EQ(NBHexText(WireBytes(response)), NBHexText(expected.Bytes()));
    auto read = NBReadAs<CNBRequestGetProjectListResponse>(expected.Bytes());
    ASSERT_NE(read, nullptr);
    // Comparing the rewritten bytes covers whatever the record format carries, without going
    // through the entries one by one.
    EXPECT_EQ(NBHexText(NBRecordBytes(read->m_projects)),
              NBHexText(NBRecordBytes(response.m_projects)));
}

}  // namespace
