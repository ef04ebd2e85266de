#pragma once
// Small, valid samples of what the workflow and global-user messages carry
// without a member list of their own, for the populator of the
// whole-catalogue tests (found by argument lookup).

#include <memory>

#include "common/archive_test_support.h"
#include "model/users/hv_user.h"
#include "model/workflow/defect_workflow_edit.h"
#include "model/workflow/workflow_test_fixture.h"

// Two states and an event, with one custom-free event field list each, as
// the server builds its editing copy.
inline void NBSampleFill(CDefectWorkflowEditObj& workflow, CNBArchivePopulator&) {
    CWorkflowBuilder sample;
    sample.State(1, "Open");
    sample.State(2, "Closed", kStateAttributeClosed);
    sample.Event(1, "Close", {2});
    sample.Transition(1, {1}, true);
    workflow.BuildWorkflowEditObj(sample.Workflow(), nullptr, nullptr, nullptr, nullptr, false);
}
