/*
 * Checks report column formats, their list and the sorting at two levels: the exact bytes they put
 * on the wire, and the texts and lookups a report reads from them. Expected messages are put
 * together with NBWireBuilder, independently of the Members templates, so a reordered or resized
 * member shows up as a byte difference. The list tests build their content through
 * EnsureSectionFormats and AddColumnFormats and then compare the keys (section plus field) in list
 * order. A record id decides what deletion does: a format with one stays in the list marked
 * deleted, a new one leaves at once. Refused input is checked by what it leaves behind: a format
 * or sorting keeps its values, a list ends up empty.
 */
#include "model/reports/report_column_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/l_array.h"
#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"
#include "model/items/tracked_item.h"

namespace {

// A format with a distinct value in every member.
CReportColumnFormat SampleFormat() {
    CReportColumnFormat f;
    f.SetRecordID(77);
    f.SetModified(true);
    f.SetFontFamily(3);
    f.SetFontSize(12);
    f.SetFontWeight(6);
    f.SetFontColor(0x123456);
    f.SetBackgroundColor(0xFFFF00);
    f.SetHAlign(2);
    f.SetVAlign(1);
    // Height and width differ so that exchanging them on the wire, where height comes first,
    // changes the bytes.
    f.SetHeight(30);
    f.SetWidth(120);
    f.SetBorderSize(0);
    f.SetTableBackgroundColor(0x0000FF);
    f.SetPadding(4);
    f.SetSpacing(5);
    // Type 0 makes this a column format. Its section is then found in the parent type, and its key
    // is 5000 + 1234 = 6234.
    f.SetFormatType(0);
    f.SetParentType(5000);
    f.SetFieldID(1234);
    return f;
}

// Spelled out by hand in wire order rather than produced by the class. A new member has to be
// added here and in kWireBytes as well as in Members.
NBWireBuilder SampleFormatBytes() {
    NBWireBuilder b;
    b.RecordPart(77, true, false)
        .Short(3)   // font family
        .Short(12)  // size
        .Short(6)   // weight
        .Long(0x123456)
        .Long(0xFFFF00)
        .Short(2)    // horizontal
        .Short(1)    // vertical
        .Short(30)   // height before width on the wire
        .Short(120)  // width
        .Short(0)    // border
        .Long(0x0000FF)
        .Short(4)
        .Short(5)
        .Short(0)     // format type
        .Short(5000)  // parent
        .Long(1234);
    return b;
}

// A format with its attributes unset, in wire order: font, size and weight, two colours, five
// shorts from horizontal alignment to border size, the table colour, padding and spacing. With
// type, parent and field that makes 12 shorts and 4 longs, the 40 bytes that kWireBytes adds to
// the record part.
NBWireBuilder UnsetFormatBytes(int32_t id, bool deleted, int16_t type, int16_t parent,
                               int32_t field) {
    NBWireBuilder b;
    b.RecordPart(id, false, deleted);
    for (int i = 0; i < 3; ++i) {
        b.Short(-1);
    }
    b.Long(-1).Long(-1);
    for (int i = 0; i < 5; ++i) {
        b.Short(-1);
    }
    b.Long(-1).Short(-1).Short(-1).Short(type).Short(parent).Long(field);
    return b;
}

// Positions in the list run from 1 to GetCount. Formats marked deleted are listed too, so a key
// can appear twice.
std::vector<int32_t> Keys(const CReportColumnFormatList& list) {
    std::vector<int32_t> keys;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        keys.push_back(list.GetFormatAt(i)->GetFormatKey());
    }
    return keys;
}

// Comparing the written bytes covers the record id and both flags along with the sixteen members,
// without naming any of them.
void ExpectSameFormat(const CReportColumnFormat& a, const CReportColumnFormat& b) {
    CNBReqBuffer wa;
    CNBReqBuffer wb;
    a.WriteMembersToReqBuffer(wa);
    b.WriteMembersToReqBuffer(wb);
    EXPECT_EQ(NBBodyBytes(wa), NBBodyBytes(wb));
}

TEST(ReportColumnFormatWire, GoldenBytesBothWays) {
    CNBReqBuffer buffer;
    ASSERT_TRUE(SampleFormat().WriteMembersToReqBuffer(buffer));
    EXPECT_EQ(NBBodyBytes(buffer), SampleFormatBytes().Bytes());
    // Ties the constant to the real size. The list takes it as the minimum size of an item, so a
    // wrong value would spoil its check of the announced count.
    EXPECT_EQ(SampleFormatBytes().Size(), static_cast<size_t>(CReportColumnFormat::kWireBytes));

    CReportColumnFormat read;
    SampleFormatBytes().LoadInto(buffer);
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(read.GetRecordID(), 77);
    EXPECT_TRUE(read.IsModified());
    EXPECT_EQ(read.GetHeight(), 30);
    EXPECT_EQ(read.GetWidth(), 120);
    EXPECT_EQ(read.GetFormatKey(), 6234);
    ExpectSameFormat(read, SampleFormat());
}

