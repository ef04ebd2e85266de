#pragma once
// Shared by the two sources of the issue restrictions (defect_restrictions.cpp:
// kinds, costs, attributes and descriptions; defect_restrictions_eval.cpp:
// evaluation). Not for callers.

#include <cstdint>

class CHVLookup;
class CNBFieldDefinition;
class CNBLookup;

namespace nb_defect_restriction_internal {

// Own issue fields by number.
enum : int32_t {
    kFieldNumber = 1,
    kFieldProduct = 3,
    kFieldType = 4,
    kFieldPriority = 5,
    kFieldStatus = 6,
    kFieldDateFound = 8,
    kFieldFoundBy = 9,
    kFieldReproducible = 11,
    kFieldVersionFound = 12,
    kFieldTestConfig = 13,
    kFieldComponent = 24,
    kFieldNumberReported = 26,
    kFieldDateEntered = 27,
    kFieldEnteredBy = 28,
    kFieldSeverity = 33,
    kFieldHasWorkaround = 34,
    kFieldHasReleaseNotes = 35,
    kFieldDateModified = 37,
    kFieldCompany = 39,
    kFieldDisposition = 43,
    kFieldGroup = 44,
    kFieldHasAttachments = 45,
    kFieldDateCreated = 50,
    kFieldCreatedBy = 51,
    kFieldCreationMethod = 52,
    kFieldModifiedBy = 53,
    kFieldDescription = 54,
    kFieldSteps = 58,
    kFieldOtherHwSw = 64,
    kFieldUserOrCustomer = 86,
    kFieldAllActionNotes = 87,
    kFieldHasSccFiles = 88,
    kFieldOpenAge = 89,
    kFieldHours = 90,
    kFieldBetaTestSite = 99,
    kFieldStateAttribute = 100,
    kFieldAssignedTo = 101,
    kFieldAssignmentBy = 102,
    kFieldAssignmentDate = 103,
    kFieldClosedBy = 104,
    kFieldClosedDate = 105,
    kFieldAllInformationalNotes = 106,
    kFieldHasLinks = 107,
    kFieldHasBrokenLinks = 108,
    kFieldIsLinkParent = 109,
    kFieldIsLinkChild = 110,
};

// Where a key's value lives.
enum class KeyFamily { kOwn, kCustom, kEvent, kEventCustom, kOther };

KeyFamily FamilyOf(int32_t key);
// The project lookup; null for any other lookup.
const CNBLookup* AsProjectLookup(const CHVLookup* lookup);
bool IsIntEdit(const CNBFieldDefinition* definition);
bool IsDecimalEdit(const CNBFieldDefinition* definition);
bool HasType(const CNBFieldDefinition* definition, int16_t type);

}  // namespace nb_defect_restriction_internal
