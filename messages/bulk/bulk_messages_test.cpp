/*
 * Checks the wire form of the bulk-change and find messages by writing the expected bytes by hand
 * with NBWireBuilder and comparing them with what WireBytes makes of a filled message. The way
 * back goes through NBReadServerMessage, NBReadBack or NBReadThroughServerFactory, whose result As
 * casts to the expected class before its members are examined. In the golden tests the order of
 * the builder calls is the wire order, so moving a member shows up as a byte mismatch. Other tests
 * follow ownership: a response borrows objects given to it through Lend, while a message that was
 * read owns its copies.
 */
#include "messages/bulk/bulk_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/files/fs_helpers.h"
#include "common/test_support.h"
#include "common/wire/message_test_support.h"
#include "messages/message_wire_test_support.h"

namespace {

// The cast goes by the object's dynamic type, so a factory that built another class is reported
// here. The reference points into the object that read still owns, so read must stay alive and
// unreleased while the reference is in use.
template <class T>
T& As(std::unique_ptr<CNBRequest>& read) {
    T* typed = dynamic_cast<T*>(read.get());
    EXPECT_NE(typed, nullptr);
    return *typed;
}

// The tests below look for these values after a round trip: 42 as the first selected issue and 9
// as the record id. Changing them here means changing those expectations too.
std::unique_ptr<CBulkFieldChange> SmallChange() {
    auto change = std::make_unique<CBulkFieldChange>();
    change->SetRecordID(9);
    change->GetSelectedIssues().AppendItem(42);
    change->GetGeneralChange()->SetSummaryToAdd(CNBString("ab"));
    return change;
}

TEST(BulkChangeLoad, RequestGoldenBytes) {
    CNBRequestLoadEditBulkFieldChanges request;
    request.SetSessionId(4);
    // The negative second value shows that the sign survives the 16-bit field.
    request.SetValues(2, -3);
    // The id text travels exactly as typed: neither the empty entry between the two commas nor the
    // x is dropped or refused when the request is written.
    request.GetIdText() = "12,13,,x,14";
    NBWireBuilder wire = NBMessageWire(kMsgTypeLoadEditBulkFieldChanges, 0, 4);
    wire.Short(2).Short(-3).Text("12,13,,x,14");
    EXPECT_EQ(WireBytes(request), wire.Bytes());
}

// Every member in its place: the numbers, the fourteen pop-up lists around
// the labels, the flags and the three bools (right 134 true by default).
TEST(BulkChangeLoad, ResponseGoldenBytes) {
    CNBRequestLoadEditBulkFieldChangesResp response;
    response.SetSessionId(4);
    response.SetValues(1, 2);
    // Position -1 appends. Positions count from 1, so this item is read back below with
    // GetItemId(1).
    response.GetDropdown(kBulkDropdownSeverity).InsertItem(-1, 5, "High");
    response.SetFeatureFlags(0x44);
    response.GetCustomers().InsertItem(-1, 8, "Ann");
    // 70000 does not fit in 16 bits, so a session long written as a short could not come back
    // unchanged.
    response.SetSessionState(6, 70000);
    response.SetVersionFormat(3);
    response.m_bSignaturesRequired = true;

    CNBDropdownData none;
    CNBDropdownData severity;
    severity.InsertItem(-1, 5, "High");
    CNBDropdownData customers;
    customers.InsertItem(-1, 8, "Ann");
    NBWireBuilder wire = NBResponseWire(kMsgTypeLoadEditBulkFieldChanges, 4);
    wire.Short(1).Short(2).Byte(0);
    // The single filled list sits in the severity slot with empty ones in the others, so a
    // response that wrote its lists in another order would not match.
    for (int i = 0; i < kBulkDropdownCount; ++i) {
        wire.Append(NBRecordBytes(i == kBulkDropdownSeverity ? severity : none));
    }
    wire.Append(NBRecordBytes(CFieldDisplayNameLookupList()));
    wire.Short(0x44).Byte(0);
    wire.Append(NBRecordBytes(none)).Append(NBRecordBytes(customers));
    // Of the three closing bytes the two ones are the signature bool set above and right 134,
    // which nobody set. The zero is m_bNoWebSpellCheck, left at false.
    wire.Byte(0).Short(6).Long(70000).Short(3).Byte(1).Byte(1).Byte(0);
    EXPECT_EQ(NBHexText(WireBytes(response)), NBHexText(wire.Bytes()));

    std::unique_ptr<CNBRequest> read = NBReadServerMessage(wire);
    auto& back = As<CNBRequestLoadEditBulkFieldChangesResp>(read);
    EXPECT_EQ(back.GetDropdown(kBulkDropdownSeverity).GetItemId(1), 5);
    EXPECT_EQ(back.GetDropdown(kBulkDropdownType).GetCount(), 0);
    EXPECT_EQ(back.GetCustomers().GetItemId(1), 8);
    EXPECT_EQ(back.GetSessionLong(), 70000);
    EXPECT_TRUE(back.m_bMayUseRight134);
    EXPECT_FALSE(back.m_bNoWebSpellCheck);
}

// The server lends the session's bulk change (and the project's event
// definition and fields); they outlive the response. A read response owns
// what it made, and a reused one drops it.
TEST(BulkChangeLoad, LentObjectsOutliveTheResponseAndReadOnesAreOwned) {
    std::unique_ptr<CBulkFieldChange> session = SmallChange();
    CEventDefinition event;
    event.SetName("Fix");
    CNBFieldDefinitionList fields;
    NBBytes bytes;
    {
        // The inner scope ends the response's life before the lent objects are looked at again. If
        // its destructor deleted them, the checks after the scope would read freed memory.
        CNBRequestLoadEditBulkFieldChangesResp response;
        response.GetBulkChange().Lend(session.get());
        response.GetEventDefinition().Lend(&event);
        response.GetEventFields().Lend(&fields);
        EXPECT_TRUE(response.BorrowsObjects());
        response.PrepareBuffer();
        bytes = WireBytes(response);
    }
    EXPECT_EQ(session->GetSelectedIssues().GetValue(1), 42);
    EXPECT_EQ(Text(event.GetName()), "Fix");

    CNBReqBuffer buffer;
    Load(buffer, bytes);
    // Read into a local object instead of through the factory, so that Init can be called on the
    // same object afterwards, as happens when a message is reused.
    CNBRequestLoadEditBulkFieldChangesResp back;
    ASSERT_EQ(back.ReadFromBuffer(buffer), 0);
    EXPECT_FALSE(back.BorrowsObjects());
    ASSERT_NE(back.GetBulkChange().GetOwned(), nullptr);
    EXPECT_EQ(back.GetBulkChange()->GetSelectedIssues().GetValue(1), 42);
    ASSERT_NE(back.GetEventDefinition().GetOwned(), nullptr);
    EXPECT_EQ(Text(back.GetEventDefinition()->GetName()), "Fix");
    EXPECT_NE(back.GetEventFields().GetOwned(), nullptr);
    // Init has to let go of the objects the read created, or a second read into this message would
    // start with the first one's data.
    back.Init();
    EXPECT_FALSE(back.GetBulkChange().IsHeld());
    EXPECT_FALSE(back.GetEventDefinition().IsHeld());
}

// Item ids hold the field's code with the first letter in the lowest byte,
// so the wire spells the code; the receiver swaps the bytes.
TEST(BulkChangeUpdate, CodesSpellInReadingOrder) {
    // NBKindCode has D in the top byte: 0x44465441. Swapped it is 0x41544644, whose lowest byte is
    // 0x44, the D. Written lowest byte first this gives 44 46 54 41, the letters in reading order.
    uint32_t code = static_cast<uint32_t>(NBKindCode("DFTA"));
    SwapBytes32(code);
    NBWireBuilder wire = NBMessageWire(kMsgTypeUpdateEditBulkFieldChanges, 0, 2);
    CNBDropdownData values;
    values.InsertItem(-1, static_cast<int32_t>(code), "5");
    wire.Short(5).Append(NBRecordBytes(values));

    CNBRequestUpdateEditBulkFieldChanges request;
    request.SetSessionId(2);
    request.SetFieldGroup(5);
    request.GetValues().InsertItem(-1, static_cast<int32_t>(code), "5");
    const NBBytes sent = WireBytes(request);
    EXPECT_EQ(sent, wire.Bytes());
    // The expected wire was built from the same swapped code, so the comparison above would also
    // hold for a wrong byte order. Searching for the letters settles the order itself.
    EXPECT_TRUE(NBHasBytes(sent, "DFTA"));

    std::unique_ptr<CNBRequest> read = NBReadServerMessage(wire);
    auto& back = As<CNBRequestUpdateEditBulkFieldChanges>(read);
    EXPECT_EQ(back.GetFieldGroup(), 5);
    uint32_t received = static_cast<uint32_t>(back.GetValues().GetItemId(1));
    SwapBytes32(received);
    EXPECT_EQ(static_cast<int32_t>(received), NBKindCode("DFTA"));
}

TEST(BulkChangeSave, ReadChangeAndSignatureAreOwnedAndHandedOver) {
    CNBRequestSaveEditBulkFieldChanges request;
    request.SetSessionId(3);
    NBWireBuilder none = NBMessageWire(kMsgTypeSaveEditBulkFieldChanges, 0, 3);
    // One presence byte each for the bulk change and the signature, both 0 because nothing has
    // been set yet.
    none.Byte(0).Byte(0);
    EXPECT_EQ(WireBytes(request), none.Bytes());

    request.SetBulkChange(SmallChange());
    auto signature = std::make_unique<CElectronicSignature>();
    signature->SetSigner("kim");
    request.SetSignature(std::move(signature));
    std::unique_ptr<CNBRequest> read = NBReadBack(request);
    auto& back = As<CNBRequestSaveEditBulkFieldChanges>(read);
    ASSERT_NE(back.GetSignature(), nullptr);
    EXPECT_EQ(Text(back.GetSignature()->GetSigner()), "kim");
    // Releasing moves the change out to the caller, so the message must hold null afterwards and
    // cannot delete it a second time.
    std::unique_ptr<CBulkFieldChange> taken = back.ReleaseBulkChange();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->GetRecordID(), 9);
    EXPECT_EQ(back.GetBulkChange(), nullptr);

