/*
 * Checks a report's wire form, copying, attachment list, field defaults and its plain and HTML
 * texts. FullRecord builds one report through the setters, and FullRecordBytes spells out the same
 * report by hand as bytes; the wire and copy tests compare the two, so a change to one needs the
 * same change in the other. The defaults tests edit field definitions that a test project's lookup
 * reads, then apply them to a record. The text tests write into a memory file and compare the
 * result with literal text, whose names come from that lookup.
 */
#include "model/items/reported_by.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/files/mem_file.h"
#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_security.h"
#include "model/fields/fixed_issue_fields.h"
#include "model/lookup/lookup_test_support.h"

namespace {

// A day's value as the wire carries it.
double DayValue(int16_t y, int16_t m, int16_t d) {
    // Going through CHVDate keeps the expected bytes tied to the value the class itself gives for
    // the day, instead of a number worked out by hand.
    return CHVDate(y, m, d).GetValue();
}

// Only the id and name vary. The type, the size 42 and the archive file are repeated in
// AttachmentBytes and must stay equal there, or the wire comparisons fail.
std::unique_ptr<CFileAttachment> Attachment(int32_t id, const char* name) {
    auto attachment = std::make_unique<CFileAttachment>();
    attachment->SetRecordID(id);
    attachment->SetType(CFileAttachment::kTypePlain);
    attachment->SetFileName(name);
    attachment->SetFileSize(42);
    attachment->SetArchiveFile("a1.bin");
    return attachment;
}

// An attachment's member form, in wire order.
NBWireBuilder AttachmentBytes(int32_t id, const char* name) {
    NBWireBuilder b;
    b.RecordPart(id).Short(CFileAttachment::kTypePlain).Byte(0).Text(name);
    // Attachment() sets neither the Mac codes nor the two dates, so the defaults of a new
    // attachment are expected here: two unknown codes, then two absent dates.
    b.Long(CFileAttachment::kUnknownMacCode).Long(CFileAttachment::kUnknownMacCode);
    b.NoDate().NoDate().Long(42).Text("a1.bin").Byte(0);
    return b;
}

// Each member set here gets a value other than its default, so one that is skipped when writing or
// copying changes the bytes. The ids also have to exist in the test project, because the text
// tests show reproduced 1 as "Always" and configuration 2 as "Laptop".
std::unique_ptr<CReportedByRecord> FullRecord() {
    auto record = std::make_unique<CReportedByRecord>();
    record->SetRecordID(17);
    record->SetModified();
    record->SetOrderNumber(2);
    record->SetFoundByID(1);
    record->SetContact("ann@example.org");
    record->SetDateFound(CHVDate(2024, 3, 5));
    record->SetVersionFound("1.9");
    record->SetDescription("Crash\r\non save");
    record->SetReproducedID(1);
    record->SetStepsToReproduce("Open, save");
    record->SetOtherHwSw("8 GB");
    record->SetConfigType(CReportedByRecord::kConfigStandard);
    record->SetConfigID(2);
    record->AddFileAttachment(Attachment(5, "crash.log"));
    record->AddFileAttachment(Attachment(6, "shot.png"));
    return record;
}

// The true passed to RecordPart stands for the SetModified call in FullRecord. The attachment
// count, 2, comes right before the attachments and has to match the number of Cat calls.
NBWireBuilder FullRecordBytes() {
    NBWireBuilder b;
    b.RecordPart(17, true).Short(2).Long(1).Text("ann@example.org");
    b.Date(true, DayValue(2024, 3, 5)).Text("1.9").Text("Crash\r\non save").Long(1);
    b.Text("Open, save").Text("8 GB").Short(2).Long(2);
    b.Long(2).Cat(AttachmentBytes(5, "crash.log")).Cat(AttachmentBytes(6, "shot.png"));
    return b;
}

}  // namespace

