// The interchange writer's issue element: the fields, custom values,
// source files, reported-by records, events, links and history.

#include <initializer_list>
#include <memory>

#include "common/adv_dynamic_array.h"
#include "common/time/date_time.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/items/custom_value.h"
#include "model/items/defect_history_event.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/items/scc_file_record.h"
#include "model/links/link.h"
#include "model/links/link_definition.h"
#include "model/links/link_manager.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"
#include "server/cache/xml/xml_output_file.h"

namespace {

// The kind under which issue and reported-by fields are checked for inclusion. Event fields use
// the record type of their event definition instead.
constexpr int32_t kDfct = kItemKindDefect;
// The lookup list of creation methods.
constexpr int32_t kCreationMethodList = 22;
// The issue field whose inclusion asks for the report user's status form.
constexpr int32_t kFieldStatusWithAssignment = 101;
// A reported-by record's test configuration naming the user's own.
constexpr int32_t kUsersOwnConfig = -3;

// The reported-by fields: found by, date, version, description, reproduced,
// steps, configuration, other hardware, attachments.
constexpr int32_t kReportedByFields[] = {9, 8, 12, 54, 11, 58, 13, 64, 45};

// One element whose value is an entry of a lookup list: list and id select the text, field is the
// number that decides whether the element is included.
struct PopupField {
    const char* name;
    int32_t list;
    int32_t field;
    int32_t id;
};

// "<" and ">" as entities, as texts from outside the issue get them.
void EscapeBrackets(CNBString& text) {
    // Neither entity contains a bracket, so the second replacement cannot touch what the first one
    // wrote. Ampersands and quotes stay as they are.
    text.Replace("<", "&lt;");
    text.Replace(">", "&gt;");
}

// The four characters of a code, most significant byte first.
CNBString FourCharacterCode(int32_t code) {
    // The unsigned copy keeps the sign bit from spreading in the shifts. For example 0x54455854
    // splits into 0x54, 0x45, 0x58, 0x54 and gives TEXT.
    const auto bits = static_cast<uint32_t>(code);
    const char text[5] = {static_cast<char>(bits >> 24), static_cast<char>(bits >> 16),
                          static_cast<char>(bits >> 8), static_cast<char>(bits), '\0'};
    return CNBString(text);
}

}  // namespace