    NBWireBuilder bad = NBMessageWire(kMsgTypeSaveEditBulkFieldChanges, 0, 3);
    // The change is absent and the signature flag is 2, which must be refused and not taken as
    // true.
    bad.Byte(0).Byte(2);
    NBExpectRefused(bad, "signature flag 2");
}

// Twelve issues: progress after the 5th and the 10th.
TEST(BulkChangeSave, ProgressMessages) {
    CNBRequestSaveEditBulkFieldChanges request;
    request.SetSequence(31);
    const struct {
        int32_t done;
        const char* text;
    } cases[] = {
        {5, "Processing Bulk Field Changes ...  42% complete"},
        {10, "Processing Bulk Field Changes ...  83% complete"},
        {12, "Processing Bulk Field Changes ... 100% complete"},
    };
    // The percentage is rounded to the nearest whole number: 5 of 12 is 41.67 and gives 42, 10 of
    // 12 is 83.33 and gives 83. It is padded to three places, hence the two spaces before 42. The
    // sequence is taken from the request, so the client can match the progress to it.
    for (const auto& c : cases) {
        std::unique_ptr<CNBRequestStatusResponse> progress =
            MakeBulkSaveProgress(request, c.done, 12);
        EXPECT_EQ(Text(progress->GetMessageText()), c.text);
        EXPECT_EQ(progress->GetFlags(), kMsgFlagResponse | kMsgFlagProgress);
        EXPECT_EQ(progress->GetStatus(), 0);
        EXPECT_EQ(progress->GetSequence(), 31);
    }
}