TEST(ReportedByRecordWire, WholeRecordMatchesLayoutAndVirtualWriteIsBaseOnly) {
    auto record = FullRecord();
    CNBReqBuffer buffer;
    ASSERT_TRUE(record->WriteAllMembersToReqBuffer(buffer));
    EXPECT_EQ(NBBodyBytes(buffer), FullRecordBytes().Bytes());

    CNBReqBuffer baseOnly;
    // Calling through the base type shows what code that knows only the base gets: the record part
    // with id 17 and the modified mark, and none of the report's own members.
    const CItemWithDBRecordId& asBase = *record;
    ASSERT_TRUE(asBase.WriteMembersToReqBuffer(baseOnly));
    EXPECT_EQ(NBBodyBytes(baseOnly), NBWireBuilder().RecordPart(17, true).Bytes());
}

TEST(ReportedByRecordWire, ReadsLayoutReplacingHeldAttachments) {
    CReportedByRecord record;
    // Attachment 99 must be gone after the read. If the read appended to the held list instead of
    // replacing it, the count would be 3 and the search for 99 would succeed.
    record.AddFileAttachment(Attachment(99, "old.txt"));
    CNBReqBuffer buffer;
    FullRecordBytes().LoadInto(buffer);
    ASSERT_TRUE(record.ReadMembersFromReqBuffer(buffer));

    EXPECT_EQ(record.GetRecordID(), 17);
    EXPECT_EQ(record.GetOrderNumber(), 2);
    EXPECT_EQ(record.GetFoundByID(), 1);
    EXPECT_TRUE(record.GetContact() == "ann@example.org");
    EXPECT_TRUE(record.GetDateFound().IsSameDay(CHVDate(2024, 3, 5)));
    EXPECT_TRUE(record.GetVersionFound() == "1.9");
    EXPECT_TRUE(record.GetStepsToReproduce() == "Open, save");
    EXPECT_TRUE(record.GetOtherHwSw() == "8 GB");
    EXPECT_EQ(record.GetConfigType(), CReportedByRecord::kConfigStandard);
    EXPECT_EQ(record.GetConfigID(), 2);
    ASSERT_EQ(record.GetFileAttachmentCount(), 2);
    EXPECT_TRUE(record.GetFileAttachment(1)->GetFileName() == "crash.log");
    EXPECT_EQ(record.FindFileAttachmentByRecordID(6), record.GetFileAttachment(2));
    EXPECT_EQ(record.FindFileAttachmentByRecordID(99), nullptr);

    // Writing the record back covers what the checks above leave out, such as the description and
    // the reproduced id.
    CNBReqBuffer again;
    record.WriteAllMembersToReqBuffer(again);
    EXPECT_EQ(NBBodyBytes(again), FullRecordBytes().Bytes());
}

TEST(ReportedByRecordWire, RefusesAttachmentCountsTheMessageCannotHold) {
    // Everything up to the attachment count of an empty report.
    NBWireBuilder head;
    // The members stand in wire order with empty values, ending at the configuration id, -3 for
    // the user's own configuration. The loop adds only a count, so no byte of any attachment
    // follows it.
    head.RecordPart(3).Short(1).Long(0).Text("").NoDate().Text("").Text("").Long(0);
    head.Text("").Text("").Short(1).Long(-3);
    // Negative counts are refused, and so is 1, because nothing remains in the message to hold
    // even one attachment. 100000000 stands for a count that would ask for a great deal of memory
    // if it were believed.
    for (int32_t count : {-1, -7, 1, 100000000}) {
        SCOPED_TRACE(count);
        // A fresh copy of the head for each round, so that the message ends in one count and not
        // in all those tried so far.
        NBWireBuilder bytes = head;
        bytes.Long(count);
        CNBReqBuffer buffer;
        bytes.LoadInto(buffer);
        CReportedByRecord record;
        // With an attachment held beforehand, the expected count of 0 proves that a refused read
        // still empties the list; without it the check would pass on an untouched record.
        record.AddFileAttachment(Attachment(1, "held.txt"));
        EXPECT_FALSE(record.ReadMembersFromReqBuffer(buffer));
        EXPECT_EQ(record.GetFileAttachmentCount(), 0);
    }
}