// Writes one whole issue and returns true, or returns false with nothing written when the issue is
// deleted. The order of the calls is the order of the elements in the output. Whether a single
// field appears is left to the element writers, which get its kind and number; rights and the
// report, fragment and history modes decide about whole sections.
bool CXMLOutputFile::WriteDefect(const CDefect& defect) {
    if (defect.IsDeleted()) {
        return false;
    }
    CNBString text;
    WriteStartTag("defect");
    text.SetUnsigned(static_cast<uint32_t>(defect.GetDefectNum()));
    WriteElement("defect-number", text, kDfct, 1);
    WriteHtmlTextElement("summary", defect.GetSummary(), kDfct, 2);
    WriteUserElement("entered-by", defect.GetEnteredByID(), kDfct, 28);
    WriteDateElement("date-entered", defect.GetDateEntered(), kDfct, 27);
    // Runs a group of list-backed fields through the shared text buffer. There are two groups
    // because the reference element has to come between product and disposition.
    auto popups = [&](std::initializer_list<PopupField> fields) {
        for (const PopupField& popup : fields) {
            GetItemText(popup.list, popup.id, text);
            WriteTextElement(popup.name, text, kDfct, popup.field);
        }
    };
    popups({{"type", NBKindCode("type"), 4, defect.GetTypeID()},
            {"product", NBKindCode("prod"), 3, defect.GetProductID()}});
    WriteTextElement("reference", defect.GetReference(), kDfct, 25);
    popups({{"disposition", NBKindCode("usta"), 43, defect.GetDispositionID()},
            {"priority", NBKindCode("prio"), 5, defect.GetPriorityID()},
            {"component", NBKindCode("comp"), 24, defect.GetComponentID()},
            {"severity", NBKindCode("sevr"), 33, defect.GetSeverityID()}});
    WriteHtmlTextElement("workaround", defect.GetWorkaround(), kDfct, 34);
    WriteCustomFieldValues(defect);
    if (IsCommandGranted(kRightSourceFiles)) {
        // The wrapper belongs to report mode. The result of opening it is kept, so the end tag is
        // written just when a start tag was. It is opened before the files are looked at, so it
        // can enclose nothing.
        const bool wrapped =
            m_bReportDataMode && WriteOpenElement("scc-file-list", nullptr, 0, 0, nullptr, nullptr,
                                                  nullptr, nullptr, "Source Files");
        for (int32_t i = 1; i <= defect.GetSCCFileCount(); ++i) {
            if (const SCCFileRecord* file = defect.GetSCCFile(i)) {
                WriteSCCFile(*file);
            }
        }
        if (wrapped) {
            WriteEndTag("scc-file-list");
        }
    }
    for (int32_t i = 1; i <= defect.GetReportedByCount(); ++i) {
        if (const CReportedByRecord* record = defect.GetReportedByRecord(i)) {
            WriteReportedByRecord(*record);
        }
    }
    const CAdvDynamicArray* notify = defect.GetNotifyList();
    if (notify && !notify->IsEmpty() && IsCommandGranted(kRightNotifiedUsers)) {
        for (ArrayIndexT i = 1; i <= notify->GetCount(); ++i) {
            // Users that can no longer be found are left out, so no element is written for a stale
            // id in the notify list.
            if (FindUser(notify->GetValue(i))) {
                WriteUserElement("notify-user", notify->GetValue(i), kDfct, 0);
            }
        }
    }
    for (int32_t i = 1; i <= defect.GetEventCount(); ++i) {
        const CDefectEvent* event = defect.GetEvent(i);
        // Deleted events are dropped here; WriteDefectEvent then judges by the event's definition.
        if (event && !event->IsDeleted()) {
            WriteDefectEvent(*event);
        }
    }
    WriteDefectStatus(defect);
    WriteUserElement("created-by", defect.GetCreatedByID(), kDfct, 51);
    WriteDateTimeElement("date-created", defect.GetDateCreated(), kDfct, 50);
    GetItemText(kCreationMethodList, defect.GetCreationMethod(), text);
    WriteTextElement("creation-method", text, kDfct, 52);
    WriteUserElement("last-modified-by", defect.GetModifiedByID(), kDfct, 53);
    WriteDateTimeElement("date-last-modified", defect.GetDateModified(), kDfct, 37);
    if (m_bReportDataMode) {
        WriteDefectLinks(defect);
    }
    // History needs both the writer's own switch and the right to see it; one without the other
    // writes nothing.
    if (m_bIncludeHistory && IsCommandGranted(kRightHistory)) {
        for (int32_t i = 1; i <= defect.GetHistoryEventCount(); ++i) {
            if (const CDefectHistoryEvent* event = defect.GetHistoryEvent(i)) {
                WriteHistoricalEvent(*event);
            }
        }
    }
    WriteEndTag("defect");
    return true;
}

// Field 6 is rendered by the issue itself through the lookup, and the lookup's setting decides
// whether the assignment is part of the text.
void CXMLOutputFile::WriteDefectStatus(const CDefect& defect) {
    CNBString text;
    if (m_bReportDataMode && m_pReportUser && IsFieldIncluded(kDfct, kFieldStatusWithAssignment)) {
        // The setting lives in the lookup that the rest of the writer also uses. The report user's
        // choice is therefore applied for this one call and the previous value put back; otherwise
        // later texts would follow the report user's choice as well.
        const bool previous = m_lookup.ShowsAssignmentInState();
        m_lookup.SetShowAssignmentInState(
            m_pReportUser->GetDisplaySettings().GetAssignmentInStatus());
        defect.GetFieldValueAsStringForProject(6, text, &m_lookup);
        m_lookup.SetShowAssignmentInState(previous);
    } else {
        defect.GetFieldValueAsStringForProject(6, text, &m_lookup);
    }
    WriteTextElement("defect-status", text, kDfct, 6);
}

// ---- custom values

