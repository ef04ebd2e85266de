/*
 * Builds one fixed, populated CDefect entirely in memory for tests to compare against. The small
 * builders each fill one record and hand it back as a unique_ptr; MakeFullDefect moves those
 * records into the issue and returns the issue to the caller, who then owns it. Values are
 * constants, so repeated calls set up the same content in separate objects. Several values must
 * agree across records, such as the event ids used as parents and the issue id used by the
 * signature.
 */
#pragma once
// A full issue for tests: two reported-by records with an attachment each,
// five events (a multi-user assignment to users 2 and 3 with both
// responses, a comment and a fix), two history events, two source-control
// files, two custom values, a notify list, link bytes, link attributes and
// a signature. Event definitions and states follow nb_event_test's
// workflow, so the issue replays against NBEventWorkflow.
//
//     std::unique_ptr<CDefect> issue = nb_defect_test::MakeFullDefect();

#include <memory>

#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/events/event_test_support.h"
#include "model/items/defect_history_event.h"
#include "model/items/electronic_signature.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/items/scc_file_record.h"
#include "model/links/link.h"

namespace nb_defect_test {

// Also given to the signature as its record, so the signature follows the issue if this value
// changes.
inline constexpr int32_t kFullDefectRecordId = 42;
inline constexpr int32_t kFullDefectNumber = 7;
// Record ids of the fixture's events, in event order.
inline constexpr int32_t kAssignEventId = 100;
// Both responses carry kAssignEventId as their parent; that value is what ties them to the
// assignment.
inline constexpr int32_t kFirstResponseId = 101;
inline constexpr int32_t kSecondResponseId = 102;
inline constexpr int32_t kCommentEventId = 103;
inline constexpr int32_t kFixEventId = 104;

// Only the id and name vary; size and date are the same for each attachment, and no file on disk
// is read.
inline std::unique_ptr<CFileAttachment> MakeAttachment(int32_t id, const char* name) {
    auto attachment = std::make_unique<CFileAttachment>();
    attachment->SetRecordID(id);
    attachment->SetFileName(name);
    attachment->SetFileSize(1234);
    attachment->SetDateCreated(CHVDate(2026, 3, 2));
    return attachment;
}

// The order argument is used three times: as order number, as the day in March 2026 and as the
// configuration id. Order 2 therefore gives 2026-03-02 and configuration 2, so a caller must pass
// a valid day of March.
inline std::unique_ptr<CReportedByRecord> MakeReportedBy(int32_t id, int16_t order, int32_t foundBy,
                                                         const char* text) {
    auto record = std::make_unique<CReportedByRecord>();
    record->SetRecordID(id);
    record->SetOrderNumber(order);
    record->SetFoundByID(foundBy);
    record->SetContact("desk 4");
    record->SetDateFound(CHVDate(2026, 3, order));
    record->SetVersionFound("1.9");
    record->SetDescription(text);
    record->SetReproducedID(1);
    record->SetStepsToReproduce("open, save");
    record->SetOtherHwSw("x86");
    record->SetConfigType(CReportedByRecord::kConfigStandard);
    record->SetConfigID(order);
    // Offsetting by 500 gives each record its own attachment id: record 11 gets 511 and record 12
    // gets 512.
    record->AddFileAttachment(MakeAttachment(500 + id, "crash.log"));
    return record;
}

// A parent of -1 marks an event that answers no assignment. The caller supplies addOrder, which
// has to match the sequence of AddEvent calls.
inline std::unique_ptr<CDefectEvent> MakeEvent(int32_t id, int32_t definition, int32_t user,
                                               const CHVDate& date, int32_t state, int32_t parent,
                                               int16_t addOrder) {
    auto event = std::make_unique<CDefectEvent>();
    event->SetRecordID(id);
    event->SetEventDefinitionID(definition);
    event->SetUserID(user);
    event->SetDate(date);
    event->SetResultingState(state);
    event->SetMultiUserParent(parent);
    event->SetAddOrder(addOrder);
    event->SetNotes("notes");
    return event;
}

inline std::unique_ptr<CDefect> MakeFullDefect() {
    using namespace nb_event_test;
    auto issue = std::make_unique<CDefect>();
    issue->SetRecordID(kFullDefectRecordId);
    issue->SetDefectNum(kFullDefectNumber);
    issue->SetSummary("Crash on save");
    // Matches the resulting state of the last event added, so changing the final event means
    // changing this too.
    issue->SetCurrentState(kFixed);
    issue->SetInitialStateID(kOpen);
    issue->SetDispositionID(1);
    issue->SetTypeID(1);
    issue->SetPriorityID(2);
    issue->SetProductID(1);
    issue->SetComponentID(2);
    issue->SetReference("REF-9");
    issue->SetSeverityID(1);
    issue->SetEnteredByID(1);
    issue->SetDateEntered(CHVDate(2026, 3, 1));
    issue->SetTicketID(77);
    issue->AddReportedByRecord(MakeReportedBy(11, 1, 1, "first report"), false);
    issue->AddReportedByRecord(MakeReportedBy(12, 2, 3, "second report"), false);
    CAdvDynamicArray assigned(4);
    // The same two users are added to the assignment event below; keep both places in step.
    assigned.ParseCommaList("2,3");
    issue->SetAssignedUsers(assigned);
    issue->SetCreationMethod(kDefectAddedByWindow);
    CHVDateTime created;
    created.SetDateAndSeconds(2026, 3, 1, 3600);
    issue->SetDateCreated(created);
    CHVDateTime modified;
    modified.SetDateAndSeconds(2026, 3, 9, 7200);
    issue->SetDateModified(modified);
    issue->SetCreatedByID(1);
    issue->SetModifiedByID(2);

    issue->AddEvent(MakeEvent(kAssignEventId, kAssign, 1, CHVDate(2026, 3, 3), kAssigned, -1, 1),
                    false, nullptr);
    // Fetched while the assignment is the only event on the issue. The unique_ptr was already
    // given away, so the users are added through the issue.
    auto assign = issue->GetEvent(1);
    assign->AddAssignedUser(2);
    assign->AddAssignedUser(3);
    issue->AddEvent(
        MakeEvent(kFirstResponseId, kFix, 2, CHVDate(2026, 3, 4), kFixed, kAssignEventId, 2), false,
        nullptr);
    issue->AddEvent(
        MakeEvent(kSecondResponseId, kFix, 3, CHVDate(2026, 3, 5), kFixed, kAssignEventId, 3),
        false, nullptr);
    // Passes 0 as resulting state, unlike the other events, which each name a workflow state.
    issue->AddEvent(MakeEvent(kCommentEventId, kComment, 1, CHVDate(2026, 3, 6), 0, -1, 4), false,
                    nullptr);
    // Same definition and user as the first response, but with parent -1, so tests can tell a
    // standalone fix from a response.
    issue->AddEvent(MakeEvent(kFixEventId, kFix, 2, CHVDate(2026, 3, 7), kFixed, -1, 5), false,
                    nullptr);

    // The first pass gives id 300, user 1 and 2026-02-10; the second gives id 301, user 2 and
    // 2026-02-11. Both dates fall before the issue's entered date.
    for (int32_t i = 0; i < 2; ++i) {
        auto history = std::make_unique<CDefectHistoryEvent>();
        history->SetRecordID(300 + i);
        history->SetUserId(1 + i);
        history->SetDate(CHVDate(2026, 2, 10 + i));
        history->SetText(i == 0 ? "Imported" : "Renumbered");
        issue->AddHistoryEvent(std::move(history));
    }
    issue->SetWorkaround("Save twice");
    issue->SetSpareCount(0);

    auto notify = std::make_unique<CAdvDynamicArray>(4);
    notify->ParseCommaList("1,4");
    issue->SetNotifyList(std::move(notify));
    issue->GetCustomValueList()->SetValue(301, "2");
    issue->GetCustomValueList()->SetValue(305, "free text");
    for (int32_t i = 0; i < 2; ++i) {
        auto file = std::make_unique<SCCFileRecord>();
        file->SetRecordID(400 + i);
        file->SetFileName(i == 0 ? "src/save.cpp" : "src/save.h");
        file->SetRevisionFixed(i == 0 ? "1.4" : "1.2");
        file->SetDateFixed(CHVDate(2026, 3, 7));
        issue->AddSCCFile(std::move(file));
    }

    issue->SetLinkBytes(true, false, false, false, false, true);
    CLinkAttributesList links;
    auto attributes = std::make_unique<CLinkAttributes>(5);
    attributes->m_bIsParent = true;
    links.Add(std::move(attributes));
    // The list is a local passed by address and is destroyed when this function returns.
    issue->SetLinkAttributes(&links);

    auto signature = std::make_unique<CElectronicSignature>();
    // Reuses the issue's modified time, so the two stay equal when that time is edited.
    signature->SetDateSigned(modified);
    signature->SetSignatureText("0123456789abcdef0123456789abcdef");
    signature->SetRecordKind(kItemKindDefect);
    signature->SetRecord(kFullDefectRecordId);
    signature->SetSigner("bob");
    signature->SetMeaning("Approved");
    signature->SetReservedB(kSignedOperationEvent);
    issue->SetElectronicSignature(std::move(signature));
    return issue;
}

}  // namespace nb_defect_test
