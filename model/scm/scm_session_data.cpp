/*
 * Fills, writes and reads the records that describe a user's issue list, its filters, renamed
 * fields and the fix-event form to a peer server. The fill methods copy from the project's
 * objects, and the write and read methods then carry the members through a CNBReqBuffer. Members
 * travel without names, so both directions must handle them in the same order. Readers check
 * counts and present flags before relying on them; a refused record goes back to its empty state,
 * while a refused list or column settings drop just what that read added.
 */
#include "model/scm/scm_session_data.h"

#include <cstring>
#include <new>

#include "common/archive.h"
#include "common/req_buffer.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/column_attribute.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_security.h"
#include "model/filters/filter.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"

namespace {

constexpr int32_t kScmFieldDefectNumber = 1;
constexpr int32_t kScmFieldSummary = 2;
constexpr int32_t kScmFieldDescription = 54;
constexpr int32_t kLabelIdDescription = 26023;

// The int32 present flags of the fix-event form.
enum class PresentFlag { kAbsent, kPresent, kRefused };

// Consumes four bytes. A value such as 2 or -1 is refused rather than taken as true, because the
// bytes that follow could not be matched to a member.
PresentFlag ReadPresentFlag(CNBReqBuffer& buffer) {
    switch (buffer.ReadLong()) {
        case 0:
            return PresentFlag::kAbsent;
        case 1:
            return PresentFlag::kPresent;
        default:
            return PresentFlag::kRefused;
    }
}

// A member behind a present flag, read by `read` into the held (or a new)
// object; an absent member is dropped.
template <class T, class Read>
bool ReadOptionalMember(CNBReqBuffer& buffer, std::unique_ptr<T>& member, Read read) {
    switch (ReadPresentFlag(buffer)) {
        case PresentFlag::kAbsent:
            member.reset();
            return true;
        case PresentFlag::kPresent:
            if (!member) {
                member = std::make_unique<T>();
            }
            // A failed read leaves the member held and perhaps half filled.
            // ReadMembersFromReqBuffer of the form clears it through Reset.
            return read(*member);
        case PresentFlag::kRefused:
            break;
    }
    return false;
}

// A string list count: -1 (a missing list) and 0.. that the rest of the
// message can hold pass; the position is left where it was.
bool StringListCountFits(CNBReqBuffer& buffer) {
    // The count is only peeked at. ReadFromReqBuffer of the string list reads it again, so the
    // position must go back before this returns.
    const int32_t start = buffer.GetPosition();
    const int32_t count = buffer.ReadLong();
    buffer.SetPosition(start);
    // Each text needs at least the 4 bytes of its own length, so a count of 1000 needs at least
    // 4000 bytes of texts. The test for -1 comes first because that count has no entries to hold.
    return count == -1 || (count >= 0 && buffer.CanHold(count, 4));
}

void AssignLabel(CNBString& target, const char* label) {
    if (label == nullptr || std::strcmp(label, "???") == 0) {
        target.Empty();
    } else {
        target.Assign(label);
    }
}

}  // namespace

// ---- issue row

bool CSCMExpandedNBDefectRecord::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    // ReadMembersFromReqBuffer takes the members in this same order. A member added here must be
    // added there at the same place and counted in kMinWireBytes.
    buffer.WriteLong(m_nRecordId);
    buffer.WriteLong(m_nDefectNumber);
    m_valueTexts.WriteToReqBuffer(buffer);
    buffer.WriteLong(m_nSummaryColumn);
    buffer.WriteNBString(m_strSummary);
    buffer.WriteNBString(m_strDescription);
    buffer.WriteByte(m_bLocked ? 1 : 0);
    buffer.WriteByte(m_bClosed ? 1 : 0);
    return true;
}

