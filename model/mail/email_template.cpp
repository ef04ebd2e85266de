#include "model/mail/email_template.h"

#include <string>

#include "common/dropdown_data.h"
#include "common/req_buffer.h"

namespace {

// An empty group block may carry no item size; the ids must stay addable.
template <class T>
bool ReadTemplateMembers(T& item, CNBReqBuffer& buffer) {
    CNBArchiveReader reader(buffer);
    const bool groups = item.Members(reader);
    if (!groups || !reader.Ok()) {
        return false;
    }
    CAdvDynamicArray& ids = item.GetGroups();
    if (ids.GetItemSize() != 4 && ids.GetCount() == 0) {
        CAdvDynamicArray empty(4);
        ids.CopyFrom(empty);
    }
    return true;
}

}  // namespace

bool CEmailTemplateBase::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return WriteBaseToReqBuffer(buffer);
}

bool CEmailTemplateBase::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    return ReadTemplateMembers(*this, buffer);
}

bool CEmailTemplateBase::WriteBaseToReqBuffer(CNBReqBuffer& buffer) const {
    CNBArchiveWriter writer(buffer);
    return const_cast<CEmailTemplateBase&>(*this).CEmailTemplateBase::Members(writer);
}

bool CEmailTemplate::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    CNBArchiveWriter writer(buffer);
    return const_cast<CEmailTemplate&>(*this).Members(writer);
}

bool CEmailTemplate::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    return ReadTemplateMembers(*this, buffer);
}

bool CEmailTemplate::ContainsToken(const char* token) const {
    if (!token || !*token) {
        return false;
    }
    int32_t position = -1;
    return m_subject.Find(token, position, false) || m_body.Find(token, position, false);
}

bool CEmailTemplate::Validate(CNBString& reason) const {
    reason = "";
    if (m_name.IsEmpty()) {
        reason = "The email template name is a required field.";
        return false;
    }
    // A hyperlink is one recipient's own; everyone would see it.
    if (m_oneMessageForAll && ContainsToken("%NURL%")) {
        reason =
            "Email notification hyperlinks cannot be included in emails that are sent to multiple "
            "recipients.";
        return false;
    }
    if (m_groups.GetCount() > kMaxGroups) {
        reason =
            "The maximum number of security groups that may be specified to have access to "
            "this template is ";
        reason += std::to_string(kMaxGroups).c_str();
        return false;
    }
    return true;
}

void CEmailTemplateBaseList::AppendToDropdown(int32_t groupId, CNBDropdownData& dropdown,
                                              bool showAll, bool sorted, bool byPosition) const {
    CNBSortedItems names;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CEmailTemplateBase* item = GetTemplateAt(i);
        if (!item || item->IsDeleted() || (!showAll && !item->IsOfferedTo(groupId))) {
            continue;
        }
        const int32_t id = byPosition ? static_cast<int32_t>(i) : item->GetRecordID();
        if (sorted) {
            names.Add(id, item->GetName().GetText());
        } else {
            dropdown.InsertItem(-1, id, item->GetName().GetText());
        }
    }
    dropdown.AddItemsSorted(names);
}

int32_t CEmailTemplateBaseList::CountTemplatesUsing(int32_t groupId) const {
    int32_t count = 0;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CEmailTemplateBase* item = GetTemplateAt(i);
        if (item && !item->IsDeleted() && item->HasGroup(groupId)) {
            ++count;
        }
    }
    return count;
}

bool CEmailTemplateBaseList::WriteEmailTemplateList(CNBReqBuffer& buffer) const {
    int32_t count = 0;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        count += GetTemplateAt(i) != nullptr ? 1 : 0;
    }
    buffer.WriteLong(count);
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        if (const CEmailTemplateBase* item = GetTemplateAt(i)) {
            item->WriteBaseToReqBuffer(buffer);
        }
    }
    return true;
}

bool CEmailTemplateBaseList::WriteEmailTemplateList(const CEmailTemplateBaseList* list,
                                                    CNBReqBuffer& buffer) {
    if (!list) {
        buffer.WriteLong(-1);
        return true;
    }
    return list->WriteEmailTemplateList(buffer);
}
