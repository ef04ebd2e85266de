/*
 * Checks the test configuration classes against byte sequences, field tables and HTML text written
 * out by hand. One fully filled configuration and its expected wire bytes feed many of the tests,
 * so a change to the member order has to be made in both builders together. Single objects are
 * tried first (wire form, import codes, field values, summary), then the lists: comparing,
 * sorting, reading back and the names-only form. The tests share no state, because each builds its
 * own objects and buffers.
 */
#include "model/users/system.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/files/mem_file.h"
#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"
#include "model/fields/field_display_name.h"
#include "model/fields/hv_lookup.h"
#include "model/lookup/nb_lookup.h"

namespace {

// A four-letter code packed test-side, first letter most significant.
int32_t LetterCode(const char* letters) {
    // The letters are gathered in an unsigned value, so a high first letter can be shifted to the
    // top without signed overflow; the uint8_t cast keeps a negative char from spreading its sign
    // over the other letters. "NAME" gives 0x4E414D45. The text must hold at least four
    // characters.
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        v = v << 8 | static_cast<uint8_t>(letters[i]);
    }
    return static_cast<int32_t>(v);
}

// Every text distinct, so a member out of place shows in the bytes.
std::unique_ptr<CSystem> FullConfiguration() {
    // Sixteen texts go in through import codes and the rest through setters. The scanner and
    // printer get a model but no flag, a state several tests rely on to tell "model stored" from
    // "device present".
    auto sys = std::make_unique<CSystem>();
    sys->SetRecordID(0x01020304);
    sys->SetModified(true);
    const char* codes[] = {"NAME", "MODL", "BRND", "CPUT", "CPUS", "HDTP", "HDSZ", "RAMS",
                           "ROMS", "OSTP", "OSVR", "VIDC", "CDMD", "SCMD", "MDMD", "PRMD"};
    const char* texts[] = {"Lab 1", "T42",   "Acme", "x86", "300",   "SCSI",    "2048", "64",
                           "1",     "Linux", "6.1",  "VGA", "CD-40", "Flatbed", "V.90", "Laser"};
    // Codes and texts pair up by position and the loop runs to the length of codes, so a new code
    // needs its text at the same index. The answer 0 is expected for each because none of the
    // texts is empty.
    for (size_t i = 0; i < std::size(codes); ++i) {
        EXPECT_EQ(sys->SetFieldFromImportCode(LetterCode(codes[i]), texts[i]), 0) << codes[i];
    }
    sys->SetLocation("Room 7");
    sys->SetOtherHardware("Dongle");
    sys->SetMultipleMonitors(true);
    sys->SetHasDevice(CSystem::kCdRom, true);
    sys->SetHasDevice(CSystem::kModem, true);
    return sys;
}

// Spelled out by hand in wire order, which differs from both the field numbers and the import
// order. Reading and writing share one Members template, so a round trip alone would still succeed
// with two members swapped; only fixed bytes like these reveal it.
std::vector<uint8_t> FullConfigurationBytes() {
    NBWireBuilder b;
    // The first flag of the record part goes with the SetModified(true) in FullConfiguration.
    b.RecordPart(0x01020304, true, false).Text("Lab 1");
    b.Text("Room 7").Text("T42").Text("Acme").Text("x86").Text("300").Text("SCSI").Text("2048");
    b.Text("64").Text("1").Text("Linux").Text("6.1").Text("VGA");
    b.Byte(1);                  // multiple monitors
    b.Byte(1).Text("CD-40");    // CD-ROM
    b.Byte(0).Text("Flatbed");  // scanner
    b.Byte(1).Text("V.90");     // modem
    b.Byte(0).Text("Laser");    // printer
    b.Text("Dongle");
    return b.Bytes();
}

