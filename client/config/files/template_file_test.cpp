/*
 * These tests pin down three things: the export and import templates with their cache, the exact
 * bytes of a version 3 template file, and what loading or saving a file does to the cache and the
 * dialog's options. File contents are put together by hand from strings, byte lists and 76-byte
 * records, so the reader is checked against fixed layouts and not just against the writer. Most
 * tests take their issue fields from one small project whose four definitions differ in direction
 * and default bit. The loading tests share a fixture that keeps its options and its two caches
 * from one load to the next, so a test can also see what a load left alone.
 */
#include "client/config/files/template_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/files/mem_file.h"
#include "model/fields/field_definition.h"
#include "model/lookup/nb_lookup.h"
#include "tests/support/temp_folder.h"

namespace {

using Entries = CNBTemplateEntries;

// Issue fields: Summary may go both ways, Notes only out, Owner only in; a
// link field (owner 2001) may be exported.
constexpr int32_t kTplSummary = MakeFieldKey(0, 2);
constexpr int32_t kTplNotes = MakeFieldKey(0, 5);
constexpr int32_t kTplOwner = MakeFieldKey(0, 301);
// In a file the key is stored little-endian: this one appears as 2e 01 d1 07, that is 0x07d1012e,
// with owner 2001 (0x07d1) in the high half and field 302 (0x012e) in the low half.
constexpr int32_t kTplLink = MakeFieldKey(2001, 302);

// The definition list is allocated here, handed to the lookup with true in the constructor and not
// deleted by this struct. The pointer is kept so that a test can add a field or change its flags
// after templates have been built from the project.
struct TemplateProject {
    CNBLookup lookup;
    CNBFieldDefinitionList* definitions = new CNBFieldDefinitionList;

