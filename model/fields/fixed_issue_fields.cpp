/*
 * Turns fixed tables of field descriptions into definitions in a caller's list. The issue-field
 * table can be read as a span, searched by id or added whole, while the link fields come from a
 * small table of name patterns filled in with the link's name. Both adding functions count the
 * definitions CreateDefinition reports as made and carry on past one that it does not. Table rows
 * are filled by position, so the member order of CNBFixedFieldSpec and the columns must change
 * together; swapping two neighbouring bool members would still compile.
 */
#include "model/fields/fixed_issue_fields.h"

#include <array>

#include "common/nb_string.h"
#include "model/fields/field_definition.h"

namespace {

// clang-format off
constexpr std::array<CNBFixedFieldSpec, 48> kFixedIssueFields = {{
    // id  code    name                           long label                      type/opts AttFlag  edt req dfl default
    {1,   "DNUM", "Number",                      nullptr,                        2, 1,  7, false, false, true, -1, false},
    {2,   "SUMM", "Summary",                     nullptr,                        2, 0, 15, true,  true,  false, -4, false},
    {3,   "PROD", "Product",                     nullptr,                        1, 0, 15, true,  false, true,  0, false},
    {4,   "TYPE", "Type",                        nullptr,                        1, 0, 15, true,  true,  true,  0, false},
    {5,   "PRIO", "Priority",                    nullptr,                        1, 0, 15, true,  false, true,  0, false},
    {6,   "STAT", "Status",                      nullptr,                        0, 0,  2, false, false, true, -1, false},
    {8,   "FNDD", "Date Found",                  nullptr,                        4, 0, 15, true,  false, true,  1, false},
    {9,   "FNDB", "Found By",                    nullptr,                        1, 0, 15, true,  true,  true, -2, false},
    {11,  "REPR", "Reproducible",                nullptr,                        1, 0, 15, true,  false, true,  0, false},
    {12,  "FNDV", "Version Found",               nullptr,                        5, 0, 15, true,  false, true,  0, false},
    {13,  "TCFG", "Test Config",                 nullptr,                        1, 0,  2, true,  false, true, -3, false},
    {24,  "COMP", "Component",                   nullptr,                        1, 0, 15, true,  false, true,  0, false},
    {25,  "REFR", "Reference",                   nullptr,                        2, 0, 15, true,  false, false, -4, false},
    {26,  "NUMR", "Number Reported",             nullptr,                        2, 1,  2, false, false, true, -1, false},
    {27,  "ENTD", "Date Entered",                nullptr,                        4, 0, 15, true,  false, true,  1, false},
    {28,  "ENTB", "Entered By",                  nullptr,                        1, 0, 15, true,  true,  true, -2, false},
    {33,  "SEVR", "Severity",                    nullptr,                        1, 0, 15, true,  false, true,  0, false},
    {34,  "WRKH", "Has Workaround",              nullptr,                        3, 0,  2, false, false, true, -1, false},
    {35,  "RELH", "Has Release Notes",           nullptr,                        3, 0,  2, false, false, true, -1, false},
    {37,  "MODD", "Date Modified",               nullptr,                        4, 3,  2, false, false, true, -1, false},
    {39,  "RBYC", "Company",                     "%DFUS_L% %FNDB_L% Company",    2, 0,  0, false, false, false, 0, false},
    {43,  "DISP", "Disposition",                 nullptr,                        1, 0, 15, true,  false, true,  0, false},
    {44,  "FNDG", "Group",                       nullptr,                        0, 0,  2, false, false, true, -1, false},
    {45,  "",     "Has Attachments",             nullptr,                        3, 0,  2, false, false, true, -1, false},
    {50,  "CRED", "Date Created",                nullptr,                        4, 3,  2, false, false, true, -1, false},
    {51,  "CREB", "Created By",                  nullptr,                        1, 0,  2, false, false, true, -1, false},
    {52,  "CREL", "Creation Method",             nullptr,                        0, 0,  2, false, false, true, -1, false},
    {53,  "MODB", "Modified By",                 nullptr,                        0, 0,  2, false, false, true, -1, false},
    {54,  "DESC", "Description",                 nullptr,                        2, 5, 15, true,  false, false, -4, false},
    {55,  "WORK", "Workaround",                  nullptr,                        2, 5, 15, true,  false, false, -4, false},
    {58,  "STEP", "Steps to Reproduce",          nullptr,                        2, 5, 15, true,  false, false, -4, false},
    {64,  "HWSW", "Other Hardware and Software", nullptr,                        2, 5, 11, true,  false, false, -4, false},
    {86,  "",     "User or Customer",            nullptr,                        3, 0,  0, false, false, true, -1, false},
    {88,  "",     "Has SCC Files",               nullptr,                        3, 0,  2, false, false, true, -1, false},
    {89,  "",     "Open Age",                    nullptr,                        0, 0,  0, false, false, true, -1, false},
    {90,  "",     "Hours",                       nullptr,                        0, 0,  0, false, false, true, -1, false},
    {91,  "",     "Total Open",                  "Total Open %DFUP_L%",          0, 0,  0, false, false, true, -1, false},
    {92,  "",     "Found",                       "%DFUP_L% Found",               0, 0,  0, false, false, true, -1, false},
    {100, "DFSA", "State Attribute",             nullptr,                        3, 0,  0, false, false, true, -1, false},
    {101, "DCAT", "Currently Assigned To",       nullptr,                        1, 0,  0, false, false, true, -1, false},
    {102, "DCAB", "Current Assignment By",       nullptr,                        1, 0,  0, false, false, true, -1, false},
    {103, "DCAD", "Current Assignment Date",     nullptr,                        4, 0,  0, false, false, true, -1, false},
    {104, "DCLB", "Closed By",                   nullptr,                        1, 0,  0, false, false, true, -1, false},
    {105, "DCLD", "Closed Date",                 nullptr,                        4, 0,  0, false, false, true, -1, false},
    {107, "LINK", "Has Links",                   nullptr,                        3, 0,  2, false, false, true, -1, true},
    {108, "LNKB", "Has Broken Links",            nullptr,                        3, 0,  2, false, false, true, -1, true},
    {109, "LNKP", "Is A Link Parent",            nullptr,                        3, 0,  2, false, false, true, -1, true},
    {110, "LNKC", "Is A Link Child",             nullptr,                        3, 0,  2, false, false, true, -1, true},
}};
// clang-format on

constexpr int32_t kMaxLinkFieldNameLength = 255;

}  // namespace

