/*
 * Drives style sheet entries, the lists that own them and the file lookup, and checks the results
 * against bytes, names and paths built by hand. The wire tests write an entry or a list to a
 * request buffer, compare its body with independently assembled bytes, and read such bytes back
 * into fresh or filled objects. The file tests put small sheets into a temporary folder and let an
 * entry find its own report kind and data provider from them. Most tests run a table of cases, and
 * several start a member at a value outside its known codes so that "unchanged" can be told from
 * "set".
 */
#include "model/reports/style_sheet.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"
#include "tests/support/temp_folder.h"

namespace {

// Argument order follows the wire: name, folder, report kind, scope, provider. The caller owns the
// result, so it can go straight into AddSheet, which takes over ownership.
std::unique_ptr<CStyleSheet> Sheet(const char* name, const char* dir, int16_t kind, int16_t scope,
                                   int16_t provider) {
    auto sheet = std::make_unique<CStyleSheet>();
    sheet->SetStyleName(name);
    sheet->SetStyleDir(dir);
    sheet->SetReportKind(kind);
    sheet->SetScope(scope);
    sheet->SetDataProvider(provider);
    return sheet;
}

// Spells out the wire form by hand instead of asking CStyleSheet for it, so a change to the order
// or width of the fields in Members shows up as a byte difference.
NBWireBuilder SheetBytes(const std::string& name, const std::string& dir, int16_t kind,
                         int16_t scope, int16_t provider) {
    NBWireBuilder b;
    b.Text(name).Text(dir).Short(kind).Short(scope).Short(provider);
    return b;
}

// List places are 1-based, hence the loop from 1 up to and including the count.
std::vector<std::string> Names(const CStyleSheetList& list) {
    std::vector<std::string> names;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        names.push_back(Text(list.GetSheetAt(i)->GetStyleName()));
    }
    return names;
}