    TemplateProject() {
        // Only the export default bit is set here, so Summary is selected in a default export
        // template and present but unselected in a default import template. The order of these
        // four calls is the order the default entries are expected in.
        Add(0, 2, kFieldAttImport | kFieldAttExport | kFieldAttExportSelected, true);
        Add(0, 5, kFieldAttExport, true);
        Add(0, 301, kFieldAttImport | kFieldAttImportSelected, true);
        Add(2001, 302, kFieldAttExport | kFieldAttExportSelected, true);
        lookup.SetFieldDefinitions(definitions, true);
    }
    // The caption, names and control are the same for each field, since the tests tell fields
    // apart only by key, flags and the active switch.
    CNBFieldDefinition* Add(int32_t owner, int16_t field, int32_t flags, bool active) {
        return definitions->CreateDefinition(kItemKindDefect, owner, field, "F", flags, "F", "F",
                                             "", kFieldControlEdit, kFieldValueText, true, false,
                                             true, -4, 32, field, active);
    }
    // Looks among the issue fields only. Callers use the result without a check, so the key must
    // be one that was added before.
    CNBFieldDefinition* Find(int32_t key) const {
        return definitions->FindFieldByKey(kItemKindDefect, key);
    }
};

// Takes ints so that values above 127, such as 0xff, can be listed without a cast at each use.
// Zero bytes are kept, because the string grows by push_back and not from a C string.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values) {
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

// Binary mode keeps line end bytes as they are on Windows. A file that can't be opened gives an
// empty string.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before a test loads it. An existing file is cut to nothing first.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Leaves the file position at the end of the data. A test can still read the file afterwards,
// because ReadTemplateFile starts from the beginning itself.
std::string MemBytes(CNBMemFile& file) {
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    file.SeekToStart();
    file.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    return bytes;
}

// A 76-byte entry record of an old file: kind, key (as stored), selected.
std::string OldRecord(int32_t kind, int32_t key, int selected) {
    // Bytes 9 to 75 keep the filler 0x5a, so a reader that took a value from the wrong place in
    // the record would get junk and not a harmless zero.
    std::string record(kTemplateOldEntryBytes, '\x5a');
    // Both numbers go in with the lowest byte first, whatever the machine: key 301 (0x12d) becomes
    // 2d 01 00 00, and -1 becomes four ff bytes.
    for (int i = 0; i < 4; ++i) {
        record[i] = static_cast<char>(static_cast<uint32_t>(kind) >> (8 * i));
        record[4 + i] = static_cast<char>(static_cast<uint32_t>(key) >> (8 * i));
    }
    record[8] = static_cast<char>(selected);
    return record;
}

// Copies to std::string so that one comparison covers the number, the wording and the order of the
// messages, and a failure prints them.
std::vector<std::string> Texts(const std::vector<CNBString>& messages) {
    std::vector<std::string> texts;
    for (const CNBString& message : messages) {
        texts.emplace_back(message.GetText());
    }
    return texts;
}

TEST(ImportExportTemplate, DefaultsFollowTheKindAndDirection) {
    TemplateProject project;
    struct DefaultCase {
        int32_t kind;
        int32_t direction;
        Entries entries;
        int emptyColumns;
    };
    // The blank columns of an import template are given as a count and added below: a user import
    // template has 6 named entries and 15 blanks, 21 in all, a customer one 9 and 15, and an issue
    // one 2 and 25.
    const DefaultCase cases[] = {
        {kItemKindUser,
         kTemplateExport,
         {{1, 1}, {3, 1}, {4, 1}, {8, 1}, {9, 1}, {12, 1}, {2, 0}, {10, 0}, {11, 0}},
         0},
        {kItemKindUser, kTemplateImport, {{1, 1}, {3, 1}, {4, 1}, {8, 1}, {9, 1}, {12, 1}}, 15},
        {kItemKindCustomer,
         kTemplateExport,
         {{1, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {12, 1}, {2, 0}, {10, 0}},
         0},
        {kItemKindCustomer,
         kTemplateImport,
         {{1, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {12, 1}},
         15},
        // Issues in list order, selected by the direction's default bit.
        {kItemKindDefect, kTemplateExport, {{kTplSummary, 1}, {kTplNotes, 0}, {kTplLink, 1}}, 0},
        {kItemKindDefect, kTemplateImport, {{kTplSummary, 0}, {kTplOwner, 1}}, 25},
        {kItemKindDefectFilter, kTemplateExport, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}, 0},
    };
    for (const DefaultCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.direction);
        CImportExportTemplate built(c.kind, &project.lookup, c.direction);
        Entries expected = c.entries;
        // A default-made entry is a blank column: key -1, not selected. Blanks come after the
        // named fields, so the order of the whole list is checked too.
        expected.insert(expected.end(), static_cast<size_t>(c.emptyColumns), CNBTemplateEntry{});
        EXPECT_TRUE(built.IsValid());
        EXPECT_EQ(built.GetKind(), c.kind);
        EXPECT_EQ(built.GetEntries(), expected);
    }
    EXPECT_EQ(
        CImportExportTemplate(kItemKindSystem, &project.lookup, kTemplateExport).GetEntryCount(),
        17u);
    // Kinds a direction does not take, and no lookup, stay invalid and empty.
    for (int32_t kind : {kItemKindSystem, kItemKindTask, NBKindCode("zzzz")}) {
        CImportExportTemplate refused(kind, &project.lookup, kTemplateImport);
        EXPECT_FALSE(refused.IsValid());
        EXPECT_EQ(refused.GetEntryCount(), 0u);
    }
    // The two constructors refuse different things: the first call has no lookup to take defaults
    // from, the second is given its entries directly but the list is empty.
    EXPECT_FALSE(CImportExportTemplate(kItemKindUser, nullptr, kTemplateExport).IsValid());
    EXPECT_FALSE(CImportExportTemplate(kItemKindUser, kTemplateExport, Entries{}).IsValid());
}

TEST(ImportExportTemplate, OutOfDateWhenTheIssueFieldsNoLongerMatch) {
    TemplateProject project;
    CImportExportTemplate exported(kItemKindDefect, &project.lookup, kTemplateExport);
    // This list is a snapshot that the test fills again after adding a definition. Without that,
    // IsOutOfDate would not see the new field.
    CNBFieldDefinitionList issueFields;
    CollectIssueFieldDefinitions(&project.lookup, issueFields);
    EXPECT_FALSE(exported.IsOutOfDate(issueFields));
    EXPECT_FALSE(exported.RefreshIfFieldsChanged(&project.lookup));

    // A new exportable field that is not active leaves the template current.
    project.Add(0, 303, kFieldAttExport, false);
    CollectIssueFieldDefinitions(&project.lookup, issueFields);
    EXPECT_FALSE(exported.IsOutOfDate(issueFields));
    // An entry whose field may no longer be exported makes it out of date.
    project.Find(kTplNotes)->SetAttFlag(kFieldAttImport);
    // The list was not collected again, so a flag change must show through it at once. The flag
    // call also has to replace the old bits: had it only added the import bit, Notes would still
    // be exportable and the template current.
    EXPECT_TRUE(exported.IsOutOfDate(issueFields));
    // Puts Notes back, so that field 304 is the only thing that can make the next check true.
    project.Find(kTplNotes)->SetAttFlag(kFieldAttExport);
    // So does a new active one, and an entry of a deleted field.
    project.Add(0, 304, kFieldAttExport, true);
    CollectIssueFieldDefinitions(&project.lookup, issueFields);
    EXPECT_TRUE(exported.IsOutOfDate(issueFields));
    // Summary and Owner are the only importable fields and both are present, so the undefined
    // field 399 alone makes this template out of date. The blank column at the end has no
    // definition either, and must not be what counts.
    CImportExportTemplate withDeleted(
        kItemKindDefect, kTemplateImport,
        Entries{{kTplSummary, 1}, {kTplOwner, 1}, {MakeFieldKey(0, 399), 1}, {}});
    EXPECT_TRUE(withDeleted.IsOutOfDate(issueFields));

    // The rebuild gives the defaults of the fields now defined.
    ASSERT_TRUE(withDeleted.RefreshIfFieldsChanged(&project.lookup));
    // Compared with a newly built template and not with a written list, so the 25 blank columns
    // are covered as well.
    CImportExportTemplate fresh(kItemKindDefect, &project.lookup, kTemplateImport);
    EXPECT_EQ(withDeleted.GetEntries(), fresh.GetEntries());
    EXPECT_TRUE(withDeleted.IsValid());
}

TEST(ImportExportTemplate, ObsoleteFieldsAndTheCache) {
    // Field 10 stands here twice on purpose: only the first entry is dropped, and the later one
    // with the same key stays.
    Entries issue{{10, 1}, {2, 1}, {10, 0}};
    EXPECT_TRUE(RemoveObsoleteTemplateFields(issue, kItemKindDefect));
    EXPECT_EQ(issue, (Entries{{2, 1}, {10, 0}}));
    Entries configs{{18, 1}, {1, 1}};
    EXPECT_TRUE(RemoveObsoleteTemplateFields(configs, kItemKindSystem));
    EXPECT_EQ(configs, (Entries{{1, 1}}));
    // Holds the numbers removed above for issues and configurations. They are ordinary fields for
    // a user, so nothing goes and the result is false.
    Entries users{{10, 1}, {18, 1}};
    EXPECT_FALSE(RemoveObsoleteTemplateFields(users, kItemKindUser));
    EXPECT_EQ(users.size(), 2u);

    CImportExportTemplateList cache;
    auto* first = cache.AddTemplate(
        std::make_unique<CImportExportTemplate>(kItemKindUser, kTemplateExport, Entries{{1, 1}}));
    cache.AddTemplate(std::make_unique<CImportExportTemplate>(kItemKindCustomer, kTemplateExport,
                                                              Entries{{1, 1}}));
    EXPECT_EQ(cache.FindTemplate(kItemKindUser), first);
    // One template a kind: a second replaces the first.
    auto* second = cache.AddTemplate(
        std::make_unique<CImportExportTemplate>(kItemKindUser, kTemplateExport, Entries{{3, 0}}));
    // Two and not three: the user template was replaced in place of being added. From here on only
    // the pointer from the second call is used for that kind.
    EXPECT_EQ(cache.GetCount(), 2);
    EXPECT_EQ(cache.FindTemplate(kItemKindUser), second);
    // An empty list is ignored and the old entries stay, which keeps a cached template from losing
    // its columns.
    second->SetEntries(Entries{});
    EXPECT_EQ(second->GetEntries(), (Entries{{3, 0}}));
}

// Layouts written out by hand: 'dfct' is stored "tcfd" after the header.
const std::string kTplIssueExportV3 =
    std::string("exmp") + Bytes({0, 3}) + "tcfd" + Bytes({3, 0, 0, 0}) +
    Bytes({2, 0, 0, 0, 1, 5, 0, 0, 0, 0, 0x2e, 1, 0xd1, 7, 1}) + Bytes({1, 0, 13, ',', 0, 0});
// The header takes 14 bytes, the entries 3 x 5 and the import options 7, which makes 36. The third
// entry is a blank column, key ff ff ff ff and selected 0. The options are ignore first record 0,
// delimiter 9 (tab), handle quotes 1 and map vertical tab 1, each two bytes long but for the
// delimiter.
const std::string kTplIssueImportV3 =
    std::string("immp") + Bytes({0, 3}) + "tcfd" + Bytes({3, 0, 0, 0}) +
    Bytes({2, 0, 0, 0, 1, 0x2d, 1, 0, 0, 1, 0xff, 0xff, 0xff, 0xff, 0}) +
    Bytes({0, 0, 9, 1, 0, 1, 0});

TEST(TemplateFile, VersionThreeBytesAreWrittenAsLaidOut) {
    const Entries exported{{kTplSummary, 1}, {kTplNotes, 0}, {kTplLink, 1}};
    CImportExportTemplate exportTemplate(kItemKindDefect, kTemplateExport, Entries(exported));
    CNBTemplateFileOptions options;
    options.m_nIncludeHeadings = 1;
    options.m_nExportDelimiter = ',';
    CNBMemFile exportFile;
    ASSERT_TRUE(WriteTemplateFile(exportFile, exportTemplate, options));
    // 14 header bytes, 3 entries of 5 bytes and 6 bytes of export options: 14 + 15 + 6 = 35.
    EXPECT_EQ(MemBytes(exportFile).size(), 35u);
    EXPECT_EQ(MemBytes(exportFile), kTplIssueExportV3);

    const Entries imported{{kTplSummary, 1}, {kTplOwner, 1}, {}};
    CImportExportTemplate importTemplate(kItemKindDefect, kTemplateImport, Entries(imported));
    CNBTemplateFileOptions importOptions;
    importOptions.m_nImportDelimiter = '\t';
    importOptions.m_nHandleQuotes = 1;
    importOptions.m_nMapVerticalTab = 1;
    CNBMemFile importFile;
    ASSERT_TRUE(WriteTemplateFile(importFile, importTemplate, importOptions));
    EXPECT_EQ(MemBytes(importFile).size(), 36u);
    EXPECT_EQ(MemBytes(importFile), kTplIssueImportV3);

    // And read back.
    CNBTemplateFileContents contents;
    CNBTemplateFileOptions read;
    ASSERT_TRUE(ReadTemplateFile(importFile, kTemplateImport, contents, read));
    EXPECT_EQ(contents.m_nKind, kItemKindDefect);
    EXPECT_EQ(contents.m_entries, imported);
    EXPECT_EQ(read, importOptions);
    // The same contents and options are used again, so the entries must be replaced and not
    // appended to the three already read.
    ASSERT_TRUE(ReadTemplateFile(exportFile, kTemplateExport, contents, read));
    EXPECT_EQ(contents.m_entries, exported);
    EXPECT_EQ(read.m_nIncludeHeadings, 1);
    EXPECT_EQ(read.m_nExportDelimiter, ',');
}

class TemplateFileLoad : public testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = m_folder.Path(name);
        WriteBytes(path, bytes);
        return path;
    }
    // Picks the cache by direction, since a cache holds one template a kind and an import template
    // would otherwise push out the export template of that kind.
    CNBTemplateLoadResult Load(const std::string& path, int32_t direction) {
        return LoadTemplateFile(path.c_str(), direction,
                                direction == kTemplateImport ? m_imports : m_exports,
                                &m_project.lookup, m_options);
    }

    NBTempFolder m_folder;
    TemplateProject m_project;
    CImportExportTemplateList m_imports;
    CImportExportTemplateList m_exports;
    // Kept from load to load within a test. Setting a value here first shows whether a file that
    // lacks the option leaves it alone.
    CNBTemplateFileOptions m_options;
};