TEST(FindMessages, RequestGoldenBytes) {
    CNBRequestFindTaskBySummary task;
    task.SetSessionId(1);
    task.GetSummary() = "Plan";
    EXPECT_EQ(WireBytes(task), NBMessageWire(kMsgTypeFindTaskBySummary, 0, 1).Text("Plan").Bytes());

    CNBRequestFindDefectBySummaryOrID issue;
    issue.SetSessionId(1);
    issue.SetNumber(77);
    issue.SetForEditing(true);
    // The summary was never set, yet its empty text is still written between the number and the
    // flag.
    EXPECT_EQ(
        WireBytes(issue),
        NBMessageWire(kMsgTypeFindDefectBySummaryOrID, 0, 1).Long(77).Text("").Byte(1).Bytes());

    // Match mode is true by default and again after Init.
    CNBReqFindCustomer people;
    people.SetSessionId(1);
    people.GetLastName() = "Lee";
    people.m_bIncludeUsers = true;
    NBWireBuilder wire = NBMessageWire(kMsgTypeFindCustomer, 0, 1);
    // The two ones are m_bIncludeUsers, set above, and m_bMatchMode, true without being set.
    wire.Text("").Text("Lee").Text("").Byte(0).Byte(1).Byte(0).Byte(1).Byte(0);
    EXPECT_EQ(WireBytes(people), wire.Bytes());
    // Set to false first, so that the check after Init proves that Init restores the default.
    people.m_bMatchMode = false;
    people.Init();
    EXPECT_TRUE(people.m_bMatchMode);
    EXPECT_FALSE(people.m_bIncludeUsers);
}