bool CSCMExpandedNBDefectRecord::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    m_nRecordId = buffer.ReadLong();
    m_nDefectNumber = buffer.ReadLong();
    // The count is tested before the list reads any entry. Reset on refusal also deletes value
    // texts that the row held before this read.
    if (!StringListCountFits(buffer)) {
        Reset();
        return false;
    }
    // A missing list (-1) adds no texts.
    m_valueTexts.ReadFromReqBuffer(buffer);
    m_nSummaryColumn = buffer.ReadLong();
    if (!buffer.ReadString(m_strSummary) || !buffer.ReadString(m_strDescription)) {
        Reset();
        return false;
    }
    m_bLocked = buffer.ReadByte() != 0;
    m_bClosed = buffer.ReadByte() != 0;
    return true;
}

// Value texts are appended without clearing earlier ones, while the summary column counts from the
// first column of this call. Use a new row, or call Reset first, or the column number will not
// match the texts.
void CSCMExpandedNBDefectRecord::FillFromDefect(const CDefect& defect,
                                                const CColumnAttributeList& columns,
                                                const CNBLookup& lookup,
                                                const CFieldSecurityList* security, bool locked) {
    // A null security list hides nothing.
    auto hidden = [security](int32_t field) {
        return security != nullptr && security->IsFieldHidden(field);
    };
    auto* projectLookup = const_cast<CNBLookup*>(&lookup);

    m_nRecordId = defect.GetRecordID();
    m_nDefectNumber = defect.GetDefectNum();
    m_nSummaryColumn = 0;
    // With 14 columns, shown is 10. A summary in column 12 is then never met by the loop, so
    // m_nSummaryColumn stays 0 and the summary travels in its own member.
    const ArrayIndexT shown =
        columns.GetCount() < kSCMRowMaxValueTexts ? columns.GetCount() : kSCMRowMaxValueTexts;
    for (ArrayIndexT i = 1; i <= shown; ++i) {
        int32_t field = 0;
        int16_t width = 0;
        columns.GetColumnAt(i, field, width);
        CNBString text;
        // A hidden field is never looked up. It still gets an empty text, as does a failed lookup,
        // so that the text at position i belongs to column i.
        if (!hidden(field) && !defect.GetFieldValueAsStringForProject(field, text, projectLookup)) {
            text.Empty();
        }
        AddValueText(&text);
        // Positions count from 1 and 0 means that no sent column is the summary. If the field
        // appears twice, the first position stays.
        if (field == kScmFieldSummary && m_nSummaryColumn == 0) {
            m_nSummaryColumn = static_cast<int32_t>(i);
        }
    }
    // The summary is sent once at most: as a column text or here. A hidden summary in column 3
    // gives position 3 with an empty text, and this member is empty as well.
    if (m_nSummaryColumn == 0 && !hidden(kScmFieldSummary)) {
        m_strSummary.AssignString(defect.GetSummary());
    } else {
        m_strSummary.Empty();
    }
    if (hidden(kScmFieldDescription)) {
        m_strDescription.Empty();
    } else {
        m_strDescription.AssignString(defect.GetDescription());
    }
    m_bLocked = locked;
    m_bClosed = defect.IsClosed();
}

void CSCMExpandedNBDefectRecord::AddValueText(const CNBString* text) {
    if (text != nullptr) {
        auto copy = std::make_unique<CNBString>(*text);
        // Add takes over the pointer when it answers true, so the copy is released only then.
        // Otherwise the unique_ptr still owns the copy and frees it.
        if (m_valueTexts.Add(copy.get())) {
            copy.release();
        }
    }
}

void CSCMExpandedNBDefectRecord::Reset() {
    m_nRecordId = 0;
    m_nDefectNumber = 0;
    m_valueTexts.DeleteAll();
    m_nSummaryColumn = 0;
    m_strSummary.Empty();
    m_strDescription.Empty();
    m_bLocked = false;
    m_bClosed = false;
}

// ---- column and filter

bool CSCMNBDefectColumn::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    // The width passes through int16 in Members and back to uint16 on reading: 40000 travels as
    // -25536 and arrives as 40000 again.
    return NBWriteMembers(*this, buffer);
}

