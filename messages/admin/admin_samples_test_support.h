/*
 * Fills lists with sample records by running a populator through each record's own Members
 * template, so a member added there is filled without a change here. Overload resolution on the
 * list type picks the filler, and most overloads only name the record type for the shared
 * template. Date lists and dropdown lists are filled in their own ways.
 */
#pragma once
// Sample fillers of the record lists and carriers that the administration
// messages carry without a member list of their own: two records each,
// filled through their own member lists.

#include <memory>

#include "common/archive_test_support.h"
#include "common/dropdown_data.h"
#include "common/time/date_time.h"
#include "messages/common_samples_test_support.h"
#include "model/mail/mail_message.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/log_message.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/users/user_conflict.h"

// Two records of the list's kind, each walked through its member list.
template <class Record, class List>
void NBSampleFillRecordList(List& list, CNBArchivePopulator& fill) {
    for (int i = 0; i < 2; ++i) {
        auto record = std::make_unique<Record>();
        record->Members(fill);
        // Ownership passes only when the list accepts the record. If AddItem returns false, the
        // unique_ptr still holds the record and frees it; releasing before the call would leak it.
        if (list.AddItem(record.get())) {
            record.release();
        }
    }
}

inline void NBSampleFill(CNBDbProjectList& list, CNBArchivePopulator& fill) {
    NBSampleFillRecordList<CNBDbProject>(list, fill);
}

inline void NBSampleFill(CNBDbRDBMSConnectionList& list, CNBArchivePopulator& fill) {
    NBSampleFillRecordList<CNBDbRDBMSConnection>(list, fill);
}

inline void NBSampleFill(CNBLogMessageList& list, CNBArchivePopulator& fill) {
    NBSampleFillRecordList<CNBLogMessage>(list, fill);
}

inline void NBSampleFill(CNBLogMessageFilteredList& list, CNBArchivePopulator& fill) {
    NBSampleFillRecordList<CNBLogMessage>(list, fill);
}

inline void NBSampleFill(CNBMailRecipientList& list, CNBArchivePopulator& fill) {
    NBSampleFillRecordList<CNBMailRecipient>(list, fill);
}

inline void NBSampleFill(CNBMailMessageList& list, CNBArchivePopulator& fill) {
    NBSampleFillRecordList<CNBMailMessage>(list, fill);
}

inline void NBSampleFill(CNBUserConflictList& conflicts, CNBArchivePopulator& fill) {
    for (int i = 0; i < 2; ++i) {
        auto conflict = std::make_unique<CNBUserConflict>();
        conflict->Members(fill);
        // AddConflict takes the unique_ptr itself, so no separate release is needed.
        conflicts.AddConflict(std::move(conflict));
    }
}

// The populator is not used: the list gets one set and one unset date, so that both states of the
// date flag occur.
inline void NBSampleFill(CHVDateTimeList& list, CNBArchivePopulator&) {
    auto first = std::make_unique<CHVDateTime>();
    first->SetDateTime(2004, 2, 29, 12, 30, 0);
    list.Add(first.release());
    list.Add(new CHVDateTime);
}

inline void NBSampleFill(CNBDropdownDataList& list, CNBArchivePopulator& fill) {
    for (int i = 0; i < 2; ++i) {
        auto data = std::make_unique<CNBDropdownData>();
        // Calls the overload for a single CNBDropdownData, not the record's Members.
        NBSampleFill(*data, fill);
        list.Append(std::move(data));
    }
}
