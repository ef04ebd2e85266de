/*
 * Round-trip tests for the source-control records, their lists and the project options. Most tests
 * write an object into a request buffer and compare the body with bytes put together by
 * NBWireBuilder, or feed built bytes to a reader and check the fields. The list tests also cover
 * 1-based search positions, copying, and counts that must be refused without changing the list.
 */
#include "model/items/scc_file_record.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Feeds both the built dates and the expected values, so the date comparison can ask for exact
// equality.
constexpr double kSccDateFixed = 63240000000.0;

// Gets a set date by decoding a built wire form, the same path a received record takes.
CHVDateTime Fixed() {
    CHVDateTime date;
    CNBReqBuffer buffer;
    NBWireBuilder().Date(true, kSccDateFixed).LoadInto(buffer);
    date.ReadFromReqBuffer(buffer);
    return date;
}

// Revision and date keep their defaults; the list tests tell records apart by id and name alone.
std::unique_ptr<SCCFileRecord> File(int32_t id, const char* name) {
    auto record = std::make_unique<SCCFileRecord>();
    record->SetRecordID(id);
    record->SetFileName(name);
    return record;
}

TEST(SccFileRecord, WireFormAndCopies) {
    SCCFileRecord record;
    record.SetRecordID(4);
    record.SetFileName("src/a.c");
    record.SetRevisionFixed("1.2");
    record.SetDateFixed(Fixed());
    CNBReqBuffer buffer;
    record.WriteMembersToReqBuffer(buffer);
    // The byte comparison pins the field order: record part, file name, revision, date. Swapping
    // two fields in Members would still round-trip, but would fail here.
    EXPECT_EQ(NBBodyBytes(buffer), NBWireBuilder()
                                       .RecordPart(4, false, false)
                                       .Text("src/a.c")
                                       .Text("1.2")
                                       .Date(true, kSccDateFixed)
                                       .Bytes());

    // The two ways of copying differ in the id: CreateCopy keeps 4, while the copy constructor
    // yields -1, the id of a new record.
    std::unique_ptr<SCCFileRecord> wireCopy = record.CreateCopy();
    EXPECT_EQ(wireCopy->GetRecordID(), 4);
    EXPECT_STREQ(wireCopy->GetRevisionFixed().GetText(), "1.2");
    EXPECT_EQ(wireCopy->GetDateFixed().GetValue(), kSccDateFixed);

    SCCFileRecord copy(record);
    EXPECT_EQ(copy.GetRecordID(), -1);
    EXPECT_STREQ(copy.GetFileName().GetText(), "src/a.c");
    EXPECT_TRUE(copy.GetDateFixed().IsSet());
}

TEST(SccFileRecord, AppendRevisionText) {
    SCCFileRecord record;
    // The first append meets an empty text, so no separator may appear; the second must add
    // exactly one.
    record.AppendRevisionText("1.5");
    EXPECT_STREQ(record.GetRevisionFixed().GetText(), "1.5");
    record.AppendRevisionText("1.6");
    EXPECT_STREQ(record.GetRevisionFixed().GetText(), "1.5, 1.6");
}

TEST(SccFileList, FindPositionsCopyAndBadCounts) {
    SCCFileList list;
    list.AddFile(File(10, "a"));
    list.AddFile(File(20, "b"));
    list.AddFile(File(30, "c"));
    EXPECT_FALSE(list.AddFile(nullptr));
    // Starts at a value no search in this list can return, so the checks prove that the position
    // is written, including the 0 for a miss.
    ArrayIndexT at = 9;
    ASSERT_NE(list.FindFileByRecordID(20, &at), nullptr);
    EXPECT_EQ(at, 2u);
    EXPECT_EQ(list.FindFileByRecordID(25, &at), nullptr);
    EXPECT_EQ(at, 0u);
    ASSERT_NE(list.FindFileByName("c", &at), nullptr);
    EXPECT_EQ(at, 3u);
    // Names match case-sensitively: "C" does not find "c".
    EXPECT_EQ(list.FindFileByName("C", &at), nullptr);

    SCCFileList copy;
    // This record must disappear, since CopyFrom replaces the contents rather than appending.
    copy.AddFile(File(99, "gone"));
    copy.CopyFrom(list);
    ASSERT_EQ(copy.GetCount(), 3u);
    EXPECT_EQ(copy.GetAt(3)->GetRecordID(), 30);
    // Different addresses show that the copy holds records of its own.
    EXPECT_NE(copy.GetAt(1), list.GetAt(1));

    CNBReqBuffer buffer;
    list.WriteToReqBuffer(buffer);
    buffer.RewindToBody();
    SCCFileList read;
    ASSERT_TRUE(read.ReadFromReqBuffer(buffer));
    EXPECT_EQ(read.GetCount(), 3u);

    // The body holds a single record, so even a count of 2 asks for too much. 0x7FFFFFFF also
    // catches a check that multiplies count by record size in 32 bits, where the product would
    // overflow.
    for (int32_t count : {-1, -2, 2, 0x7FFFFFFF}) {
        CNBReqBuffer in;
        NBWireBuilder()
            .Long(count)
            .RecordPart(1, false, false)
            .Text("a")
            .Text("")
            .NoDate()
            .LoadInto(in);
        SCCFileList bad;
        EXPECT_FALSE(bad.ReadFromReqBuffer(in)) << count;
        EXPECT_EQ(bad.GetCount(), 0u) << count;
    }
}