// Writing, reading and cloning are each held against the same fixed bytes. Comparing the rewritten
// bytes covers the members of the wire form at once, without a getter for each.
TEST(CSystemTest, WireFormMatchesFieldOrder) {
    std::unique_ptr<CSystem> sys = FullConfiguration();
    CNBReqBuffer buffer;
    ASSERT_TRUE(sys->WriteMembersToReqBuffer(buffer));
    EXPECT_EQ(NBBodyBytes(buffer), FullConfigurationBytes());

    CSystem read;
    NBWireBuilder golden;
    // The reader is fed the hand-built bytes and not the writer's output, so an error made in the
    // same way on both sides cannot cancel out.
    golden.Append(FullConfigurationBytes()).LoadInto(buffer);
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    CNBReqBuffer again;
    read.WriteMembersToReqBuffer(again);
    EXPECT_EQ(NBBodyBytes(again), FullConfigurationBytes());
    EXPECT_EQ(Text(read.GetLocation()), "Room 7");
    // A flag of 0 does not drop the model that follows it: the text is still sent, read and kept.
    EXPECT_FALSE(read.HasDevice(CSystem::kPrinter));
    EXPECT_EQ(Text(read.GetDeviceModel(CSystem::kPrinter)), "Laser");

    std::unique_ptr<CItemToZaziz> clone = sys->Clone();
    ASSERT_NE(clone, nullptr);
    CNBReqBuffer cloned;
    clone->WriteMembersToReqBuffer(cloned);
    EXPECT_EQ(NBBodyBytes(cloned), FullConfigurationBytes());
}

TEST(CSystemTest, BaseFormIsRecordPartAndName) {
    CSystemBase base;
    base.SetRecordID(9);
    base.SetName("Bench");
    CNBReqBuffer buffer;
    base.WriteMembersToReqBuffer(buffer);
    NBWireBuilder b;
    b.RecordPart(9).Text("Bench");
    EXPECT_EQ(NBBodyBytes(buffer), b.Bytes());
}

TEST(CSystemTest, BaseCopyAndDifference) {
    CSystemBase base;
    base.SetRecordID(9);
    base.SetName("Bench");
    std::unique_ptr<CSystemBase> copy = base.CreateCopy();
    EXPECT_FALSE(base.DiffersFrom(*copy));
    // The name comparison respects case, unlike the sorting of the lists. The name is then put
    // back before the id changes, so that each difference is tested alone.
    copy->SetName("bench");
    EXPECT_TRUE(base.DiffersFrom(*copy));
    copy->SetName("Bench");
    copy->SetRecordID(10);
    EXPECT_TRUE(base.DiffersFrom(*copy));
    CNBString name;
    EXPECT_STREQ(base.GetDisplayName(name), "Bench");
}

TEST(CSystemTest, ImportCodes) {
    struct Case {
        const char* code;
        const char* text;
        int32_t answer;
        bool printer;
    } cases[] = {
        {"PRCK", "1", 0, true},   {"PRCK", "10", 0, true}, {"PRCK", "0", 0, false},
        {"PRCK", "x1", 0, false}, {"PRCK", "", 3, false},
    };
    for (const Case& c : cases) {
        CSystem sys;
        // The flag starts as the opposite of the expected value, so the import has to change it;
        // otherwise the false cases would pass on a new object that was never touched. The empty
        // text answers 3 and still clears the flag.
        sys.SetHasDevice(CSystem::kPrinter, !c.printer);
        EXPECT_EQ(sys.SetFieldFromImportCode(LetterCode(c.code), c.text), c.answer) << c.text;
        EXPECT_EQ(sys.HasDevice(CSystem::kPrinter), c.printer) << c.text;
    }

    CSystem sys;
    EXPECT_EQ(sys.SetFieldFromImportCode(LetterCode("MMON"), "1"), 0);
    EXPECT_TRUE(sys.HasMultipleMonitors());
    EXPECT_EQ(sys.SetFieldFromImportCode(LetterCode("HWSW"), "Tape"), 0);
    EXPECT_EQ(Text(sys.GetOtherHardware()), "Tape");
    // An empty text still sets the value.
    EXPECT_EQ(sys.SetFieldFromImportCode(LetterCode("NAME"), "Old"), 0);
    EXPECT_EQ(sys.SetFieldFromImportCode(LetterCode("NAME"), ""), 3);
    EXPECT_TRUE(sys.GetName().IsEmpty());
    // The location has a setter but is not reached by this code; an unknown code answers 1.
    EXPECT_EQ(sys.SetFieldFromImportCode(LetterCode("LOCN"), "x"), 1);
    EXPECT_EQ(sys.SetFieldFromImportCode(LetterCode("UNAM"), "x"), 1);
}

