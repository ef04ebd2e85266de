/*
 * Checks the fixed issue field table and the definitions built from it. The first test reads the
 * raw specs; the next two load them into a definition list with AddFixedIssueFieldDefinitions and
 * look fields up by record kind, owner 0 and field id. The last test does the same for link
 * fields, whose owner is the link definition's id. Each test builds its own list, so no state
 * passes between them.
 */
#include "model/fields/fixed_issue_fields.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/fields/field_definition.h"
#include "model/fields/pre7_custom_field.h"

TEST(FixedIssueFieldsTest, TableShape) {
    auto specs = GetFixedIssueFieldSpecs();
    ASSERT_EQ(specs.size(), 48u);
    EXPECT_EQ(specs.front().m_nFieldId, 1);
    EXPECT_STREQ(specs.front().m_pszCode, "DNUM");
    EXPECT_EQ(specs.back().m_nFieldId, 110);
    EXPECT_STREQ(specs.back().m_pszCode, "LNKC");
    std::set<std::string> codes;
    int32_t previous = 0;
    int32_t withoutCode = 0;
    // Starting previous at 0 makes the strict comparison demand positive, ascending ids, which
    // also rules out a repeated id without a separate set.
    for (const CNBFixedFieldSpec& s : specs) {
        EXPECT_GT(s.m_nFieldId, previous);
        previous = s.m_nFieldId;
        // An empty code is allowed and only counted, but a code that exists must have four
        // characters and be unique. The pointer is read without a check, so a spec without a code
        // needs an empty string, not null.
        if (*s.m_pszCode) {
            EXPECT_EQ(std::string(s.m_pszCode).size(), 4u) << s.m_nFieldId;
            EXPECT_TRUE(codes.insert(s.m_pszCode).second) << s.m_pszCode;
        } else {
            ++withoutCode;
        }
    }
    // 45, 86, 88, 89, 90, 91, 92.
    EXPECT_EQ(withoutCode, 7);
}

// The old-format defaults repeat the values the fixed fields carry; the two
// tables are written apart, so each checks the other.
TEST(FixedIssueFieldsTest, AgreesWithTheOldFormatDefaults) {
    CNBFieldDefinitionList list;
    ASSERT_EQ(AddFixedIssueFieldDefinitions(list), 48);
    CPre7NBFieldDefaultList defaults;
    defaults.SetStandardDefaults();
    ASSERT_EQ(defaults.GetCount(), 19);
    for (int32_t i = 1; i <= defaults.GetCount(); ++i) {
        const CPre7NBFieldDefault* d = defaults.GetAt(static_cast<ArrayIndexT>(i));
        const CNBFieldDefinition* f = list.FindField(kRecordKindDefect, 0, d->m_nFieldId);
        // The assertion stops the test here because the following checks dereference f; the
        // message names the field id that is missing from the fixed table.
        ASSERT_NE(f, nullptr) << d->m_nFieldId;
        EXPECT_EQ(f->IsRequired(), d->m_bRequired) << d->m_nFieldId;
        EXPECT_EQ(f->GetAllowDeflt(), d->m_bAllowDefault) << d->m_nFieldId;
        EXPECT_EQ(f->GetDefaultVal(), d->m_nDefaultValue) << d->m_nFieldId;
    }
}