TEST(StyleSheetWire, EntryIsFiveMembersWithoutRecordPart) {
    auto sheet = Sheet("UserDetailReport.xslt", "/srv/sheets", 1, 2, 1);
    sheet->SetRecordID(44);  // the wire does not carry it
    CNBReqBuffer buffer;
    ASSERT_TRUE(sheet->WriteMembersToReqBuffer(buffer));
    EXPECT_EQ(NBBodyBytes(buffer),
              SheetBytes("UserDetailReport.xslt", "/srv/sheets", 1, 2, 1).Bytes());

    CStyleSheet fresh;
    // A new entry starts with the unknown provider, -1, because 0 already means defects.
    EXPECT_EQ(fresh.GetDataProvider(), -1);
    SheetBytes("a.xslt", "", 4, 3, -1).LoadInto(buffer);
    ASSERT_TRUE(fresh.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(Text(fresh.GetStyleName()), "a.xslt");
    EXPECT_EQ(fresh.GetReportKind(), 4);
    EXPECT_EQ(fresh.GetScope(), 3);
    EXPECT_EQ(fresh.GetDataProvider(), -1);
    // Nothing may be left over: in a list the next entry starts right where this one ends, so a
    // reader that took too little or too much would garble the rest.
    EXPECT_EQ(buffer.GetRemaining(), 0);
}

TEST(StyleSheetWire, ListGoldenBytesAndReadPutsEachAtFront) {
    CTrendStyleSheetList list;
    // Added out of order on purpose, so that the sorting is seen to come from the list and not
    // from the calls.
    list.AddSheet(Sheet("b.xslt", "", 4, 2, -1));
    list.AddSheet(Sheet("a.xslt", "x", 4, 3, -1));
    list.AddSheet(Sheet("C.xslt", "", 4, 2, -1));
    // Sorted by exact name: upper case before lower case.
    ASSERT_EQ(Names(list), (std::vector<std::string>{"C.xslt", "a.xslt", "b.xslt"}));

    CNBReqBuffer buffer;
    ASSERT_TRUE(list.WriteToReqBuffer(buffer));
    NBWireBuilder expected;
    expected.Long(3)
        .Cat(SheetBytes("C.xslt", "", 4, 2, -1))
        .Cat(SheetBytes("a.xslt", "x", 4, 3, -1))
        .Cat(SheetBytes("b.xslt", "", 4, 2, -1));
    EXPECT_EQ(NBBodyBytes(buffer), expected.Bytes());

    CTrendStyleSheetList read;
    // This entry has to be gone after the read, which empties the list before it takes anything
    // in.
    read.AddSheet(Sheet("old.xslt", "", 4, 2, -1));
    buffer.RewindToBody();
    ASSERT_TRUE(read.ReadFromReqBuffer(buffer));
    // Each entry goes to the front: first C, then a C, then b a C. A list that was read is
    // therefore not in name order, unlike the one that was written.
    EXPECT_EQ(Names(read), (std::vector<std::string>{"b.xslt", "a.xslt", "C.xslt"}));
    // The middle entry keeps place 2 in both orders, and it is the one with a folder and a
    // different scope.
    EXPECT_EQ(Text(read.GetSheetAt(2)->GetStyleDir()), "x");
    EXPECT_EQ(read.GetSheetAt(2)->GetScope(), 3);
}

TEST(StyleSheetWire, MissingListIsMinusOneAndReadsAsFalseEmpty) {
    CNBReqBuffer buffer;
    // The static form takes a pointer, so a list that does not exist can still be written. That
    // counts as success and leaves just the count -1.
    ASSERT_TRUE(CStyleSheetList::WriteToReqBuffer(nullptr, buffer));
    EXPECT_EQ(NBBodyBytes(buffer), NBWireBuilder().Long(-1).Bytes());

    CListStyleSheetList list;
    list.AddSheet(Sheet("kept.xslt", "", 3, 2, -1));
    buffer.RewindToBody();
    // A missing list gives the same result as malformed input, false with an empty list, so the
    // return value alone does not tell the two apart.
    EXPECT_FALSE(list.ReadFromReqBuffer(buffer));
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST(StyleSheetWire, BadInputIsRefusedAndLeavesListEmpty) {
    const NBWireBuilder good = SheetBytes("a.xslt", "", 1, 2, 0);
    struct Case {
        const char* what;
        NBWireBuilder bytes;
    };
    std::vector<Case> cases;
    // Of the negative counts only -1 stands for a missing list; -2 is plain bad input, though the
    // outcome is the same.
    cases.push_back({"negative count", NBWireBuilder().Long(-2)});
    // The count has to be weighed against the bytes that remain before entries are read: over two
    // billion entries of at least 14 bytes each cannot follow.
    cases.push_back({"count beyond message", NBWireBuilder().Long(0x7fffffff).Cat(good)});
    // Two entries need at least 2 * 14 = 28 bytes; the two stray bytes after the good entry do not
    // make a second one.
    cases.push_back({"two announced, one sent", NBWireBuilder().Long(2).Cat(good).Raw("\0\0", 2)});
    // After the count come 4 + 4 + 2 + 2 + 2 = 14 bytes, exactly the minimum for one entry. The
    // count 1 is thus plausible, and the refusal has to come from the name length of 1000. The
    // next case does the same with a negative length.
    cases.push_back({"name longer than message",
                     NBWireBuilder().Long(1).Long(1000).Text("").Short(1).Short(2).Short(0)});
    cases.push_back({"negative name count",
                     NBWireBuilder().Long(1).Long(-5).Text("").Short(1).Short(2).Short(0)});
    for (const Case& c : cases) {
        CDetailStyleSheetList list;
        CNBReqBuffer buffer;
        c.bytes.LoadInto(buffer);
        EXPECT_FALSE(list.ReadFromReqBuffer(buffer)) << c.what;
        EXPECT_EQ(list.GetCount(), 0u) << c.what;
    }
}

// The last int16 has only one of its two bytes. The one-letter name makes up for the missing byte,
// so the message still reaches the 14 bytes one entry needs and the count is accepted. The
// provider then reads as 0, not as the -1 a new entry starts with, which shows that the short
// field was really assigned.
TEST(StyleSheetWire, ShortMessageReadsAsZeros) {
    CDetailStyleSheetList list;
    CNBReqBuffer buffer;
    NBWireBuilder().Long(1).Text("a").Text("").Short(1).Short(2).Byte(0).LoadInto(buffer);
    ASSERT_TRUE(list.ReadFromReqBuffer(buffer));
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.FindByPosition(1)->GetDataProvider(), 0);
}

// Each table entry differs from the base in a single member. Only the folder may differ without
// breaking equality, and only because the scope is 2; the two scope 1 checks after the loop show
// the same difference counting.
TEST(StyleSheet, IsSameAsComparesFolderOnlyForScopeOne) {
    const auto base = Sheet("s.xslt", "/a", 1, 2, 0);
    struct Case {
        std::unique_ptr<CStyleSheet> other;
        bool same;
    };
    Case cases[] = {
        {Sheet("s.xslt", "/b", 1, 2, 0), true},   // scope 2: folder ignored
        {Sheet("S.xslt", "/a", 1, 2, 0), false},  // name exact
        {Sheet("s.xslt", "/a", 3, 2, 0), false},  // kind
        {Sheet("s.xslt", "/a", 1, 3, 0), false},  // scope
        {Sheet("s.xslt", "/a", 1, 2, 1), false},  // provider
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base->IsSameAs(*c.other), c.same) << Text(c.other->GetStyleName());
    }
    EXPECT_TRUE(Sheet("s", "/a", 1, 1, 0)->IsSameAs(*Sheet("s", "/a", 1, 1, 0)));
    EXPECT_FALSE(Sheet("s", "/a", 1, 1, 0)->IsSameAs(*Sheet("s", "/b", 1, 1, 0)));

    CDistribStyleSheetList list;
    list.AddSheet(Sheet("s.xslt", "/b", 1, 2, 0));
    // The stored entry has folder "/b" and the base "/a", yet they match, as Contains goes by
    // IsSameAs and scope 2 leaves the folder out.
    EXPECT_TRUE(list.Contains(*base));
    EXPECT_FALSE(list.Contains(*Sheet("s.xslt", "/a", 1, 2, 9)));
    EXPECT_TRUE(list.ContainsName("s.xslt"));
    EXPECT_FALSE(list.ContainsName("S.xslt"));
}

