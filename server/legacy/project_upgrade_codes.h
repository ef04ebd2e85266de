#pragma once
// The constant tables of the project upgrade: old field codes and field ids
// into current field ids, old state codes, the trend and distribution report
// codes, the cascade of denied commands, the auto-assignment situations and
// the e-mail template macros. Each table is the one place its values live.

#include <cstdint>
#include <span>

#include "server/legacy/pro_db_reader.h"

// A current field id: a plain issue field, or the field number of a default
// event (the event's record id times 65536 plus the number).
struct CUpgradeFieldTarget {
    int32_t nOld;
    int32_t nEvent;   // a NBDefaultEventPosition, or -1 for a plain field
    int32_t nNumber;  // the plain id, or the field's number within the event
    bool bMapped;     // false: the id is set but the map answers false
};

std::span<const CUpgradeFieldTarget> GetOldFieldCodeMap();
std::span<const CUpgradeFieldTarget> GetPre7FieldIdMap();

struct CUpgradeStateCode {
    int32_t nCode;
    int32_t nState;  // a NBDefaultStatePosition
};
// MapOldStateCode's codes.
std::span<const CUpgradeStateCode> GetOldStateCodes();
// A trend report's report-on codes 1-6.
std::span<const CUpgradeStateCode> GetTrendReportOnStates();

struct CUpgradeCodePair {
    int32_t nCode;
    int32_t nValue;
};
// A trend report's second-field codes 1-43 as old field ids.
std::span<const CUpgradeCodePair> GetTrendSecondFieldCodes();
// A distribution report's user-action codes 1-6 and report-by codes 1-10 as
// old field ids (user action 2 is the current 101 as it is).
std::span<const CUpgradeCodePair> GetDistribUserActionCodes();
std::span<const CUpgradeCodePair> GetDistribReportByCodes();

// One rule of the cascade of denied commands: when all (or any) of the
// commands in nIf are denied, those in nThen are denied too.
struct CCommandCascadeRule {
    int32_t nStage;  // 1-5
    bool bAny;
    int32_t nIf[3];    // 0 ends
    int32_t nThen[6];  // 0 ends
};
std::span<const CCommandCascadeRule> GetCommandCascade();
// Stage 4's commands that became events, with their default event.
std::span<const CUpgradeCodePair> GetCommandsBecomingEvents();
// The stage a version text starts at.
int32_t GetCascadeStartStage(const char* version);

// An old auto-assignment situation: the state its list belongs to, the event
// whose assignment a "keep" default changes and the two names of the texts.
struct CAutoAssignSituation {
    int32_t nSituation;  // 0-7
    int32_t nState;      // a NBDefaultStatePosition
    int32_t nEvent;      // a NBDefaultEventPosition, -1 for none
    const char* pszDefaultName;
    const char* pszRuleName;
};
// The seven converted situations, in their order.
std::span<const CAutoAssignSituation> GetAutoAssignSituations();

// The 38 e-mail template macro codes that gained the "Z_" prefix.
std::span<const char* const> GetEmailTemplateMacroCodes();

// The old pop-up tables' list codes and names, in ConvertAll's order.
struct CUpgradePopupList {
    int32_t nListCode;
    const char* pszName;
};
std::span<const CUpgradePopupList> GetUpgradePopupLists();
