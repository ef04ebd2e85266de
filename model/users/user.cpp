/*
 * Builds, resets, serializes and edits one project user, and sorts, searches and writes lists of
 * such users. Server messages, client messages and copies rely on the same member walk, Members,
 * so its order is the wire layout for all of them. A refused read ends in ResetUserMembers, which
 * rebuilds the state the constructor sets up. The phone and e-mail accessors go through small
 * entry helpers: getters answer a default for a missing entry, setters create it. The field
 * methods share one set of field numbers, which the list's comparison also uses.
 */
#include "model/users/user.h"

#include <utility>

#include "common/compare.h"
#include "common/req_buffer.h"
#include "model/fields/hv_lookup.h"
#include "model/items/wire_copy.h"
#include "model/users/list_helpers.h"
#include "model/users/user_group.h"

namespace {

// Value kinds of the user fields (the lookup's kinds).
constexpr int32_t kKindNumber = 0;
constexpr int32_t kKindEmailType = 6;
constexpr int32_t kKindPhone = 7;
constexpr int32_t kKindAddress = 13;
constexpr int32_t kKindGlobal = 40;
constexpr int32_t kKindStatus = 41;

// CanReceiveEmail accepts these two e-mail types and no other, so a user whose entry has another
// type gets no mail even with an address.
constexpr int32_t kEmailSmtp = 1;
constexpr int32_t kEmailMapi = 2;

template <class Entry>
Entry* NewEntry() {
    // Type 1 is also what GetPhoneType and GetEmailType answer for a missing entry, so a new entry
    // and a missing one report the same type. For an e-mail entry it equals kEmailSmtp.
    auto* entry = new Entry;
    entry->SetType(1);
    return entry;
}

}  // namespace

// ---------------------------------------------------------------- record

CUser::CUser()
    : m_pSystem(std::make_unique<CSystem>()),
      m_pDisplaySettings(std::make_unique<CUserDisplaySettings>()) {
    m_pDisplaySettings->SetDefaultColumns();
    // The accessors expect list positions 1 and 2 for phones and position 1 for e-mail. Filling
    // them here lets a new user be read and edited without creating entries first.
    // ResetUserMembers must add the same entries.
    m_phones.AddItem(NewEntry<CPhoneNumber>());
    m_phones.AddItem(NewEntry<CPhoneNumber>());
    m_emails.AddItem(NewEntry<CEmail>());
}

// The owned configuration and settings go before the embedded members.
CUser::~CUser() {
    // Explicit resets fix the order. Left to the language, members would go in reverse order of
    // declaration: the rules and statistics first, then the display settings, and the
    // configuration last.
    m_pSystem.reset();
    m_pDisplaySettings.reset();
}

// Brings a used object back to the constructor's state, base parts first. The base resets must run
// before the entries are added, so that the new entries are not affected by them. A member added
// to the class needs its line here too, or a refused read would leave its old value behind.
void CUser::ResetUserMembers() {
    CItemWithDBRecordId::Reset();
    ResetUserBaseMembers();
    ResetHVUserMembers();
    m_phones.AddItem(NewEntry<CPhoneNumber>());
    m_phones.AddItem(NewEntry<CPhoneNumber>());
    m_emails.AddItem(NewEntry<CEmail>());
    // The owned objects are replaced, not cleared. A pointer from GetSystem or a reference from
    // GetDisplaySettings taken before this call is dangling afterwards.
    m_pSystem = std::make_unique<CSystem>();
    m_pDisplaySettings = std::make_unique<CUserDisplaySettings>();
    m_pDisplaySettings->SetDefaultColumns();
    m_stats.Reset();
    m_notifyRules.Clear();
    m_notifyRules.SetOwnerId(0);
    m_lexiconInfo = CUserLexiconInfo();
    m_bLexiconChanged = false;
}

// Members runs with its default forClient of false, so the password fields go out unscrubbed. Use
// this form between servers and for copies; a client gets WriteMembersForClient.
bool CUser::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteMembers(*this, buffer);
}

bool CUser::WriteMembersForClient(CNBReqBuffer& buffer) const {
    CNBArchiveWriter writer(buffer);
    // Members serves reading and writing alike and so cannot be const. The cast is needed to call
    // it from a const method; with a writer the m_bReadRefused flag stays untouched, because it is
    // set only when Ar::kReading is true.
    const_cast<CUser*>(this)->Members(writer, true);
    return writer.Ok();
}