bool CSCMNBDefectColumn::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    if (NBReadMembers(*this, buffer)) {
        return true;
    }
    // The label may already have been read when the width fails, so both are cleared rather than
    // leaving a mixture of old and new values.
    m_strLabel.Empty();
    m_nWidth = 0;
    return false;
}

bool CSCMNBDefectFilter::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteMembers(*this, buffer);
}

bool CSCMNBDefectFilter::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    if (NBReadMembers(*this, buffer)) {
        return true;
    }
    m_nFilterId = 0;
    m_strName.Empty();
    return false;
}

// ---- lists

template <class T>
bool CSCMOwningList<T>::WriteToReqBuffer(const CSCMOwningList* list, CNBReqBuffer& buffer) {
    // A missing list is sent as -1, which the peer can tell from an existing list with no entries,
    // sent as 0.
    if (list == nullptr) {
        buffer.WriteLong(-1);
        return true;
    }
    return list->WriteToReqBuffer(buffer);
}

template <class T>
bool CSCMOwningList<T>::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    const int32_t count = buffer.ReadLong();
    // kMinWireBytes is the size of an entry whose texts are all empty: 26 for a row, 6 for a
    // column, 8 for a filter. A count of 100 rows thus needs 2600 bytes, which bounds the loop
    // before anything is allocated. A value set too high would refuse good lists.
    if (count < 0 || !buffer.CanHold(count, T::kMinWireBytes)) {
        return false;
    }
    // Entries read so far go again when a later one is refused.
    const int32_t before = this->GetEntryCount();
    for (int32_t i = 0; i < count; ++i) {
        // The nothrow form turns a failed allocation of the entry into a refused list instead of
        // an exception.
        std::unique_ptr<T> entry(new (std::nothrow) T);
        if (!entry || !entry->ReadMembersFromReqBuffer(buffer) || !this->Append(std::move(entry))) {
            // Positions count from 1, so the entry count is also the position of the last entry.
            // With 2 entries held before and the third new one refused, positions 4 and 3 are
            // deleted and the first 2 stay.
            while (this->GetEntryCount() > before) {
                this->DeleteAt(this->GetEntryCount());
            }
            return false;
        }
    }
    return true;
}

// The template bodies stand in this source file only, so a list of a new entry type needs its own
// line here or its users will not link.
template class CSCMOwningList<CSCMExpandedNBDefectRecord>;
template class CSCMOwningList<CSCMNBDefectColumn>;
template class CSCMOwningList<CSCMNBDefectFilter>;

void CSCMNBDefectFilterList::FillOffered(const CItemToZazizList& filters, int32_t userId) {
    for (ArrayIndexT i = 1; i <= filters.GetCount(); ++i) {
        const auto* filter = filters.PtrAt<CFilterBase>(i);
        if (filter == nullptr) {
            continue;
        }
        const int16_t access = filter->GetAccessStat();
        // One test covers sharing and ownership, so a filter that is both shared and owned by the
        // user is added once. An unshared filter of another user is left out.
        if (access == kFilterSharedWithEveryone || access == kFilterSharedWithUsers ||
            filter->GetOwnerId() == userId) {
            Append(std::make_unique<CSCMNBDefectFilter>(filter->GetRecordID(),
                                                        filter->GetName().GetText()));
        }
    }
}

// ---- column settings

bool CSCMNBDefectColumnUserSettings::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteNBString(m_strSortColumnLabel);
    buffer.WriteShort(m_nSortOrder);
    m_columns.WriteToReqBuffer(buffer);
    buffer.WriteNBString(m_strNumberColumnLabel);
    return true;
}