// The expected texts are indexed by field number, with null at 0 and 13. Brand is field 2 and
// model field 3, while the import list names the model first, so a mix-up between the two
// numberings shows here.
TEST(CSystemTest, ImportCodesReachTheirFieldNumbers) {
    std::unique_ptr<CSystem> sys = FullConfiguration();
    const char* byField[] = {nullptr, "Lab 1", "Acme",  "T42",     "x86",  "300",
                             "Linux", "6.1",   "64",    "1",       "SCSI", "2048",
                             "VGA",   nullptr, "CD-40", "Flatbed", "V.90", "Laser"};
    for (int32_t field = 1; field <= 17; ++field) {
        // Field 13 is a flag without a text member, so GetFieldText answers null for it and the
        // assertion below would stop the test.
        if (field == 13) {
            continue;
        }
        ASSERT_NE(sys->GetFieldText(field), nullptr) << field;
        EXPECT_EQ(Text(*sys->GetFieldText(field)), byField[field]) << field;
    }
}

TEST(CSystemTest, FieldValuesAndListCells) {
    std::unique_ptr<CSystem> sys = FullConfiguration();
    CNBFieldValue value;
    int32_t kind = 0;

    // The printer is absent: no value, yet the list cell shows its model.
    value.m_strText.Assign("stale");
    // The call succeeds although there is no value to give, so it must also empty the text left
    // from earlier use; a caller that reuses one value object would otherwise show the previous
    // field's text.
    ASSERT_TRUE(sys->GetFieldValue(17, value, kind, nullptr));
    EXPECT_TRUE(value.m_strText.IsEmpty());
    EXPECT_EQ(kind, kValueKindText);
    CNBReqBuffer cell;
    int32_t cellKind = 0;
    ASSERT_TRUE(sys->WriteFieldValueToReqBuffer(17, cell, cellKind, nullptr, 0));
    EXPECT_EQ(NBBodyBytes(cell), NBWireBuilder().Byte(1).Text("Laser").Bytes());

    ASSERT_TRUE(sys->GetFieldValue(16, value, kind, nullptr));
    EXPECT_EQ(Text(value.m_strText), "V.90");
    ASSERT_TRUE(sys->GetFieldValue(13, value, kind, nullptr));
    EXPECT_EQ(value.m_nValue, 1);
    EXPECT_EQ(kind, kValueKindYesNo);
    ASSERT_TRUE(sys->GetFieldValue(8, value, kind, nullptr));
    EXPECT_EQ(kind, kValueKindMemorySize);
    // 18 and 0 lie just outside the two ends of the field range.
    EXPECT_FALSE(sys->GetFieldValue(18, value, kind, nullptr));
    EXPECT_FALSE(sys->GetFieldValue(0, value, kind, nullptr));

    struct Case {
        int32_t field;
        int32_t width;
        std::vector<uint8_t> bytes;
        bool written;
    } cases[] = {
        {13, 0, NBWireBuilder().Long(1).Bytes(), true},
        {3, 0, NBWireBuilder().Byte(1).Text("T42").Bytes(), true},
        {18, 0, NBWireBuilder().Byte(0).Bytes(), false},
    };
    // Field 13 is sent as a bare int32 with no leading byte, unlike the texts. An unknown field
    // returns false but still writes a 0 byte, so the buffer is not left empty.
    for (const Case& c : cases) {
        CNBReqBuffer b;
        EXPECT_EQ(sys->WriteFieldValueToReqBuffer(c.field, b, cellKind, nullptr, c.width),
                  c.written);
        EXPECT_EQ(NBBodyBytes(b), c.bytes) << c.field;
    }
}

