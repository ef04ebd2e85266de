#pragma once
// Sample fillers of the record lists and carriers that the administration
// messages carry without a member list of their own.

#include <memory>

#include "common/archive_test_support.h"
#include "common/dropdown_data.h"
#include "common/time/date_time.h"
#include "messages/common_samples_test_support.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/log_message.h"
#include "model/serverdb/rdbms_connection.h"

// Two records of the list's kind, each walked through its member list.
template <class Record>
void NBSampleFillServerDbList(CItemWithDBRecordIdList& list, CNBArchivePopulator& fill) {
    for (int i = 0; i < 2; ++i) {
        auto record = std::make_unique<Record>();
        record->Members(fill);
        list.AddItem(record.release());
    }
}

inline void NBSampleFill(CNBDbProjectList& list, CNBArchivePopulator& fill) {
    NBSampleFillServerDbList<CNBDbProject>(list, fill);
}

inline void NBSampleFill(CNBDbRDBMSConnectionList& list, CNBArchivePopulator& fill) {
    NBSampleFillServerDbList<CNBDbRDBMSConnection>(list, fill);
}

inline void NBSampleFill(CNBLogMessageList& list, CNBArchivePopulator& fill) {
    NBSampleFillServerDbList<CNBLogMessage>(list, fill);
}

inline void NBSampleFill(CNBLogMessageFilteredList& list, CNBArchivePopulator& fill) {
    NBSampleFillServerDbList<CNBLogMessage>(list, fill);
}

inline void NBSampleFill(CHVDateTimeList& list, CNBArchivePopulator&) {
    auto first = std::make_unique<CHVDateTime>();
    first->SetDateTime(2004, 2, 29, 12, 30, 0);
    list.Add(first.release());
    list.Add(new CHVDateTime);
}

inline void NBSampleFill(CNBDropdownDataList& list, CNBArchivePopulator& fill) {
    for (int i = 0; i < 2; ++i) {
        auto data = std::make_unique<CNBDropdownData>();
        NBSampleFill(*data, fill);
        list.Append(std::move(data));
    }
}