void CXMLOutputFile::WriteCustomFieldValues(const CDefect& defect) {
    // Outside report mode the stored values are written in their own order and fields without a
    // value do not appear. Report mode goes by the field definitions instead, so that issues line
    // up in columns: with three included fields and a value for the second alone, it writes an
    // empty element, a filled one and another empty one.
    const CCustomValueList& values = defect.GetCustomValues();
    if (!m_bReportDataMode) {
        for (ArrayIndexT i = 1; i <= values.GetCount(); ++i) {
            if (const CCustomValue* value = values.GetValueAt(i)) {
                WriteCustomFieldValue(*value, kDfct, 0);
            }
        }
        return;
    }
    // Every issue custom field in position order, with or without a value.
    const int32_t count = m_lookup.CountCustomFieldsOfOwner(kDfct, 0);
    for (int32_t position = 1; position <= count; ++position) {
        const CNBFieldDefinition* definition =
            m_lookup.FindFieldDefinitionByPosition(kDfct, 0, position);
        // Inclusion is tested here because the empty element below is written raw and does not
        // pass through the check in WriteCustomFieldValue.
        if (!definition || !IsFieldIncluded(kDfct, definition->GetFieldKey())) {
            continue;
        }
        if (const CCustomValue* value = values.FindValue(definition->GetFieldID())) {
            WriteCustomFieldValue(*value, kDfct, 0);
            continue;
        }
        // The raw line gets no escaping from the attribute helper, so a copy of the name is
        // escaped by hand.
        CNBString name(definition->GetShortName());
        EscapeAttribute(name);
        m_strLine = "\t\t<custom-field-value field-name=\"";
        m_strLine.AppendString(name);
        m_strLine.Append("\"/>");
        WriteRaw(m_strLine);
    }
}

// Finds the field's definition, turns the stored value into text according to the control type and
// writes one element. An owner of 0 means the value belongs to an issue; otherwise it is the event
// definition's record id. Without field definitions, without a match or when the field is not
// included, nothing is written.
void CXMLOutputFile::WriteCustomFieldValue(const CCustomValue& value, int32_t kind, int32_t owner) {
    // An issue's value goes by the field's number, an event's by the field
    // definition's record id.
    const CNBFieldDefinition* definition = nullptr;
    if (m_pFieldDefinitions) {
        definition =
            owner == 0 ? m_pFieldDefinitions->FindField(kind, 0, value.GetFieldId())
                       : m_pFieldDefinitions->FindEventValueField(kind, owner, value.GetFieldId());
    }
    if (!definition || !IsFieldIncluded(kind, definition->GetFieldKey())) {
        return;
    }
    CNBString text;
    switch (definition->GetFieldType()) {
        case kFieldControlPopup: {
            const CFieldItemNameList* items = definition->GetItemList();
            if (!items) {
                return;
            }
            // The value stores the record id of the chosen item. If that item is not in the list,
            // report mode writes the element with an empty value and the other mode leaves it out.
            const auto* item =
                static_cast<const CFieldItemName*>(items->FindItemByRecordID(value.GetIntValue()));
            if (!item && !m_bReportDataMode) {
                return;
            }
            if (item) {
                text = item->GetName();
            }
            break;
        }
        case kFieldControlEdit:
        case kFieldControlVersionPopup:
            text = value.GetValue();
            // An empty text is worth an element just in report mode, where it keeps the field
            // visible. There the text is also turned into HTML.
            if (text.IsEmpty() && !m_bReportDataMode) {
                return;
            }
            if (m_bReportDataMode) {
                MakeHtml(text);
            }
            break;
        // The stored text is parsed with or without a time, as the field's options say, and
        // formatted the same way. If parsing fails the text stays empty and the element is still
        // written, in either mode.
        case kFieldControlDate: {
            const bool withTime = definition->GetFieldOpts() == kFieldValueDateTime;
            CHVDateTime date;
            if (date.SetFromStorageText(value.GetValue(), withTime)) {
                if (withTime) {
                    FormatDateTime(date, text);
                } else {
                    FormatDate(date, text);
                }
            }
            break;
        }
        // The remaining types are treated as a yes or no: a stored Y is on, and other values, an
        // empty one included, are off.
        default: {
            const bool on = value.GetValue() == "Y";
            text = m_bReportDataMode ? YesNo(on) : TrueFalse(on);
            break;
        }
    }
    // Reports show the short name, the interchange file carries the long one.
    CNBString name(m_bReportDataMode ? definition->GetShortName() : definition->GetLongName());
    // This buffer is a member that the attachment, event and history writers also fill, so the
    // line has to be finished and written before another of them is called.
    m_strValue = "<custom-field-value ";
    AppendFixedAttribute(m_strValue, "field-name", name);
    m_strValue.AppendChar(' ');
    AppendFixedAttribute(m_strValue, "field-value", text);
    m_strValue.Append("/>");
    WriteFixedLine(2, m_strValue);
}