TEST(CSystemTest, LongCellTextIsCutToTheWidth) {
    CSystem sys;
    // Width 10 keeps 10 - 3 = 7 bytes, "Ultra W", and adds the dots; width 16 keeps 13. At 17 the
    // text fits exactly and stays whole. Widths of 3 or less never cut, since the dots alone would
    // fill them.
    sys.SetFieldFromImportCode(LetterCode("HDTP"), "Ultra Wide SCSI-3");  // 17 characters
    struct Case {
        int32_t width;
        std::string sent;
    } cases[] = {
        {10, "Ultra W..."},       {3, "Ultra Wide SCSI-3"}, {17, "Ultra Wide SCSI-3"},
        {16, "Ultra Wide SC..."}, {0, "Ultra Wide SCSI-3"},
    };
    for (const Case& c : cases) {
        CNBReqBuffer b;
        int32_t kind = 0;
        ASSERT_TRUE(sys.WriteFieldValueToReqBuffer(10, b, kind, nullptr, c.width));
        EXPECT_EQ(NBBodyBytes(b), NBWireBuilder().Byte(1).Text(c.sent).Bytes()) << c.width;
    }
}

TEST(CSystemTest, WidthsAndKinds) {
    EXPECT_EQ(CSystem::GetFieldMaxLength(1), 32);
    EXPECT_EQ(CSystem::GetFieldMaxLength(2), 128);
    EXPECT_EQ(CSystem::GetFieldMaxLength(11), 128);
    EXPECT_EQ(CSystem::GetFieldMaxLength(13), 4);
    // Numbers outside the table get width 0 but the text kind, so the two functions do not signal
    // an unknown field in the same way.
    EXPECT_EQ(CSystem::GetFieldMaxLength(0), 0);
    EXPECT_EQ(CSystem::GetFieldMaxLength(18), 0);
    EXPECT_EQ(CSystem::GetFieldValueKind(5), kValueKindCpuSpeed);
    EXPECT_EQ(CSystem::GetFieldValueKind(9), kValueKindMemorySize);
    EXPECT_EQ(CSystem::GetFieldValueKind(99), kValueKindText);
}

TEST(CSystemTest, FieldGroupsAndValidation) {
    std::unique_ptr<CSystem> sys = FullConfiguration();
    // Group 2 clears the device flags only: the model texts stay, and the monitor flag waits for
    // group 1.
    sys->ClearFieldGroup(2);
    EXPECT_TRUE(sys->HasMultipleMonitors());
    EXPECT_FALSE(sys->HasDevice(CSystem::kCdRom));
    EXPECT_FALSE(sys->HasDevice(CSystem::kModem));
    EXPECT_EQ(Text(sys->GetDeviceModel(CSystem::kModem)), "V.90");
    sys->ClearFieldGroup(1);
    EXPECT_FALSE(sys->HasMultipleMonitors());

    CNBString message;
    EXPECT_TRUE(sys->Validate(message, 0, 0, 0));
    EXPECT_TRUE(message.IsEmpty());
    CSystem unnamed;
    EXPECT_FALSE(unnamed.Validate(message, 0, 0, 0));
    EXPECT_EQ(Text(message),
              "Please enter a unique name for this test configuration to distinguish it from "
              "other configurations.");
}

// Returns a bare pointer that the caller must hand on at once, either to a unique_ptr or to a
// list's AddItem.
CSystem* Config(int32_t id, const char* name) {
    auto* sys = new CSystem;
    sys->SetRecordID(id);
    sys->SetName(name);
    return sys;
}

