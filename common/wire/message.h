#pragma once
// CNBRequest: every message of the system; CNBRequestResponse: every response.
// The base holds the header values and the session id and turns an object
// into a CNBReqBuffer and back; each class describes its own members once, in
// wire order, in a Members() list (common/archive.h) and NB_MESSAGE_IO makes
// its WriteMembers and ReadMembers:
//
//     class CNBRequestGetAboutTextResp : public CNBRequestResponse {
//         template <class Ar> void Members(Ar& ar) {
//             CNBRequestResponse::Members(ar);   // base response members first
//             ar.Text(m_strAboutText);
//         }
//         NB_MESSAGE_IO
//     };
//
// Body on the wire: int32 session id, then the members. A response's base
// members are byte status, int32 session id (again; the second value stands)
// and the message text.

#include <cstdint>
#include <memory>
#include <vector>

#include "common/archive.h"
#include "common/nb_string.h"

class CNBReqBuffer;
class CNBRequestResponse;

// Answer of ReadMembers when a member was refused (e.g. a count the message
// cannot hold); the members read so far keep their values.
constexpr int32_t kMessageReadRefused = 1;

// The WriteMembers and ReadMembers of a message class, from its Members() list.
#define NB_MESSAGE_IO                                                  \
    int32_t WriteMembers(CNBReqBuffer& buffer) override {              \
        NBWriteMembers(*this, buffer);                                 \
        return 0;                                                      \
    }                                                                  \
    int32_t ReadMembers(CNBReqBuffer& buffer) override {               \
        return NBReadMembers(*this, buffer) ? 0 : kMessageReadRefused; \
    }

class CNBRequest {
public:
    explicit CNBRequest(int16_t type = 0);
    virtual ~CNBRequest();
    CNBRequest(const CNBRequest&) = delete;
    CNBRequest& operator=(const CNBRequest&) = delete;

    // The message text of a response; none here.
    virtual const CNBString* GetMessage() const { return nullptr; }
    virtual void CopyMessageTo(CNBString&) const {}
    virtual bool Init() = 0;
    virtual bool IsValid() = 0;
    virtual int32_t WriteMembers(CNBReqBuffer& buffer) = 0;
    virtual int32_t ReadMembers(CNBReqBuffer& buffer) = 0;

    // Clears the validated bit, checks IsValid (false for type 0) and sets
    // the bit when it passes.
    bool Validate();
    // 1 without an out pointer. Hands out the prepared buffer when one is
    // held (answer 0), else a new buffer with the header, the session id and
    // the members (the answer of WriteMembers). The caller owns it.
    int32_t GetReqBuffer(std::unique_ptr<CNBReqBuffer>* out);
    // Fixes the bytes now; a later GetReqBuffer sends these, not later changes.
    void PrepareBuffer();
    // True while the message points at objects it borrows from a cache: its
    // bytes must be fixed (PrepareBuffer) while the cache is still locked.
    virtual bool BorrowsObjects() const { return false; }
    bool HasPreparedBuffer() const { return m_pPreparedBuffer != nullptr; }
    // Header values, session id, then ReadMembers; its answer.
    int32_t ReadFromBuffer(CNBReqBuffer& buffer);

    int32_t GetFlags() const { return m_nFlags; }
    void SetFlags(int32_t flags) { m_nFlags = flags; }
    bool HasFlag(int32_t bit) const { return (m_nFlags & bit) != 0; }
    void SetFlag(int32_t bit, bool on) { m_nFlags = on ? (m_nFlags | bit) : (m_nFlags & ~bit); }
    int32_t GetSequence() const { return m_nSequence; }
    void SetSequence(int32_t sequence) { m_nSequence = sequence; }
    int16_t GetType() const { return m_nType; }
    int32_t GetSessionId() const { return m_nSessionId; }
    void SetSessionId(int32_t sessionId) { m_nSessionId = sessionId; }

    // Sub-messages (header bit 5) that the socket layer sends after this one
    // or received after it; indexes are 1-based.
    int32_t GetSubMessageCount() const { return m_nSubMessageCount; }
    void SetSubMessageCount(int32_t count) { m_nSubMessageCount = count; }
    void AddSubRequest(std::unique_ptr<CNBRequest> request);
    CNBRequest* GetSubRequestAt(int32_t index) const;

    template <class Ar>
    void Members(Ar&) {}

protected:
    void SetType(int16_t type) { m_nType = type; }
    std::unique_ptr<CNBReqBuffer> BuildBuffer(int32_t& answer);
    void AddSubMessage(std::unique_ptr<CNBRequest> message);

    int32_t m_nFlags = 0;
    int32_t m_nSequence = 0;
    int16_t m_nType = 0;
    int32_t m_nSessionId = -1;
    std::unique_ptr<CNBReqBuffer> m_pPreparedBuffer;
    int32_t m_nSubMessageCount = 0;
    std::vector<std::unique_ptr<CNBRequest>> m_subMessages;
};

class CNBRequestResponse : public CNBRequest {
public:
    explicit CNBRequestResponse(int16_t type = 0);
    // Flags 1, the request's sequence and type; the session id stays -1.
    explicit CNBRequestResponse(const CNBRequest& request);

    const CNBString* GetMessage() const override { return &m_strMessage; }
    void CopyMessageTo(CNBString& text) const override { text = m_strMessage; }
    bool Init() override { return true; }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO
    // Sequence, type and session id; bit 6 when the request allows compression.
    virtual void CopyHeaderFrom(const CNBRequest& request);
    // Response bit set, error bit clear, same type and sequence.
    virtual bool IsResponseTo(const CNBRequest& request) const;

    uint8_t GetStatus() const { return m_nStatus; }
    // The error bit follows the status: set for any status but 0.
    void SetStatus(uint8_t status);
    const CNBString& GetMessageText() const { return m_strMessage; }
    void SetMessageText(const char* text) { m_strMessage = text; }

    void AddSubResponse(std::unique_ptr<CNBRequestResponse> response);
    CNBRequestResponse* GetSubResponseAt(int32_t index) const;

    template <class Ar>
    void Members(Ar& ar) {
        ar.Byte(m_nStatus);
        ar.Long(m_nSessionId);
        ar.Text(m_strMessage);
    }

protected:
    uint8_t m_nStatus = 0;
    CNBString m_strMessage;
};

// A progress message sent ahead of the real response; its message is the
// progress text.
class CNBRequestStatusResponse : public CNBRequestResponse {
public:
    explicit CNBRequestStatusResponse(int16_t type = 0);
    explicit CNBRequestStatusResponse(const CNBRequest& request);
};