bool CUser::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    // The flag survives a refused read, since ResetUserMembers does not clear it. Without this
    // line one bad message would make every later read of this object fail.
    m_bReadRefused = false;
    // Two things must hold: the helper reports success, and neither the display settings nor the
    // notification rules raised the flag during the walk. The flag is tested second because the
    // read itself sets it.
    if (NBReadMembers(*this, buffer) && !m_bReadRefused) {
        return true;
    }
    // Some members may already be overwritten at this point. Resetting avoids a mix of old and new
    // values, but the caller loses what the user held before the call.
    ResetUserMembers();
    return false;
}

// Reads the normal layout, then puts back what a client may not change. The order is: save the
// password and history, read, then merge. After a failed read nothing is put back and the user
// stays reset.
bool CUser::ReadMembersFromClient(CNBReqBuffer& buffer) {
    // This must be a copy, since the read below overwrites m_strPassword.
    const CNBString stored(m_strPassword);
    // The history is kept aside in its own wire form.
    CNBReqBuffer history;
    m_oldPasswords.WriteToReqBuffer(history);
    // Makes DisplaySettingsMember choose the client form of the settings read. That read goes into
    // the existing settings object, which still holds the stored source-control password at that
    // moment.
    m_bReadingFromClient = true;
    const bool read = CUser::ReadMembersFromReqBuffer(buffer);
    // Cleared before the result is tested, so the early return cannot leave it set. Otherwise a
    // later server message would be read by the client rules.
    m_bReadingFromClient = false;
    if (!read) {
        return false;
    }
    const CNBString received(m_strPassword);
    // The stored password goes back first, then the received one replaces it unless it is the
    // placeholder. With "abc" stored, a received placeholder leaves "abc", while a received "xyz"
    // ends as "xyz".
    m_strPassword.AssignString(stored);
    m_strPassword.AssignUnlessPlaceholder(received);
    // Writing left the buffer at its end. The rewind is needed before the saved history can be
    // read back over whatever the client sent.
    history.RewindToBody();
    m_oldPasswords.ReadFromReqBuffer(history);
    return true;
}

// The copy carries what the wire form carries. A member that Members does not visit, such as the
// read flags, keeps its default in the copy.
std::unique_ptr<CUser> CUser::CreateCopy() const {
    return NBCopyThroughWire(*this);
}

std::unique_ptr<CItemToZaziz> CUser::Clone() const {
    return CreateCopy();
}

void CUser::CopyTo(CUser& other) const {
    CNBReqBuffer buffer;
    // The class-qualified calls here bypass virtual dispatch, so both sides use exactly the CUser
    // layout even if either object is of a derived class.
    CUser::WriteMembersToReqBuffer(buffer);
    buffer.RewindToBody();
    other.CUser::ReadMembersFromReqBuffer(buffer);
}

// ---------------------------------------------------------------- rules

bool CUser::Validate(CNBString& message, int32_t, int32_t, int32_t) const {
    // One name is enough; the check fails only when both are empty. The message is written only on
    // failure, and the three integers are not used.
    if (m_strFirstName.IsEmpty() && m_strLastName.IsEmpty()) {
        message.Assign(
            "Please enter a unique name for this user to distinguish her or him from other "
            "users.");
        return false;
    }
    // Group 0 counts as no group. A user without a login name may keep 0, because only someone who
    // can log in needs a security group.
    if (!m_strLoginName.IsEmpty() && m_nGroupId == 0) {
        message.Assign("You must select a security group for this user.");
        return false;
    }
    return true;
}

bool CUser::CanReceiveEmail(bool ignoreAddress) const {
    const int32_t type = GetEmailType();
    if (!m_bActive || (type != kEmailSmtp && type != kEmailMapi)) {
        return false;
    }
    // The enabled flag matters here for global users only. A local user with m_bEnabled off can
    // still receive mail if active, although GetStatus reports that user as disabled.
    if (m_bGlobal && !m_bEnabled) {
        return false;
    }
    if (ignoreAddress) {
        return true;
    }
    const CEmail* email = m_emails.GetEntry(1);
    return email && !email->GetText().IsEmpty();
}

// Disabled wins over the active flag: a user who is active but not enabled answers 4, not 1.
int32_t CUser::GetStatus() const {
    if (!m_bEnabled) {
        return kStatusDisabled;
    }
    return m_bActive ? kStatusActive : kStatusInactive;
}