TEST_F(TemplateFileLoad, OldExportTemplateLosesObsoleteFieldsWithItsMessagesInOrder) {
    // Version 2: headings 1, CR, tab, kind and count big-endian, entries,
    // "Convert EOLs" big-endian.
    const std::string path =
        Write("old.etm", std::string("exmp") + Bytes({0, 2, 0, 1, 13, 9}) + "dfct" +
                             Bytes({0, 0, 0, 3}) + OldRecord(-1, kTplSummary, 1) +
                             OldRecord(-1, 10, 1) + OldRecord(-1, kTplNotes, 0) + Bytes({0, 1}));
    // A cached template of the kind gets the file's entries.
    m_exports.AddTemplate(std::make_unique<CImportExportTemplate>(
        kItemKindDefect, &m_project.lookup, kTemplateExport));
    // The records carry kind -1, so the kind can only come from the "dfct" in the header.
    const CNBTemplateLoadResult loaded = Load(path, kTemplateExport);
    ASSERT_TRUE(loaded.m_strError.IsEmpty()) << loaded.m_strError.GetText();
    ASSERT_EQ(loaded.m_pTemplate, m_exports.FindTemplate(kItemKindDefect));
    // The link field is missing, so the entries were rebuilt.
    EXPECT_TRUE(loaded.m_bRebuilt);
    // Stored as 00 01. Read little-endian by mistake it would be 256, so this also checks the byte
    // order.
    EXPECT_EQ(m_options.m_nIncludeHeadings, 1);
    EXPECT_EQ(m_options.m_nConvertEols, 1);
    EXPECT_EQ(Texts(loaded.m_messages),
              (std::vector<std::string>{
                  path + " contains fields no longer present in Nimbra Pro and have been removed.",
                  path + " is an outdated export template.\r\nPlease re-save to ensure future "
                         "compatibility with later releases of Nimbra Pro.",
                  "Custom fields have been re-ordered, added, removed, or their names have "
                  "changed. Verify the custom fields you want to export are selected and in the "
                  "correct order then re-save."}));

    // Without the link field in play the file's entries stay, less field 10.
    m_project.Find(kTplLink)->SetAttFlag(0);
    // With its flags cleared the link may no longer be exported, so Summary and Notes are again
    // the full set of exportable fields and no rebuild is due. The same file still gives the
    // messages about the removed field and the old version, hence two and not three.
    const CNBTemplateLoadResult again = Load(path, kTemplateExport);
    EXPECT_FALSE(again.m_bRebuilt);
    EXPECT_EQ(again.m_pTemplate->GetEntries(), (Entries{{kTplSummary, 1}, {kTplNotes, 0}}));
    EXPECT_EQ(again.m_messages.size(), 2u);
}

