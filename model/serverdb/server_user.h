#pragma once
// CNBServerUser: a global user who may administer this server (a row of
// SERVUSER), with a copy of that user's stored password which the server
// database keeps current. CNBServerUserList owns its users.
//
// Wire form: record part; texts user name, password. The password is held
// as it is stored; the administration program gets it as the placeholder
// (WriteMembersForClient).

#include <array>
#include <cstdint>

#include "common/db_record.h"
#include "common/nb_string.h"
#include "model/serverdb/secret_form.h"

class CNBServerUser : public CItemWithDBRecordId {
public:
    static constexpr int32_t kMinWireBytes = CItemWithDBRecordId::kMinWireBytes + 2 * 4;

    CNBServerUser() = default;
    NB_MEMBERS_IO
    bool WriteMembersForClient(CNBReqBuffer& buffer) const;
    // A placeholder that comes back keeps the stored password.
    bool ReadMembersFromClient(CNBReqBuffer& buffer);
    std::array<CNBString*, 1> Secrets() { return {&m_strPassword}; }

    template <class Ar>
    void Members(Ar& ar, NBSecretForm form = NBSecretForm::kServer) {
        CItemWithDBRecordId::Members(ar);
        ar.Text(m_strUserName);
        NBSecretMember(ar, m_strPassword, form);
    }

    CNBString m_strUserName;
    CNBString m_strPassword;
};

class CNBServerUserList : public CItemWithDBRecordIdList {
public:
    CNBServerUserList() = default;

    CItemWithDBRecordId* CreateItem() const override { return new CNBServerUser; }
    int32_t GetMinItemWireBytes() const override { return CNBServerUser::kMinWireBytes; }
    void EmptyListAndDeleteContents() { RemoveAll(); }
    // The list form with every password as the placeholder.
    bool WriteForClient(CNBReqBuffer& buffer) const;
    CNBServerUser* GetUserAt(ArrayIndexT index) const { return GetRecordAt<CNBServerUser>(index); }
};