// The order that counts is the fixed order in which names are looked for, not their place in the
// text. With "defect" before "report" the result is still 9, and with "filter" before "defect" it
// is 0. "user" gives way to "filter", "user_group" and "customer". The quotes belong to the name
// sought, so "users" or 'defect' in single quotes finds nothing.
TEST(StyleSheet, DataProviderFromTextFirstNameInOrderWins) {
    struct Case {
        const char* text;
        int16_t provider;
    };
    const Case cases[] = {
        {"<a x=\"workbook\"/><b \"report\"/>", 10},
        {"\"defect\" \"report\"", 9},
        {"\"filter\" \"defect\"", 0},
        {"\"user\" \"filter\"", 8},
        {"\"user\" \"user_group\"", 2},
        {"select=\"user\" and \"customer\"", 4},
        {"\"USER\"", 1},
        {"\"test-config\"", 3},
        {"user customer 'defect' \"users\"", 7},  // nothing quoted exactly: unchanged
    };
    for (const Case& c : cases) {
        CStyleSheet sheet;
        // 7 is none of the provider codes, so finding it afterwards means that nothing was
        // assigned; the expected return value is derived from the same fact.
        sheet.SetDataProvider(7);
        EXPECT_EQ(sheet.SetDataProviderFromText(c.text), c.provider != 7) << c.text;
        EXPECT_EQ(sheet.GetDataProvider(), c.provider) << c.text;
    }
}

// gtest builds a new fixture object for each test, so each one gets its own temporary folder and
// files of the same name cannot meet.
class StyleSheetFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // folder.
        ASSERT_TRUE(m_temp.Ok());
        m_dir = m_temp.Root();
    }
    // Writes in binary mode, so the file has exactly text.size() bytes; the size cap test depends
    // on that. ASSERT_NE needs a function returning void and, when it fails, leaves only this
    // helper.
    void Write(const std::string& name, const std::string& text) {
        const std::string path = m_dir + "/" + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    NBTempFolder m_temp;
    std::string m_dir;
};