// The field starts at 0, not -1: a format for a whole section has field 0, and its key must equal
// the section number.
TEST(ReportColumnFormatWire, NewFormatIsUnsetExceptField) {
    CNBReqBuffer buffer;
    CReportColumnFormat().WriteMembersToReqBuffer(buffer);
    EXPECT_EQ(NBBodyBytes(buffer), UnsetFormatBytes(-1, false, -1, -1, 0).Bytes());
}

// Clone goes through the wire form while the copy constructor copies members directly, so the two
// can lose different things. Setting the deleted mark first shows that it survives both ways.
TEST(ReportColumnFormatWire, CloneAndCopyKeepEveryMember) {
    CReportColumnFormat f = SampleFormat();
    f.SetDeleted(true);
    auto clone = f.Clone();
    ASSERT_TRUE(clone);
    ExpectSameFormat(*clone, f);
    CReportColumnFormat copy(f);
    EXPECT_TRUE(copy.IsDeleted());
    ExpectSameFormat(copy, f);
}

TEST(ReportColumnFormatWire, ShortFormatIsRefusedUnread) {
    std::vector<uint8_t> bytes = SampleFormatBytes().Bytes();
    // Takes away the last byte of the field id, the final member. Everything before it could still
    // be read, so the id and font size staying at -1 show that the size is checked before the
    // first read.
    bytes.pop_back();
    CNBReqBuffer buffer;
    NBWireBuilder().Append(bytes).LoadInto(buffer);
    CReportColumnFormat f;
    EXPECT_FALSE(f.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(f.GetRecordID(), -1);
    EXPECT_EQ(f.GetFontSize(), -1);
}

// Pins the answer and the stored value for import codes. A refused value still answers 0, so the
// caller cannot tell from the answer that the member was kept.
TEST(ReportColumnFormatImport, CodesAndAnswers) {
    using Get = std::function<int32_t(const CReportColumnFormat&)>;
    const Get width = [](const CReportColumnFormat& f) { return f.GetWidth(); };
    const Get height = [](const CReportColumnFormat& f) { return f.GetHeight(); };
    const Get size = [](const CReportColumnFormat& f) { return f.GetFontSize(); };
    const Get font = [](const CReportColumnFormat& f) { return f.GetFontFamily(); };
    const Get border = [](const CReportColumnFormat& f) { return f.GetBorderSize(); };
    const Get pad = [](const CReportColumnFormat& f) { return f.GetPadding(); };
    const Get spacing = [](const CReportColumnFormat& f) { return f.GetSpacing(); };
    const Get color = [](const CReportColumnFormat& f) { return f.GetFontColor(); };
    const Get background = [](const CReportColumnFormat& f) { return f.GetBackgroundColor(); };
    const Get table = [](const CReportColumnFormat& f) { return f.GetTableBackgroundColor(); };
    const Get weight = [](const CReportColumnFormat& f) { return f.GetFontWeight(); };
    const Get halign = [](const CReportColumnFormat& f) { return f.GetHAlign(); };
    const Get valign = [](const CReportColumnFormat& f) { return f.GetVAlign(); };
    struct Case {
        int32_t code;
        const char* text;
        int32_t answer;
        Get get;
        int32_t expected;  // from a format whose members all start at 50
    };
    // 70000 must be checked before it is narrowed: as an int16 it would become 4464, a believable
    // width. The unset marker is matched by exact case, so "<USE XSL>" counts as no valid width
    // and 50 stays. FONT takes the number as it comes: text without digits, the marker included,
    // gives 0, and -1 is entered as a number. Colours are decimal here, 16711680 being 0xFF0000,
    // unlike the hexadecimal entries of ReadColorText. The unknown code ZZZZ answers 1 even for an
    // empty text, so the code is judged before the text.
    const Case cases[] = {
        {NBKindCode("WDTH"), "0", 0, width, 50},
        {NBKindCode("WDTH"), "-5", 0, width, 50},
        {NBKindCode("WDTH"), "<use xsl>", 0, width, -1},
        {NBKindCode("WDTH"), "<USE XSL>", 0, width, 50},
        {NBKindCode("WDTH"), "", 3, width, 50},
        {NBKindCode("WDTH"), "70000", 0, width, 50},
        {NBKindCode("WDTH"), "240", 0, width, 240},
        {NBKindCode("HGHT"), "0", 0, height, 50},
        {NBKindCode("HGHT"), "18", 0, height, 18},
        {NBKindCode("SIZE"), "3", 0, size, 50},
        {NBKindCode("SIZE"), "97", 0, size, 50},
        {NBKindCode("SIZE"), "4", 0, size, 4},
        {NBKindCode("SIZE"), "96", 0, size, 96},
        {NBKindCode("SIZE"), "<use xsl>", 0, size, -1},
        {NBKindCode("FONT"), "abc", 0, font, 0},
        {NBKindCode("FONT"), "4", 0, font, 4},
        {NBKindCode("FONT"), "-1", 0, font, -1},
        {NBKindCode("FONT"), "<use xsl>", 0, font, 0},
        {NBKindCode("BSZE"), "0", 0, border, 0},
        {NBKindCode("BSZE"), "-1", 0, border, 50},
        {NBKindCode("BSZE"), "<use xsl>", 0, border, -1},
        {NBKindCode("CPAD"), "7", 0, pad, 7},
        {NBKindCode("CPAD"), "-2", 0, pad, 50},
        {NBKindCode("CSPC"), "0", 0, spacing, 0},
        {NBKindCode("COLR"), "16711680", 0, color, 0xFF0000},
        {NBKindCode("BCLR"), "255", 0, background, 255},
        {NBKindCode("TBCL"), "-7", 0, table, -7},
        {NBKindCode("WGHT"), "8", 0, weight, 8},
        {NBKindCode("HALG"), "3", 0, halign, 3},
        {NBKindCode("VALG"), "12abc", 0, valign, 12},
        {NBKindCode("WRAP"), "1", 0, width, 50},
        {NBKindCode("WRAP"), "", 3, width, 50},
        {NBKindCode("ZZZZ"), "1", 1, width, 50},
        {NBKindCode("ZZZZ"), "", 1, width, 50},
    };
    for (const Case& c : cases) {
        // A fresh format for each case keeps one case from affecting the next. 50 lies inside the
        // ranges of these codes (font size allows 4 to 96) and differs from both 0 and -1, so a
        // kept member can be told from one that was zeroed or unset.
        CReportColumnFormat f;
        for (int32_t code :
             {NBKindCode("FONT"), NBKindCode("SIZE"), NBKindCode("WGHT"), NBKindCode("COLR"),
              NBKindCode("BCLR"), NBKindCode("HALG"), NBKindCode("VALG"), NBKindCode("HGHT"),
              NBKindCode("WDTH"), NBKindCode("BSZE"), NBKindCode("TBCL"), NBKindCode("CPAD"),
              NBKindCode("CSPC")}) {
            ASSERT_EQ(f.SetFieldFromImportCode(code, CNBString("50")), 0);
        }
        EXPECT_EQ(f.SetFieldFromImportCode(c.code, CNBString(c.text)), c.answer) << c.text;
        EXPECT_EQ(c.get(f), c.expected) << c.text;
    }
}

TEST(ReportColumnFormatTexts, ColorSectionAndFontSize) {
    struct ColorCase {
        int32_t value;
        const char* text;
    };
    // Values without a name are padded to six digits, so 1 shows as "000001".
    const ColorCase colors[] = {
        {0xFF0000, "Red"},    {0x000000, "Black"},  {0xFFFFFF, "White"},
        {0x000080, "Navy"},   {0xC0C0C0, "Silver"}, {0x00FF00, "Lime"},
        {0x0A0B0C, "0A0B0C"}, {0x000001, "000001"}, {0xABCDEF, "ABCDEF"},
    };
    for (const ColorCase& c : colors) {
        CNBString text("old");
        CReportColumnFormat::GetColorText(c.value, text);
        EXPECT_EQ(Text(text), c.text);
    }

    CReportColumnFormat f;
    CNBString name("kept");
    // Type 0 is no section, so the caller's text must come back as it was.
    f.SetFormatType(0);
    f.GetSectionName(name);
    EXPECT_EQ(Text(name), "kept");
    const std::pair<int16_t, const char*> sections[] = {
        {1000, "Report Header"}, {2000, "Report Detail Table"}, {3000, "Column Heading"},
        {4000, "Row Heading"},   {5000, "Data Cells"},          {6000, "Row Totals"},
        {7000, "Column Totals"}, {8000, "Report Footer"},
    };
    for (const auto& [section, text] : sections) {
        f.SetFormatType(section);
        f.GetSectionName(name);
        EXPECT_EQ(Text(name), text);
    }

    // Unset travels through the import text and back.
    CReportColumnFormat g;
    CNBString entered;
    CReportColumnFormat::GetImportText(g.GetWidth(), entered);
    EXPECT_EQ(Text(entered), "<use xsl>");
    // Moves the width away from its initial -1, so that the -1 found after the import can only
    // come from the marker text.
    g.SetWidth(80);
    EXPECT_EQ(g.SetFieldFromImportCode(NBKindCode("WDTH"), entered), 0);
    EXPECT_EQ(g.GetWidth(), -1);
    CReportColumnFormat::GetImportText(120, entered);
    EXPECT_EQ(Text(entered), "120");

    EXPECT_FALSE(CReportColumnFormat::IsValidFontSize(3));
    EXPECT_TRUE(CReportColumnFormat::IsValidFontSize(4));
    EXPECT_TRUE(CReportColumnFormat::IsValidFontSize(96));
    EXPECT_FALSE(CReportColumnFormat::IsValidFontSize(97));
}

// Sections 1000..8000 of kind 0, and column formats of field 20.
class ReportColumnFormatListTest : public ::testing::Test {
protected:
    // Leaves eight formats: the five sections of kind 0, then 3020, 5020 and 7020. A failed ASSERT
    // here keeps the test body from running, so the bodies can rely on these formats.
    void SetUp() override {
        m_list.EnsureSectionFormats(0);
        ASSERT_TRUE(m_list.AddColumnFormats(20));
    }
    // Null for 4000, 6000 and 7000, which kind 0 does not create, so the tests dereference it for
    // other sections.
    CReportColumnFormat* Section(int32_t section) { return m_list.FindFormat(section); }
    // Column formats exist for 3000, 5000 and 7000; section 5000 gives the key 5020.
    CReportColumnFormat* Column(int32_t section) { return m_list.FindFormat(section + 20); }

    CReportColumnFormatList m_list;
};

TEST_F(ReportColumnFormatListTest, ColumnValueOverridesSectionValue) {
    struct Case {
        int16_t section;
        int16_t column;
        const char* text;
    };
    // Only -1 means unset: a column value of 0 is a real choice and turns the section's "right"
    // into "left". The codes 0 to 3 have names; 7 and 4 lie outside them and give an empty text.
    const Case cases[] = {
        {2, -1, "right"},  {2, 0, "left"}, {-1, -1, ""}, {-1, 1, "center"},
        {2, 3, "justify"}, {7, -1, ""},    {-1, 4, ""},
    };
    for (const Case& c : cases) {
        Section(5000)->SetHAlign(c.section);
        Column(5000)->SetHAlign(c.column);
        // The old content shows that an empty result is really written and not just left out.
        CNBString text("old");
        m_list.GetHAlignText(5000, 20, text);
        EXPECT_EQ(Text(text), c.text) << c.section << " " << c.column;
    }
    // Field 0 resolves the section alone.
    Section(5000)->SetHAlign(1);
    // Set to "right" so that the answer would change if field 0 looked at any column format.
    Column(5000)->SetHAlign(2);
    CNBString text;
    m_list.GetHAlignText(5000, 0, text);
    EXPECT_EQ(Text(text), "center");
    // A column without formats takes the section's.
    m_list.GetHAlignText(5000, 99, text);
    EXPECT_EQ(Text(text), "center");
}

TEST_F(ReportColumnFormatListTest, ResolvedTexts) {
    // The weight codes 0 to 8 stand for 100 to 900, so code n gives (n + 1) * 100: 0 shows as
    // "100" and 8 as "900".
    Section(3000)->SetFontWeight(0);
    Column(3000)->SetFontWeight(8);
    Section(3000)->SetVAlign(3);
    Section(3000)->SetFontColor(0x00FFFF);
    Column(3000)->SetFontColor(0x010203);
    Section(3000)->SetBackgroundColor(0x808080);
    Column(3000)->SetFontSize(14);
    Column(3000)->SetWidth(200);
    // The column leaves its height unset, so asking for field 20 must bring back the section's 22.
    Section(3000)->SetHeight(22);
    Column(3000)->SetFontFamily(4);

    CNBString text;
    m_list.GetFontWeightText(3000, 20, text);
    EXPECT_EQ(Text(text), "900");
    m_list.GetFontWeightText(3000, 0, text);
    EXPECT_EQ(Text(text), "100");
    m_list.GetVAlignText(3000, 20, text);
    EXPECT_EQ(Text(text), "baseline");
    m_list.GetFontColorText(3000, 20, text);
    EXPECT_EQ(Text(text), "010203");
    m_list.GetFontColorText(3000, 0, text);
    EXPECT_EQ(Text(text), "Aqua");
    m_list.GetBackgroundColorText(3000, 20, text);
    EXPECT_EQ(Text(text), "Gray");
    m_list.GetFontSizeText(3000, 20, text);
    EXPECT_EQ(Text(text), "14");
    m_list.GetFontSizeText(3000, 0, text);
    EXPECT_EQ(Text(text), "");
    m_list.GetWidthText(3000, 20, text);
    EXPECT_EQ(Text(text), "200");
    m_list.GetHeightText(3000, 20, text);
    EXPECT_EQ(Text(text), "22");
    EXPECT_EQ(m_list.GetFontFamily(3000, 20), 4);
    EXPECT_EQ(m_list.GetFontFamily(3000, 0), -1);
    EXPECT_EQ(m_list.GetFontFamily(4000, 0), -1);  // no such section

    // The override is settled before the range check. The column's 9 replaces the section's 0 and
    // then has no text, so the result is empty and not the section's "100".
    Column(3000)->SetFontWeight(9);
    m_list.GetFontWeightText(3000, 20, text);
    EXPECT_EQ(Text(text), "");
}

TEST_F(ReportColumnFormatListTest, TableAttributesComeFromTheSectionOnly) {
    Section(2000)->SetBorderSize(1);
    // A padding of 0 is a set value and must show as "0", unlike the spacing, which is still
    // unset.
    Section(2000)->SetPadding(0);
    Section(2000)->SetTableBackgroundColor(0xFFFFFF);
    CNBString text("old");
    m_list.GetBorderSizeText(2000, text);
    EXPECT_EQ(Text(text), "1");
    m_list.GetPaddingText(2000, text);
    EXPECT_EQ(Text(text), "0");
    m_list.GetSpacingText(2000, text);
    EXPECT_EQ(Text(text), "");
    m_list.GetTableBackgroundColorText(2000, text);
    EXPECT_EQ(Text(text), "White");
    // The column's 3 must not show through: border size is resolved from the section alone, which
    // is still unset here.
    Column(5000)->SetBorderSize(3);
    m_list.GetBorderSizeText(5000, text);
    EXPECT_EQ(Text(text), "");
    // Kind 0 has no format for section 4000; a missing format reads like an unset one.
    m_list.GetBorderSizeText(4000, text);
    EXPECT_EQ(Text(text), "");
}

TEST(ReportColumnFormatSections, EnsureSectionFormatsByKind) {
    const std::vector<int32_t> five{1000, 2000, 3000, 5000, 8000};
    const std::vector<int32_t> eight{1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000};
    const std::pair<int32_t, std::vector<int32_t>> cases[] = {
        {0, five}, {1, five}, {2, eight}, {3, five}, {4, eight}};
    for (const auto& [kind, expected] : cases) {
        CReportColumnFormatList list;
        EXPECT_TRUE(list.EnsureSectionFormats(kind));
        EXPECT_EQ(Keys(list), expected) << kind;
        // A second call finds a live format for each section and must add nothing.
        list.EnsureSectionFormats(kind);
        EXPECT_EQ(Keys(list), expected) << kind;
        const CReportColumnFormat* f = list.GetFormatAt(2);
        // A section format carries its section in both type and parent, with field 0, so its key
        // is 2000 + 0. In a column format the type is 0 and only the parent names the section.
        EXPECT_EQ(f->GetFormatType(), 2000);
        EXPECT_EQ(f->GetParentType(), 2000);
        EXPECT_EQ(f->GetFieldID(), 0);
        EXPECT_EQ(f->GetWidth(), -1);
    }
    // Kind 2 after kind 0 appends the three missing sections at the end.
    CReportColumnFormatList list;
    list.EnsureSectionFormats(0);
    list.EnsureSectionFormats(2);
    EXPECT_EQ(Keys(list), (std::vector<int32_t>{1000, 2000, 3000, 5000, 8000, 4000, 6000, 7000}));
}

TEST(ReportColumnFormatSections, MarkedSectionIsReplaced) {
    CReportColumnFormatList list;
    list.EnsureSectionFormats(0);
    // A new format has id -1 and would be destroyed by DeleteFormat. Giving it an id makes it
    // count as stored, so it is marked and the count stays 5.
    list.GetFormatAt(1)->SetRecordID(9);
    ASSERT_TRUE(list.DeleteFormat(list.GetFormatAt(1)));
    ASSERT_EQ(list.GetCount(), 5u);
    list.EnsureSectionFormats(0);
    // The marked format does not count as existing, so a new one is appended at the end and the
    // key 1000 is in the list twice.
    EXPECT_EQ(Keys(list), (std::vector<int32_t>{1000, 2000, 3000, 5000, 8000, 1000}));
    // Both the first and the last entry have key 1000, and the lookup must prefer the live one.
    // Otherwise changes would go to a format that is about to be removed.
    EXPECT_FALSE(list.FindFormat(1000)->IsDeleted());
}

TEST(ReportColumnFormatColumns, AddDeleteAndReAdd) {
    CReportColumnFormatList list;
    ASSERT_TRUE(list.AddColumnFormats(7));
    EXPECT_EQ(Keys(list), (std::vector<int32_t>{3007, 5007, 7007}));
    for (ArrayIndexT i = 1; i <= 3; ++i) {
        EXPECT_EQ(list.GetFormatAt(i)->GetFormatType(), 0);
        EXPECT_EQ(list.GetFormatAt(i)->GetFieldID(), 7);
    }
    // Field 7 already has live formats, which counts as success without adding a second set.
    EXPECT_TRUE(list.AddColumnFormats(7));
    EXPECT_EQ(list.GetCount(), 3u);

    // Stored formats are only marked, new ones go at once.
    list.GetFormatAt(1)->SetRecordID(1);
    list.GetFormatAt(2)->SetRecordID(2);
    list.GetFormatAt(3)->SetRecordID(3);
    ASSERT_TRUE(list.AddColumnFormats(8));
    EXPECT_TRUE(list.DeleteFormatsForField(8));
    EXPECT_TRUE(list.DeleteFormatsForField(7));
    // The three unstored formats of field 8 are gone, bringing the count from 6 back to 3; those
    // of field 7 remain as marked entries.
    EXPECT_EQ(list.GetCount(), 3u);
    // Marked formats are ignored here, which is what lets AddColumnFormats build a new set for the
    // field next.
    EXPECT_FALSE(list.HasFormatForField(7));

    ASSERT_TRUE(list.AddColumnFormats(7));
    EXPECT_EQ(Keys(list), (std::vector<int32_t>{3007, 5007, 7007, 3007, 5007, 7007}));
    EXPECT_EQ(list.CountLiveItems(), 3);
    // The live formats answer for the column, not the ones about to be removed.
    CReportColumnFormat* found = list.FindFormat(5007);
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->IsDeleted());
    EXPECT_EQ(found, list.GetFormatAt(5));
}