bool CUser::DiffersFrom(const CUser& other) const {
    CNBString mine;
    CNBString theirs;
    GetEmailAddress(mine);
    other.GetEmailAddress(theirs);
    // Covers a chosen set of fields. Phones, address, notes, password and statistics are not
    // compared, so a change in those alone answers false. A field that should count as a change
    // has to be added here.
    return m_nRecordId != other.m_nRecordId || !m_strFirstName.Equals(other.m_strFirstName) ||
           !m_strLastName.Equals(other.m_strLastName) ||
           !m_strLoginName.Equals(other.m_strLoginName) || m_nGroupId != other.m_nGroupId ||
           GetEmailType() != other.GetEmailType() || !mine.Equals(theirs) ||
           !m_strCompany.Equals(other.m_strCompany) || m_bActive != other.m_bActive ||
           m_bCustomer != other.m_bCustomer || m_bEnabled != other.m_bEnabled ||
           m_bGlobal != other.m_bGlobal || m_bBetaSite != other.m_bBetaSite ||
           CanReceiveEmail(false) != other.CanReceiveEmail(false);
}

void CUser::SwapDisplaySettings(CUser& other, bool keepBlocks) {
    // The values are copied before the swap, so both settings objects hold this user's values and
    // the exchange changes only which object each user owns. References taken from
    // GetDisplaySettings earlier then belong to the other user.
    other.m_pDisplaySettings->CopyValues(*m_pDisplaySettings);
    if (keepBlocks) {
        // After the swap this user owns the object that was the other's. Copying the windows into
        // that object now is what lets this user keep its own; in the other branch this user ends
        // up with the other's windows.
        m_pDisplaySettings->CopyListWindowsTo(*other.m_pDisplaySettings);
    } else {
        other.m_pDisplaySettings->CopyListWindowsTo(*m_pDisplaySettings);
    }
    std::swap(m_pDisplaySettings, other.m_pDisplaySettings);
}

void CUser::TakeGlobalUserData(const CHVUser* global, bool full) {
    if (!global) {
        return;
    }
    if (full) {
        m_strFirstName.AssignString(global->GetFirstName());
        m_strLastName.AssignString(global->GetLastName());
        m_strLoginName.AssignString(global->GetLoginName());
        SetNotes(global->GetNotes().GetText());
        m_bCustomer = global->IsCustomer();
        m_strCompany.AssignString(global->GetCompany());
        m_strAddress.AssignString(global->GetAddress());
        m_modified.SetNow();
        // The loop counts entries from 0 while GetEntry counts positions from 1. A phone the
        // global user lacks is skipped, so this user's number at that entry stays as it was.
        for (int32_t entry = 0; entry < 2; ++entry) {
            const CPhoneNumber* from = global->GetPhones().GetEntry(entry + 1);
            if (from) {
                CPhoneNumber& to = PhoneEntry(entry);
                to.SetText(from->GetText().GetText());
                to.SetType(from->GetType());
                to.SetRecordID(from->GetRecordID());
            }
        }
        if (const CEmail* from = global->GetEmails().GetEntry(1)) {
            CEmail& to = EmailEntry();
            to.SetText(from->GetText().GetText());
            to.SetType(from->GetType());
            to.SetRecordID(from->GetRecordID());
        }
    }
    m_strPassword.AssignString(global->GetPassword());
    m_lastLogout = global->GetLastLogout();
    m_strCommandsDenied.AssignString(global->GetCommandsDenied());
    m_bMustChangePassword = global->MustChangePassword();
    m_passwordChanged = global->GetPasswordChanged();
    m_bEnabled = global->IsEnabled();
    m_bCanChangePassword = global->CanChangePassword();
    // The history is transferred through its wire form, as in ReadMembersFromClient, and again
    // needs the rewind between writing and reading.
    CNBReqBuffer history;
    global->GetOldPasswords().WriteToReqBuffer(history);
    history.RewindToBody();
    m_oldPasswords.ReadFromReqBuffer(history);
    m_nLdapServerId = global->GetLdapServerId();
    m_nReserved = global->GetReserved();
    // Emptied first because AddText appends. Without this, each refresh from the account data
    // would add the same names again.
    m_oldUserNames.DeleteAll();
    const CNBStringList& names = global->GetOldUserNames();
    for (ArrayIndexT i = 1; i <= names.GetCount(); ++i) {
        m_oldUserNames.AddText(names.GetAt(i)->GetText());
    }
    m_bGlobal = true;
}

