#pragma once
// Member helpers of the administration messages: records that reach the
// administration program with their stored passwords hidden (NBSecretForm;
// lists go through NBListForClient). Only the writer of a buffer hides them;
// readers, dumps and signatures see the plain record or list.

#include <cstdint>
#include <type_traits>

#include "common/archive.h"
#include "common/held_object.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/message_members.h"
#include "model/items/wire_copy.h"
#include "model/serverdb/secret_form.h"

// A record back to its defaults, its choices and lists emptied.
template <class T>
void NBResetRecord(T& record) {
    const T empty;
    NBCopyIntoThroughWire(empty, record);
}

template <class Ar, class T>
void NBRecordShownAs(Ar& ar, T& record, NBSecretForm form) {
    if constexpr (std::is_same_v<Ar, CNBArchiveWriter>) {
        NBWriteWithSecretsAs(record, ar.Buffer(), form);
    } else {
        ar.Record(record);
    }
}

// An int16 presence flag, then the held list in its client form.
template <class Ar, class List>
void NBOptionalClientList16(Ar& ar, NBHeld<List>& held) {
    if (!ar.Presence16(held)) {
        return;
    }
    if constexpr (std::is_same_v<Ar, CNBArchiveWriter>) {
        held.Get()->WriteForClient(ar.Buffer());
    } else {
        ar.Object(held);
    }
}

// The common response body, an int16 presence flag and one held list,
// absent after construction and Init.
template <class List>
class CNBHeldListResponse : public CNBRequestResponse {
public:
    explicit CNBHeldListResponse(int16_t type) : CNBRequestResponse(type) {}
    explicit CNBHeldListResponse(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override {
        m_list.Reset();
        return true;
    }
    bool BorrowsObjects() const override { return m_list && !m_list.IsOwned(); }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Optional16(m_list);
    }

    NBHeld<List> m_list;
};