TEST(ReportColumnFormatColumns, SetUpFormatsAndSectionColumns) {
    CReportColumnFormatList list;
    CAdvDynamicArray fields(4);
    fields.ParseCommaList("4,9");
    // Five sections for kind 3 plus three formats for each of the two fields make eleven, grouped
    // by field and not by section.
    ASSERT_TRUE(list.SetUpFormats(&fields, 3));
    EXPECT_EQ(Keys(list), (std::vector<int32_t>{1000, 2000, 3000, 5000, 8000, 3004, 5004, 7004,
                                                3009, 5009, 7009}));
    CReportColumnFormatList empty;
    // Without a field list the sections are still set up, eight of them for kind 2.
    EXPECT_TRUE(empty.SetUpFormats(nullptr, 2));
    EXPECT_EQ(empty.GetCount(), 8u);

    LList target;
    list.GetColumnFormatsOfSection(target, *list.FindFormat(5000));
    ASSERT_EQ(target.GetCount(), 2u);
    // The target holds the list's own objects, not copies, so they must not be used after the list
    // has destroyed them.
    EXPECT_EQ(target.PtrAt<CReportColumnFormat>(1), list.FindFormat(5004));
    EXPECT_EQ(target.PtrAt<CReportColumnFormat>(2), list.FindFormat(5009));
    LList none;
    // A column format names no section to collect from, and 1000 has no column formats; both leave
    // the target empty.
    list.GetColumnFormatsOfSection(none, *list.FindFormat(5004));
    list.GetColumnFormatsOfSection(none, *list.FindFormat(1000));
    EXPECT_EQ(none.GetCount(), 0u);
    EXPECT_TRUE(list.Contains(list.FindFormat(7009)));
    CReportColumnFormat stranger;
    EXPECT_FALSE(list.Contains(&stranger));
}