TEST(FixedIssueFieldsTest, DefinitionsBuiltFromTheTable) {
    CNBFieldDefinitionList list;
    AddFixedIssueFieldDefinitions(list);
    // The rows cover the different shapes of an entry: 37 has equal field and web codes, 108 has a
    // field code but no web code, and 45 has neither. Rows 91 and 92 differ in where the label
    // macro stands in the long name, after the text or before it.
    struct Case {
        int16_t id;
        const char* code;
        const char* web;
        const char* name;
        const char* longName;
        int16_t type;
        int32_t opts;
        int32_t att;
    } cases[] = {
        {2, "SUMM", "SUMM", "Summary", "%DFUS_L% Summary", 2, 0, 15},
        {37, "MODD", "MODD", "Date Modified", "%DFUS_L% Date Modified", 4, 3, 2},
        {39, "RBYC", "RBYC", "Company", "%DFUS_L% %FNDB_L% Company", 2, 0, 0},
        {45, "", "", "Has Attachments", "%DFUS_L% Has Attachments", 3, 0, 2},
        {64, "HWSW", "HWSW", "Other Hardware and Software", "%DFUS_L% Other Hardware and Software",
         2, 5, 11},
        {91, "", "", "Total Open", "Total Open %DFUP_L%", 0, 0, 0},
        {92, "", "", "Found", "%DFUP_L% Found", 0, 0, 0},
        {108, "LNKB", "", "Has Broken Links", "%DFUS_L% Has Broken Links", 3, 0, 2},
    };
    for (const Case& c : cases) {
        const CNBFieldDefinition* f = list.FindField(kRecordKindDefect, 0, c.id);
        ASSERT_NE(f, nullptr) << c.id;
        EXPECT_EQ(f->GetFieldCode(), c.code) << c.id;
        EXPECT_EQ(f->GetWebCode(), c.web) << c.id;
        EXPECT_EQ(f->GetShortName(), c.name) << c.id;
        EXPECT_EQ(f->GetLongName(), c.longName) << c.id;
        EXPECT_EQ(f->GetFieldType(), c.type) << c.id;
        EXPECT_EQ(f->GetFieldOpts(), c.opts) << c.id;
        EXPECT_EQ(f->GetAttFlag(), c.att) << c.id;
        EXPECT_EQ(f->GetMaxSize(), -1);
        EXPECT_EQ(f->GetPosition(), -1);
        EXPECT_TRUE(f->IsActive());
        EXPECT_TRUE(f->IsNew());
    }
    bool found = false;
    // The code is given with its percent signs; with strip set they are ignored, so "%LNKP%" finds
    // the field whose code is LNKP.
    EXPECT_EQ(list.FindFieldIdByCode("%LNKP%", true, found), 109);
    EXPECT_TRUE(found);
}

TEST(FixedIssueFieldsTest, LinkDefinitionFields) {
    CNBFieldDefinitionList list;
    // The last argument decides whether the parent and child fields are added to the first two:
    // four fields with true, two with false.
    EXPECT_EQ(AddLinkDefinitionFields(list, 2003, "Duplicate", true), 4);
    EXPECT_EQ(AddLinkDefinitionFields(list, 2004, "Related", false), 2);
    const char* names[] = {"Has A Duplicate Link", "Has A Broken Duplicate Link",
                           "Is A Duplicate Link Parent", "Is A Duplicate Link Child"};
    // Field ids start at 1 within each link definition, so id 3 is compared with names[2], "Is A
    // Duplicate Link Parent".
    for (int16_t id = 1; id <= 4; ++id) {
        // A link field belongs to every kind.
        const CNBFieldDefinition* f = list.FindField(kRecordKindDefect, 2003, id);
        ASSERT_NE(f, nullptr) << id;
        EXPECT_EQ(f->GetEntityType(), kRecordKindLinkField);
        EXPECT_EQ(f->GetShortName(), names[id - 1]);
        EXPECT_EQ(f->GetLongName(), names[id - 1]);
        EXPECT_TRUE(f->GetFieldCode().IsEmpty());
        EXPECT_TRUE(f->GetWebCode().IsEmpty());
        EXPECT_EQ(f->GetFieldType(), kFieldControlCheckBox);
        EXPECT_EQ(f->GetFieldOpts(), 0);
        EXPECT_EQ(f->GetAttFlag(), 2);
        EXPECT_FALSE(f->GetEdtReqDflt());
        EXPECT_FALSE(f->IsRequired());
        EXPECT_TRUE(f->GetAllowDeflt());
        EXPECT_EQ(f->GetDefaultVal(), -1);
        EXPECT_EQ(f->GetMaxSize(), -1);
        EXPECT_EQ(f->GetPosition(), -1);
    }
    // Link definition 2004 was added with false and stops at id 2. Finding nothing here also shows
    // that the fields of 2003 do not answer for another owner.
    EXPECT_EQ(list.FindField(kRecordKindDefect, 2004, 3), nullptr);

    CNBFieldDefinitionList longNamed;
    AddLinkDefinitionFields(longNamed, 2005, std::string(300, 'x').c_str(), false);
    // "Has A ", 300 characters and " Link" would make 311, so the short name has to be cut to 255.
    EXPECT_EQ(longNamed.GetDefinitionAt(1)->GetShortName().GetLength(), 255);
}