bool CSCMNBDefectColumnUserSettings::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    // The texts and the sort order wait in locals until the whole record has been read. Assigning
    // them earlier would leave the settings half changed when a later member is refused.
    CNBString sortLabel;
    if (!buffer.ReadString(sortLabel)) {
        return false;
    }
    const int16_t sortOrder = buffer.ReadShort();
    const int32_t before = m_columns.GetEntryCount();
    // A missing column list (-1) adds no columns; any other refusal fails.
    if (!NBReadListOrAbsent(m_columns, buffer)) {
        return false;
    }
    CNBString numberLabel;
    if (!buffer.ReadString(numberLabel)) {
        // The columns went straight into the held list, so a refused number label must take them
        // out again, down to the count before the read.
        while (m_columns.GetEntryCount() > before) {
            m_columns.DeleteAt(m_columns.GetEntryCount());
        }
        return false;
    }
    m_strSortColumnLabel.AssignString(sortLabel);
    m_nSortOrder = sortOrder;
    m_strNumberColumnLabel.AssignString(numberLabel);
    return true;
}

void CSCMNBDefectColumnUserSettings::FillColumnLabels(CNBStringList& labels,
                                                      const CColumnAttributeList& columns,
                                                      const CHVLookup& lookup) {
    for (ArrayIndexT i = 1; i <= columns.GetCount(); ++i) {
        int32_t field = 0;
        int16_t width = 0;
        columns.GetColumnAt(i, field, width);
        // Each column gets a label, even an empty one, so labels keep the positions of the
        // columns. The ten-column limit of the rows does not apply: 14 columns give 14 labels but
        // only 10 value texts per row.
        auto label = std::make_unique<CNBString>();
        lookup.GetFieldName(kItemKindDefect, field, *label, false);
        if (labels.Add(label.get())) {
            label.release();
        }
    }
}

void CSCMNBDefectColumnUserSettings::FillFromListWindow(const CListWindowAttribute& listWindow,
                                                        const CHVLookup& lookup) {
    const CColumnAttributeList& columns = listWindow.GetColumnAttributeList();
    for (ArrayIndexT i = 1; i <= columns.GetCount(); ++i) {
        int32_t field = 0;
        int16_t width = 0;
        columns.GetColumnAt(i, field, width);
        CNBString label;
        lookup.GetFieldName(kItemKindDefect, field, label, false);
        // A stored width of 0 is sent as 64, and a width of 120 stays 120.
        const auto sent = width == 0 ? kSCMDefaultColumnWidth : static_cast<uint16_t>(width);
        AddColumn(std::make_unique<CSCMNBDefectColumn>(label.GetText(), sent));
        // When the sort field is not among the columns, label and order keep what they held, which
        // on new settings is an empty label and order 1. The number label below likewise stays
        // empty when that column is not shown.
        if (field == listWindow.GetPrimarySortField()) {
            m_strSortColumnLabel.AssignString(label);
            m_nSortOrder = listWindow.GetSortOrder();
        }
        if (field == kScmFieldDefectNumber) {
            m_strNumberColumnLabel.AssignString(label);
        }
    }
}

// ---- renamable fields

bool CSCMNBDefectRenamableFields::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteMembers(*this, buffer);
}

bool CSCMNBDefectRenamableFields::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    if (NBReadMembers(*this, buffer)) {
        return true;
    }
    m_strSummaryLabel.Empty();
    m_strDescriptionLabel.Empty();
    return false;
}

void CSCMNBDefectRenamableFields::FillFromLookup(const CHVLookup& lookup) {
    AssignLabel(m_strSummaryLabel, lookup.GetLabelText(kLabelIdSummary));
    AssignLabel(m_strDescriptionLabel, lookup.GetLabelText(kLabelIdDescription));
}

// ---- fix-event form

CSCMNBProDefectEvent::CSCMNBProDefectEvent() = default;
// Defined here, where the event, field definition and security classes are complete. The header
// only declares them, and unique_ptr cannot delete an incomplete type.
CSCMNBProDefectEvent::~CSCMNBProDefectEvent() = default;

