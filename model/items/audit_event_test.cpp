/*
 * Pins the byte layout of an audit event and what survives a wire round trip or a clone. The tests
 * with content start from one filled event, and a shared comparison covers the fields that travel.
 * The automatic reason is checked separately, since its expected value differs by path: untouched
 * after a read, kept by a clone.
 */
#include "model/items/audit_event.h"

#include <gtest/gtest.h>

#include <string>

#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"
#include "model/items/tracked_item.h"

namespace {

// Texts are all distinct and numbers differ from their defaults, so a swapped or skipped field
// shows up in the comparisons.
CAuditEvent Filled() {
    CAuditEvent event;
    event.SetRecordID(41);
    // The event's own setters only assign, so the modified flag is raised explicitly to be seen on
    // the wire.
    event.SetModified();
    CHVDateTime when;
    when.SetFromStorageText("2004020309:05:07", true);
    event.SetDateTime(when);
    event.SetLoginName("ann");
    event.SetFullName("Ann Example");
    event.SetEntityType(kItemKindDefect);
    event.SetEntityId(1234);
    event.SetEntityIdentification("Issue 17");
    event.SetModSource("Windows client");
    event.SetModType("Edit");
    event.SetAutoReason("workflow rule");
    event.SetManualReason("typo");
    event.SetChanges("Summary changed");
    event.SetHash("9f86d081");
    return event;
}

// A field added to Members needs a line here too, or the round trips won't check it.
void ExpectSameButAutoReason(const CAuditEvent& a, const CAuditEvent& b) {
    EXPECT_EQ(a.GetRecordID(), b.GetRecordID());
    EXPECT_EQ(a.IsModified(), b.IsModified());
    EXPECT_EQ(a.GetDateTime().GetValue(), b.GetDateTime().GetValue());
    EXPECT_EQ(Text(a.GetLoginName()), Text(b.GetLoginName()));
    EXPECT_EQ(Text(a.GetFullName()), Text(b.GetFullName()));
    EXPECT_EQ(a.GetEntityType(), b.GetEntityType());
    EXPECT_EQ(a.GetEntityId(), b.GetEntityId());
    EXPECT_EQ(Text(a.GetEntityIdentification()), Text(b.GetEntityIdentification()));
    EXPECT_EQ(Text(a.GetModSource()), Text(b.GetModSource()));
    EXPECT_EQ(Text(a.GetModType()), Text(b.GetModType()));
    EXPECT_EQ(Text(a.GetManualReason()), Text(b.GetManualReason()));
    EXPECT_EQ(Text(a.GetChanges()), Text(b.GetChanges()));
    EXPECT_EQ(Text(a.GetHash()), Text(b.GetHash()));
}

TEST(CAuditEventWire, GoldenBytesLeaveOutTheAutomaticReason) {
    CAuditEvent event = Filled();
    CNBReqBuffer written;
    ASSERT_TRUE(event.WriteMembersToReqBuffer(written));
    NBWireBuilder golden;
    // Calls follow the order in Members, base record part first; swapping two fields there breaks
    // this test.
    golden.RecordPart(41, true, false)
        .Date(true, event.GetDateTime().GetValue())
        .Text("ann")
        .Text("Ann Example")
        .Long(0x64666374)
        .Long(1234)
        .Text("Issue 17")
        .Text("Windows client")
        .Text("Edit")
        .Text("typo")
        .Text("Summary changed")
        .Text("9f86d081");
    EXPECT_EQ(NBBodyBytes(written), golden.Bytes());

    CNBReqBuffer in;
    golden.LoadInto(in);
    CAuditEvent read;
    // Preset so that a field left alone can be told from one that was cleared.
    read.SetAutoReason("stale");
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(in));
    // Nothing left over means the reader consumed exactly the fields written.
    EXPECT_EQ(in.GetRemaining(), 0);
    ExpectSameButAutoReason(read, event);
    // Not on the wire, so the reader leaves it alone.
    EXPECT_EQ(Text(read.GetAutoReason()), "stale");
}

TEST(CAuditEventWire, SentAndReadBackHasNoAutomaticReason) {
    CAuditEvent event = Filled();
    CNBReqBuffer buffer;
    event.WriteMembersToReqBuffer(buffer);
    // The same buffer is read next, so it must go back to the body's start.
    buffer.RewindToBody();
    CAuditEvent read;
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    ExpectSameButAutoReason(read, event);
    EXPECT_TRUE(read.GetAutoReason().IsEmpty());
}

TEST(CAuditEvent, CloneKeepsTheAutomaticReason) {
    CAuditEvent event = Filled();
    std::unique_ptr<CAuditEvent> clone = event.Clone();
    // Stops here on null, because the clone is dereferenced below.
    ASSERT_NE(clone, nullptr);
    ExpectSameButAutoReason(*clone, event);
    EXPECT_EQ(Text(clone->GetAutoReason()), "workflow rule");
}

TEST(CAuditEvent, NewEvent) {
    CAuditEvent event;
    CNBReqBuffer written;
    event.WriteMembersToReqBuffer(written);
    NBWireBuilder golden;
    golden.RecordPart(-1, false, false).NoDate().Text("").Text("").Long(0).Long(0);
    // Six empty texts follow the two numbers: identification, source, type, manual reason, changes
    // and hash.
    for (int i = 0; i < 6; ++i) {
        golden.Text("");
    }
    EXPECT_EQ(NBBodyBytes(written), golden.Bytes());
}

}  // namespace