TEST_F(TemplateFileLoad, VersionOneImportTemplateKeepsTheOptionsItLacks) {
    // All three differ from their defaults, so a loader that reset them would be noticed as well
    // as one that read them from beyond the entries.
    m_options.m_nImportDelimiter = ',';
    m_options.m_nHandleQuotes = 1;
    m_options.m_nMapVerticalTab = 1;
    const std::string path = Write(
        "v1.itm", std::string("immp") + Bytes({0, 1, 0, 1, 0, 3}) + OldRecord(kItemKindUser, 1, 1) +
                      OldRecord(-1, -1, 0) + OldRecord(kItemKindUser, 9, 1));
    const CNBTemplateLoadResult loaded = Load(path, kTemplateImport);
    ASSERT_TRUE(loaded.m_strError.IsEmpty());
    ASSERT_NE(loaded.m_pTemplate, nullptr);
    EXPECT_EQ(loaded.m_pTemplate->GetKind(), kItemKindUser);
    // The kind came from the first record. The second, with kind and key -1, stays as a blank
    // column in its place, so field 9 is still the third column.
    EXPECT_EQ(loaded.m_pTemplate->GetEntries(), (Entries{{1, 1}, {}, {9, 1}}));
    EXPECT_EQ(m_options.m_nIgnoreFirstRecord, 1);
    EXPECT_EQ(m_options.m_nImportDelimiter, ',');
    EXPECT_EQ(m_options.m_nHandleQuotes, 1);
    EXPECT_EQ(m_options.m_nMapVerticalTab, 1);
    EXPECT_EQ(
        Texts(loaded.m_messages),
        (std::vector<std::string>{path + " is an outdated import template.\r\nPlease re-save to "
                                         "ensure future compatibility with later releases "
                                         "of Nimbra Pro."}));

    // Version 2 carries the delimiter and both flags, big-endian.
    const std::string second =
        Write("v2.itm", std::string("immp") + Bytes({0, 2, 0, 0, 0, 1}) +
                            OldRecord(kItemKindCustomer, 5, 1) + Bytes({9, 0, 0, 0, 0}));
    ASSERT_NE(Load(second, kTemplateImport).m_pTemplate, nullptr);
    // The five bytes after the record (9, 0 0, 0 0) replace the comma and both flags left over
    // from the version 1 load.
    EXPECT_EQ(m_options.m_nImportDelimiter, 9);
    EXPECT_EQ(m_options.m_nHandleQuotes, 0);
    EXPECT_EQ(m_options.m_nMapVerticalTab, 0);
    EXPECT_NE(m_imports.FindTemplate(kItemKindCustomer), nullptr);
}

