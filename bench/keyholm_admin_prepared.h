#pragma once
// The account server's administration program over one prepared answer:
// a connection that answers requests of one type with the same bytes, read
// as the connection reads an answer, and refuses everything else; and a
// document that holds it. The benchmarks of its windows measure the window,
// not the network.
//
//     CKHPreparedDoc doc(kMsgTypeKHAdminUserList, answerBytes);
//     CKHUserViewDlg window(&doc, nullptr);

#include <cstdint>
#include <memory>
#include <vector>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/protocol/keyholm_factory.h"
#include "common/req_buffer.h"

class CKHPreparedComms : public CKHAdminComms {
public:
    // The bytes stay the caller's.
    CKHPreparedComms(int16_t type, const std::vector<uint8_t>& answer)
        : m_nType(type), m_answer(answer) {}
    bool HandleSendRequest(CNBRequest* request, std::unique_ptr<CNBRequest>* response,
                           const NBProgressCallback&, bool, bool, const CNBString*) override {
        if (request == nullptr || request->GetType() != m_nType || response == nullptr) {
            return false;
        }
        CNBReqBuffer buffer;
        buffer.LoadReceived(m_answer.data(), static_cast<int32_t>(m_answer.size()));
        *response = CreateKeyholmMessage(buffer);
        return *response != nullptr;
    }

private:
    int16_t m_nType;
    const std::vector<uint8_t>& m_answer;
};

class CKHPreparedDoc : public CKHAdminDoc {
public:
    CKHPreparedDoc(int16_t type, const std::vector<uint8_t>& answer) : m_comms(type, answer) {}
    CKHAdminComms* GetComms() override { return &m_comms; }

private:
    CKHPreparedComms m_comms;
};
