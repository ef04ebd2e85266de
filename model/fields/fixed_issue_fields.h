#pragma once
// The fields every project has: the fixed issue fields and the fields each
// link definition brings. One table serves the project builder and the
// conversions that rebuild a project's definitions.

#include <cstdint>
#include <span>

class CNBFieldDefinitionList;

// One fixed issue field. Every one is of kind 'dfct', owner 0, active, at
// position -1 with no length limit.
struct CNBFixedFieldSpec {
    int16_t m_nFieldId;
    // Empty for the fields without a code.
    const char* m_pszCode;
    const char* m_pszName;
    // Null: "%DFUS_L% " followed by the name.
    const char* m_pszLongName;
    int16_t m_nFieldType;
    int32_t m_nFieldOpts;
    int32_t m_nAttFlag;
    bool m_bEdtReqDflt;
    bool m_bRequired;
    bool m_bAllowDeflt;
    int32_t m_nDefaultVal;
    // The link fields carry their code without a web code.
    bool m_bNoWebCode;
};

// The 48 fixed issue fields in field-id order.
std::span<const CNBFixedFieldSpec> GetFixedIssueFieldSpecs();
const CNBFixedFieldSpec* FindFixedIssueFieldSpec(int32_t fieldId);

// Appends a definition for every fixed issue field; answers how many.
int32_t AddFixedIssueFieldDefinitions(CNBFieldDefinitionList& list);

// Ids of the fields of a link definition.
enum : int16_t {
    kLinkFieldHasLink = 1,
    kLinkFieldHasBrokenLink = 2,
    kLinkFieldIsParent = 3,
    kLinkFieldIsChild = 4,
};

// Appends the check boxes of one link definition (kind 'lfld', the link
// definition's id as owner), named after it: ids 1 and 2, and 3 and 4 when
// its links have a parent and a child. Answers how many.
int32_t AddLinkDefinitionFields(CNBFieldDefinitionList& list, int32_t linkDefinitionId,
                                const char* linkName, bool hasParentAndChild);