int32_t CUser::CompareByName(const CUser* a, const CUser* b, int16_t order) {
    if (!a || !b) {
        // Null sorts before a user: a null and b set gives 0 - 1 = -1, the reverse gives 1, and
        // two nulls give 0.
        return (a != nullptr) - (b != nullptr);
    }
    return CompareFullNames(*a, *b, order);
}

// ---------------------------------------------------------------- entries

CPhoneNumber* CUser::GetPhoneEntry(int32_t entry) const {
    // Entries outside 0 and 1 are refused here, before the shift to list positions 1 and 2. The
    // list may still be shorter, so callers must expect null.
    return entry == 0 || entry == 1 ? m_phones.GetEntry(static_cast<ArrayIndexT>(entry + 1))
                                    : nullptr;
}

CPhoneNumber& CUser::PhoneEntry(int32_t entry) {
    if (CPhoneNumber* found = GetPhoneEntry(entry)) {
        return *found;
    }
    auto* added = NewEntry<CPhoneNumber>();
    m_phones.AddItem(added);
    return *added;
}

CEmail& CUser::EmailEntry() {
    if (CEmail* found = m_emails.GetEntry(1)) {
        return *found;
    }
    auto* added = NewEntry<CEmail>();
    m_emails.AddItem(added);
    return *added;
}

bool CUser::GetPhoneNumber(int32_t entry, CNBString& text) const {
    const CPhoneNumber* phone = GetPhoneEntry(entry);
    text.Empty();
    if (!phone) {
        return false;
    }
    text.AssignString(phone->GetText());
    return true;
}

const char* CUser::GetPhoneNumberText(int32_t entry) const {
    const CPhoneNumber* phone = GetPhoneEntry(entry);
    // A missing entry answers an empty literal. Otherwise the text belongs to the phone entry, so
    // do not keep the pointer across a change to that entry.
    return phone ? phone->GetText().GetText() : "";
}

int32_t CUser::GetPhoneType(int32_t entry) const {
    const CPhoneNumber* phone = GetPhoneEntry(entry);
    return phone ? phone->GetType() : 1;
}

void CUser::SetPhoneNumber(int32_t entry, const char* text) {
    PhoneEntry(entry).SetText(text);
}

void CUser::SetPhoneType(int32_t entry, int32_t type) {
    PhoneEntry(entry).SetType(type);
}

void CUser::SetPhoneRecordID(int32_t entry, int32_t id) {
    PhoneEntry(entry).SetRecordID(id);
}

int32_t CUser::GetEmailType() const {
    const CEmail* email = m_emails.GetEntry(1);
    return email ? email->GetType() : 1;
}

bool CUser::GetEmailAddress(CNBString& text) const {
    const CEmail* email = m_emails.GetEntry(1);
    text.Empty();
    if (!email) {
        return false;
    }
    text.AssignString(email->GetText());
    return true;
}

CNBString& CUser::GetEmailAddressString() {
    // The entry keeps its text in a member of the shared contact layout.
    CEmail& email = EmailEntry();
    // Callers can change the address directly through this reference, without SetText. It must not
    // be kept longer than the e-mail entry lives.
    return const_cast<CNBString&>(email.GetText());
}

void CUser::SetEmailAddress(const char* text) {
    EmailEntry().SetText(text);
}

void CUser::SetEmailType(int32_t type) {
    EmailEntry().SetType(type);
}

void CUser::SetEmailRecordID(int32_t id) {
    EmailEntry().SetRecordID(id);
}

// ---------------------------------------------------------------- fields

int32_t CUser::GetFieldValueKind(int32_t field) {
    switch (field) {
        case kFieldName:
            return kItemKindUser;
        case kFieldGroup:
            return kItemKindUserGroup;
        case kFieldPhone1:
        case kFieldPhone2:
            return kKindPhone;
        case kFieldCompany:
        case kFieldEmailAddress:
            return kValueKindText;
        case kFieldAddress:
            return kKindAddress;
        case kFieldBetaSite:
            return kValueKindYesNo;
        case kFieldEmailType:
            return kKindEmailType;
        case kFieldReported:
        case kFieldAssigned:
            return kKindNumber;
        case kFieldStatus:
            return kKindStatus;
        case kFieldGlobal:
            return kKindGlobal;
        default:
            return 0;
    }
}