TEST(ReportColumnFormatListWire, RoundTripKeepsOrderAndMarks) {
    CReportColumnFormatList list;
    list.EnsureSectionFormats(0);
    list.AddColumnFormats(3);
    // With an id, 3003 is marked by the deletion below, while 5003 and 7003 have none and are
    // destroyed. Six of the eight formats remain.
    list.FindFormat(3003)->SetRecordID(40);
    list.DeleteFormatsForField(3);  // 3003 stays marked
    list.FindFormat(5000)->SetHAlign(2);

    CNBReqBuffer buffer;
    ASSERT_TRUE(list.WriteToReqBuffer(buffer));
    NBWireBuilder head;
    // The count includes the marked format, which has to reach the reader so that its deletion is
    // known there.
    head.Long(6);
    ASSERT_EQ(NBBodyBytes(buffer).size(), head.Size() + 6 * CReportColumnFormat::kWireBytes);
    EXPECT_TRUE(std::equal(head.Bytes().begin(), head.Bytes().end(), NBBodyBytes(buffer).begin()));

    CReportColumnFormatList read;
    // Content that must disappear, because reading replaces the list and does not append to it.
    read.AddColumnFormats(99);
    buffer.RewindToBody();
    ASSERT_TRUE(read.ReadFromReqBuffer(buffer));
    EXPECT_EQ(Keys(read), (std::vector<int32_t>{1000, 2000, 3000, 5000, 8000, 3003}));
    EXPECT_TRUE(read.GetFormatAt(6)->IsDeleted());
    EXPECT_EQ(read.GetFormatAt(6)->GetRecordID(), 40);
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        ExpectSameFormat(*read.GetFormatAt(i), *list.GetFormatAt(i));
    }

    CReportColumnFormatList copy;
    copy.AddColumnFormats(5);
    list.CopyTo(copy);
    EXPECT_EQ(Keys(copy), Keys(list));
    EXPECT_TRUE(copy.GetFormatAt(6)->IsDeleted());
    // The copy owns formats of its own. Sharing them would have both lists destroy the same
    // objects.
    EXPECT_NE(copy.GetFormatAt(1), list.GetFormatAt(1));
}

