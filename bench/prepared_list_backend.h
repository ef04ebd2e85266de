#pragma once
// For list benchmarks: a back end answering every request with the same
// prepared record-list answer (read from its bytes as a received answer is)
// and a project document over it with the user's issue-list columns.

#include <cstdint>
#include <memory>
#include <vector>

#include "client/shell/db_doc.h"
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

// The lookup is borrowed; the columns are 90 pixels wide, sorted by field 1.
class CPreparedListDocument : public CDBDoc {
public:
    CPreparedListDocument(CNBLookup& lookup, CNBBackendServer* server,
                          const std::vector<int32_t>& fields) {
        m_pLookup.reset(&lookup);
        m_pServer = server;
        m_userID = 1;
        m_pUserSettings = std::make_unique<CUserDisplaySettings>();
        m_pUserSettings->GetColumnAttributeList(kItemKindDefect)->EmptyListAndDeleteContents();
        for (const int32_t field : fields) {
            m_pUserSettings->AddColumnAttribute(kItemKindDefect,
                                                std::make_unique<CColumnAttribute>(field, 90));
        }
        m_pUserSettings->SetPrimarySortField(kItemKindDefect, 1);
        m_pUserSettings->SetSecondarySortField(kItemKindDefect, -1);
    }
    ~CPreparedListDocument() override { (void)m_pLookup.release(); }
};