TEST(CSystemListTest, CompareByField) {
    std::unique_ptr<CSystem> a(Config(1, "alpha"));
    std::unique_ptr<CSystem> b(Config(2, "Beta"));
    CSystemList list;
    struct Case {
        int32_t field;
        const char* textA;
        const char* textB;
        int32_t result;
    } texts[] = {
        {8, "64", "512", -1}, {8, "", "64", -1},      {8, "512", "512", 0}, {5, "1000", "900", 1},
        {11, "", "", 0},      {2, "acme", "ACME", 0}, {2, "b", "A", 1},     {12, "", "x", -1},
    };
    // Sizes and speeds compare as numbers: 64 comes before 512 and 900 before 1000, where a text
    // comparison would reverse both. An empty text comes before a filled one, and other texts
    // ignore case. The results are exactly -1, 0 or 1.
    for (const Case& c : texts) {
        a->GetFieldText(c.field)->Assign(c.textA);
        b->GetFieldText(c.field)->Assign(c.textB);
        EXPECT_EQ(list.CompareItemsByField(c.field, a.get(), b.get()), c.result)
            << c.field << " " << c.textA << " " << c.textB;
    }
    // The loop above leaves field 1 alone, so the names are still "alpha" and "Beta". By byte
    // value "B" would come before "a"; -1 shows that case is ignored.
    EXPECT_EQ(list.CompareItemsByField(1, a.get(), b.get()), -1);
    EXPECT_EQ(list.CompareItemsByField(99, a.get(), b.get()), 0);

    // Flags: unset before set, two unset equal.
    EXPECT_EQ(list.CompareItemsByField(13, a.get(), b.get()), 0);
    b->SetMultipleMonitors(true);
    EXPECT_EQ(list.CompareItemsByField(13, a.get(), b.get()), -1);
    EXPECT_EQ(list.CompareItemsByField(13, b.get(), a.get()), 1);

    // Devices: models only when both are present.
    a->SetDeviceModel(CSystem::kScanner, "Zeta");
    b->SetDeviceModel(CSystem::kScanner, "Alpha");
    // With both scanners absent the stored models "Zeta" and "Alpha" play no part. Once only one
    // is present, the absent one sorts first.
    EXPECT_EQ(list.CompareItemsByField(15, a.get(), b.get()), 0);
    a->SetHasDevice(CSystem::kScanner, true);
    EXPECT_EQ(list.CompareItemsByField(15, a.get(), b.get()), 1);
    EXPECT_EQ(list.CompareItemsByField(15, b.get(), a.get()), -1);
    b->SetHasDevice(CSystem::kScanner, true);
    EXPECT_EQ(list.CompareItemsByField(15, a.get(), b.get()), 1);
}

TEST(CSystemListTest, SortsByNameWithoutCase) {
    CSystemList list(7);
    list.AddItem(Config(1, "delta"));
    list.AddItem(Config(2, "Alpha"));
    list.AddItem(Config(3, "charlie"));
    list.AddItem(Config(4, "Bravo"));
    std::string order;
    // List positions start at 1, so the loop runs up to and including the count.
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        order += Text(list.GetRecordAt<CSystem>(i)->GetName()) + " ";
    }
    EXPECT_EQ(order, "Alpha Bravo charlie delta ");
    EXPECT_EQ(CSystem::CompareByName(nullptr, list.GetRecordAt<CSystem>(1)), -1);
    EXPECT_EQ(CSystem::CompareByName(nullptr, nullptr), 0);
    // The empty list takes over the item kind and the owner value, but none of the items.
    std::unique_ptr<CItemToZazizList> empty = list.CreateEmptyList();
    EXPECT_EQ(empty->GetItemKind(), kItemKindSystem);
    EXPECT_EQ(empty->GetOwnerValue(), 7);
    EXPECT_EQ(empty->GetCount(), 0u);
}

TEST(CSystemListTest, RoundTripThroughTheListForm) {
    CSystemList list(5);
    list.AddItem(FullConfiguration().release());
    list.AddItem(Config(8, "Aardvark"));
    CNBReqBuffer buffer;
    ASSERT_TRUE(list.WriteToReqBuffer(buffer));
    // Reading has to start at the body again after the write.
    buffer.RewindToBody();
    CSystemList read;
    ASSERT_TRUE(read.ReadFromReqBuffer(buffer));
    ASSERT_EQ(read.GetCount(), 2u);
    // The reading list was built with owner value 0, so the 5 can only have come from the buffer.
    EXPECT_EQ(read.GetOwnerValue(), 5);
    EXPECT_EQ(Text(read.GetRecordAt<CSystem>(1)->GetName()), "Aardvark");
    CNBReqBuffer again;
    read.GetRecordAt<CSystem>(2)->WriteMembersToReqBuffer(again);
    EXPECT_EQ(NBBodyBytes(again), FullConfigurationBytes());
}