TEST(ReportColumnFormatListWire, GoldenListOfOneFormat) {
    CReportColumnFormatList list;
    list.EnsureSectionFormat(8000);
    CNBReqBuffer buffer;
    list.WriteToReqBuffer(buffer);
    NBWireBuilder expected;
    expected.Long(1).Cat(UnsetFormatBytes(-1, false, 8000, 8000, 0));
    EXPECT_EQ(NBBodyBytes(buffer), expected.Bytes());
    CNBReqBuffer missing;
    // A missing list is written as the count -1 with nothing after it. Reading that back answers
    // false, as the next test shows.
    CItemWithDBRecordIdList::WriteToReqBuffer(nullptr, missing);
    EXPECT_EQ(NBBodyBytes(missing), NBWireBuilder().Long(-1).Bytes());
}

TEST(ReportColumnFormatListWire, BadInputLeavesListEmpty) {
    const NBWireBuilder one = UnsetFormatBytes(5, false, 1000, 1000, 0);
    std::vector<uint8_t> cut = one.Bytes();
    // Three bytes less leave the field id of the one format incomplete.
    cut.resize(cut.size() - 3);
    // The count is checked against what the message can hold. For 0x40000000 formats the byte
    // total does not fit in 32 bits, so a 32-bit product could not be relied on to refuse it.
    const std::pair<const char*, NBWireBuilder> cases[] = {
        {"missing list", NBWireBuilder().Long(-1)},
        {"negative count", NBWireBuilder().Long(-3).Cat(one)},
        {"count beyond message", NBWireBuilder().Long(0x40000000).Cat(one)},
        {"two announced, one sent", NBWireBuilder().Long(2).Cat(one)},
        {"cut format", NBWireBuilder().Long(1).Append(cut)},
    };
    for (const auto& [what, bytes] : cases) {
        CReportColumnFormatList list;
        // Starting with five formats shows that a refused message empties the list and does not
        // leave the old content.
        list.EnsureSectionFormats(0);
        CNBReqBuffer buffer;
        bytes.LoadInto(buffer);
        EXPECT_FALSE(list.ReadFromReqBuffer(buffer)) << what;
        EXPECT_EQ(list.GetCount(), 0u) << what;
    }
}