TEST(SccProjectPath, RecordPartFollowsTheFlag) {
    SCCIProjectPathRecord record;
    record.SetRecordID(5);
    record.SetProjectPath("$/proj");
    CNBReqBuffer with;
    record.WriteMembersToReqBuffer(with);
    EXPECT_EQ(NBBodyBytes(with),
              NBWireBuilder().Byte(1).RecordPart(5, false, false).Text("$/proj").Bytes());

    // A reader whose own flag is 0 still takes the record part the wire carries.
    SCCIProjectPathRecord reader;
    reader.SetWithRecordPart(false);
    with.RewindToBody();
    reader.ReadMembersFromReqBuffer(with);
    EXPECT_EQ(reader.GetRecordID(), 5);
    EXPECT_FALSE(reader.GetWithRecordPart());

    SCCIProjectPathRecordList list;
    auto path = std::make_unique<SCCIProjectPathRecord>();
    path->SetRecordID(8);
    path->SetProjectPath("$/a");
    list.AddRecord(std::move(path));
    // The list's flag overrides that of its records on the wire: byte 0 is sent and id 8 is left
    // out, though the record's own flag is still 1 afterwards.
    list.SetWithRecordPart(false);
    CNBReqBuffer without;
    list.WriteToReqBuffer(without);
    EXPECT_EQ(NBBodyBytes(without), NBWireBuilder().Long(1).Byte(0).Text("$/a").Bytes());
    EXPECT_TRUE(list.GetAt(1)->GetWithRecordPart());

    without.RewindToBody();
    SCCIProjectPathRecordList read;
    ASSERT_TRUE(read.ReadFromReqBuffer(without));
    ASSERT_EQ(read.GetCount(), 1u);
    EXPECT_EQ(read.GetAt(1)->GetRecordID(), -1);
    EXPECT_STREQ(read.GetAt(1)->GetProjectPath().GetText(), "$/a");

    SCCIProjectPathRecordList copy;
    // CopyFrom goes through the wire form, so with the list flag at 0 the copy loses id 8 and
    // holds -1.
    copy.CopyFrom(&list);
    ASSERT_EQ(copy.GetCount(), 1u);
    EXPECT_EQ(copy.GetAt(1)->GetRecordID(), -1);

    CNBReqBuffer missing;
    SCCIProjectPathRecordList::WriteToReqBuffer(nullptr, missing);
    EXPECT_EQ(NBBodyBytes(missing), NBWireBuilder().Long(-1).Bytes());
    missing.RewindToBody();
    EXPECT_FALSE(read.ReadFromReqBuffer(missing));

    CNBReqBuffer huge;
    // At no less than 5 bytes a record, 1000 records need 5000 bytes, far more than this body has.
    NBWireBuilder().Long(1000).Byte(0).Text("x").LoadInto(huge);
    SCCIProjectPathRecordList bad;
    EXPECT_FALSE(bad.ReadFromReqBuffer(huge));
    EXPECT_EQ(bad.GetCount(), 0u);
}

TEST(SccOptions, WireFormAndDefaults) {
    CNBSccSpecificDbOptions options;
    CNBReqBuffer buffer;
    options.WriteMembersToReqBuffer(buffer);
    EXPECT_EQ(NBBodyBytes(buffer), NBWireBuilder().Text("").Byte(1).Byte(0).Long(0).Bytes());

    CNBReqBuffer in;
    // Each value differs from its default, so a field the reader skipped would show up.
    NBWireBuilder().Text("Fix %d").Byte(0).Byte(1).Long(77).LoadInto(in);
    ASSERT_TRUE(options.ReadMembersFromReqBuffer(in));
    EXPECT_STREQ(options.m_strCheckInCommentsTemplate.GetText(), "Fix %d");
    EXPECT_FALSE(options.m_bGetAllDirsAtOnce);
    EXPECT_TRUE(options.m_bIncludeFixEventOption);
    EXPECT_EQ(options.m_nFixEventId, 77);
}

}  // namespace