TEST(CSystemListTest, RefusesCountsTheMessageCannotHold) {
    // One configuration's worth of bytes under a count of two, and a negative count.
    std::vector<uint8_t> header = NBWireBuilder()
                                      .Short(1)
                                      .Long(1)
                                      .Long(-1)
                                      .Long(0)
                                      .Long(kItemKindSystem)
                                      .Byte(1)
                                      .Short(0)
                                      .Bytes();
    // With R bytes for a record part, an item takes at least R + 77 bytes and the configuration
    // below R + 150. Two items need 2R + 154, so even two empty ones would not fit. The largest
    // count would also overflow int32 if multiplied by the item size.
    for (int32_t count : {2, -5, 0x7FFFFFFF}) {
        NBWireBuilder b;
        b.Long(count).Append(header).Append(FullConfigurationBytes());
        CNBReqBuffer buffer;
        b.LoadInto(buffer);
        CSystemList list;
        EXPECT_FALSE(list.ReadFromReqBuffer(buffer)) << count;
        EXPECT_EQ(list.GetCount(), 0u);
    }
}

TEST(CSystemListTest, BaseListFormCarriesNamesOnly) {
    CSystemList list(42);
    list.SetSecondarySortField(3);
    list.SetSecondarySortDirection(2);
    list.AddItem(Config(2, "Beta"));
    list.AddItem(FullConfiguration().release());
    CNBReqBuffer buffer;
    ASSERT_TRUE(CSystemList::WriteAsBaseList(&list, buffer));
    NBWireBuilder b;
    // Distinct settings tell the header's places apart: 3 is the secondary sort field, 42 the
    // owner value and the closing 2 the secondary direction.
    b.Long(2).Short(1).Long(1).Long(3).Long(42).Long(LetterCode("scfb")).Byte(1).Short(2);
    b.RecordPart(2).Text("Beta");
    b.RecordPart(0x01020304, true, false).Text("Lab 1");
    EXPECT_EQ(NBBodyBytes(buffer), b.Bytes());
    // The base kind appears only in the bytes; the list itself keeps its own kind.
    EXPECT_EQ(list.GetItemKind(), kItemKindSystem);

    buffer.RewindToBody();
    CSystemBaseList bases;
    ASSERT_TRUE(bases.ReadFromReqBuffer(buffer));
    EXPECT_EQ(bases.GetItemKind(), kItemKindSystemBase);
    ASSERT_EQ(bases.GetCount(), 2u);
    EXPECT_EQ(Text(bases.GetRecordAt<CSystemBase>(2)->GetName()), "Lab 1");

    CNBReqBuffer missing;
    CSystemList::WriteAsBaseList(nullptr, missing);
    EXPECT_EQ(NBBodyBytes(missing), NBWireBuilder().Long(-1).Bytes());
    missing.RewindToBody();
    CSystemBaseList none;
    // A count of -1 stands for a missing list, and reading it reports false instead of giving an
    // empty list.
    EXPECT_FALSE(none.ReadFromReqBuffer(missing));
}

// A lookup whose label macros come from its label list, as the project
// lookup's do.
class CLabelLookup : public CNBLookup {
public:
    void ReplaceLabelMacros(CNBString& text) const override {
        CFieldDisplayNameLookupList tokens;
        ::BuildFieldLabelTokens(GetLabels(), tokens);
        tokens.ReplaceTokens(text);
    }
};

std::string Summary(const CSystem& sys, CHVLookup* lookup) {
    CNBMemFile file;
    file.OpenCreate();
    sys.WriteHTMLSummary(&file, lookup, 0, nullptr);
    // The length is passed explicitly because file bytes need no terminating zero, and the text is
    // copied out before the file goes out of scope.
    return std::string(reinterpret_cast<const char*>(file.GetBytes()),
                       static_cast<size_t>(file.GetLength()));
}