// The event held before is deleted. Passing null leaves none, and the form is then written with
// present flag 0.
void CSCMNBProDefectEvent::SetEvent(std::unique_ptr<CDefectEvent> event) {
    m_pEvent = std::move(event);
}

void CSCMNBProDefectEvent::SetEventFields(std::unique_ptr<CNBFieldDefinitionList> fields) {
    m_pEventFields = std::move(fields);
}

void CSCMNBProDefectEvent::SetFieldSecurity(std::unique_ptr<CFieldSecurityList> security) {
    m_pFieldSecurity = std::move(security);
}

bool CSCMNBProDefectEvent::IsOffered(const CNBDbOptions& options) {
    const int32_t id = options.GetNumber(kOptFixEventId);
    return options.GetFlag(kOptIncludeFixEvent) && id != 0 && id != -1;
}

bool CSCMNBProDefectEvent::FillForUser(const CNBLookup& lookup, const CNBDbOptions& options,
                                       int32_t userId, const CFieldSecurityList* groupSecurity,
                                       const CHVDateTime& now, const CHVDate& today) {
    if (!IsOffered(options)) {
        return false;
    }
    // The steps below fill only what the project has. Without this, an event, field list or
    // security list from an earlier fill would stay in the form. It comes after the IsOffered test
    // so that a refusal changes nothing.
    Reset();
    m_nEventDefinitionId = options.GetNumber(kOptFixEventId);
    const CWorkflow* workflow = lookup.GetWorkflow();
    const CEventDefinition* definition =
        workflow != nullptr ? workflow->FindEventDefinition(m_nEventDefinitionId) : nullptr;
    if (workflow != nullptr) {
        workflow->GetEventName(m_strEventName, m_nEventDefinitionId);
    } else {
        m_strEventName.Assign("Unknown Event");
    }

    // An id that the workflow does not know still gives a form: there is no event, the assignment
    // effect stays 2 and both flags stay false.
    if (definition != nullptr) {
        auto event = std::make_unique<CDefectEvent>();
        event->ApplyFieldDefaults(&lookup, userId, definition, now, today);
        event->SetEventDefinition(*definition);
        m_pEvent = std::move(event);
        m_nAssignmentEffect = definition->GetAssignmentEffect();
        m_bTimeTracked = definition->IsTimeTracking();
        m_bReleaseNotesVersion = definition->IsIncludeInReleaseNotes();
    }

    if (const CNBFieldDefinitionList* all = lookup.GetFieldDefinitions()) {
        CNBFieldDefinitionList ofEvent;
        all->GetFieldsOfOwner(ofEvent, kItemKindDefect, m_nEventDefinitionId, true);
        // With no fields for this event the member stays null and travels as flag 0, not as an
        // empty list.
        if (ofEvent.GetCount() > 0) {
            // The form owns copies, not the project's definitions.
            CNBReqBuffer copy;
            // Writing to a scratch buffer and reading back makes the copy. RewindToBody is needed
            // in between because writing leaves the position behind the data. If reading back
            // fails, the form simply has no field list.
            ofEvent.WriteToReqBuffer(copy);
            copy.RewindToBody();
            auto owned = std::make_unique<CNBFieldDefinitionList>();
            if (owned->ReadFromReqBuffer(copy)) {
                m_pEventFields = std::move(owned);
            }
        }
    }
    if (groupSecurity != nullptr) {
        // The form needs its own copy because it deletes the list it holds, while the group's list
        // stays with the caller.
        m_pFieldSecurity = groupSecurity->Clone();
    }

    lookup.FillUserDropdown(m_users, true, true, true, -2, true, false, false);
    lookup.FillItemDropdown(NBKindCode("vrsn"), m_versions, 1, true, false, -1);
    if (workflow != nullptr) {
        workflow->FillStateDropdown(m_resultingStates, definition, false, false);
    }
    // The macro is replaced in place, so it must be assigned before the call.
    m_strCustomFieldsLabel.Assign("%CFTB_L%");
    lookup.ReplaceLabelMacros(m_strCustomFieldsLabel);
    return true;
}