int32_t CUser::GetFieldMaxLength(int32_t field, bool asText) {
    switch (field) {
        case kFieldName:
        case kFieldGroup:
            // As a value these fields are an id that travels as one int32, hence 4; as text the
            // width is for the looked-up name.
            return asText ? 32 : 4;
        case kFieldPhone1:
        case kFieldPhone2:
            return 48;
        case kFieldCompany:
        case kFieldEmailAddress:
            return 63;
        case kFieldAddress:
            return 256;
        case kFieldBetaSite:
        case kFieldEmailType:
        case kFieldReported:
        case kFieldAssigned:
        case kFieldStatus:
        case kFieldGlobal:
            return 4;
        default:
            return 0;
    }
}

// Writes only the parts a field uses: company sets the text and leaves m_nValue alone, so a reused
// value can keep an old number. valueKind is set only on success.
bool CUser::GetFieldValue(int32_t field, CNBFieldValue& value, int32_t& valueKind,
                          CHVLookup*) const {
    switch (field) {
        case kFieldName:
            // Name and group answer an id, not text. The value kind tells the lookup what sort of
            // record the id belongs to.
            value.m_nValue = m_nRecordId;
            break;
        case kFieldGroup:
            value.m_nValue = m_nGroupId;
            break;
        case kFieldPhone1:
        case kFieldPhone2: {
            // The two phone fields are adjacent numbers, 3 and 4, so field 4 gives 4 - 3 = 1, the
            // second entry. Renumbering the fields would break this.
            const CPhoneNumber* phone = GetPhoneEntry(field - kFieldPhone1);
            if (!phone) {
                return false;
            }
            value.m_strText.AssignString(phone->GetText());
            value.m_nValue = phone->GetType();
            break;
        }
        case kFieldCompany:
            value.m_strText.AssignString(m_strCompany);
            break;
        case kFieldAddress:
            value.m_strText.AssignString(m_strAddress);
            break;
        case kFieldBetaSite:
            value.m_nValue = m_bBetaSite ? 1 : 0;
            break;
        case kFieldEmailType:
            value.m_nValue = GetEmailType();
            break;
        case kFieldEmailAddress:
            // The result is ignored on purpose of the field's contract: a missing e-mail entry
            // gives empty text and still succeeds, whereas a missing phone entry makes the method
            // return false.
            GetEmailAddress(value.m_strText);
            break;
        case kFieldReported:
            value.m_nValue = m_stats.m_nReported;
            break;
        case kFieldAssigned:
            value.m_nValue = m_stats.m_nAssigned;
            break;
        case kFieldStatus:
            value.m_nValue = GetStatus();
            break;
        case kFieldGlobal:
            value.m_nValue = m_bGlobal ? 1 : 0;
            break;
        default:
            return false;
    }
    valueKind = GetFieldValueKind(field);
    return true;
}

bool CUser::GetFieldValueAsString(int32_t field, CNBString& text, CHVLookup* lookup) const {
    return NBFieldTextThroughLookup(*this, field, text, lookup);
}

bool CUser::WriteFieldValueToReqBuffer(int32_t field, CNBReqBuffer& buffer, int32_t& valueKind,
                                       CHVLookup* lookup, int32_t maxLength) const {
    switch (field) {
        case kFieldCompany:
        case kFieldAddress:
        case kFieldEmailAddress: {
            CNBFieldValue value;
            GetFieldValue(field, value, valueKind, lookup);
            // The leading byte differs by field. Text fields always write 1, phones write 1 or 0
            // for present or missing, and number fields write no such byte, so a reader must know
            // the field to parse the cell.
            buffer.WriteByte(1);
            NBWriteListText(buffer, value.m_strText, maxLength);
            return true;
        }
        case kFieldPhone1:
        case kFieldPhone2: {
            valueKind = kKindPhone;
            const CPhoneNumber* phone = GetPhoneEntry(field - kFieldPhone1);
            buffer.WriteByte(phone ? 1 : 0);
            if (phone) {
                phone->WriteMembersToReqBuffer(buffer);
            }
            return true;
        }
        case kFieldName:
        case kFieldGroup:
        case kFieldBetaSite:
        case kFieldEmailType:
        case kFieldReported:
        case kFieldAssigned:
        case kFieldStatus:
        case kFieldGlobal: {
            CNBFieldValue value;
            GetFieldValue(field, value, valueKind, lookup);
            // The list row reports the e-mail type as a plain number.
            if (field == kFieldEmailType) {
                // Must follow GetFieldValue, which has just set the kind to kKindEmailType.
                valueKind = kKindNumber;
            }
            buffer.WriteLong(value.m_nValue);
            return true;
        }
        default:
            buffer.WriteByte(0);
            return false;
    }
}