// Several matches: the bool, no object. Another session's lock on the
// issue: no issue flag set by itself, the lock after its byte.
TEST(FindMessages, ResponsesWithAndWithoutTheirObjects) {
    CNBRequestFindTaskBySummaryResp several;
    several.SetSessionId(2);
    several.SetSeveralMatch(true);
    EXPECT_EQ(WireBytes(several),
              NBResponseWire(kMsgTypeFindTaskBySummary, 2).Byte(1).Byte(0).Bytes());

    CNBRequestFindTaskBySummaryResp one;
    auto task = std::make_unique<CTask>();
    task->SetSummary("Plan");
    one.SetTask(std::move(task));
    std::unique_ptr<CNBRequest> readTask = NBReadBack(one);
    auto& backTask = As<CNBRequestFindTaskBySummaryResp>(readTask);
    ASSERT_NE(backTask.GetTask(), nullptr);
    EXPECT_EQ(Text(backTask.GetTask()->GetSummary()), "Plan");

    CNBRequestFindDefectBySummaryOrIDResp locked;
    // The response has the same type id as its request; the two are told apart by direction, not
    // by id.
    EXPECT_EQ(locked.GetType(), kMsgTypeFindDefectBySummaryOrID);
    locked.SetSessionId(2);
    // The last argument is the session holding the lock, 11, which differs from the response's own
    // session 2, so the two cannot be confused in the check at the end.
    locked.SetLock(std::make_unique<CRecordLock>(7, kItemKindDefect, 3, 11));
    NBWireBuilder wire = NBResponseWire(kMsgTypeFindDefectBySummaryOrID, 2);
    wire.Byte(0).Byte(0).Byte(1).Append(NBRecordBytes(*locked.GetLock()));
    EXPECT_EQ(NBHexText(WireBytes(locked)), NBHexText(wire.Bytes()));
    std::unique_ptr<CNBRequest> readIssue = NBReadServerMessage(wire);
    auto& backIssue = As<CNBRequestFindDefectBySummaryOrIDResp>(readIssue);
    EXPECT_EQ(backIssue.GetDefect(), nullptr);
    ASSERT_NE(backIssue.GetLock(), nullptr);
    EXPECT_EQ(backIssue.GetLock()->GetSessionId(), 11);
}

// Users go in their client form: a stored password never travels. The
// session's field security is lent and outlives the response; name order
// -1 by default.
TEST(FindCustomer, ResponseSendsClientFormsAndLendsFieldSecurity) {
    auto people = std::make_unique<CUserList>();
    auto* user = new CUser;
    user->SetLoginName("lee");
    user->SetPassword("s3cret-pw");
    people->AddItem(user);
    CFieldSecurityList security;
    security.SetAccessLevel(6, kFieldSecurityEdit, 2);

    CNBReqFindCustomerResp response;
    EXPECT_EQ(response.GetNameOrder(), -1);
    response.SetPeople(std::move(people));
    response.GetFieldSecurity().Lend(&security);
    EXPECT_TRUE(response.BorrowsObjects());
    response.PrepareBuffer();
    const NBBytes sent = WireBytes(response);
    EXPECT_FALSE(NBHasBytes(sent, "s3cret-pw"));
    // Finding the login name proves that the user was written at all; without it the missing
    // password would prove nothing.
    EXPECT_TRUE(NBHasBytes(sent, "lee"));
    EXPECT_EQ(security.GetAccessLevel(6, kFieldSecurityEdit), 2);

    std::unique_ptr<CNBRequest> read = NBReadThroughServerFactory(sent, nullptr);
    auto& back = As<CNBReqFindCustomerResp>(read);
    EXPECT_FALSE(back.BorrowsObjects());
    ASSERT_NE(back.GetPeople(), nullptr);
    EXPECT_EQ(Text(back.GetPeople()->GetUserAt(1)->GetLoginName()), "lee");
    ASSERT_NE(back.GetFieldSecurity().GetOwned(), nullptr);
    EXPECT_EQ(back.GetFieldSecurity()->GetAccessLevel(6, kFieldSecurityEdit), 2);
    EXPECT_EQ(back.GetNameOrder(), -1);

    // No search: no people, the labels, order, security and flags only.
    CNBReqFindCustomerResp labels;
    labels.SetSessionId(1);
    labels.SetFeatureFlags(9);
    // The first 0 stands for the absent people, -1 is the default name order, the next 0 marks the
    // absent field security, and 9 is the feature flags.
    NBWireBuilder expected = NBResponseWire(kMsgTypeFindCustomer, 1).Byte(0);
    expected.Append(NBRecordBytes(CFieldDisplayNameLookupList())).Short(-1).Byte(0).Short(9);
    EXPECT_EQ(WireBytes(labels), expected.Bytes());
}

}  // namespace