// ---- source files, reported-by records, attachments

void CXMLOutputFile::WriteSCCFile(const SCCFileRecord& file) {
    // A record without a file name has nothing to put in the element and is skipped whole.
    if (file.GetFileName().IsEmpty()) {
        return;
    }
    CNBString revision(file.GetRevisionFixed());
    EscapeAttribute(revision);
    // Stays empty when no date is set, so the attribute is passed empty. Reports get the display
    // format, the interchange file the storage text.
    CNBString fixed;
    if (file.GetDateFixed().IsSet()) {
        if (m_bReportDataMode) {
            FormatDateTime(file.GetDateFixed(), fixed);
        } else {
            file.GetDateFixed().GetStorageText(fixed);
        }
    }
    EscapeAttribute(fixed);
    WriteTextElement("scc-file", file.GetFileName(), 0, 0, "revision-fixed", revision,
                     "date-time-fixed", fixed);
}

void CXMLOutputFile::WriteReportedByRecord(const CReportedByRecord& record) {
    if (record.IsDeleted()) {
        return;
    }
    // Without this check a fragment that asks for none of these fields, say just the summary
    // (field 2), would get an empty record element for each record.
    if (m_bFragmentMode) {
        bool any = false;
        for (int32_t field : kReportedByFields) {
            any = any || IsFieldIncluded(kDfct, field);
        }
        if (!any) {
            return;
        }
    }
    CNBString text;
    WriteStartTag("reported-by-record");
    WriteUserElement("found-by", record.GetFoundByID(), kDfct, 9);
    WriteDateElement("date-found", record.GetDateFound(), kDfct, 8);
    WriteTextElement("version-found", record.GetVersionFound(), kDfct, 12);
    WriteHtmlTextElement("description", record.GetDescription(), kDfct, 54);
    GetItemText(NBKindCode("rpro"), record.GetReproducedID(), text);
    WriteTextElement("reproduced", text, kDfct, 11);
    WriteHtmlTextElement("steps-to-reproduce", record.GetStepsToReproduce(), kDfct, 58);
    // This id is a marker and not a record to look up, so the element carries no text and says so
    // by its type.
    if (record.GetConfigID() == kUsersOwnConfig) {
        WriteElement("computer-config", nullptr, kDfct, 13, "type", "users");
    } else {
        // The buffer still holds the text of the reproduced field. If it were not emptied, a
        // configuration that is not found would be written with that text as its name.
        text.Empty();
        if (const auto* config = static_cast<const CSystem*>(
                m_testConfigs.FindItemByRecordID(record.GetConfigID()))) {
            text = config->GetName();
        }
        WriteTextElement("computer-config", text, kDfct, 13, "type", "standard");
    }
    WriteHtmlTextElement("other-hardware-and-software", record.GetOtherHwSw(), kDfct, 64);
    // The field's inclusion and the count are tested before the wrapper opens, so a record without
    // attachments gets no wrapper in a report.
    if (IsFieldIncluded(kDfct, 45) && record.GetFileAttachmentCount() > 0) {
        const bool wrapped =
            m_bReportDataMode && WriteOpenElement("attachment-list", nullptr, 0, 0, nullptr,
                                                  nullptr, nullptr, nullptr, "Attachments");
        for (int32_t i = 1; i <= record.GetFileAttachmentCount(); ++i) {
            if (const CFileAttachment* attachment = record.GetFileAttachment(i)) {
                WriteAttachment(*attachment);
            }
        }
        if (wrapped) {
            WriteEndTag("attachment-list");
        }
    }
    WriteEndTag("reported-by-record");
}

