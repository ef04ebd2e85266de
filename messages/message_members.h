#pragma once
// Member forms that several message classes share, built on the archive
// vocabulary (common/archive.h):
//
//     NBHeldList(ar, m_webSessions);      // a held list, -1 when none
//     if (NBGuardedBy(ar, m_nKind)) ...   // members that follow a non-zero kind
//     NBTextForLog(m_strClientAddress)    // a peer's text fit for one log line

#include <cstdint>
#include <memory>
#include <type_traits>

#include "common/archive.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"
#include "common/wire/message.h"
#include "messages/lent_objects.h"

// A list the message owns or borrows, in its own list form, the count -1
// when none is held. The reader makes one and drops it again when the count
// is -1, so an absent list reads as absent.
template <class Ar, class T>
void NBHeldList(Ar& ar, NBHeld<T>& held) {
    if constexpr (Ar::kReading) {
        const bool absent = ar.Buffer().IsAbsentListNext();
        ar.List(held.Own(NBObjectMaker<T>::Make()));
        if (absent) {
            held.Reset();
        }
    } else {
        // Writers only read the list; List takes it unqualified.
        ar.List(const_cast<T*>(held.Get()));
    }
}

// Whether the members that a kind or code guards follow (not 0). The
// signature names them whatever the value, as it names a flag's branch.
template <class Ar>
bool NBGuardedBy(Ar&, int32_t value) {
    if constexpr (std::is_same_v<Ar, CNBArchiveSignature>) {
        return true;
    } else {
        return value != 0;
    }
}

// Whether the members that one value of a choice member guards follow. The
// signature names every choice's members.
template <class Ar>
bool NBGuardedByValue(Ar&, int32_t value, int32_t chosen) {
    if constexpr (std::is_same_v<Ar, CNBArchiveSignature>) {
        return true;
    } else {
        return value == chosen;
    }
}

// The common response body and one object behind a presence byte: lent by a
// server that keeps it, owned when made for the answer or read, and handed
// over by Take (null when lent or absent).
template <class T>
class CNBOptionalObjectResponse : public CNBRequestResponse {
public:
    explicit CNBOptionalObjectResponse(int16_t type) : CNBRequestResponse(type) {}
    explicit CNBOptionalObjectResponse(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override {
        m_object.Reset();
        return true;
    }
    bool BorrowsObjects() const override { return NBAnyLent(m_object); }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Optional(m_object);
    }

    std::unique_ptr<T> Take() { return m_object.Release(); }

    NBHeld<T> m_object;
};

// A text a peer sent, as a log line or a session name may show it: CR, LF
// and every other control byte dropped, so a peer cannot forge log lines.
inline CNBString NBTextForLog(const CNBString& text) {
    CNBString cleaned;
    const char* bytes = text.GetText();
    for (int32_t i = 0; bytes && i < text.GetLength(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c != 0x7f) {
            cleaned.AppendChar(static_cast<char>(c));
        }
    }
    return cleaned;
}
