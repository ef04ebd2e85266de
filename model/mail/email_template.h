#pragma once
// Mail templates of a project's notification rules.
//
// CEmailTemplateBase: what clients list and pick from. Wire form:
//     int32 record id, byte modified, byte deleted, text name,
//     byte for all groups, the group ids (int32 item size 4, int32 count, ids)
// CEmailTemplate adds, in wire order: text description, text subject,
//     text body, byte one message for all, byte send as HTML.
//
// Both lists travel in the record-list form (int32 count, -1 for none, then
// each record). WriteEmailTemplateList sends full templates as base records.
//
//     CEmailTemplateList templates;
//     templates.AppendToDropdown(groupId, dropdown, false, true, false);

#include <cstdint>
#include <memory>

#include "common/adv_dynamic_array.h"
#include "common/db_record.h"
#include "common/nb_string.h"

class CNBReqBuffer;
class CNBDropdownData;

class CEmailTemplateBase : public CItemWithDBRecordId {
public:
    // Record part, empty name, flag, empty group block (size and count).
    static constexpr int32_t kMinWireBytes = CItemWithDBRecordId::kMinWireBytes + 4 + 1 + 8;

    CEmailTemplateBase() = default;
    ~CEmailTemplateBase() override = default;
    CEmailTemplateBase(const CEmailTemplateBase&) = delete;
    CEmailTemplateBase& operator=(const CEmailTemplateBase&) = delete;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    // False when a member, the group ids included, could not be read.
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;

    // False when the group ids could not be read.
    template <class Ar>
    bool Members(Ar& ar) {
        CItemWithDBRecordId::Members(ar);
        ar.Text(m_name);
        ar.Byte(m_allGroups);
        return ar.List(&m_groups);
    }
    // The base part alone, whatever the record's class.
    bool WriteBaseToReqBuffer(CNBReqBuffer& buffer) const;

    bool HasGroup(int32_t groupId) const { return m_groups.FindValue(groupId) != 0; }
    // Appends the id unless it is present.
    void AddGroup(int32_t groupId) { m_groups.AddUnique(groupId); }
    // Whether a user of the group may pick the template.
    bool IsOfferedTo(int32_t groupId) const { return m_allGroups || HasGroup(groupId); }

    const CNBString& GetName() const { return m_name; }
    void SetName(const char* name) { m_name = name ? name : ""; }
    bool IsForAllGroups() const { return m_allGroups; }
    void SetForAllGroups(bool all) { m_allGroups = all; }
    const CAdvDynamicArray& GetGroups() const { return m_groups; }
    CAdvDynamicArray& GetGroups() { return m_groups; }

protected:
    CNBString m_name;
    bool m_allGroups = true;
    CAdvDynamicArray m_groups{4};
};

class CEmailTemplate : public CEmailTemplateBase {
public:
    static constexpr int32_t kMinWireBytes = CEmailTemplateBase::kMinWireBytes + 4 + 4 + 4 + 1 + 1;

    CEmailTemplate() = default;
    ~CEmailTemplate() override = default;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;

    template <class Ar>
    bool Members(Ar& ar) {
        if (!CEmailTemplateBase::Members(ar)) {
            return false;
        }
        ar.Text(m_description);
        ar.Text(m_subject);
        ar.Text(m_body);
        ar.Byte(m_oneMessageForAll);
        ar.Byte(m_sendAsHTML);
        return true;
    }

    // Whether the subject or the body holds the text (case counts).
    bool ContainsToken(const char* token) const;

    // The most security groups a template may name.
    static constexpr int32_t kMaxGroups = 363;
    // The client's check before the template goes into the list: false with
    // the first reason (name, hyperlink with several recipients, groups).
    bool Validate(CNBString& reason) const;

    const CNBString& GetDescription() const { return m_description; }
    void SetDescription(const char* text) { m_description = text ? text : ""; }
    const CNBString& GetSubject() const { return m_subject; }
    void SetSubject(const char* text) { m_subject = text ? text : ""; }
    const CNBString& GetBody() const { return m_body; }
    void SetBody(const char* text) { m_body = text ? text : ""; }
    bool IsOneMessageForAll() const { return m_oneMessageForAll; }
    void SetOneMessageForAll(bool one) { m_oneMessageForAll = one; }
    bool IsSendAsHTML() const { return m_sendAsHTML; }
    void SetSendAsHTML(bool html) { m_sendAsHTML = html; }

private:
    CNBString m_description;
    CNBString m_subject;
    CNBString m_body;
    bool m_oneMessageForAll = false;
    bool m_sendAsHTML = false;
};

// Templates by record id.
class CEmailTemplateBaseList : public CItemWithDBRecordIdList {
public:
    CEmailTemplateBaseList() = default;
    ~CEmailTemplateBaseList() override = default;

    CItemWithDBRecordId* CreateItem() const override { return new CEmailTemplateBase; }
    int32_t GetMinItemWireBytes() const override { return CEmailTemplateBase::kMinWireBytes; }

    CEmailTemplateBase* GetTemplateAt(ArrayIndexT index) const {
        return GetRecordAt<CEmailTemplateBase>(index);
    }
    // Null when no template has the id.
    CEmailTemplateBase* FindTemplate(int32_t id) const {
        return static_cast<CEmailTemplateBase*>(FindByRecordId(id));
    }

    // Each template that exists and is not marked deleted, when showAll is
    // set or the template is offered to the group: id its 1-based place in
    // the list with byPosition, else its record id; text its name; at its
    // sorted place (case ignored) with sorted, else at the end.
    void AppendToDropdown(int32_t groupId, CNBDropdownData& dropdown, bool showAll, bool sorted,
                          bool byPosition) const;
    // Templates not marked deleted that list the group.
    int32_t CountTemplatesUsing(int32_t groupId) const;
    // int32 count, then each template's base part only; a missing list as -1.
    bool WriteEmailTemplateList(CNBReqBuffer& buffer) const;
    static bool WriteEmailTemplateList(const CEmailTemplateBaseList* list, CNBReqBuffer& buffer);
};

class CEmailTemplateList : public CEmailTemplateBaseList {
public:
    CEmailTemplateList() = default;
    ~CEmailTemplateList() override = default;

    CItemWithDBRecordId* CreateItem() const override { return new CEmailTemplate; }
    int32_t GetMinItemWireBytes() const override { return CEmailTemplate::kMinWireBytes; }

    CEmailTemplate* GetFullTemplateAt(ArrayIndexT index) const {
        return GetRecordAt<CEmailTemplate>(index);
    }
    CEmailTemplate* FindFullTemplate(int32_t id) const {
        return static_cast<CEmailTemplate*>(FindByRecordId(id));
    }
};

// A list of full templates as the base list clients read.
inline bool WriteEmailTemplateList(const CEmailTemplateList* list, CNBReqBuffer& buffer) {
    return CEmailTemplateBaseList::WriteEmailTemplateList(list, buffer);
}