int32_t CUser::SetFieldFromImportCode(int32_t code, const CNBString& text) {
    // An empty text gives 3 but is not an early exit: the plain text fields below are still
    // assigned and so cleared. The two type fields skip empty text and keep their value.
    const int32_t done = text.IsEmpty() ? 3 : 0;
    if (code == NBKindCode("ADDR")) {
        m_strAddress.AssignString(text);
    } else if (code == NBKindCode("BETA")) {
        m_bBetaSite = NBImportFlag(text);
    } else if (code == NBKindCode("CMPY")) {
        m_strCompany.AssignString(text);
    } else if (code == NBKindCode("EADR")) {
        SetEmailAddress(text.GetText());
    } else if (code == NBKindCode("ETYP")) {
        if (!text.IsEmpty()) {
            SetEmailType(text.ToLong());
        }
    } else if (code == NBKindCode("FNAM")) {
        m_strFirstName.AssignString(text);
    } else if (code == NBKindCode("ISGL")) {
        m_bGlobal = text.ToLong() == 1;
    } else if (code == NBKindCode("LNAM")) {
        m_strLastName.AssignString(text);
    } else if (code == NBKindCode("UNAM")) {
        m_strLoginName.AssignString(text);
    } else if (code == NBKindCode("NOTE")) {
        if (text.GetLength() > kMaxNotesLength) {
            // Returns before assigning, so text that is too long leaves the present notes whole
            // instead of cutting them.
            return 4;
        }
        m_strNotes.AssignString(text);
    } else if (code == NBKindCode("PNM1") || code == NBKindCode("PNM2")) {
        SetPhoneNumber(code == NBKindCode("PNM1") ? 0 : 1, text.GetText());
    } else if (code == NBKindCode("PTP1") || code == NBKindCode("PTP2")) {
        if (!text.IsEmpty()) {
            SetPhoneType(code == NBKindCode("PTP1") ? 0 : 1, text.ToLong());
        }
    } else if (code == NBKindCode("UGRP")) {
        const int32_t id = text.ToLong();
        // An empty text or -1 is rejected before the assignment, and the user keeps the present
        // group.
        if (text.IsEmpty() || id == -1) {
            return 2;
        }
        m_nGroupId = id;
    } else if (code == NBKindCode("PWRD")) {
        // Passwords are not imported.
    } else {
        // Codes not known here belong to the test configuration, whose own result is passed on
        // unchanged.
        return m_pSystem ? m_pSystem->SetFieldFromImportCode(code, text) : 1;
    }
    return done;
}

// Group numbers mean different things for customers and users. Group 4 clears the configuration's
// group 1 for a customer but its group 2 for a user, so the customer flag must be right before
// this is called.
void CUser::ClearFieldGroup(int32_t group) {
    if (m_bCustomer) {
        if (group == 2) {
            m_bBetaSite = false;
        } else if (group == 4) {
            m_pSystem->ClearFieldGroup(1);
        } else if (group == 5) {
            m_pSystem->ClearFieldGroup(2);
        }
        return;
    }
    if (group == 3) {
        m_pSystem->ClearFieldGroup(1);
    } else if (group == 4) {
        m_pSystem->ClearFieldGroup(2);
    }
}

// ---------------------------------------------------------------- list

CUserList::CUserList(int32_t ownerValue) : CNBItemToZazizList(kItemKindUser, ownerValue) {
    m_nPrimarySortField = 1;
}

int32_t CUserList::CompareValues(ListValue a, ListValue b) const {
    // The list stores items as plain values; they are turned back into pointers here for the
    // shared comparison.
    return NBCompareUserListValues(*this, reinterpret_cast<const CItemToZaziz*>(a),
                                   reinterpret_cast<const CItemToZaziz*>(b));
}

CItemToZaziz* CUserList::CreateItem() const {
    return new CUser;
}

