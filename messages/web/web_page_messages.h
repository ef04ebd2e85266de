#pragma once
// What the web gateway's configuration pages share: the selection every
// workflow page request sends back, and page answers that keep their own type
// id and answer the request types their page lists.

#include <cstdint>
#include <span>

#include "common/wire/message.h"

// Selected id, selected transition id, selection present, tab page. The
// project upgrade confirmation sends four members of the same widths.
template <class Ar>
void NBWebSelectionMembers(Ar& ar, int32_t& first, int32_t& second, bool& flag, int32_t& fourth) {
    ar.Long(first);
    ar.Long(second);
    ar.Byte(flag);
    ar.Long(fourth);
}

class CNBReqWebConfigWorkflowBase : public CNBRequest {
public:
    bool Init() override;
    bool IsValid() override { return true; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        NBWebSelectionMembers(ar, m_nSelectedId, m_nSelectedTransitionId, m_bSelectionPresent,
                              m_nTabPage);
    }

    int32_t m_nSelectedId = 0;
    int32_t m_nSelectedTransitionId = 0;
    // Without it the two ids are not applied.
    bool m_bSelectionPresent = false;
    int32_t m_nTabPage = 0;

protected:
    explicit CNBReqWebConfigWorkflowBase(int16_t type) : CNBRequest(type) {}
};

// A page answer is often sent for a request of another type: made from the
// request it copies the sequence number, session id and compression bit but
// keeps its own type id, and it is the answer to any of the request types it
// lists when the sequence numbers agree.
class CNBWebPageResponse : public CNBRequestResponse {
public:
    void CopyHeaderFrom(const CNBRequest& request) override;
    bool IsResponseTo(const CNBRequest& request) const override;
    std::span<const int16_t> GetAnsweredTypes() const { return m_answers; }

protected:
    // answers must outlive the object: a static array of the class.
    CNBWebPageResponse(int16_t type, std::span<const int16_t> answers);
    CNBWebPageResponse(int16_t type, std::span<const int16_t> answers, const CNBRequest& request);

private:
    std::span<const int16_t> m_answers;
};

// The workflow pages' answers.
class CNBReqWebConfigWorkflowRespBase : public CNBWebPageResponse {
protected:
    using CNBWebPageResponse::CNBWebPageResponse;
};
