/*
 * Compares the attach message with bytes built by hand, in both directions, then feeds the reader
 * a missing list, wrong counts and cut-off messages. Entry builds well-formed entries, while bad
 * ones are spelled out value by value. After a refusal the tests also look at the list or entry
 * itself, since a false result alone would not show that something had been half added.
 */
#include "model/items/attach_scm_file_to_defect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"

namespace {

// A whole number that a double holds exactly, so the date read back can be compared with
// EXPECT_EQ.
constexpr double kCheckIn = 63240001234.0;

NBWireBuilder& Entry(NBWireBuilder& b, const std::string& file, std::initializer_list<int32_t> ids,
                     int32_t revision, const std::string& text) {
    // The count comes from ids itself, so this helper cannot build an entry with a false count.
    // The order of values follows CAttachSCMFileToDefect::Members.
    b.Text(file).Long(static_cast<int32_t>(ids.size()));
    for (int32_t id : ids) {
        b.Long(id);
    }
    return b.Long(revision).Date(true, kCheckIn).Text(text);
}

TEST(CAttachSCMFileToDefectList, GoldenBytesBothWays) {
    CAttachSCMFileToDefectList list;
    auto entry = std::make_unique<CAttachSCMFileToDefect>();
    entry->SetFileName("src/main.c");
    entry->AddIssueID(7);
    // A negative id shows that the cast to unsigned and back loses nothing.
    entry->AddIssueID(-3);
    entry->SetRevision(12);
    CHVDateTime when;
    when.SetFromStorageText("2004020309:05:07", true);
    entry->SetDate(when);
    entry->SetText("checked in");
    ASSERT_TRUE(list.AddItemIfNotNull(std::move(entry)));
    EXPECT_FALSE(list.AddItemIfNotNull(nullptr));

    CNBReqBuffer written;
    ASSERT_TRUE(list.WriteToReqBuffer(written));
    NBWireBuilder golden;
    golden.Long(1).Text("src/main.c").Long(2).Long(7).Long(-3).Long(12);
    // The date's value is taken from when, so these bytes fix where the date stands, not how its
    // text is parsed.
    golden.Date(true, when.GetValue()).Text("checked in");
    EXPECT_EQ(NBBodyBytes(written), golden.Bytes());

    NBWireBuilder two;
    two.Long(2);
    Entry(two, "a.c", {1, 2, 3}, 4, "");
    Entry(two, "b.c", {}, 5, "x");
    CNBReqBuffer in;
    two.LoadInto(in);
    CAttachSCMFileToDefectList read;
    ASSERT_TRUE(read.ReadFromReqBuffer(in));
    // Nothing left over means that the reader took each entry's full length, whatever its issue
    // count and text.
    EXPECT_EQ(in.GetRemaining(), 0);
    ASSERT_EQ(read.GetEntryCount(), 2);
    const CAttachSCMFileToDefect* first = read.GetAt(1);
    EXPECT_EQ(Text(first->GetFileName()), "a.c");
    ASSERT_EQ(first->GetIssueCount(), 3);
    EXPECT_EQ(first->GetIssueID(3), 3);
    EXPECT_TRUE(first->HasIssueID(2));
    EXPECT_EQ(first->GetRevision(), 4);
    EXPECT_EQ(first->GetDate().GetValue(), kCheckIn);
    EXPECT_EQ(read.GetAt(2)->GetIssueCount(), 0);
    EXPECT_EQ(Text(read.GetAt(2)->GetText()), "x");
}

TEST(CAttachSCMFileToDefectList, MissingListAndAppending) {
    CNBReqBuffer missing;
    ASSERT_TRUE(CAttachSCMFileToDefectList::WriteToReqBuffer(nullptr, missing));
    EXPECT_EQ(NBBodyBytes(missing), NBWireBuilder().Long(-1).Bytes());
    // Back to the start of the body, so that the -1 just written is what the reader gets.
    missing.RewindToBody();
    CAttachSCMFileToDefectList list;
    EXPECT_FALSE(list.ReadFromReqBuffer(missing));

    // The reader appends to what the list holds.
    NBWireBuilder one;
    one.Long(1);
    Entry(one, "c.c", {9}, 1, "");
    for (int round = 0; round < 2; ++round) {
        // Reading uses the buffer up, so each round loads a new one.
        CNBReqBuffer in;
        one.LoadInto(in);
        ASSERT_TRUE(list.ReadFromReqBuffer(in));
    }
    EXPECT_EQ(list.GetEntryCount(), 2);
}

TEST(CAttachSCMFileToDefectList, RefusesBadCountsAndAppendsNothing) {
    NBWireBuilder good;
    Entry(good, "kept.c", {1}, 1, "");
    const struct {
        const char* what;
        NBWireBuilder message;
    } cases[] = {
        {"negative entry count", NBWireBuilder().Long(-2)},
        {"entry count beyond the message", NBWireBuilder().Long(1000)},
        {"negative issue count", NBWireBuilder().Long(1).Text("f").Long(-2).Long(0)},
        {"issue count beyond the message",
         NBWireBuilder().Long(1).Text("f").Long(0x40000000).Long(0)},
        {"second entry bad",
         [] {
             NBWireBuilder b;
             b.Long(2);
             Entry(b, "ok.c", {}, 1, "");
             // Entry 2 claims 500 ids, 2000 bytes, with nothing behind the count. By then ok.c has
             // been read whole, yet it must not reach the list.
             return b.Text("bad").Long(500);
         }()},
    };
    for (const auto& c : cases) {
        CAttachSCMFileToDefectList list;
        CNBReqBuffer first;
        NBWireBuilder one;
        one.Long(1);
        Entry(one, "kept.c", {1}, 1, "");
        one.LoadInto(first);
        ASSERT_TRUE(list.ReadFromReqBuffer(first));

        CNBReqBuffer in;
        c.message.LoadInto(in);
        EXPECT_FALSE(list.ReadFromReqBuffer(in)) << c.what;
        ASSERT_EQ(list.GetEntryCount(), 1) << c.what;
        EXPECT_EQ(Text(list.GetAt(1)->GetFileName()), "kept.c");
    }
}

TEST(CAttachSCMFileToDefect, RefusedEntryIsEmptyAndMinusOneIsNoIssues) {
    CAttachSCMFileToDefect entry;
    // This id must be gone after the refused read.
    entry.AddIssueID(5);
    CNBReqBuffer bad;
    NBWireBuilder().Text("f.c").Long(-5).Long(3).LoadInto(bad);
    EXPECT_FALSE(entry.ReadMembersFromReqBuffer(bad));
    EXPECT_TRUE(entry.GetFileName().IsEmpty());
    EXPECT_EQ(entry.GetIssueCount(), 0);
    EXPECT_EQ(entry.GetRevision(), 0);

    CNBReqBuffer none;
    // The count -1 carries no ids, so the revision 3 follows it directly.
    NBWireBuilder().Text("f.c").Long(-1).Long(3).Date(true, kCheckIn).Text("t").LoadInto(none);
    ASSERT_TRUE(entry.ReadMembersFromReqBuffer(none));
    EXPECT_EQ(entry.GetIssueCount(), 0);
    EXPECT_EQ(entry.GetRevision(), 3);
    EXPECT_EQ(Text(entry.GetText()), "t");
}

TEST(CAttachSCMFileToDefectList, EveryTruncationReadsSafely) {
    NBWireBuilder message;
    message.Long(2);
    Entry(message, "a.c", {1, 2, 3}, 4, "text");
    Entry(message, "b.c", {5}, 6, "");
    const std::vector<uint8_t>& body = message.Bytes();
    // The bound is inclusive, so the last round reads the whole message.
    for (size_t n = 0; n <= body.size(); ++n) {
        CNBReqBuffer in;
        if (n > 0) {
            in.AppendBytes(body.data(), static_cast<int32_t>(n));
        }
        in.RewindToBody();
        CAttachSCMFileToDefectList list;
        if (list.ReadFromReqBuffer(in)) {
            // Without a whole count there is nothing to read.
            EXPECT_EQ(list.GetEntryCount(), n < 4 ? 0 : 2) << n;
        } else {
            // Holds also for a cut inside the second entry, when the first has already been read
            // whole.
            EXPECT_EQ(list.GetEntryCount(), 0) << n;
        }
    }
}

}  // namespace