std::unique_ptr<CItemToZazizList> CUserList::CreateEmptyList() const {
    return std::make_unique<CUserList>(m_nOwnerValue);
}

int32_t CUserList::CompareItemsByField(int32_t field, const CItemToZaziz* a,
                                       const CItemToZaziz* b) const {
    // The casts are unchecked, so the items must be CUser objects. CompareByName accepts null, but
    // the cases that read values directly need both items.
    const auto* x = static_cast<const CUser*>(a);
    const auto* y = static_cast<const CUser*>(b);
    CNBString textX;
    CNBString textY;
    switch (field) {
        case CUser::kFieldName: {
            const int16_t order = m_pLookup ? m_pLookup->GetNameFormat() : kNameOrderLastFirst;
            return CUser::CompareByName(x, y, order);
        }
        case CUser::kFieldGroup: {
            if (!m_pLookup) {
                return 0;
            }
            CNBFieldValue value;
            value.m_nValue = x->GetGroupId();
            // Groups are ordered by the name shown, not by id. One value object serves both calls,
            // with only the id replaced in between.
            m_pLookup->GetItemText(textX, value, kItemKindUserGroup, false);
            value.m_nValue = y->GetGroupId();
            m_pLookup->GetItemText(textY, value, kItemKindUserGroup, false);
            return CompareStringsNoCase(textX, textY);
        }
        case CUser::kFieldPhone1:
        case CUser::kFieldPhone2:
        case CUser::kFieldEmailType:
            if (!m_pLookup) {
                return 0;
            }
            x->GetFieldValueAsString(field, textX, m_pLookup);
            y->GetFieldValueAsString(field, textY, m_pLookup);
            return CompareStringsNoCase(textX, textY);
        case CUser::kFieldCompany:
            return CompareStringsNoCase(x->GetCompany(), y->GetCompany());
        case CUser::kFieldAddress:
            return CompareStringsNoCase(x->GetAddress(), y->GetAddress());
        case CUser::kFieldBetaSite:
            return CompareTriState(x->IsBetaSite(), y->IsBetaSite());
        case CUser::kFieldEmailAddress:
            x->GetEmailAddress(textX);
            y->GetEmailAddress(textY);
            return CompareStringsNoCase(textX, textY);
        case CUser::kFieldReported:
            return CompareLongs(x->GetStats().m_nReported, y->GetStats().m_nReported);
        case CUser::kFieldAssigned:
            return CompareLongs(x->GetStats().m_nAssigned, y->GetStats().m_nAssigned);
        case CUser::kFieldStatus: {
            // The enabled flag only breaks a tie between equal active flags, so this order does
            // not follow the numbers GetStatus returns.
            const int32_t result = CompareTriState(x->IsActive(), y->IsActive());
            return result != 0 ? result : CompareTriState(x->IsEnabled(), y->IsEnabled());
        }
        case kSortByRecordId:
            return CompareLongs(x->GetRecordID(), y->GetRecordID());
        default:
            return 0;
    }
}

CUser* CUserList::FindUserByLoginName(const char* text) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CUser* user = GetUserAt(i);
        // A null text is searched as an empty one, which matches the first user without a login
        // name. The scan is linear and starts at 1, the first list position.
        if (user && CompareTextsNoCase(user->GetLoginName().GetText(), text ? text : "") == 0) {
            return user;
        }
    }
    return nullptr;
}

bool CUserList::WriteForClient(CNBReqBuffer& buffer) const {
    // The count comes first, then the header, then the users, each through the scrubbing writer.
    // Calling WriteMembersToReqBuffer in the loop would keep the layout but send the secrets.
    buffer.WriteLong(static_cast<int32_t>(GetCount()));
    CNBArchiveWriter writer(buffer);
    const_cast<CUserList*>(this)->HeaderMembers(writer);
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        GetUserAt(i)->WriteMembersForClient(buffer);
    }
    return true;
}

bool CUserList::WriteAsBaseList(const CUserList* list, CNBReqBuffer& buffer) {
    CUserBaseList header;
    return NBWriteAsBaseList<CUser>(list, header, buffer, [](const CUser& user, CNBReqBuffer& out) {
        // The qualified call is essential: an unqualified one would dispatch to CUser's override
        // and write the full user, secrets included, where a reader expects only the base part.
        user.CUserBase::WriteMembersToReqBuffer(out);
    });
}
