/*
 * Turns messages into buffers and back around the WriteMembers and ReadMembers of each class.
 * Sending goes through GetReqBuffer, which hands out bytes fixed earlier by PrepareBuffer or
 * builds them on the spot; receiving goes through ReadFromBuffer. Both directions must keep the
 * same order: header values, session id, members. Responses take sequence and type from their
 * request, which is how IsResponseTo pairs them later.
 */
#include "common/wire/message.h"

#include <cassert>
#include <utility>

#include "common/req_buffer.h"

CNBRequest::CNBRequest(int16_t type) : m_nType(type) {}

// Defined here, where CNBReqBuffer is complete; the header only declares it, and the unique_ptr
// member needs the full type to delete it.
CNBRequest::~CNBRequest() = default;

bool CNBRequest::Validate() {
    // Cleared first, so a bit left from an earlier check does not survive the early return for
    // type 0.
    SetFlag(kMsgFlagValidated, false);
    if (m_nType == 0) {
        return false;
    }
    bool valid = IsValid();
    SetFlag(kMsgFlagValidated, valid);
    return valid;
}

int32_t CNBRequest::GetReqBuffer(std::unique_ptr<CNBReqBuffer>* out) {
    if (out == nullptr) {
        return 1;
    }
    // The move leaves the member empty, so prepared bytes go out once and the next call builds
    // from the current members.
    if (m_pPreparedBuffer) {
        *out = std::move(m_pPreparedBuffer);
        return 0;
    }
    // Written now, a borrowed object may be changing under another thread.
    assert(!BorrowsObjects() && "prepare the buffer while the cache is locked");
    int32_t answer = 0;
    *out = BuildBuffer(answer);
    return answer;
}

std::unique_ptr<CNBReqBuffer> CNBRequest::BuildBuffer(int32_t& answer) {
    auto buffer = std::make_unique<CNBReqBuffer>();
    buffer->Reset();
    buffer->SetHeaderSequence(m_nSequence);
    buffer->SetHeaderType(m_nType);
    buffer->SetHeaderFlags(m_nFlags);
    buffer->SetPosition(CNBReqBuffer::kHeaderSize);
    buffer->WriteLong(m_nSessionId);
    answer = WriteMembers(*buffer);
    return buffer;
}

// The answer of WriteMembers is dropped here, and GetReqBuffer later reports 0 for these bytes.
void CNBRequest::PrepareBuffer() {
    m_pPreparedBuffer.reset();
    int32_t answer = 0;
    m_pPreparedBuffer = BuildBuffer(answer);
}

int32_t CNBRequest::ReadFromBuffer(CNBReqBuffer& buffer) {
    m_nSequence = buffer.GetHeaderSequence();
    m_nType = buffer.GetHeaderType();
    m_nFlags = buffer.GetHeaderFlags();
    buffer.SetPosition(CNBReqBuffer::kHeaderSize);
    m_nSessionId = buffer.ReadLong();
    return ReadMembers(buffer);
}

// A null message is not stored, but the count is still set to the real list size, replacing a
// value given through SetSubMessageCount.
void CNBRequest::AddSubMessage(std::unique_ptr<CNBRequest> message) {
    if (message) {
        m_subMessages.push_back(std::move(message));
    }
    m_nSubMessageCount = static_cast<int32_t>(m_subMessages.size());
}

void CNBRequest::AddSubRequest(std::unique_ptr<CNBRequest> request) {
    AddSubMessage(std::move(request));
}

CNBRequest* CNBRequest::GetSubRequestAt(int32_t index) const {
    if (index < 1 || index > static_cast<int32_t>(m_subMessages.size())) {
        return nullptr;
    }
    return m_subMessages[static_cast<size_t>(index - 1)].get();
}

CNBRequestResponse::CNBRequestResponse(int16_t type) : CNBRequest(type) {
    m_nFlags = kMsgFlagResponse;
}

CNBRequestResponse::CNBRequestResponse(const CNBRequest& request)
    : CNBRequestResponse(request.GetType()) {
    m_nSequence = request.GetSequence();
}

void CNBRequestResponse::CopyHeaderFrom(const CNBRequest& request) {
    m_nSequence = request.GetSequence();
    m_nType = request.GetType();
    m_nSessionId = request.GetSessionId();
    // The bit is only ever switched on; a request without it leaves the response's own bit alone.
    if (request.HasFlag(kMsgFlagCompressionAllowed)) {
        SetFlag(kMsgFlagCompressionAllowed, true);
    }
}

bool CNBRequestResponse::IsResponseTo(const CNBRequest& request) const {
    return HasFlag(kMsgFlagResponse) && !HasFlag(kMsgFlagError) && m_nType == request.GetType() &&
           m_nSequence == request.GetSequence();
}

void CNBRequestResponse::SetStatus(uint8_t status) {
    m_nStatus = status;
    SetFlag(kMsgFlagError, status != 0);
}

void CNBRequestResponse::AddSubResponse(std::unique_ptr<CNBRequestResponse> response) {
    AddSubMessage(std::move(response));
}

// Null for an index out of range and also for a sub-message that is not a response.
CNBRequestResponse* CNBRequestResponse::GetSubResponseAt(int32_t index) const {
    return dynamic_cast<CNBRequestResponse*>(GetSubRequestAt(index));
}

CNBRequestStatusResponse::CNBRequestStatusResponse(int16_t type) : CNBRequestResponse(type) {
    m_nFlags = kMsgFlagResponse | kMsgFlagProgress;
}

CNBRequestStatusResponse::CNBRequestStatusResponse(const CNBRequest& request)
    : CNBRequestResponse(request) {
    // Replaces the flags set by the base constructor; sequence and type from the request stay.
    m_nFlags = kMsgFlagResponse | kMsgFlagProgress;
}