TEST_F(StyleSheetFileTest, DetectDataProviderReadsFolderAndName) {
    // Holds two provider names; "customer" is sought ahead of "user", so the provider becomes 4
    // and not 1.
    Write("Cust.xslt", "<xsl:if test=\"@kind='x'\">\"user\" \"customer\"</xsl:if>");
    auto server = Sheet("Cust.xslt", m_dir.c_str(), 1, 2, -1);
    EXPECT_TRUE(server->DetectDataProvider());
    EXPECT_EQ(server->GetDataProvider(), 4);

    // Scope 1: the folder text runs straight into the name.
    auto local = Sheet("Cust.xslt", (m_dir + "/").c_str(), 1, 1, -1);
    EXPECT_TRUE(local->DetectDataProvider());
    EXPECT_EQ(local->GetDataProvider(), 4);

    // Starts with provider 9, to show that a failed read keeps the earlier value instead of
    // resetting it to -1.
    auto missing = Sheet("None.xslt", m_dir.c_str(), 1, 3, 9);
    EXPECT_FALSE(missing->DetectDataProvider());
    EXPECT_EQ(missing->GetDataProvider(), 9);

    auto climbing = Sheet("../Cust.xslt", (m_dir + "/sub").c_str(), 1, 2, 9);
    EXPECT_FALSE(climbing->DetectDataProvider());
    EXPECT_EQ(climbing->GetDataProvider(), 9);
}

TEST(StyleSheet, ReportKindFromTheRootNamesAnywhereInTheText) {
    struct Case {
        const char* text;
        bool found;
        int16_t kind;
    };
    const Case cases[] = {
        {"<xsl:template match=\"/HalvornReport\">", true, 3},
        {"<xsl:template match=\"halvornreport\">", true, 3},
        {"<xsl:template match=\"NimbraData\">", true, 1},
        {"<!-- nimbradata -->", true, 1},
        // Both names: the non-detail one wins.
        {"<x match=\"NimbraData\"/><!-- HalvornReport -->", true, 3},
        {"<x match=\"Nimbra Data\"/><y match=\"Report\"/>", false, 7},
        {"", false, 7},
    };
    for (const Case& c : cases) {
        CStyleSheet sheet;
        // 7 lies outside the report kinds 1 to 4, so a text without either name must leave it
        // standing.
        sheet.SetReportKind(7);
        EXPECT_EQ(sheet.DetectReportKind(c.text), c.found) << c.text;
        EXPECT_EQ(sheet.GetReportKind(), c.kind) << c.text;
    }
}