TEST(ReportedByRecordWire, RefusesATextLongerThanTheMessage) {
    NBWireBuilder bytes;
    // The contact's length says 5000 while only the two bytes of "ab" follow. The failure has to
    // reach the caller as false, with no attachments made from what is left.
    bytes.RecordPart(3).Short(1).Long(0).Long(5000).Raw("ab", 2);
    CNBReqBuffer buffer;
    bytes.LoadInto(buffer);
    CReportedByRecord record;
    EXPECT_FALSE(record.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(record.GetFileAttachmentCount(), 0);
}

TEST(ReportedByRecordCopy, KeepsEveryMemberAndOwnsNewAttachments) {
    auto record = FullRecord();
    auto copy = record->CreateCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetOrderNumber(), 2);
    ASSERT_EQ(copy->GetFileAttachmentCount(), 2);
    for (int32_t i = 1; i <= 2; ++i) {
        // The pointers must differ because each report owns its attachments: a shared one would be
        // deleted by both lists.
        EXPECT_NE(copy->GetFileAttachment(i), record->GetFileAttachment(i));
        EXPECT_TRUE(copy->GetFileAttachment(i)->GetFileName() ==
                    record->GetFileAttachment(i)->GetFileName());
    }
    // Comparing bytes covers the members not checked above, including the record id and the
    // modified mark of the base part.
    CNBReqBuffer buffer;
    copy->WriteAllMembersToReqBuffer(buffer);
    EXPECT_EQ(NBBodyBytes(buffer), FullRecordBytes().Bytes());

    record.reset();  // the copy's attachments outlive the original's
    EXPECT_TRUE(copy->GetFileAttachment(2)->GetFileName() == "shot.png");
}

// Positions run from 1, so with two attachments 0 and 3 are the nearest values outside the list.
// Removing position 1 moves the second attachment down: "shot.png" is then found at 1 and position
// 2 gives null.
TEST(ReportedByRecordAttachments, RemoveIgnoresPositionsOutsideTheList) {
    auto record = FullRecord();
    record->RemoveFileAttachment(0);
    record->RemoveFileAttachment(3);
    EXPECT_EQ(record->GetFileAttachmentCount(), 2);
    record->RemoveFileAttachment(1);
    ASSERT_EQ(record->GetFileAttachmentCount(), 1);
    EXPECT_TRUE(record->GetFileAttachment(1)->GetFileName() == "shot.png");
    EXPECT_EQ(record->GetFileAttachment(2), nullptr);
}

TEST(ReportedByRecordStorage, OnlyAStandardConfigurationKeepsItsStoredId) {
    // Kind 2 keeps the stored 7. Kind 1 and the undefined kind 0 both give -3, so a stored id left
    // over from another kind is dropped.
    EXPECT_EQ(CReportedByRecord::ConfigIDOfStoredRow(2, 7), 7);
    EXPECT_EQ(CReportedByRecord::ConfigIDOfStoredRow(1, 7), -3);
    EXPECT_EQ(CReportedByRecord::ConfigIDOfStoredRow(0, 7), -3);
}

TEST(ReportedByRecordList, InsertsAtAPositionOrAppends) {
    CReportedByRecordList list;
    auto make = [](int16_t order) {
        auto r = std::make_unique<CReportedByRecord>();
        r->SetOrderNumber(order);
        return r;
    };
    // In an empty list position 1 is already outside 1..count, so this appends. Position 9 then
    // appends as well and returns the place really taken, 2, not the one asked for.
    EXPECT_EQ(list.InsertAt(1, make(1)), 1);
    EXPECT_EQ(list.InsertAt(9, make(3)), 2);
    // Position 2 is held by the record with order 3, which moves to 3. The final loop relies on
    // this: orders 1, 2, 3 at positions 1, 2, 3.
    EXPECT_EQ(list.InsertAt(2, make(2)), 2);
    EXPECT_EQ(list.InsertAt(1, nullptr), 0);
    ASSERT_EQ(list.GetEntryCount(), 3);
    for (int32_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(list.GetAt(i)->GetOrderNumber(), i);
    }
}

// ---------------------------------------------------------------- defaults

