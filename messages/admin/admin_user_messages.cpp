/*
 * Returns the administrator messages to their empty state and keeps track of who owns the user
 * lists they hold. Lending or owning a list updates both the holder and m_bOwnsLists, and the two
 * must change together.
 */
#include "messages/admin/admin_user_messages.h"

#include <utility>

#include "messages/lent_objects.h"
#include "messages/message_members.h"

// The constructor calls this too; during construction the call reaches this version, even for a
// derived class.
bool CNBRequestAdminLogon::Init() {
    m_strUserName.Empty();
    m_strPassword.Empty();
    m_strClientAddress.Empty();
    m_bTakeOver = false;
    m_bLocationSession = false;
    return true;
}

CNBString CNBRequestAdminLogon::GetClientAddressForLog() const {
    return NBTextForLog(m_strClientAddress);
}

bool CNBRequestAdminLogonResp::Init() {
    m_nStartupStatus = 0;
    m_bLocalAdministrator = false;
    return true;
}

bool CNBRequestUserListResp::Init() {
    m_administrators.Reset();
    m_others.Reset();
    // With both lists gone nothing is borrowed, so the flag returns to its initial value.
    m_bOwnsLists = true;
    return true;
}

bool CNBRequestUserListResp::BorrowsObjects() const {
    // Asks the holders themselves and not m_bOwnsLists.
    return NBAnyLent(m_administrators, m_others);
}

void CNBRequestUserListResp::LendLists(const CHVUserList* administrators,
                                       const CHVUserList* others) {
    // One flag covers both lists, so they are lent or owned as a pair.
    m_administrators.Lend(administrators);
    m_others.Lend(others);
    m_bOwnsLists = false;
}

void CNBRequestUserListResp::OwnLists(std::unique_ptr<CHVUserList> administrators,
                                      std::unique_ptr<CHVUserList> others) {
    m_administrators.Own(std::move(administrators));
    m_others.Own(std::move(others));
    m_bOwnsLists = true;
}

bool CNBRequestSaveCancelAdminUsers::Init() {
    m_bCancel = false;
    m_administrators.Reset();
    m_bOwnsLists = true;
    return true;
}

bool CNBRequestSaveCancelAdminUsers::BorrowsObjects() const {
    return NBAnyLent(m_administrators);
}

void CNBRequestSaveCancelAdminUsers::LendAdministrators(const CHVUserList* administrators) {
    m_administrators.Lend(administrators);
    m_bOwnsLists = false;
}

void CNBRequestSaveCancelAdminUsers::OwnAdministrators(
    std::unique_ptr<CHVUserList> administrators) {
    m_administrators.Own(std::move(administrators));
    m_bOwnsLists = true;
}
