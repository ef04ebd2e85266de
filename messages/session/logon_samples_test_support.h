/*
 * Overloads of one function fill an object according to its static type, and the item overload
 * goes on to choose by dynamic class. The larger objects are filled by writing a sample to a
 * buffer and reading it back, while the two list overloads append records directly. The populator
 * argument is ignored throughout, so a given class gets the same sample in each variant.
 */
#pragma once
// Small, valid samples of the objects the logon, item and source-control
// messages carry that have no member list of their own, for the populator of
// the whole-catalogue tests (found by argument lookup). Each is built with
// the model's own test builders and copied in through its wire form, so the
// object keeps its class and nothing is shared with the sample.

#include <memory>

#include "common/archive.h"
#include "common/archive_test_support.h"
#include "common/req_buffer.h"
#include "messages/common_samples_test_support.h"
#include "model/defects/defect_test_support.h"
#include "model/filters/defect_filter.h"
#include "model/items/scc_file_record.h"
#include "model/links/link_manager.h"
#include "model/links/link_manager_test_support.h"
#include "model/lookup/lookup_test_support.h"
#include "model/reports/record_list.h"
#include "model/reports/report.h"
#include "model/tasks/task.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_test_fixture.h"

// The sample's wire form read into the object.
template <class T>
void NBFillThroughWire(T& object, const T& sample) {
    // The order matters: the buffer must be rewound to its body after the write, or the read would
    // not start at the sample's first member.
    CNBReqBuffer buffer;
    NBWriteObject(sample, buffer);
    buffer.RewindToBody();
    NBReadObject(object, buffer);
}

inline void NBSampleFill(CNBLookup& lookup, CNBArchivePopulator&) {
    CNBLookup sample;
    auto* users = new CUserList;
    nb_lookup_test::AddTestUser(*users, 1, "Ada", "Lovelace", "ada", 1, false);
    sample.SetList(kItemKindUser, users, true);
    sample.SetList(NBKindCode("prio"),
                   nb_lookup_test::MakeValueList(NBKindCode("prio"), {"High", "Low"}), true);
    NBFillThroughWire(lookup, sample);
}

inline void NBSampleFill(CDefectWorkflow& workflow, CNBArchivePopulator&) {
    CWorkflowBuilder sample;
    // The states are added before the event because the event refers to state 2 by its number.
    sample.State(1, "Open");
    sample.State(2, "Closed", kStateAttributeClosed);
    sample.Event(1, "Close", {2});
    NBFillThroughWire(workflow, sample.Workflow());
}

// Records are moved into the list, which owns them from then on. The list is not cleared first, so
// a second call on the same list would add another record.
inline void NBSampleFill(SCCIProjectPathRecordList& paths, CNBArchivePopulator&) {
    auto path = std::make_unique<SCCIProjectPathRecord>();
    path->SetRecordID(3);
    path->SetProjectPath("$/nimbra/src");
    paths.AddRecord(std::move(path));
}

inline void NBSampleFill(CLinkManager& manager, CNBArchivePopulator&) {
    CLinkManager sample;
    sample.AddLink(nb_link_test::ParentLink(9, 2001, 42, {43, 44}));
    NBFillThroughWire(manager, sample);
}

// One entry is a resolved issue and the other is marked as not found, so a round trip covers both
// conditions of a linked item.
inline void NBSampleFill(CLinkedItemInfoList& items, CNBArchivePopulator&) {
    auto parent = std::make_unique<CLinkedItemInfo>();
    parent->SetFromIssue(42, 7, "Crash on save", "Open", false);
    parent->AddLinkID(9);
    items.Append(std::move(parent));
    auto missing = std::make_unique<CLinkedItemInfo>(kItemKindDefect, 43);
    missing->SetNotFound();
    items.Append(std::move(missing));
}

// The item of a kind: a sample of the object's own class.
inline void NBSampleFill(CItemToZaziz& item, CNBArchivePopulator&) {
    // Stays null when no branch below matches, and the item is then left as it was.
    std::unique_ptr<CItemToZaziz> sample;
    // The first cast that succeeds decides. A class derived from another one in this chain would
    // have to be tested before its base, or it would get the base's sample.
    if (dynamic_cast<CUser*>(&item)) {
        auto user = std::make_unique<CUser>();
        user->SetRecordID(1);
        user->SetFirstName("Ada");
        user->SetLastName("Lovelace");
        user->SetLoginName("ada");
        user->SetGroupId(1);
        sample = std::move(user);
    } else if (dynamic_cast<CDefect*>(&item)) {
        sample = nb_defect_test::MakeFullDefect();
    } else if (dynamic_cast<CDefectFilter*>(&item)) {
        auto filter = std::make_unique<CDefectFilter>();
        filter->SetRecordID(5);
        filter->SetName("My Open");
        sample = std::move(filter);
    } else if (dynamic_cast<CLink*>(&item)) {
        sample = nb_link_test::ParentLink(9, 2001, 42, {43});
    } else if (auto* report = dynamic_cast<CReport*>(&item)) {
        // The report kind is taken from the target, so that the sample is created as the same kind
        // of report that will read its bytes.
        std::unique_ptr<CReport> made = CReportList::CreateReport(report->GetReportKind());
        made->SetRecordID(8);
        made->SetName("Weekly");
        sample = std::move(made);
    } else if (dynamic_cast<CSystem*>(&item)) {
        auto system = std::make_unique<CSystem>();
        system->SetRecordID(2);
        system->SetName("Build Box");
        sample = std::move(system);
    } else if (dynamic_cast<CTask*>(&item)) {
        auto task = std::make_unique<CTask>();
        task->SetRecordID(4);
        task->SetStatus(1);
        sample = std::move(task);
    } else if (dynamic_cast<CUserGroup*>(&item)) {
        auto group = std::make_unique<CUserGroup>();
        group->SetRecordID(3);
        group->SetName("Testers");
        sample = std::move(group);
    }
    // The item reads the bytes by its own class's layout, which is why the sample had to be chosen
    // to match that class.
    if (sample) {
        CNBReqBuffer buffer;
        sample->WriteMembersToReqBuffer(buffer);
        buffer.RewindToBody();
        item.ReadMembersFromReqBuffer(buffer);
    }
}
