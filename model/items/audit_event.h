#pragma once
// One entry of a project's audit trail: who changed which record, when, from
// where, how and why, the text of the changes and the entry's hash. The
// automatic reason is stored but never sent.

#include <cstdint>
#include <memory>

#include "common/db_record.h"
#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "model/items/date_member.h"

class CNBReqBuffer;

class CAuditEvent : public CItemWithDBRecordId {
public:
    CAuditEvent() = default;
    CAuditEvent(const CAuditEvent&) = default;
    CAuditEvent& operator=(const CAuditEvent&) = default;

    NB_MEMBERS_IO

    template <class Ar>
    void Members(Ar& ar) {
        CItemWithDBRecordId::Members(ar);
        NBDateMember(ar, m_dateTime);
        ar.Text(m_strLoginName);
        ar.Text(m_strFullName);
        ar.Long(m_nEntityType);
        ar.Long(m_nEntityId);
        ar.Text(m_strEntityIdentification);
        ar.Text(m_strModSource);
        ar.Text(m_strModType);
        ar.Text(m_strManualReason);
        ar.Text(m_strChanges);
        ar.Text(m_strHash);
    }

    // A new event read from this one's wire form, with the automatic reason
    // copied as well: the wire leaves it out, a copy in memory must not lose it.
    virtual std::unique_ptr<CAuditEvent> Clone() const;

    const CHVDateTime& GetDateTime() const { return m_dateTime; }
    void SetDateTime(const CHVBaseDateTime& when) { m_dateTime.Assign(when); }
    const CNBString& GetLoginName() const { return m_strLoginName; }
    void SetLoginName(const char* login) { m_strLoginName.Assign(login); }
    const CNBString& GetFullName() const { return m_strFullName; }
    void SetFullName(const char* name) { m_strFullName.Assign(name); }
    int32_t GetEntityType() const { return m_nEntityType; }
    void SetEntityType(int32_t kind) { m_nEntityType = kind; }
    int32_t GetEntityId() const { return m_nEntityId; }
    void SetEntityId(int32_t id) { m_nEntityId = id; }
    const CNBString& GetEntityIdentification() const { return m_strEntityIdentification; }
    void SetEntityIdentification(const char* text) { m_strEntityIdentification.Assign(text); }
    const CNBString& GetModSource() const { return m_strModSource; }
    void SetModSource(const char* text) { m_strModSource.Assign(text); }
    const CNBString& GetModType() const { return m_strModType; }
    void SetModType(const char* text) { m_strModType.Assign(text); }
    const CNBString& GetAutoReason() const { return m_strAutoReason; }
    void SetAutoReason(const char* text) { m_strAutoReason.Assign(text); }
    const CNBString& GetManualReason() const { return m_strManualReason; }
    void SetManualReason(const char* text) { m_strManualReason.Assign(text); }
    const CNBString& GetChanges() const { return m_strChanges; }
    void SetChanges(const char* text) { m_strChanges.Assign(text); }
    const CNBString& GetHash() const { return m_strHash; }
    void SetHash(const char* text) { m_strHash.Assign(text); }

private:
    CHVDateTime m_dateTime;
    CNBString m_strLoginName;
    CNBString m_strFullName;
    int32_t m_nEntityType = 0;
    int32_t m_nEntityId = 0;
    CNBString m_strEntityIdentification;
    CNBString m_strModSource;
    CNBString m_strModType;
    CNBString m_strAutoReason;
    CNBString m_strManualReason;
    CNBString m_strChanges;
    CNBString m_strHash;
};
