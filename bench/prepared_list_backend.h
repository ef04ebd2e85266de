#pragma once
// For list benchmarks: a back end answering every request with the same
// prepared record-list answer (read from its bytes as a received answer is),
// a project document over it with the user's issue-list columns, the
// offscreen frame, and a list window opened on it with rows selected.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include <QApplication>

#include "bench/record_list_fixture.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/shell/record_list_data.h"
#include "common/adv_dynamic_array.h"
#include "common/req_buffer.h"
#include "common/wire/backend.h"
#include "messages/lists/record_list_messages.h"
#include "model/fields/column_attribute.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/display_settings.h"

class CPreparedListBackend : public CNBBackendServer {
public:
    explicit CPreparedListBackend(std::unique_ptr<CNBReqBuffer> answer)
        : m_bytes(answer->GetData(), answer->GetData() + answer->GetLength()) {}
    bool IsConnected() const override { return true; }
    bool TransactDefault(CNBRequest* request, std::unique_ptr<CNBRequest>& response,
                         const NBProgressCallback& callback = {}) override {
        (void)request, (void)callback;
        auto answer = std::make_unique<CNBRequestGetRecordListResp>();
        CNBReqBuffer received;
        received.LoadReceived(m_bytes.data(), static_cast<int32_t>(m_bytes.size()));
        answer->ReadFromBuffer(received);
        response = std::move(answer);
        return true;
    }

private:
    std::vector<uint8_t> m_bytes;
};

// The lookup is borrowed; the server may be none; the kind's columns are
// width pixels wide, sorted by field 1.
class CPreparedListDocument : public CDBDoc {
public:
    CPreparedListDocument(CNBLookup& lookup, CNBBackendServer* server,
                          const std::vector<int32_t>& fields, int32_t width = 90,
                          int32_t kind = kItemKindDefect) {
        m_pLookup.reset(&lookup);
        m_pServer = server;
        m_userID = 1;
        m_pUserSettings = std::make_unique<CUserDisplaySettings>();
        m_pUserSettings->GetColumnAttributeList(kind)->EmptyListAndDeleteContents();
        for (const int32_t field : fields) {
            m_pUserSettings->AddColumnAttribute(kind,
                                                std::make_unique<CColumnAttribute>(field, width));
        }
        m_pUserSettings->SetPrimarySortField(kind, 1);
        m_pUserSettings->SetSecondarySortField(kind, -1);
    }
    ~CPreparedListDocument() override { (void)m_pLookup.release(); }
};

// The rows of all with the ids, as the server would send them.
inline std::unique_ptr<CNBReqBuffer> NBPreparedRowsAnswer(const CNBRecordList& all,
                                                          const std::vector<int32_t>& ids) {
    CNBRequestGetRecordListResp answer;
    CNBRecordList* rows = answer.GetOwnedRecordList();
    rows->SetRecordType(all.GetRecordType());
    for (int32_t c = 1; c <= all.GetColumnCount(); ++c) {
        rows->AddColumn(all.GetColumnKey(c), all.GetColumnType(c));
    }
    for (const int32_t id : ids) {
        MergeRecordList(rows, &all, id);
    }
    answer.m_nRowsSent = rows->GetRowCount();
    answer.m_nItemCount = rows->GetRowCount();
    std::unique_ptr<CNBReqBuffer> buffer;
    answer.GetReqBuffer(&buffer);
    return buffer;
}

// The rows with the ids of a bench record list of fullRows rows.
inline std::unique_ptr<CNBReqBuffer> NBPreparedRowsAnswer(int32_t fullRows,
                                                          const std::vector<int32_t>& ids) {
    CNBRequestGetRecordListResp full;
    FillBenchRecordList(*full.GetOwnedRecordList(), fullRows);
    return NBPreparedRowsAnswer(*full.GetRecordList(), ids);
}

class CNBBenchFrame : public CNBTestFrame {
public:
    CNBBenchFrame() { ShowFrame(1000, 800); }
};

// Places and fills the list window on the document and selects the ids.
template <class TListWindow>
void NBShowBenchListWindow(TListWindow& window, CDBDoc& document, const CAdvDynamicArray& ids) {
    window.InitListWindow(document);
    window.resize(800, 600);
    window.PlaceWindow();
    window.FillList();
    window.m_view.m_list.SelectRecordIds(&ids, false);
    QApplication::processEvents();
}

// The plain baselines' rows: ids 1..count in a hash map, and the same ids as
// sort keys in a fixed shuffled order.
struct SNBBaselineRows {
    std::unordered_map<int32_t, int32_t> rows;
    std::vector<int32_t> keys;
    explicit SNBBaselineRows(int32_t count) : keys(static_cast<size_t>(count)) {
        for (int32_t id = 1; id <= count; ++id) {
            rows.emplace(id, id);
            keys[static_cast<size_t>(id - 1)] = id;
        }
        std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
    }
};