TEST_F(TemplateFileLoad, RefusedAndDamagedFilesChangeNothing) {
    // A complete version 3 file of 26 bytes (14 + 5 + 7) that reads without error. Only its kind
    // stands in the way, which is why it is loaded apart from the damaged ones.
    const std::string config = std::string("immp") + Bytes({0, 3}) + "gfcs" + Bytes({1, 0, 0, 0}) +
                               Bytes({1, 0, 0, 0, 1}) + Bytes({0, 0, 9, 0, 0, 0, 0});
    struct RefusalCase {
        const char* name;
        std::string bytes;
        int32_t direction;
        const char* error;  // %s for the path
    };
    // The first file is an import template loaded as an export one. The second has both a wrong
    // signature and version 9, and the signature must be reported first. Three bytes are too few
    // for a header, which gives the message about opening. Of the cut files, "f.etm" lacks the
    // last of 35 bytes and "g.itm" ends one byte into its second entry (14 + 5 + 1 = 20). "e.etm"
    // claims 0x7fffffff entries, "h.itm" 32767 with one record present, and "i.etm" two with one
    // present.
    const RefusalCase cases[] = {
        {"a.etm", std::string("immp") + Bytes({0, 3}), kTemplateExport,
         "Error: %s is not an export template."},
        {"b.etm", std::string("exmq") + Bytes({0, 9}), kTemplateExport,
         "Error: %s is not an export template."},
        {"c.itm", std::string("immp") + Bytes({0, 4}), kTemplateImport,
         "Error: %s is an incorrect import template file version."},
        {"d.etm", std::string("exm"), kTemplateExport,
         "An error occurred while trying to open %s."},
        // Counts the file cannot hold, and files cut short.
        {"e.etm", kTplIssueExportV3.substr(0, 10) + Bytes({0xff, 0xff, 0xff, 0x7f}),
         kTemplateExport, "An error occurred while loading your export template."},
        {"f.etm", kTplIssueExportV3.substr(0, 34), kTemplateExport,
         "An error occurred while loading your export template."},
        {"g.itm", kTplIssueImportV3.substr(0, 20), kTemplateImport,
         "An error occurred while loading your import template."},
        {"h.itm",
         std::string("immp") + Bytes({0, 2, 0, 1, 0x7f, 0xff}) + OldRecord(kItemKindUser, 1, 1),
         kTemplateImport, "An error occurred while loading your import template."},
        {"i.etm",
         std::string("exmp") + Bytes({0, 1, 0, 1, 13, 9}) + "user" + Bytes({0, 0, 0, 2}) +
             OldRecord(-1, 1, 1),
         kTemplateExport, "An error occurred while loading your export template."},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.name, c.bytes);
        CNBString expected(c.error);
        expected.Replace("%s", path.c_str(), 1);
        // Taken anew in each turn, because the options outlive the loop. A value changed by a file
        // that then failed would show up in the comparison below.
        const CNBTemplateFileOptions before = m_options;
        const CNBTemplateLoadResult loaded = Load(path, c.direction);
        EXPECT_STREQ(loaded.m_strError.GetText(), expected.GetText());
        EXPECT_EQ(loaded.m_pTemplate, nullptr);
        EXPECT_EQ(m_options, before);
    }
    EXPECT_EQ(Load(m_folder.Path("missing.etm"), kTemplateExport).m_strError.IsEmpty(), false);

    // Test configurations cannot be imported: the template is discarded.
    const CNBTemplateLoadResult discarded = Load(Write("config.itm", config), kTemplateImport);
    // A discarded template is not an error: the caller tells it by a null template together with
    // an empty error text.
    EXPECT_TRUE(discarded.m_strError.IsEmpty());
    EXPECT_EQ(discarded.m_pTemplate, nullptr);
    // The import cache is shared with the refused ".itm" files above, so this also shows that none
    // of them left a template behind.
    EXPECT_EQ(m_imports.GetCount(), 0);
}

