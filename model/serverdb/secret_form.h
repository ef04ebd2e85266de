#pragma once
// How a server-database record writes its stored passwords. Servers exchange
// them as they are; the administration program gets PasswordPlaceholder for
// every non-empty one, or, where a dialog shows the length, a row of '*' of
// the same length (CNBString::MakeMask). Empty passwords stay empty, so the
// program can tell "none" from "set". The wire layout never changes.
//
// What comes back from the program is read with NBReadKeepingSecrets: a
// password that holds the placeholder (or, for the mask form, the mask of
// the stored one) keeps the stored value; any other text replaces it.
//
//     CNBDbRDBMSConnection stored = ...;
//     stored.WriteMembersForClient(buffer);              // "********"
//     NBReadKeepingSecrets(stored, answer);              // keeps the password

#include <array>
#include <cstdint>
#include <tuple>

#include "common/archive.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"

enum class NBSecretForm : uint8_t {
    kServer,       // the stored value
    kPlaceholder,  // PasswordPlaceholder
    kMask,         // '*' for every character
};

// A password member in the form asked for; readers read the text.
template <class Ar>
void NBSecretMember(Ar& ar, CNBString& secret, NBSecretForm form) {
    if constexpr (!Ar::kReading) {
        if (form != NBSecretForm::kServer && !secret.IsEmpty()) {
            CNBString shown(form == NBSecretForm::kMask ? CNBString(secret).MakeMask()
                                                        : PasswordPlaceholder);
            ar.Secret(shown);
            return;
        }
    }
    ar.Secret(secret);
}

// The record's member list written with its passwords in the given form.
template <class T>
bool NBWriteWithSecretsAs(const T& record, CNBReqBuffer& buffer, NBSecretForm form) {
    CNBArchiveWriter writer(buffer);
    const_cast<T&>(record).Members(writer, form);
    return writer.Ok();
}

// Reads the record from what a client sent; each password the client left
// as shown (the placeholder, or the mask for NBSecretForm::kMask) keeps the
// value the record held. T::Secrets() names the record's password members.
template <class T>
bool NBReadKeepingSecrets(T& record, CNBReqBuffer& buffer,
                          NBSecretForm shownAs = NBSecretForm::kPlaceholder) {
    auto secrets = record.Secrets();
    std::array<CNBString, std::tuple_size_v<decltype(secrets)>> stored;
    for (size_t i = 0; i < secrets.size(); ++i) {
        stored[i].AssignString(*secrets[i]);
    }
    if (!record.T::ReadMembersFromReqBuffer(buffer)) {
        return false;
    }
    for (size_t i = 0; i < secrets.size(); ++i) {
        const CNBString received(*secrets[i]);
        secrets[i]->AssignString(stored[i]);
        if (shownAs == NBSecretForm::kMask) {
            secrets[i]->AssignUnlessMask(received.GetText());
        } else {
            secrets[i]->AssignUnlessPlaceholder(received);
        }
    }
    return true;
}
