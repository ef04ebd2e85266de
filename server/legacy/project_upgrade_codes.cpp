#include "server/legacy/project_upgrade_codes.h"

#include <cstring>

#include "model/items/tracked_item.h"
#include "model/workflow/defect_workflow_edit.h"
#include "model/workflow/workflow_edit.h"

namespace nb_project_upgrade_codes {

constexpr int32_t kPlain = -1;

constexpr CUpgradeFieldTarget P(int32_t old, int32_t id) {
    return {old, kPlain, id, true};
}
constexpr CUpgradeFieldTarget F(int32_t old, int32_t id) {
    return {old, kPlain, id, false};
}
constexpr CUpgradeFieldTarget E(int32_t old, int32_t event, int32_t number) {
    return {old, event, number, true};
}

constexpr int32_t kAssign = kDefEventAssign;
constexpr int32_t kEst = kDefEventEstimate;
constexpr int32_t kFix = kDefEventFix;
constexpr int32_t kRtt = kDefEventReleaseToTesting;
constexpr int32_t kVer = kDefEventVerify;
constexpr int32_t kRct = kDefEventReleaseToCustomerTesting;
constexpr int32_t kCv = kDefEventCustomerVerify;
constexpr int32_t kFc = kDefEventForceClose;
constexpr int32_t kRo = kDefEventReOpen;
constexpr int32_t kRn = kDefEventReleaseNotes;
constexpr int32_t kCom = kDefEventComment;

constexpr CUpgradeFieldTarget kOldFieldCodes[] = {
    P(1, 1),          P(2, 2),          P(3, 3),           P(4, 6),        P(5, 4),
    P(6, 5),          E(7, kFix, 303),  P(8, 54),          P(9, 8),        P(10, 9),
    P(11, 12),        F(12, 101),       E(13, kFix, 2),    E(14, kFix, 1), E(15, kFix, 304),
    E(16, kFix, 301), E(17, kFix, 302), E(18, kVer, 2),    E(19, kVer, 1), P(20, 11),
    P(21, 10),        P(22, 13),        P(23, 24),         P(24, 25),      P(25, 27),
    P(26, 28),        E(27, kEst, 2),   E(28, kEst, 1),    P(29, 33),      P(30, 37),
    P(31, 35),        P(32, 86),        F(33, 105),        F(34, 104),     P(35, 44),
    P(36, 43),        P(37, 45),        E(38, kEst, 4),    E(39, kFix, 4), E(40, kEst, 302),
    E(41, kEst, 301), F(42, 102),       E(43, kVer, 301),  P(44, 50),      P(45, 51),
    P(46, 52),        P(47, 53),        E(48, kFix, 5),    E(49, kCv, 1),  E(50, kCv, 301),
    E(51, kCv, 2),    E(52, kVer, 5),   E(53, kVer, 5),    P(54, 34),      P(55, 58),
    P(56, 53),        P(57, 26),        E(58, kAssign, 3), E(59, kEst, 3), E(60, kFix, 3),
    E(61, kRtt, 1),   E(62, kRtt, 2),   E(63, kRtt, 301),  E(64, kRtt, 3), E(65, kRct, 1),
    E(66, kRct, 2),   E(67, kRct, 301), E(68, kRct, 3),    E(69, kVer, 3), E(70, kCv, 3),
    E(71, kFc, 3),    E(72, kRo, 1),    E(73, kRo, 2),     E(74, kRo, 3),  F(75, 106),
    P(76, 87),        E(77, kFc, 301),  F(78, 103),        P(191, 88),     P(192, 39),
    P(193, 99),       P(194, 89),       P(195, 90),        E(198, kRn, 7), E(199, kRn, 1),
    E(200, kRn, 3),   E(201, kRn, 2),   P(301, 301),       P(302, 302),    P(303, 303),
    P(304, 304),      P(305, 305),      P(306, 306),       P(307, 307),    P(308, 308),
    P(309, 309),      P(310, 310),
};

// Ids that keep their number come first, then the event fields, then 59.
constexpr CUpgradeFieldTarget kPre7FieldIds[] = {
    P(1, 1),           P(2, 2),          P(3, 3),           P(4, 4),           P(5, 5),
    P(6, 6),           P(8, 8),          P(9, 9),           P(10, 10),         P(11, 11),
    P(12, 12),         P(13, 13),        P(24, 24),         P(25, 25),         P(26, 26),
    P(27, 27),         P(28, 28),        P(33, 33),         P(34, 34),         P(35, 35),
    P(37, 37),         P(39, 39),        P(43, 43),         P(44, 44),         P(45, 45),
    P(50, 50),         P(51, 51),        P(52, 52),         P(53, 53),         P(54, 54),
    P(55, 55),         P(58, 58),        P(64, 64),         P(86, 86),         P(87, 87),
    P(88, 88),         P(89, 89),        P(90, 90),         P(91, 91),         P(92, 92),
    P(98, 98),         P(301, 301),      P(302, 302),       P(303, 303),       P(304, 304),
    P(305, 305),       P(306, 306),      P(307, 307),       P(308, 308),       P(309, 309),
    P(310, 310),       E(7, kFix, 303),  E(14, kAssign, 2), E(15, kAssign, 6), E(93, kAssign, 6),
    E(16, kFix, 2),    E(17, kFix, 1),   E(94, kFix, 1),    E(18, kFix, 304),  E(19, kFix, 4),
    E(20, kFix, 301),  E(21, kFix, 302), E(22, kVer, 2),    E(23, kVer, 1),    E(95, kVer, 1),
    E(29, kEst, 2),    E(30, kEst, 1),   E(31, kEst, 4),    E(32, kEst, 302),  E(36, kRn, 7),
    E(38, kEst, 301),  E(40, kFc, 2),    E(41, kFc, 1),     E(96, kFc, 1),     E(42, kFc, 301),
    E(46, kRn, 2),     E(47, kRn, 1),    E(48, kAssign, 1), E(49, kVer, 301),  E(56, kRn, 3),
    E(57, kFix, 3),    E(60, kCom, 2),   E(61, kCom, 1),    E(62, kFc, 3),     E(63, kCom, 3),
    E(65, kAssign, 3), E(66, kEst, 3),   E(67, kVer, 5),    E(68, kVer, 3),    E(69, kCv, 1),
    E(70, kCv, 2),     E(71, kCv, 301),  E(72, kCv, 5),     E(73, kCv, 3),     E(74, kRtt, 1),
    E(75, kRtt, 2),    E(76, kRtt, 3),   E(77, kRct, 1),    E(78, kRct, 2),    E(79, kRct, 3),
    E(80, kRo, 1),     E(97, kRo, 1),    E(81, kRo, 2),     E(82, kRo, 3),     E(83, kRtt, 301),
    E(84, kRct, 301),  E(85, kFix, 5),   F(59, 106),
};

constexpr CUpgradeStateCode kOldStates[] = {
    {1, kDefStateOpen},
    {2, kDefStateFixed},
    {3, kDefStateOpenVerifyFailed},
    {4, kDefStateClosedVerified},
    {5, kDefStateClosed},
    {6, kDefStateOpenReOpened},
    {9, kDefStateNeedsCustomerVerification},
    {10, kDefStateClosedCustomerVerified},
    {11, kDefStateReleasedToTesting},
    {12, kDefStateReleasedToCustomerTesting},
    {13, kDefStateClosedFixed},
};

constexpr CUpgradeStateCode kTrendReportOn[] = {
    {1, kDefStateOpen},           {2, kDefStateFixed},
    {3, kDefStateClosedVerified}, {4, kDefStateOpenVerifyFailed},
    {5, kDefStateClosed},         {6, kDefStateOpenReOpened},
};

constexpr CUpgradeCodePair kTrendSecondFields[] = {
    {1, 4},   {2, 5},   {3, 6},   {4, 43},  {5, 3},   {6, 24},  {7, 33},  {8, 28},  {9, 45},
    {10, 88}, {11, 51}, {12, 52}, {13, 53}, {14, 9},  {15, 44}, {16, 12}, {17, 11}, {18, 13},
    {19, 15}, {20, 48}, {21, 30}, {22, 38}, {23, 17}, {24, 18}, {25, 85}, {26, 7},  {27, 20},
    {28, 21}, {29, 74}, {30, 83}, {31, 23}, {32, 49}, {33, 67}, {34, 77}, {35, 84}, {36, 69},
    {37, 71}, {38, 72}, {39, 41}, {40, 42}, {41, 80}, {42, 35}, {43, 34},
};

constexpr CUpgradeCodePair kDistribUserActions[] = {
    {1, 9}, {2, 101}, {3, 17}, {4, 23}, {5, 41}, {6, 80},
};

constexpr CUpgradeCodePair kDistribReportBy[] = {
    {1, 6}, {2, 4}, {3, 5}, {4, 3}, {5, 7}, {6, 13}, {7, 24}, {8, 43}, {9, 42}, {10, 33},
};

constexpr CCommandCascadeRule kCascade[] = {
    {1, false, {3}, {76, 77, 78, 95, 98, 100}},
    {1, false, {1, 3}, {94, 97, 99}},
    {1, false, {18, 20}, {82}},
    {1, false, {19}, {83}},
    {1, false, {20}, {84}},
    {1, false, {21}, {85}},
    {1, false, {53}, {86}},
    {1, false, {22, 24}, {87}},
    {1, false, {23}, {88}},
    {1, false, {24}, {89}},
    {1, false, {25}, {90}},
    {1, false, {26}, {91}},
    {1, false, {54}, {92}},
    {1, false, {29}, {93}},
    {2, false, {29}, {105}},
    {2, false, {71}, {106}},
    {2, false, {72}, {107}},
    {2, false, {28}, {103, 108}},
    {3, false, {3}, {117}},
    {3, false, {2}, {121}},
    {3, false, {7}, {122}},
    {3, false, {28}, {118, 123}},
    {3, false, {29}, {119, 120}},
    {3, false, {82}, {124}},
    {4, true, {28, 105}, {125, 131}},
    {4, true, {28, 120}, {126}},
    {4, false, {94}, {127}},
    {4, false, {95}, {128}},
    {4, false, {96}, {129}},
    {4, true, {28, 3, 106}, {130}},
    {5, false, {125}, {136}},
    {5, false, {2}, {137}},
    {5, false, {80}, {142}},
    {5, false, {3}, {138}},
    {5, false, {3, 2}, {139}},
    {5, false, {3}, {140}},
    {5, false, {4}, {141}},
};

constexpr CUpgradeCodePair kCommandEvents[] = {
    {31, kAssign}, {32, kFix}, {33, kVer}, {34, kFc}, {35, kRo},  {40, kEst},
    {41, kCom},    {46, kRn},  {68, kRtt}, {69, kCv}, {70, kRct},
};

constexpr CAutoAssignSituation kSituations[] = {
    {0, kDefStateOpen, -1, "", ""},
    {1, kDefStateFixed, kFix, "Fix", "Fix"},
    {2, kDefStateReleasedToTesting, kRtt, "Release To Test", "Release To Test"},
    {3, kDefStateOpenVerifyFailed, kVer, "Verify", "Verify"},
    {4, kDefStateNeedsCustomerVerification, kVer, "Verify", "Verify"},
    {5, kDefStateReleasedToCustomerTesting, kRct, "Release to Customer Test",
     "Release to Customer"},
    {7, kDefStateOpenReOpened, kRo, "Reopen", "Reopen"},
};

constexpr const char* kMacroCodes[] = {
    "ASSB", "ASSD", "ASST", "ASSN", "CF01", "CF02", "CF03", "CF04", "CF05", "CF06",
    "CF07", "CF08", "CF09", "CF10", "CLSB", "CLSD", "CLSN", "CLSR", "ESTB", "ESTD",
    "ESTE", "ESTN", "ESTV", "ESTW", "FIXB", "FIXD", "FIXN", "FIXS", "FIXT", "FIXV",
    "RELB", "RELD", "RELN", "RELV", "VERB", "VERD", "VERN", "VERV",
};

constexpr CUpgradePopupList kPopups[] = {
    {NBKindCode("type"), "type"},       {NBKindCode("prio"), "priority"},
    {NBKindCode("sevr"), "severity"},   {NBKindCode("prod"), "product"},
    {NBKindCode("comp"), "component"},  {NBKindCode("usta"), "disposition"},
    {NBKindCode("rpro"), "reproduced"}, {NBKindCode("vrsn"), "version"},
};

const CUpgradeFieldTarget* FindTarget(std::span<const CUpgradeFieldTarget> map, int32_t old) {
    for (const CUpgradeFieldTarget& entry : map) {
        if (entry.nOld == old) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace nb_project_upgrade_codes

namespace {
using namespace nb_project_upgrade_codes;
}  // namespace

std::span<const CUpgradeFieldTarget> GetOldFieldCodeMap() {
    return kOldFieldCodes;
}
std::span<const CUpgradeFieldTarget> GetPre7FieldIdMap() {
    return kPre7FieldIds;
}
std::span<const CUpgradeStateCode> GetOldStateCodes() {
    return kOldStates;
}
std::span<const CUpgradeStateCode> GetTrendReportOnStates() {
    return kTrendReportOn;
}
std::span<const CUpgradeCodePair> GetTrendSecondFieldCodes() {
    return kTrendSecondFields;
}
std::span<const CUpgradeCodePair> GetDistribUserActionCodes() {
    return kDistribUserActions;
}
std::span<const CUpgradeCodePair> GetDistribReportByCodes() {
    return kDistribReportBy;
}
std::span<const CCommandCascadeRule> GetCommandCascade() {
    return kCascade;
}
std::span<const CUpgradeCodePair> GetCommandsBecomingEvents() {
    return kCommandEvents;
}
std::span<const CAutoAssignSituation> GetAutoAssignSituations() {
    return kSituations;
}
std::span<const char* const> GetEmailTemplateMacroCodes() {
    return kMacroCodes;
}
std::span<const CUpgradePopupList> GetUpgradePopupLists() {
    return kPopups;
}

int32_t GetCascadeStartStage(const char* version) {
    static constexpr struct {
        const char* pszVersion;
        int32_t nStage;
    } kStarts[] = {{"2.0u", 1}, {"3.0e", 2}, {"4.0", 3}, {"5.0", 4}, {"6.0", 5}};
    for (const auto& start : kStarts) {
        if (version != nullptr && std::strcmp(version, start.pszVersion) == 0) {
            return start.nStage;
        }
    }
    return 1;
}

// ---- The driver's code maps ----

bool CVerIndependentNimbraProDB::GetDefaultStateID(int32_t position, int32_t* id) {
    CStateDefinitionList* states = m_pWorkflow->GetStateList();
    if (!m_bWorkflowLoaded || states == nullptr || id == nullptr) {
        return false;
    }
    CStateDefinition* state = states->GetAt(position + 1);
    if (state == nullptr) {
        return false;
    }
    *id = state->GetRecordID();
    return true;
}

bool CVerIndependentNimbraProDB::GetDefaultEventID(int32_t position, int32_t* id) {
    CEventDefinitionList* events = m_pWorkflow->GetEventList();
    if (!m_bWorkflowLoaded || events == nullptr || id == nullptr) {
        return false;
    }
    CEventDefinition* event = events->GetAt(position + 1);
    if (event == nullptr) {
        return false;
    }
    *id = event->GetRecordID();
    return true;
}

namespace nb_project_upgrade_codes {

// An event field whose event cannot be found answers false, the id unchanged.
bool ApplyTarget(CVerIndependentNimbraProDB& driver, const CUpgradeFieldTarget* target,
                 int32_t* newId) {
    if (target->nEvent == kPlain) {
        *newId = target->nNumber;
        return target->bMapped;
    }
    int32_t eventId = 0;
    if (!driver.GetDefaultEventID(target->nEvent, &eventId)) {
        return false;
    }
    *newId = static_cast<int32_t>(static_cast<uint32_t>(eventId) * 65536u +
                                  static_cast<uint32_t>(target->nNumber));
    return true;
}

}  // namespace nb_project_upgrade_codes

bool CVerIndependentNimbraProDB::ConvertOldFieldCode(int32_t oldCode, int32_t* newId) {
    if (newId == nullptr) {
        return false;
    }
    const CUpgradeFieldTarget* target = FindTarget(kOldFieldCodes, oldCode);
    if (target == nullptr) {
        *newId = 1;
        return false;
    }
    return ApplyTarget(*this, target, newId);
}

bool CVerIndependentNimbraProDB::ConvertPre7FieldID(int32_t oldId, int32_t* newId) {
    if (newId == nullptr) {
        return false;
    }
    const CUpgradeFieldTarget* target = FindTarget(kPre7FieldIds, oldId);
    return target != nullptr && ApplyTarget(*this, target, newId);
}

bool CVerIndependentNimbraProDB::MapOldStateCode(int32_t oldStateCode, int32_t* stateId) {
    if (stateId == nullptr) {
        return false;
    }
    if (oldStateCode == 91) {
        *stateId = 91;
        return false;
    }
    for (const CUpgradeStateCode& code : kOldStates) {
        if (code.nCode == oldStateCode) {
            // The id stays as it was when the state cannot be found.
            GetDefaultStateID(code.nState, stateId);
            return true;
        }
    }
    return false;
}

int32_t CVerIndependentNimbraProDB::FindMappedFieldItem(int32_t code, int32_t oldItemId) const {
    const std::vector<CFieldItemMapItem>* pairs = code == 7    ? &m_fixedResolutionItems
                                                  : code == 42 ? &m_resolutionItems
                                                               : nullptr;
    if (pairs == nullptr || oldItemId == 0) {
        return 0;
    }
    for (const CFieldItemMapItem& pair : *pairs) {
        if (pair.m_nOldId == oldItemId) {
            return pair.m_nNewId;
        }
    }
    return 0;
}