TEST(ReportSorting, GoldenBytesResetAndRefusal) {
    CReportSorting sorting;
    EXPECT_EQ(sorting.GetPrimaryOrder(), 1);
    sorting.SetPrimaryField(12);
    // Outside the int16 range, so the bytes differ if a field id is ever written as a short.
    sorting.SetSecondaryField(-70000);
    sorting.SetPrimaryOrder(2);
    CNBReqBuffer buffer;
    ASSERT_TRUE(sorting.WriteToReqBuffer(buffer));
    const NBWireBuilder expected = NBWireBuilder().Long(12).Long(-70000).Short(2).Short(1);
    EXPECT_EQ(NBBodyBytes(buffer), expected.Bytes());

    CReportSorting read;
    NBWireBuilder().Long(5).Long(6).Short(2).Short(2).LoadInto(buffer);
    ASSERT_TRUE(read.ReadFromReqBuffer(buffer));
    EXPECT_EQ(read.GetPrimaryField(), 5);
    EXPECT_EQ(read.GetSecondaryField(), 6);
    EXPECT_EQ(read.GetSecondaryOrder(), 2);
    EXPECT_TRUE(read.UsesField(6));
    EXPECT_FALSE(read.UsesField(7));
    auto clone = read.Clone();
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetPrimaryField(), 5);
    EXPECT_EQ(clone->GetSecondaryOrder(), 2);
    read.Reset();
    EXPECT_EQ(read.GetPrimaryField(), 0);
    EXPECT_EQ(read.GetSecondaryField(), 0);
    EXPECT_EQ(read.GetPrimaryOrder(), 1);
    EXPECT_EQ(read.GetSecondaryOrder(), 1);

    CReportSorting kept;
    kept.SetPrimaryField(3);
    // Makes 4 + 4 + 2 + 1 = 11 bytes, one short of a whole sorting. The primary field staying 3
    // shows that nothing was taken from it.
    NBWireBuilder().Long(5).Long(6).Short(2).Byte(0).LoadInto(buffer);
    EXPECT_FALSE(kept.ReadFromReqBuffer(buffer));
    EXPECT_EQ(kept.GetPrimaryField(), 3);
    // The code is accepted but the field stays 3, not 4; the answer 0 does not mean that the
    // sorting changed.
    EXPECT_EQ(kept.SetFieldFromImportCode(NBKindCode("PSRT"), CNBString("4")), 0);
    EXPECT_EQ(kept.SetFieldFromImportCode(NBKindCode("PSRT"), CNBString("")), 3);
    EXPECT_EQ(kept.GetPrimaryField(), 3);
}

