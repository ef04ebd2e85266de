#pragma once
// A back end for list benchmarks: every request is answered with the same
// prepared record-list answer, read from its bytes as a received answer is.

#include <cstdint>
#include <memory>
#include <vector>

#include "common/req_buffer.h"
#include "common/wire/backend.h"
#include "messages/lists/record_list_messages.h"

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