class ReportedByDefaults : public ::testing::Test {
protected:
    // Sets both the permission and the value, since SetUp has switched the defaults off. The
    // ASSERT needs a void function and on failure leaves only this helper, so the calling test
    // goes on.
    void SetDefault(int32_t field, int32_t value) {
        CNBFieldDefinition* definition = m_fields->FindField(kRecordKindDefect, 0, field);
        ASSERT_NE(definition, nullptr);
        definition->SetAllowDeflt(true);
        definition->SetDefaultVal(value);
    }
    void SetUp() override {
        m_fields = new CNBFieldDefinitionList;
        AddFixedIssueFieldDefinitions(*m_fields);
        // The five fields these tests use start without a default, so each test sees the effect of
        // just the ones it sets.
        for (int32_t field : {8, 9, 11, 12, 13}) {
            m_fields->FindField(kRecordKindDefect, 0, field)->SetAllowDeflt(false);
        }
        // The fixture keeps its plain pointer so that SetDefault can still change the definitions
        // the lookup reads. It never deletes the list itself.
        m_project.lookup.SetFieldDefinitions(m_fields, true);
    }

    nb_lookup_test::NBTestProject m_project;
    CNBFieldDefinitionList* m_fields = nullptr;
    // A fixed day passed as "today" keeps the Date Found checks independent of the clock.
    const CHVDate m_today{2026, 1, 20};
};

TEST_F(ReportedByDefaults, TestConfigDefaultGivesKindAndId) {
    struct Case {
        int32_t value;
        int16_t kind;
        int32_t id;
    };
    // Only -3 selects the user's own configuration. 7 gives the standard kind with that id, and 0
    // is also the standard kind, with no configuration chosen, so zero must not be taken for
    // "own".
    for (const Case& c : {Case{-3, 1, -3}, Case{7, 2, 7}, Case{0, 2, 0}}) {
        SCOPED_TRACE(c.value);
        SetDefault(13, c.value);
        CReportedByRecord record;
        EXPECT_TRUE(record.ApplyFieldDefaults(&m_project.lookup, 4, m_today));
        EXPECT_EQ(record.GetConfigType(), c.kind);
        EXPECT_EQ(record.GetConfigID(), c.id);
    }
}

TEST_F(ReportedByDefaults, FoundByDateVersionAndReproducible) {
    // Field 9 is Found By, where -2 means the current user, passed below as 4. Field 8 is Date
    // Found, where 1 means today; field 12 is the version, whose id 2 is looked up and stored as
    // the text "1.9"; field 11 is the reproduced id, stored as it is.
    SetDefault(9, -2);
    SetDefault(8, 1);
    SetDefault(12, 2);
    SetDefault(11, 1);
    CReportedByRecord record;
    record.ApplyFieldDefaults(&m_project.lookup, 4, m_today);
    EXPECT_EQ(record.GetFoundByID(), 4);
    EXPECT_TRUE(record.GetDateFound().IsSameDay(m_today));
    EXPECT_TRUE(record.GetVersionFound() == "1.9");
    EXPECT_EQ(record.GetReproducedID(), 1);

    // The same record is used again, so these defaults have to overwrite what the first round set:
    // 3 turns Found By into -1, and 0 clears the date and the version text.
    SetDefault(9, 3);
    SetDefault(8, 0);
    SetDefault(12, 0);
    record.ApplyFieldDefaults(&m_project.lookup, 4, m_today);
    EXPECT_EQ(record.GetFoundByID(), -1);
    EXPECT_FALSE(record.GetDateFound().IsSet());
    EXPECT_TRUE(record.GetVersionFound().IsEmpty());
}

TEST_F(ReportedByDefaults, FieldsWithoutDefaultsAndNoLookupChangeNothing) {
    CReportedByRecord record;
    record.SetFoundByID(2);
    record.SetVersionFound("keep");
    EXPECT_TRUE(record.ApplyFieldDefaults(&m_project.lookup, 4, m_today));
    // Field 9 now has a default that would change Found By from 2 to 4, so the unchanged 2 shows
    // that a null lookup stops the work before any field is touched. The result is true all the
    // same.
    SetDefault(9, -2);
    EXPECT_TRUE(record.ApplyFieldDefaults(nullptr, 4, m_today));
    EXPECT_EQ(record.GetFoundByID(), 2);
    EXPECT_TRUE(record.GetVersionFound() == "keep");
    EXPECT_EQ(record.GetConfigType(), CReportedByRecord::kConfigOwn);
    EXPECT_EQ(record.GetConfigID(), 0);
}

// ---------------------------------------------------------------- texts

