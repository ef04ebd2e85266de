#pragma once
// The texts and the section builder of the workflow checks, shared by
// CWorkflow::CheckWorkflow and the issue workflow's editing copy, which adds
// the stranded-states warning and the heading in front of the whole report.
//
//     CNBString message;
//     if (!NBCheckDefectWorkflow(workflow, message)) ShowWarnings(message);

#include <cstdint>

class CNBString;
class CNBStringList;
class CWorkflow;

inline constexpr int32_t kWorkflowNameMaxLength = 32;
inline constexpr int32_t kWorkflowTextMaxLength = 255;

inline constexpr char kStrandedStatesHeading[] =
    "The following states have no defined transitions, which will cause some %DFLP_L% to become "
    "stranded in their current state:\r\n";
inline constexpr char kWorkflowWarningsHeading[] =
    "Potential issues were found with the configured workflow.\r\nNote: These are only warnings.  "
    "The configured workflow may work as intended despite these warnings.\r\n";

// Appends "\r\n", the heading, the names joined as a sentence and "\r\n";
// nothing when the list is empty.
void NBAppendWorkflowWarningSection(CNBString& message, const char* heading,
                                    const CNBStringList& names);

// The issue workflow's check: the common warnings, then the stranded states,
// and the warnings heading in front of a report that is not empty. True when
// there is no warning. Calls CWorkflow's own CheckWorkflow, so an override of
// CheckWorkflow may call this.
bool NBCheckDefectWorkflow(const CWorkflow& workflow, CNBString& message);
