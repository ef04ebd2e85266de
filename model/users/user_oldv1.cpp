#include "model/users/user_oldv1.h"

#include <memory>
#include <new>

#include "common/counted_records.h"
#include "common/log_hook.h"
#include "common/req_buffer.h"
#include "model/options/password_options.h"

namespace user_oldv1 {

// The other list becomes a copy of this one through their shared form.
template <class List>
void CopyDetailList(const List& from, List& to) {
    CNBReqBuffer buffer;
    CNBArchiveWriter writer(buffer);
    CHVUser::ListMembers(writer, const_cast<List&>(from), false);
    buffer.RewindToBody();
    CNBArchiveReader reader(buffer);
    CHVUser::ListMembers(reader, to, false);
}

// Same count, and at each position the same type, text and deleted flag.
template <class List>
bool DetailListsDiffer(const List& a, const List& b) {
    if (a.GetCount() != b.GetCount()) {
        return true;
    }
    for (ArrayIndexT i = 1; i <= a.GetCount(); ++i) {
        const auto* first = a.GetEntry(i);
        const auto* second = b.GetEntry(i);
        if (first->GetType() != second->GetType() || !first->GetText().Equals(second->GetText()) ||
            first->IsDeleted() != second->IsDeleted()) {
            return true;
        }
    }
    return false;
}

bool CheckRules(CNBString& message, const CNBPasswordOptions& rules, const CNBString& password,
                const CUserBase& names, const CHVUser* former) {
    if (names.GetLoginName().IsEmpty()) {
        return true;
    }
    const int32_t code = rules.CheckPassword(password, names.GetLoginName(), names.GetFirstName(),
                                             names.GetLastName(), former, true);
    if (code == 0) {
        return true;
    }
    rules.GetErrorText(code, message);
    return false;
}

}  // namespace user_oldv1

bool CHVUser::CheckPasswordRules(CNBString& message, const CNBPasswordOptions& rules) const {
    return user_oldv1::CheckRules(message, rules, m_strPassword, *this, this);
}

bool CHVUser_Oldv1::CheckPasswordRules(CNBString& message, const CNBPasswordOptions& rules) const {
    // The former passwords are looked up on a user that holds them.
    CHVUser former;
    user_oldv1::CopyDetailList(m_oldPasswords, former.GetOldPasswords());
    return user_oldv1::CheckRules(message, rules, m_strPassword, *this, &former);
}

void CHVUser::CopyFromOldv1(const CHVUser_Oldv1& old) {
    SetRecordID(old.GetRecordID());
    SetModified(old.IsModified());
    SetDeleted(old.IsDeleted());
    m_strFirstName = old.m_strFirstName;
    m_strLastName = old.m_strLastName;
    m_strLoginName = old.m_strLoginName;
    m_bCustomer = old.m_bCustomer;
    m_strPassword = old.m_strPassword;
    m_strNotes = old.m_strNotes;
    m_lastLogout = old.m_lastLogout;
    m_strCompany = old.m_strCompany;
    m_strAddress = old.m_strAddress;
    m_bActive = old.m_bActive;
    m_bEnabled = old.m_bEnabled;
    m_bGlobal = old.m_bGlobal;
    m_strCommandsDenied = old.m_strCommandsDenied;
    m_passwordChanged = old.m_passwordChanged;
    m_bMustChangePassword = old.m_bMustChangePassword;
    user_oldv1::CopyDetailList(old.m_phones, m_phones);
    user_oldv1::CopyDetailList(old.m_emails, m_emails);
    user_oldv1::CopyDetailList(old.m_oldPasswords, m_oldPasswords);
    m_nLdapServerId = -1;
    m_nReserved = 0;
    m_oldUserNames.DeleteAll();
}

bool CHVUser::DiffersFromOldv1(const CHVUser_Oldv1& old) const {
    return !m_strPassword.Equals(old.m_strPassword) || !m_strFirstName.Equals(old.m_strFirstName) ||
           !m_strLastName.Equals(old.m_strLastName) || m_bCustomer != old.m_bCustomer ||
           !m_strAddress.Equals(old.m_strAddress) ||
           user_oldv1::DetailListsDiffer(m_emails, old.m_emails) ||
           user_oldv1::DetailListsDiffer(m_phones, old.m_phones);
}

void CHVUser_Oldv1::CopyFromUser(const CHVUser& user) {
    SetRecordID(user.GetRecordID());
    SetModified(user.IsModified());
    SetDeleted(user.IsDeleted());
    m_strFirstName = user.GetFirstName();
    m_strLastName = user.GetLastName();
    m_strLoginName = user.GetLoginName();
    m_strPassword = user.GetPassword();
    m_strNotes = user.GetNotes();
    m_bCustomer = user.IsCustomer();
    m_lastLogout = user.GetLastLogout();
    m_strCompany = user.GetCompany();
    m_strAddress = user.GetAddress();
    m_bEnabled = user.IsEnabled();
    m_bGlobal = user.IsGlobal();
    m_strCommandsDenied = user.GetCommandsDenied();
    m_passwordChanged = user.GetPasswordChanged();
    m_bMustChangePassword = user.MustChangePassword();
    user_oldv1::CopyDetailList(user.GetPhones(), m_phones);
    user_oldv1::CopyDetailList(user.GetEmails(), m_emails);
    user_oldv1::CopyDetailList(user.GetOldPasswords(), m_oldPasswords);
    m_bLdapUser = user.GetLdapServerId() != -1;
}

CHVUserList_Oldv1::CHVUserList_Oldv1() : CItemToZazizList(kItemKindGlobalUser, 0) {}

CHVUserList_Oldv1::~CHVUserList_Oldv1() {
    EmptyListAndDeleteContents();
}

CItemToZaziz* CHVUserList_Oldv1::CreateItem() const {
    return new (std::nothrow) CHVUser_Oldv1;
}

void CHVUserList_Oldv1::AppendUser(CHVUser_Oldv1* user) {
    if (user) {
        AppendItem(reinterpret_cast<ListValue>(user));
    }
}

bool CHVUserList_Oldv1::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteCountedRecords<CHVUser_Oldv1>(*this, buffer);
}

bool CHVUserList_Oldv1::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    return NBReadCountedRecords<CHVUser_Oldv1>(
        buffer, [this](std::unique_ptr<CHVUser_Oldv1> user) { AppendUser(user.release()); });
}

void CHVUserList_Oldv1::EmptyListAndDeleteContents() {
    try {
        RemoveAll();
    } catch (...) {
        LogUnexpectedError(kLogError, "CHVUserList_Oldv1::EmptyListAndDeleteContents");
    }
}