class ReportedByTexts : public ::testing::Test {
protected:
    // The third argument is ignored by the writer. A null security list hides nothing, as the
    // whole-text tests show.
    std::string Detail(const CReportedByRecord& record, const CFieldSecurityList* security) {
        CNBMemFile file;
        record.WriteDetailText(&file, &m_project.lookup, 0, security);
        return Text(file);
    }
    std::string Html(const CReportedByRecord& record, const CFieldSecurityList* security) {
        CNBMemFile file;
        record.WriteHTMLDetail(&file, &m_project.lookup, 0, security);
        return Text(file);
    }
    // Asks the lookup for user 1, the finder in FullRecord, so the expected texts follow the test
    // project's data.
    std::string FinderName() {
        CNBString name;
        m_project.lookup.GetUserName(name, 1);
        return name.GetText();
    }

    nb_lookup_test::NBTestProject m_project;
};

TEST_F(ReportedByTexts, PlainDetailLineByLine) {
    auto record = FullRecord();
    std::string finder = "Found by: " + FinderName();
    // Found by fills a column of 40 characters and Date Found follows on the same line. A longer
    // label and name would be cut by resize here.
    finder.resize(40, ' ');
    // The description keeps its own line break in plain text. The contact set in FullRecord
    // appears neither here nor in the HTML table.
    const std::string expected = finder +
                                 "Date Found: 3/5/2024\r\n"
                                 "Version Found: 1.9\r\n"
                                 "Description: Crash\r\non save\r\n"
                                 "Reproduced: \r\nAlways\r\n"
                                 "Steps to Reproduce: Open, save\r\n\r\n"
                                 "Standard Test Configuration: Laptop\r\n"
                                 "Other Hardware and Software: 8 GB\r\n\r\n"
                                 "Attachments: \r\n  crash.log\r\n  shot.png\r\n";
    EXPECT_EQ(Detail(*record, nullptr), expected);
}

TEST_F(ReportedByTexts, PlainDetailEmptyPartsHiddenFieldsAndConfigKinds) {
    CReportedByRecord record;
    record.SetFoundByID(1);
    record.SetDateFound(CHVDate(2024, 3, 5));
    record.SetConfigType(CReportedByRecord::kConfigOwn);
    // The id 2 names a standard configuration but the kind is "own", so the text must go by the
    // kind and show no configuration name.
    record.SetConfigID(2);
    CFieldSecurityList security;
    // Hides Found By, the version and the reproduced line. With Found By gone, Date Found starts
    // its line without the 40 character padding.
    for (int32_t field : {9, 12, 11}) {
        security.SetAccessLevel(field, kFieldSecurityEdit, kFieldAccessHidden);
    }
    EXPECT_EQ(Detail(record, &security),
              "Date Found: 3/5/2024\r\n"
              "Description: None\r\n"
              "Steps to Reproduce: None\r\n\r\n"
              "User's Computer Configuration\r\n"
              "Other Hardware and Software: None\r\n\r\n"
              "Attachments: None\r\n");

    record.SetConfigType(CReportedByRecord::kConfigStandard);
    // A standard kind with id 0 still gets its line, with the "<not set>" label in place of a
    // name.
    record.SetConfigID(0);
    EXPECT_NE(Detail(record, &security).find("Standard Test Configuration: <not set>\r\n"),
              std::string::npos);
}

TEST_F(ReportedByTexts, HtmlDetailWholeTable) {
    auto record = FullRecord();
    record->RemoveFileAttachment(2);
    // Each row's closing tag is followed by the opening of the next, so a missing or extra row
    // breaks the comparison. The line break inside the description becomes <BR>.
    const std::string expected =
        "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=4 WIDTH=100%>\n<TR BGCOLOR=#FFFFFF>"
        "<TD><B>Found by:</B> " +
        FinderName() +
        "</TD><TD><B>Date Found:</B> 3/5/2024</TD></TR>\n<TR BGCOLOR=#FFFFFF>"
        "<TD><B>Version Found:</B> 1.9</TD></TR>\n<TR BGCOLOR=#FFFFFF>"
        "<TD COLSPAN=2><B>Description:</B> Crash<BR>on save</TD></TR>\n<TR BGCOLOR=#FFFFFF>"
        "<TD COLSPAN=2><B>Reproduced:</B> Always</TD></TR>\n<TR BGCOLOR=#FFFFFF>"
        "<TD COLSPAN=2><B>Steps to Reproduce:</B> Open, save</TD></TR>\n<TR BGCOLOR=#FFFFFF>"
        "<TD COLSPAN=2><B>Standard Computer Config:</B> Laptop</TD></TR>\n<TR BGCOLOR=#FFFFFF>"
        "<TD COLSPAN=2><B>Other Hardware and Software:</B> 8 GB</TD></TR>\n<TR BGCOLOR=#FFFFFF>"
        "<TD COLSPAN=2><B>Attachments: </B> <BR>&nbsp;&nbsp;crash.log</TD></TR>\n</TABLE>\n";
    EXPECT_EQ(Html(*record, nullptr), expected);
}