TEST_F(StyleSheetFileTest, DetectFromFileReadsKindAndDetailProvider) {
    Write("Users.xslt", "<xsl:template match=\"nimbradata\"><a x=\"user\"/></xsl:template>");
    // Gives kind 3, which is not a detail sheet, so the quoted "user" is never looked at and the
    // provider stays -1.
    Write("Both.xslt", "<x match=\"HalvornReport\"/><y match=\"NimbraData\" z=\"user\"/>");
    // Names no known root. An entry that was already a detail sheet stays one and gets provider 4
    // from "customer"; a fresh entry with kind 0 keeps both its kind and -1.
    Write("Plain.xslt", "<x match=\"other\" z=\"customer\"/>");
    struct Case {
        const char* what;
        std::string name;
        std::string dir;
        int16_t scope;
        int16_t kindBefore;
        int16_t kind;
        int16_t provider;
    };
    const std::string dir = m_dir;
    const Case cases[] = {
        {"server folder", "Users.xslt", dir, kStyleScopeServer, 0, 1, 1},
        {"project folder with a trailing separator", "Users.xslt", dir + "/", kStyleScopeProject, 0,
         1, 1},
        {"a local sheet's name is its path", dir + "/Users.xslt", "", kStyleScopeWithData, 0, 1, 1},
        {"both names: no provider sought", "Both.xslt", dir, kStyleScopeServer, 0, 3, -1},
        {"neither name keeps a detail kind, which then seeks a provider", "Plain.xslt", dir,
         kStyleScopeServer, 1, 1, 4},
        {"neither name on a fresh entry", "Plain.xslt", dir, kStyleScopeServer, 0, 0, -1},
        {"a missing file changes nothing", "None.xslt", dir, kStyleScopeServer, 0, 0, -1},
        {"a name climbing out is not read", "../Users.xslt", dir + "/sub", kStyleScopeServer, 0, 0,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sheet = Sheet(c.name.c_str(), c.dir.c_str(), c.kindBefore, c.scope, -1);
        // Returns nothing, so success and failure can be told apart only by the two members
        // checked below.
        sheet->DetectFromFile();
        EXPECT_EQ(sheet->GetReportKind(), c.kind);
        EXPECT_EQ(sheet->GetDataProvider(), c.provider);
    }
}

TEST_F(StyleSheetFileTest, AFileOverTheCapIsUnreadable) {
    // The name first, so that the search ends at once.
    std::string text = "<x match=\"HalvornReport\"/>";
    // Pads to exactly 16 * 1024 * 1024 = 16777216 bytes. That size is still read, while the second
    // file, one space longer, is refused: the limit is inclusive.
    text.resize(static_cast<size_t>(CStyleSheet::kMaxFileBytes), ' ');
    Write("AtCap.xslt", text);
    Write("OverCap.xslt", text + " ");
    auto atCap = Sheet("AtCap.xslt", m_dir.c_str(), 0, kStyleScopeServer, -1);
    atCap->DetectFromFile();
    EXPECT_EQ(atCap->GetReportKind(), 3);

    // Starts as kind 1 although the text would give 3, so a kind still at 1 proves that the file
    // was not used.
    auto over = Sheet("OverCap.xslt", m_dir.c_str(), 1, kStyleScopeServer, -1);
    CNBString read;
    EXPECT_FALSE(over->LoadFileText(read));
    over->DetectFromFile();
    EXPECT_FALSE(over->DetectDataProvider());
    EXPECT_EQ(over->GetReportKind(), 1);
    EXPECT_EQ(over->GetDataProvider(), -1);
    // A folder is no file.
    auto folder = Sheet("", m_dir.c_str(), 0, kStyleScopeServer, -1);
    // With an empty name the path ends at the folder itself, which must count as unreadable and
    // not as an empty text.
    EXPECT_FALSE(folder->LoadFileText(read));
}

TEST(StyleSheetFind, PlainNamesInTheKindsFolderOnly) {
    NBTempFolder temp;
    ASSERT_TRUE(temp.Ok());
    const std::filesystem::path base = temp.Root();
    const std::filesystem::path list = base / "StyleSheets" / "List";
    std::filesystem::create_directories(list);
    std::filesystem::create_directories(base / "StyleSheets" / "Trend");
    std::ofstream(list / "NonDetailReport.xslt") << "<x/>";
    std::ofstream(list / "Other.xslt") << "<x/>";
    // Lies two levels above the List folder, so "../../secret.txt" points at a file that does
    // exist, and the refusal has to come from the name not being plain.
    std::ofstream(base / "secret.txt") << "s";
    // A plain name whose link leads out of the folder: it is refused because of where it resolves
    // to. The Alias link below stays inside the folder and is accepted.
    std::filesystem::create_symlink(base / "secret.txt", list / "Escape.xslt");
    std::filesystem::create_symlink(list / "Other.xslt", list / "Alias.xslt");
    std::filesystem::create_directory(list / "Folder.xslt");

    const struct {
        int16_t kind;
        const char* name;
        const char* found;  // null: refused
    } cases[] = {
        {kStyleReportList, "NonDetailReport.xslt", "NonDetailReport.xslt"},
        {kStyleReportList, "nondetailreport.XSLT", "NonDetailReport.xslt"},
        {kStyleReportList, "Alias.xslt", "Alias.xslt"},
        {kStyleReportTrend, "NonDetailReport.xslt", nullptr},
        {kStyleReportList, "Missing.xslt", nullptr},
        {kStyleReportList, "../../secret.txt", nullptr},
        {kStyleReportList, "..", nullptr},
        {kStyleReportList, ".", nullptr},
        {kStyleReportList, "", nullptr},
        {kStyleReportList, "sub/Other.xslt", nullptr},
        {kStyleReportList, "sub\\Other.xslt", nullptr},
        {kStyleReportList, "Escape.xslt", nullptr},
        {kStyleReportList, "Folder.xslt", nullptr},
        {7, "NonDetailReport.xslt", nullptr},
    };
    for (const auto& c : cases) {
        // Starts with a leftover text, as a refusal must also empty the path and not just return
        // false.
        CNBString path("stale");
        const bool found = NBFindStyleSheetFile(base.c_str(), c.kind, c.name, path);
        EXPECT_EQ(found, c.found != nullptr) << c.name;
        // The path returned carries the spelling found on disk, so "nondetailreport.XSLT" comes
        // back as NonDetailReport.xslt. For Alias.xslt it names the link, not the file the link
        // leads to.
        EXPECT_EQ(Text(path), c.found ? (list / c.found).string() : std::string()) << c.name;
    }
    CNBString none;
    EXPECT_FALSE(NBFindStyleSheetFile(nullptr, kStyleReportList, "Other.xslt", none));
}

TEST(StyleSheetList, KindListsCarryTheirItemKindsAndCopy) {
    CDetailStyleSheetList detail;
    CTrendStyleSheetList trend;
    CDistribStyleSheetList distrib;
    CListStyleSheetList list;
    // Detail and trend lists share one item kind, so the kind alone cannot tell them apart; the
    // C++ type does.
    EXPECT_EQ(detail.GetItemKind(), NBKindCode("styt"));
    EXPECT_EQ(trend.GetItemKind(), NBKindCode("styt"));
    EXPECT_EQ(distrib.GetItemKind(), NBKindCode("styb"));
    EXPECT_EQ(list.GetItemKind(), NBKindCode("styl"));
    EXPECT_EQ(detail.GetOwnerValue(), 0);
    auto empty = distrib.CreateEmptyList();
    // The new list has to be of the same derived type, not a bare CStyleSheetList.
    EXPECT_NE(dynamic_cast<CDistribStyleSheetList*>(empty.get()), nullptr);
    EXPECT_EQ(empty->GetItemKind(), NBKindCode("styb"));

    detail.AddSheet(Sheet("b", "", 1, 2, 0));
    detail.AddSheet(Sheet("a", "", 1, 2, 1));
    CDetailStyleSheetList other;
    // Gives CopyTo an entry to delete, which shows that it replaces the contents and does not add
    // to them.
    other.AddSheet(Sheet("gone", "", 1, 2, 0));
    detail.CopyTo(other);
    EXPECT_EQ(Names(other), (std::vector<std::string>{"a", "b"}));
    // The copies must be separate objects: each list deletes its entries, so a shared one would be
    // deleted twice.
    EXPECT_NE(other.GetSheetAt(1), detail.GetSheetAt(1));
    EXPECT_EQ(other.GetSheetAt(1)->GetDataProvider(), 1);
    EXPECT_EQ(other.FindByName("b"), other.GetSheetAt(2));
    EXPECT_EQ(other.FindByName("B"), nullptr);
    EXPECT_EQ(other.FindByPosition(2), other.GetSheetAt(2));
    EXPECT_EQ(other.FindByPosition(3), nullptr);
}

TEST(StyleSheet, CloneCopyAndSmallOperations) {
    auto sheet = Sheet("n.xslt", "/d", 2, 1, 3);
    auto copy = sheet->CloneSheet();
    ASSERT_NE(copy, nullptr);
    // The scope is 1, so IsSameAs compares the folder too, and this one check covers all five
    // members of the copy.
    EXPECT_TRUE(copy->IsSameAs(*sheet));
    CStyleSheet constructed(*sheet);
    EXPECT_TRUE(constructed.IsSameAs(*sheet));

    CNBString name;
    EXPECT_STREQ(sheet->GetDisplayName(name), "n.xslt");
    // An empty text returns 3 and any other 0, but neither is stored: the name is still "n.xslt"
    // afterwards.
    EXPECT_EQ(sheet->SetFieldFromImportCode(NBKindCode("NAME"), CNBString("")), 3);
    EXPECT_EQ(sheet->SetFieldFromImportCode(NBKindCode("NAME"), CNBString("x")), 0);
    EXPECT_EQ(Text(sheet->GetStyleName()), "n.xslt");

    // Indexed by report kind. 0 and 5 lie just outside the known range 1 to 4 and give an empty
    // text, not null.
    const char* folders[] = {"", "Detail", "Distribution", "List", "Trend", ""};
    for (int16_t kind = 0; kind <= 5; ++kind) {
        EXPECT_STREQ(CStyleSheet::GetKindFolderName(kind), folders[kind]) << kind;
    }
}

}  // namespace