// The span views a constant array with static storage, so it and pointers to its rows stay valid
// for the whole run.
std::span<const CNBFixedFieldSpec> GetFixedIssueFieldSpecs() {
    return kFixedIssueFields;
}

// Answers null for an id without a row, such as 7 or 10. The pointer refers to the table itself,
// so the caller must not free it.
const CNBFixedFieldSpec* FindFixedIssueFieldSpec(int32_t fieldId) {
    // Ids have gaps and can't serve as indexes: id 8 sits at index 6. The scan compares ids
    // instead.
    for (const CNBFixedFieldSpec& spec : kFixedIssueFields) {
        if (spec.m_nFieldId == fieldId) {
            return &spec;
        }
    }
    return nullptr;
}

// Goes through the table in order without looking for definitions the list already has. The result
// is 48 when each row is taken, so a smaller number tells the caller that some were not, but not
// which.
int32_t AddFixedIssueFieldDefinitions(CNBFieldDefinitionList& list) {
    int32_t added = 0;
    for (const CNBFixedFieldSpec& spec : kFixedIssueFields) {
        CNBString longName;
        // Field 39 brings its own long name, "%DFUS_L% %FNDB_L% Company". Field 2 has none and
        // gets "%DFUS_L% Summary". The parts between percent signs are passed on as they stand,
        // not replaced here.
        if (spec.m_pszLongName) {
            longName = spec.m_pszLongName;
        } else {
            longName = "%DFUS_L% ";
            longName.Append(spec.m_pszName);
        }
        // The arguments don't follow the table's columns: the attribute flag goes before the
        // names, and type and options come after the web code. Field 107 passes "LINK" as its code
        // but an empty web code; field 2 passes "SUMM" for both.
        if (list.CreateDefinition(kRecordKindDefect, 0, spec.m_nFieldId, spec.m_pszCode,
                                  spec.m_nAttFlag, spec.m_pszName, longName.GetText(),
                                  spec.m_bNoWebCode ? "" : spec.m_pszCode, spec.m_nFieldType,
                                  spec.m_nFieldOpts, spec.m_bEdtReqDflt, spec.m_bRequired,
                                  spec.m_bAllowDeflt, spec.m_nDefaultVal, -1, -1, true)) {
            ++added;
        }
    }
    return added;
}

// The ids 1 to 4 repeat for each link definition and also occur among the issue fields, so the
// record kind and the owner id are what tell these definitions apart.
int32_t AddLinkDefinitionFields(CNBFieldDefinitionList& list, int32_t linkDefinitionId,
                                const char* linkName, bool hasParentAndChild) {
    // Keep the rows in ascending id order with the parent and child rows last, because the loop
    // below stops at the first of them when they are not wanted.
    static constexpr struct {
        int16_t id;
        const char* format;
    } kLinkFields[] = {
        {kLinkFieldHasLink, "Has A %s Link"},
        {kLinkFieldHasBrokenLink, "Has A Broken %s Link"},
        {kLinkFieldIsParent, "Is A %s Link Parent"},
        {kLinkFieldIsChild, "Is A %s Link Child"},
    };
    int32_t added = 0;
    for (const auto& field : kLinkFields) {
        // Without parent and child the loop ends at id 3, so at most two definitions are added.
        if (field.id >= kLinkFieldIsParent && !hasParentAndChild) {
            break;
        }
        CNBString name;
        // The link name is an argument and not part of the format, so a percent sign in it is
        // plain text. A null name becomes an empty one, since %s needs a valid string; a link
        // called "Blocks" gives "Has A Blocks Link".
        name.Format(kMaxLinkFieldNameLength + 1, field.format, linkName ? linkName : "");
        // The longest pattern adds 18 characters around the name, so a link name of up to 237
        // ASCII characters fits whole in each field name. With a longer one the end is cut, which
        // takes the closing words such as "Link Parent" first.
        name.Truncate(kMaxLinkFieldNameLength);
        // The same text serves as short and long name, and both the code and the web code are
        // empty, so these fields can't be told apart by code.
        if (list.CreateDefinition(kRecordKindLinkField, linkDefinitionId, field.id, "",
                                  kFieldAttExport, name.GetText(), name.GetText(), "",
                                  kFieldControlCheckBox, kFieldValueText, false, false, true,
                                  kFieldDefaultNone, -1, -1, true)) {
            ++added;
        }
    }
    return added;
}