// Serves both reported-by records and events. Deleted attachments are skipped here, so the callers
// test just for null.
void CXMLOutputFile::WriteAttachment(const CFileAttachment& attachment) {
    if (attachment.IsDeleted()) {
        return;
    }
    CNBString text;
    m_strValue = "<attachment ";
    AppendFixedAttribute(m_strValue, "name", attachment.GetFileName());
    FormatDate(attachment.GetDateModified(), text);
    m_strValue.AppendChar(' ');
    // An empty formatted date is replaced by a word, so the attribute has a value in either case.
    AppendFixedAttribute(m_strValue, "last-modified", text.IsEmpty() ? "Never" : text.GetText());
    m_strValue.AppendChar(' ');
    AppendFixedAttribute(m_strValue, "creator", FourCharacterCode(attachment.GetMacCreator()));
    m_strValue.AppendChar(' ');
    AppendFixedAttribute(m_strValue, "type", FourCharacterCode(attachment.GetMacType()));
    const uint32_t size = attachment.GetFileSize();
    // The unit changes by size, and the integer division rounds down: 99999 is written in full,
    // 100000 becomes 97K, 9999999 becomes 9765K and 10000000 becomes 9MB.
    if (size < 100000) {
        text.Format(kLineRoom, "%u", size);
    } else if (size < 10000000) {
        text.Format(kLineRoom, "%uK", size / 1024);
    } else {
        text.Format(kLineRoom, "%uMB", size / 1048576);
    }
    m_strValue.AppendChar(' ');
    AppendFixedAttribute(m_strValue, "size", text);
    m_strValue.Append("/>");
    WriteFixedLine(3, m_strValue);
}

// ---- workflow events

bool CXMLOutputFile::AnyEventFieldIncluded(const CEventDefinition& definition) const {
    // Tells whether an event of this definition would show at least one field. The built-in fields
    // are numbered from 1 and their keys are made from the definition's id and the number; custom
    // fields are found by position and bring their own key. WriteDefectEvent asks this in fragment
    // mode.
    const int32_t kind = definition.GetRecordType();
    const int32_t owner = definition.GetRecordID();
    for (int32_t field = 1; field <= definition.GetEventFieldCount(); ++field) {
        if (IsFieldIncluded(kind, MakeFieldKey(owner, field))) {
            return true;
        }
    }
    const int32_t custom = m_lookup.CountCustomFieldsOfOwner(kind, owner);
    for (int32_t position = 1; position <= custom; ++position) {
        const CNBFieldDefinition* field =
            m_lookup.FindFieldDefinitionByPosition(kind, owner, position);
        if (field && IsFieldIncluded(kind, field->GetFieldKey())) {
            return true;
        }
    }
    return false;
}

