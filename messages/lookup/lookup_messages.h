#pragma once
// The project's lookup object (56): the display texts and pop-up lists a
// client shows, whole or as the update gathered since the client last asked.

#include <cstdint>

#include "common/held_object.h"
#include "common/wire/message.h"
#include "model/lookup/nb_lookup.h"

enum : int16_t {
    kMsgTypeGetLookupObject = 56,
};

// Changes only: false asks for the complete lookup, true for the lists that
// changed since the client last asked.
class CNBRequestGetLookupObject : public CNBRequest {
public:
    CNBRequestGetLookupObject() : CNBRequest(kMsgTypeGetLookupObject) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    bool GetChangesOnly() const { return m_bChangesOnly; }
    void SetChangesOnly(bool on) { m_bChangesOnly = on; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Byte(m_bChangesOnly);
    }

private:
    bool m_bChangesOnly = false;
};

// A presence flag, then the lookup. The server either lends the project's
// cached lookup (then the buffer is prepared under the cache lock) or hands
// over the session's gathered update; a read response owns its lookup.
class CNBRequestGetLookupObjectResp : public CNBRequestResponse {
public:
    CNBRequestGetLookupObjectResp() : CNBRequestResponse(kMsgTypeGetLookupObject) {}
    explicit CNBRequestGetLookupObjectResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO
    bool BorrowsObjects() const override { return m_lookup && !m_lookup.IsOwned(); }

    NBHeld<CNBLookup>& GetLookup() { return m_lookup; }

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([](CNBReqBuffer& b) { b.SetGrowthStep(4096); });
        CNBRequestResponse::Members(ar);
        ar.Optional(m_lookup);
    }

private:
    NBHeld<CNBLookup> m_lookup;
};
