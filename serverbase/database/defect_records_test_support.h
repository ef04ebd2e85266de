#pragma once
// The test fixture's full issue as a client sends a new one, for the issue
// storage's tests and the durable-save benchmark.
//
//     std::unique_ptr<CDefect> issue = nb_defect_records_test_support::MakeNewIssue();
//     int32_t id = db.SaveDefectRecord(issue.get(), true, nullptr, 25);

#include <memory>

#include "model/defects/defect_test_support.h"

namespace nb_defect_records_test_support {

inline constexpr int32_t kTemporaryKey = 12;

// The fixture's full issue as the client sends a new one: nothing stored,
// the assignment known to its responses by a temporary key, one custom
// value on the comment event.
inline std::unique_ptr<CDefect> MakeNewIssue() {
    std::unique_ptr<CDefect> issue = nb_defect_test::MakeFullDefect();
    issue->SetRecordID(-1);
    for (int32_t i = 1; i <= issue->GetEventCount(); ++i) {
        CDefectEvent* event = issue->GetEvent(i);
        event->SetRecordID(-1);
        if (event->GetMultiUserParent() != -1) {
            event->SetMultiUserParent(kTemporaryKey);
        }
    }
    issue->GetEvent(1)->SetTemporaryKey(kTemporaryKey);
    issue->GetEvent(4)->GetCustomValueList().SetValue(305, "event value");
    for (int32_t i = 1; i <= issue->GetReportedByCount(); ++i) {
        CReportedByRecord* record = issue->GetReportedByRecord(i);
        record->SetRecordID(-1);
        for (int32_t a = 1; a <= record->GetFileAttachmentCount(); ++a) {
            record->GetFileAttachment(a)->SetRecordID(-1);
        }
    }
    for (int32_t i = 1; i <= issue->GetSCCFileCount(); ++i) {
        issue->GetSCCFile(i)->SetRecordID(-1);
    }
    for (int32_t i = 1; i <= issue->GetHistoryEventCount(); ++i) {
        issue->GetHistoryEvent(i)->SetRecordID(-1);
    }
    return issue;
}

}  // namespace nb_defect_records_test_support