void CXMLOutputFile::WriteDefectEvent(const CDefectEvent& event) {
    // The event list is tested before the search. An event is skipped when its definition is
    // missing or deleted, or when a fragment wants none of its fields. Past this check the
    // workflow pointer is known to be set, because a definition can come from nowhere else; the
    // state lookup further down relies on that.
    const CEventDefinition* definition =
        m_pWorkflow && m_pWorkflow->GetEventList()
            ? m_pWorkflow->FindEventDefinition(event.GetEventDefinitionID())
            : nullptr;
    if (!definition || definition->IsDeleted() ||
        (m_bFragmentMode && !AnyEventFieldIncluded(*definition))) {
        return;
    }
    const int32_t kind = definition->GetRecordType();
    const int32_t owner = definition->GetRecordID();
    // Builds the key of one of this event's fields. Inclusion is asked per event definition, so
    // the bare field number is not enough.
    auto code = [owner](int32_t field) { return MakeFieldKey(owner, field); };
    if (m_bReportDataMode) {
        WriteOpenElement("defect-event", nullptr, 0, 0, "include-in-release-notes",
                         YesNo(definition->IsIncludeInReleaseNotes()), "information-only",
                         YesNo(definition->IsInformational()));
    } else {
        WriteStartTag("defect-event");
    }
    CNBString text;
    WriteTextElement("event-name", definition->GetName(), 0, 0);
    // Reports get the date a second time, in storage form. This line is written without a field
    // number, so inclusion has to be tested here, while WriteDateElement below is given the key.
    if (m_bReportDataMode && event.GetDate().IsSet() &&
        IsFieldIncluded(kind, code(kEventFieldDate))) {
        event.GetDate().GetDateStorageText(text);
        m_strValue = "<event-date-seconds>";
        m_strValue.AppendString(text);
        m_strValue.Append("</event-date-seconds>");
        WriteFixedLine(3, m_strValue);
    }
    WriteDateElement("event-date", event.GetDate(), kind, code(kEventFieldDate));
    WriteUserElement("event-author", event.GetUserID(), kind, code(kEventFieldBy), nullptr, true);
    WriteHtmlTextElement("notes", event.GetNotes(), kind, code(kEventFieldNotes));
    if (definition->IsTimeTracking()) {
        // Clears what the date above may have left. In a report a negative time is then written as
        // empty; outside it the number is written as it is.
        text.Empty();
        if (!(m_bReportDataMode && event.GetTimeSpent() < 0)) {
            text.SetDouble(event.GetTimeSpent());
        }
        WriteTextElement("time-spent", text, kind, code(kEventFieldHours));
    }
    // With a single possible resulting state there was no choice to record, so the element appears
    // just for definitions with two or more, and when the event holds a state. An id the workflow
    // does not know gives empty name and attribute texts.
    if (definition->GetResultingStates().GetCount() > 1 && event.GetResultingState() != 0 &&
        IsFieldIncluded(kind, code(kEventFieldResultingState))) {
        const CStateDefinition* state = m_pWorkflow->FindStateDefinition(event.GetResultingState());
        WriteStartTag("resulting-state");
        WriteTextElement("state-name", state ? state->GetName().GetText() : "", kind,
                         code(kEventFieldResultingState));
        WriteTextElement("attribute",
                         state ? GetStateAttributeName(state->GetStateAttribute()) : "", kind,
                         code(kEventFieldResultingState));
        WriteEndTag("resulting-state");
    }
    if (definition->IsIncludeInReleaseNotes()) {
        WriteTextElement("release-notes-version", event.GetReleaseVersion(), kind,
                         code(kEventFieldReleaseVersion));
    }
    // Inclusion is tested before the start tag so that no bare wrapper appears for a field left
    // out. An assigning event with nobody assigned still gets the wrapper, with nothing inside.
    if (definition->GetAssignmentEffect() == kAssignEffectAssigns &&
        IsFieldIncluded(kind, code(kEventFieldAssignTo))) {
        WriteStartTag("event-assigned-to");
        const CAdvDynamicArray& assigned = event.GetAssignedUsers();
        for (ArrayIndexT i = 1; i <= assigned.GetCount(); ++i) {
            WriteUserElement("assigned-to-user", assigned.GetValue(i), kind,
                             code(kEventFieldAssignTo));
        }
        WriteEndTag("event-assigned-to");
    }
    for (int32_t i = 1; i <= event.GetFileAttachmentCount(); ++i) {
        if (const CFileAttachment* attachment = event.GetFileAttachment(i)) {
            WriteAttachment(*attachment);
        }
    }
    // The list accessor is not const, hence the cast; the values are just read here.
    CCustomValueList& values = const_cast<CDefectEvent&>(event).GetCustomValueList();
    for (ArrayIndexT i = 1; i <= values.GetCount(); ++i) {
        if (const CCustomValue* value = values.GetValueAt(i)) {
            WriteCustomFieldValue(*value, kind, owner);
        }
    }
    WriteEndTag("defect-event");
}

// ---- links and history

void CXMLOutputFile::WriteDefectLinks(const CDefect& defect) {
    // Needs the right to see links as well as both link sources; if one is lacking the section is
    // left out without an error.
    if (!IsCommandGranted(kRightLinks) || !m_pLinkManager || !m_pLinkDefinitions) {
        return;
    }
    // Narrows the links to those of this issue. The result has to live until the loop ends,
    // because the links come from it and WriteDefectLink asks it for the linked items.
    std::unique_ptr<CLinkManager> manager =
        m_pLinkManager->CreateManagerForItem(kDfct, defect.GetRecordID());
    if (!manager) {
        return;
    }
    const CLinkList& links = manager->GetLinks();
    for (ArrayIndexT i = 1; i <= links.GetCount(); ++i) {
        if (const CLink* link = links.GetLinkAt(i)) {
            WriteDefectLink(defect, *link, *manager);
        }
    }
}