bool CSCMNBProDefectEvent::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(m_nEventDefinitionId);
    buffer.WriteNBString(m_strEventName);
    bool ok = true;
    if (m_pEvent) {
        buffer.WriteLong(1);
        // The write call stands before "&& ok" so that it runs even after an earlier failure. With
        // the operands swapped, later members would be skipped although their flag 1 had been
        // written.
        ok = m_pEvent->WriteMembersToReqBuffer(buffer) && ok;
    } else {
        buffer.WriteLong(0);
    }
    if (m_pEventFields) {
        buffer.WriteLong(1);
        ok = m_pEventFields->WriteToReqBuffer(buffer) && ok;
    } else {
        buffer.WriteLong(0);
    }
    if (m_pFieldSecurity) {
        buffer.WriteLong(1);
        ok = m_pFieldSecurity->WriteToReqBuffer(buffer) && ok;
    } else {
        buffer.WriteLong(0);
    }
    m_users.WriteToReqBuffer(buffer);
    buffer.WriteShort(m_nAssignmentEffect);
    buffer.WriteByte(m_bTimeTracked ? 1 : 0);
    buffer.WriteByte(m_bReleaseNotesVersion ? 1 : 0);
    m_versions.WriteToReqBuffer(buffer);
    m_resultingStates.WriteToReqBuffer(buffer);
    buffer.WriteNBString(m_strCustomFieldsLabel);
    return ok;
}

bool CSCMNBProDefectEvent::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    if (ReadMembers(buffer)) {
        return true;
    }
    Reset();
    return false;
}

bool CSCMNBProDefectEvent::ReadMembers(CNBReqBuffer& buffer) {
    m_nEventDefinitionId = buffer.ReadLong();
    if (!buffer.ReadString(m_strEventName)) {
        return false;
    }
    // The chain stops at the first refusal, and its order is that of the writer: event, field
    // definitions, field security.
    if (!ReadOptionalMember(buffer, m_pEvent,
                            [&](CDefectEvent& e) { return e.ReadMembersFromReqBuffer(buffer); }) ||
        !ReadOptionalMember(
            buffer, m_pEventFields,
            [&](CNBFieldDefinitionList& l) { return l.ReadFromReqBuffer(buffer); }) ||
        !ReadOptionalMember(buffer, m_pFieldSecurity,
                            [&](CFieldSecurityList& l) { return l.ReadFromReqBuffer(buffer); })) {
        return false;
    }
    if (!m_users.ReadFromReqBuffer(buffer)) {
        return false;
    }
    m_nAssignmentEffect = buffer.ReadShort();
    m_bTimeTracked = buffer.ReadByte() != 0;
    m_bReleaseNotesVersion = buffer.ReadByte() != 0;
    // The operands run from left to right, so their order is the wire order. Swapping them would
    // read one pop-up's bytes into the other.
    return m_versions.ReadFromReqBuffer(buffer) && m_resultingStates.ReadFromReqBuffer(buffer) &&
           buffer.ReadString(m_strCustomFieldsLabel);
}

// These values repeat the member initialisers in the header, so a changed default must be changed
// in both places. Each selection is set to -1 so that it does not point at a removed entry.
void CSCMNBProDefectEvent::Reset() {
    m_nEventDefinitionId = 0;
    m_strEventName.Empty();
    m_pEvent.reset();
    m_pEventFields.reset();
    m_pFieldSecurity.reset();
    m_users.RemoveAll();
    m_users.SetSelection(-1);
    m_nAssignmentEffect = 2;
    m_bTimeTracked = false;
    m_bReleaseNotesVersion = false;
    m_versions.RemoveAll();
    m_versions.SetSelection(-1);
    m_resultingStates.RemoveAll();
    m_resultingStates.SetSelection(-1);
    m_strCustomFieldsLabel.Empty();
}