TEST(CSystemTest, HtmlSummary) {
    std::unique_ptr<CSystem> sys = FullConfiguration();
    // Markup in a value, and in a label below, shows that both are escaped. The %s in the label
    // must come out unchanged, so label texts may not be used as format strings.
    sys->SetFieldFromImportCode(LetterCode("OSVR"), "<script>");
    CLabelLookup lookup;
    auto labels = std::make_unique<CFieldDisplayNameList>();
    labels->AddLabel(24700, "Oui");
    labels->AddLabel(24702, "Rien");
    labels->AddLabel(26027, "Extras <b>%s</b>");
    lookup.SetLabels(labels.release(), true);

    // The absent printer and scanner show the word for none although their models are stored. CPU
    // speed, RAM and ROM get a unit, the hard disk size does not, and the location is left out.
    const std::string expected =
        "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=4 WIDTH=100%>\n"
        "<TR BGCOLOR=#FFFFFF><TD COLSPAN=2><B>Name:</B> Lab 1</TD>"
        "</TR>\n<TR BGCOLOR=#FFFFFF><TD><B>Model:</B> T42</TD><TD><B>Brand:</B> Acme</TD>"
        "</TR>\n<TR BGCOLOR=#FFFFFF><TD><B>Operating System:</B> Linux</TD>"
        "<TD><B>Version:</B> &lt;script&gt;</TD>"
        "</TR>\n<TR BGCOLOR=#FFFFFF><TD><B>CPU Type:</B> x86</TD>"
        "<TD><B>CPU Speed:</B> 300MHz</TD>"
        "</TR>\n<TR BGCOLOR=#FFFFFF><TD><B>RAM:</B> 64MB</TD><TD><B>ROM:</B> 1MB</TD>"
        "</TR>\n<TR BGCOLOR=#FFFFFF><TD><B>Video Controller:</B> VGA</TD>"
        "<TD><B>Multiple Monitors:</B> Oui</TD>"
        "</TR>\n<TR BGCOLOR=#FFFFFF><TD><B>Hard Disk Type:</B> SCSI</TD>"
        "<TD><B>Hard Disk Size:</B> 2048</TD>"
        "</TR>\n<TR BGCOLOR=#FFFFFF><TD><B>CD-ROM:</B> CD-40</TD><TD><B>Printer:</B> Rien</TD>"
        "</TR>\n<TR BGCOLOR=#FFFFFF><TD><B>Modem:</B> V.90</TD><TD><B>Scanner:</B> Rien</TD>"
        "</TR>\n<TR BGCOLOR=#FFFFFF>"
        "<TD COLSPAN=2><B>Extras &lt;b&gt;%s&lt;/b&gt;:</B> Dongle</TD></TR>\n"
        "<TR BGCOLOR=#FFFFFF><TD WIDTH=200>&nbsp;</TD><TD WIDTH=200>&nbsp;</TD></TR>"
        "</TABLE>\n";
    EXPECT_EQ(Summary(*sys, &lookup), expected);

    // Without the project's words the new project's texts stand in.
    CLabelLookup bare;
    // Switched off so that the word for no is tried too; the full text above covers only yes.
    sys->SetMultipleMonitors(false);
    const std::string plain = Summary(*sys, &bare);
    EXPECT_NE(plain.find("<TD><B>Multiple Monitors:</B> No</TD>"), std::string::npos);
    EXPECT_NE(plain.find("<TD><B>Printer:</B> None</TD>"), std::string::npos);

    EXPECT_EQ(Summary(*sys, nullptr), "");
    // Only a project lookup has the words a summary needs.
    CHVLookup base;
    EXPECT_EQ(Summary(*sys, &base), "");
    // There is no result to compare here: the call only has to return with no file to write to.
    sys->WriteHTMLSummary(nullptr, &lookup, 0, nullptr);
}

}  // namespace