TEST(ReportColumnFormatListWire, EveryCutIsRefused) {
    CReportColumnFormatList list;
    list.EnsureSectionFormats(2);
    list.AddColumnFormats(5);
    CNBReqBuffer written;
    list.WriteToReqBuffer(written);
    const std::vector<uint8_t> good = NBBodyBytes(written);
    // Starts at 4 so that the count of eleven formats is whole and the cut falls in or between the
    // formats. A cut exactly on a format boundary must be refused as well, and the full length is
    // left out because it is valid.
    for (size_t n = 4; n < good.size(); ++n) {
        CReportColumnFormatList read;
        CNBReqBuffer buffer;
        NBWireBuilder()
            .Append(std::vector<uint8_t>(good.begin(), good.begin() + n))
            .LoadInto(buffer);
        EXPECT_FALSE(read.ReadFromReqBuffer(buffer)) << n;
        EXPECT_EQ(read.GetCount(), 0u) << n;
    }
}

// An entry is taken as a whole: "B" is 0xB, but seven digits, an inner space, a 0x prefix or a
// sign refuse it. Even "-1" is refused; unset is entered by the marker or an empty text.
TEST(ReportColumnFormatTexts, ColorEntriesReadWholeOrNotAtAll) {
    struct Case {
        const char* text;
        bool accepted;
        int32_t value;
    };
    // "blue" and "purple" are not the names' spelling; "blue" is not taken
    // for the hexadecimal 0xB either.
    const Case cases[] = {
        {"ff0000", true, 0xFF0000},
        {"Red", true, 0xFF0000},
        {"B", true, 0xB},
        {"0", true, 0},
        {"FFFFFF", true, 0xFFFFFF},
        {"<use xsl>", true, -1},
        {"", true, -1},
        {"1000000", false, 0},
        {"purple", false, 0},
        {"blue", false, 0},
        {"12 34", false, 0},
        {"0x12", false, 0},
        {"-1", false, 0},
        {"Purple", true, 0x800080},
        {"ff00zz", false, 0},
    };
    for (const Case& c : cases) {
        // No case yields 12345, so finding it afterwards proves that a refused entry left the
        // value alone.
        int32_t value = 12345;
        EXPECT_EQ(CReportColumnFormat::ReadColorText(CNBString(c.text), value), c.accepted)
            << c.text;
        EXPECT_EQ(value, c.accepted ? c.value : 12345) << c.text;
    }
    // What is read shows again by name when it has one.
    int32_t value = 0;
    ASSERT_TRUE(CReportColumnFormat::ReadColorText(CNBString("ff0000"), value));
    CNBString text;
    CReportColumnFormat::GetColorEntryText(value, text);
    EXPECT_STREQ(text.GetText(), "Red");
    CReportColumnFormat::GetColorEntryText(0x0000B, text);
    EXPECT_STREQ(text.GetText(), "00000B");
    CReportColumnFormat::GetColorEntryText(-1, text);
    EXPECT_STREQ(text.GetText(), "<use xsl>");
}

TEST(ReportColumnFormatTexts, NumbersReadFromTheirLeadingDigitsUnnarrowed) {
    // 65711 comes back whole because as an int16 it would be 175 and pass as a valid size. A sign
    // or leading blank is no digit, so "-5" gives 0 and not unset. Eighteen digits still fit;
    // nineteen give INT64_MAX by their length alone, even for a number that int64 could hold.
    const std::pair<const char*, int64_t> cases[] = {
        {"<use xsl>", -1},
        {"", -1},
        {"12", 12},
        {"12px", 12},
        {"abc", 0},
        {"-5", 0},
        {" 7", 0},
        {"65711", 65711},
        {"999999999999999999", 999999999999999999},
        {"1234567890123456789", INT64_MAX},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(CReportColumnFormat::ReadNumberText(CNBString(text)), value) << text;
    }
}

}  // namespace