TEST_F(ReportedByTexts, HtmlDetailEmptyTextsHiddenCellsAndOwnConfig) {
    CReportedByRecord record;
    CFieldSecurityList security;
    // Hiding field 9 leaves a cell with &nbsp;, which keeps Date Found in the second column. The
    // other four fields lose their whole rows.
    for (int32_t field : {9, 12, 11, 58, 64}) {
        security.SetAccessLevel(field, kFieldSecurityEdit, kFieldAccessHidden);
    }
    EXPECT_EQ(Html(record, &security),
              "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=4 WIDTH=100%>\n<TR BGCOLOR=#FFFFFF>"
              "<TD>&nbsp;</TD><TD><B>Date Found:</B> </TD></TR>\n<TR BGCOLOR=#FFFFFF>"
              "<TD COLSPAN=2><B>Description:</B> &nbsp;</TD></TR>\n<TR BGCOLOR=#FFFFFF>"
              "<TD COLSPAN=2><B>User's Computer Config:</B></TD></TR>\n<TR BGCOLOR=#FFFFFF>"
              "<TD COLSPAN=2><B>Attachments: </B> <BR>&nbsp;&nbsp;none</TD></TR>\n</TABLE>\n");
}

TEST_F(ReportedByTexts, HtmlEncodesValuesAndLabelExpansions) {
    auto labels = CFieldDisplayNameList::CreateDefaults();
    labels->AddLabel(kLabelIdNotSet, "<not set>");
    // Label 26018 is the one printed before the finder's name. Giving it markup shows that labels
    // are encoded as well as values.
    auto* finder = static_cast<CFieldDisplayName*>(labels->FindByRecordId(26018));
    ASSERT_NE(finder, nullptr);
    finder->SetText("<script>x</script>");
    m_project.lookup.SetLabels(labels.release(), true);

    CReportedByRecord record;
    // The %s must come out unchanged, which it would not if the value were used as a format
    // string.
    record.SetVersionFound("<b>1%s</b>");
    record.SetDescription("a & b\r\n<i>");
    record.AddFileAttachment(Attachment(1, "<img>.png"));
    const std::string html = Html(record, nullptr);
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;x&lt;/script&gt;:</B>"), std::string::npos) << html;
    EXPECT_NE(html.find("&lt;b&gt;1%s&lt;/b&gt;"), std::string::npos) << html;
    // The ampersand stays as it is while < and > are encoded. The <BR> made from the line break
    // must remain a real tag, so it cannot go through the same encoding.
    EXPECT_NE(html.find("a & b<BR>&lt;i&gt;</TD>"), std::string::npos) << html;
    EXPECT_NE(html.find("&nbsp;&nbsp;&lt;img&gt;.png"), std::string::npos) << html;
}

TEST(ReportedByRecordWire, EveryTruncationReadsSafely) {
    const std::vector<uint8_t> bytes = FullRecordBytes().Bytes();
    // Cuts the message at each length from 0 to one byte short of the whole, so the end falls
    // inside each member in turn.
    for (size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        CNBReqBuffer buffer;
        NBWireBuilder().Raw(bytes.data(), n).LoadInto(buffer);
        CReportedByRecord record;
        // Either result is accepted for a cut message. A refused read must leave no attachments,
        // and an accepted one may hold no more than the two that were written.
        if (!record.ReadMembersFromReqBuffer(buffer)) {
            EXPECT_EQ(record.GetFileAttachmentCount(), 0);
        } else {
            EXPECT_LE(record.GetFileAttachmentCount(), 2);
        }
    }
}