TEST_F(TemplateFileLoad, SavingReplacesTheFileWholeOrLeavesTheOldOne) {
    const std::string path = Write("saved.etm", "old bytes");
    CImportExportTemplate saved(kItemKindUser, &m_project.lookup, kTemplateExport);
    CNBString error;
    ASSERT_TRUE(SaveTemplateFile(path.c_str(), saved, m_options, error));
    // A user export template has nine default entries: 14 header bytes, 9 x 5 for the entries and
    // 6 for the options make 65, with nothing left of the old text.
    EXPECT_EQ(FileBytes(path).size(), 14u + 5u * 9u + 6u);
    const CNBTemplateLoadResult loaded = Load(path, kTemplateExport);
    ASSERT_NE(loaded.m_pTemplate, nullptr);
    EXPECT_EQ(loaded.m_pTemplate->GetEntries(), saved.GetEntries());
    EXPECT_TRUE(loaded.m_messages.empty());

    // The folder doesn't exist, so no file can be created there and the save must fail without
    // making the folder or the file.
    const std::string folderless = m_folder.Path("no-folder/saved.itm");
    CImportExportTemplate imported(kItemKindUser, &m_project.lookup, kTemplateImport);
    EXPECT_FALSE(SaveTemplateFile(folderless.c_str(), imported, m_options, error));
    // The wording follows the direction of the template being saved, not the extension of the
    // path.
    EXPECT_STREQ(error.GetText(), "An error occurred while saving your import template.");
    EXPECT_FALSE(std::filesystem::exists(folderless));
}

}  // namespace