// Writes one link as seen from the given issue: its definition, who created it and when, the
// comment and then the other items. A link whose definition is not found is still written, without
// that element.
void CXMLOutputFile::WriteDefectLink(const CDefect& defect, const CLink& link,
                                     const CLinkManager& manager) {
    // Works on a copy, so the link's own text is unchanged, and adds the label to the element. The
    // kind and field are 0, as these texts belong to no field of the issue.
    auto bracketed = [this](const char* name, const char* value, const char* label) {
        CNBString text(value);
        EscapeBrackets(text);
        WriteTextElement(name, text, 0, 0, nullptr, nullptr, nullptr, nullptr, label);
    };
    WriteStartTag("defect-link");
    if (const CLinkDefinition* definition = m_lookup.FindLinkDefinition(link.GetDefinitionID())) {
        bracketed("link-definition", definition->GetName(), "Link Definition: ");
    }
    const CLinkHistoryItemList& history = link.GetHistory();
    // The creator and the creation date come from the first history entry. With an empty history
    // both elements are left out; with an entry that has no date, the date element is written
    // empty.
    if (const CLinkHistoryItem* first =
            history.GetCount() > 0 ? history.GetHistoryItemAt(1) : nullptr) {
        CNBString name(first->GetFirstName());
        name.AppendChar(' ');
        name.AppendString(first->GetLastName());
        bracketed("link-created-by", name, "Created By: ");
        CNBString when;
        if (first->GetDate().IsSet()) {
            first->GetDate().FormatLocalDateTime(when, false, false);
        }
        WriteTextElement("link-date-created", when, 0, 0, nullptr, nullptr, nullptr, nullptr,
                         "Date: ");
    }
    bracketed("link-comment", link.GetComment(), "Comment: ");
    if (std::unique_ptr<CLinkedItemInfoList> items = manager.GetItemsOfLink(link.GetRecordID())) {
        WriteOpenElement("related-items", nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr,
                         "Related Items: ");
        // Writes one linked item unless it is the issue being written. Type and id are compared
        // together, because an item of another type can have the same id. Items without an entry
        // in the info list have no number, title or status to show and are skipped.
        auto related = [&](const CLinkedItem& item, const char* relation) {
            if (item.GetItemType() == kDfct && item.GetItemID() == defect.GetRecordID()) {
                return;
            }
            const CLinkedItemInfo* entry = items->FindItem(item.GetItemType(), item.GetItemID());
            if (!entry) {
                return;
            }
            WriteStartTag("related-item");
            WriteTextElement("relation", relation, 0, 0, nullptr, nullptr, nullptr, nullptr,
                             "Relation");
            CNBString number;
            number.SetInt(entry->GetNumber());
            WriteTextElement("defect-number", number, 0, 0, nullptr, nullptr, nullptr, nullptr,
                             "Number");
            bracketed("summary", entry->GetTitle(), "Summary");
            bracketed("defect-status", entry->GetStatusText(), "Status");
            WriteEndTag("related-item");
        };
        // The parent comes before the children. For a link from issue A to child B, A's element
        // lists B as Child and B's lists A as Parent. Without a parent the linked items are
        // equals: with A, B and C, the element of B lists A and C as Peer.
        if (const CLinkedItem* parent = link.GetParent()) {
            related(*parent, "Parent");
        }
        const CLinkedItemList& children = link.GetChildren();
        for (ArrayIndexT i = 1; i <= children.GetCount(); ++i) {
            if (const CLinkedItem* child = children.GetLinkedItemAt(i)) {
                related(*child, link.HasParent() ? "Child" : "Peer");
            }
        }
        WriteEndTag("related-items");
    }
    WriteEndTag("defect-link");
}

// Writes one history entry as a single line of attributes. The date is left out when it is not set
// and both names when the user is not found, while the information text is written in each case.
void CXMLOutputFile::WriteHistoricalEvent(const CDefectHistoryEvent& event) {
    if (event.IsDeleted()) {
        return;
    }
    m_strValue = "<historical-event";
    CNBString text;
    if (event.GetDate().IsSet()) {
        FormatDateTime(event.GetDate(), text);
        m_strValue.AppendChar(' ');
        AppendFixedAttribute(m_strValue, "date", text);
    }
    if (const CUser* user = FindUser(event.GetUserId())) {
        m_strValue.AppendChar(' ');
        AppendFixedAttribute(m_strValue, "last-name", user->GetLastName());
        m_strValue.AppendChar(' ');
        AppendFixedAttribute(m_strValue, "first-name", user->GetFirstName());
    }
    m_strValue.AppendChar(' ');
    AppendFixedAttribute(m_strValue, "information", event.GetText());
    m_strValue.Append("/>");
    WriteFixedLine(2, m_strValue);
}
