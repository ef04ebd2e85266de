// The record handler of issues: the issue's fields, its reported-by records,
// events, custom values, notify list and source-control files.

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/adv_dynamic_array.h"
#include "common/time/date_time.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/items/reported_by.h"
#include "model/items/scc_file_record.h"
#include "model/lookup/nb_lookup.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/xml/xml_import_handlers.h"

namespace nb_xml_import_defect_handler {

// Stored on each issue by StartDefect through SetCreationMethod.
constexpr int16_t kXmlImportMethod = 7;
// Becomes the event's user when the author name in the XML is blank; see EndEventElement.
constexpr int32_t kSystemUser = -2;
// Kept in m_strRefusal by endElement and handed to ImportDefect together with the issue.
constexpr char kValueTooLong[] = "A value is longer than 16777216 characters.";

// The elements the issue handler tells apart.
enum EDefectElement : int32_t {
    // The order of the values is part of the logic. IsPersonElement tests the range kEnteredBy to
    // kCurrentlyAssignedTo, IsReadText takes everything from kEventName on, and the pop-up setter
    // is found by subtracting kType. A new element must go into the group whose handling it needs,
    // and an unknown name becomes kOther, which lies below all these ranges.
    kOther = 0,
    kDefect,
    // People: read by the name handler.
    kEnteredBy,
    kFoundBy,
    kNotifyUser,
    kEventAuthor,
    kAssignedToUser,
    kCreatedBy,
    kLastModifiedBy,
    kCurrentlyAssignedTo,
    // Containers: their own text is never read.
    kResultingState,
    kEventAssignedTo,
    kSccFileList,
    kAttachmentList,
    kDefectLink,
    kRelatedItems,
    kRelatedItem,
    kCustomFieldValue,
    kReportedByRecord,
    kComputerConfig,
    kSccFile,
    kDefectEvent,
    // The event's texts.
    kEventName,
    kEventDate,
    kNotes,
    kTimeSpent,
    kStateName,
    kReleaseNotesVersion,
    // The reported-by record's texts.
    kDateFound,
    kVersionFound,
    kDescription,
    kReproduced,
    kStepsToReproduce,
    kOtherHardwareAndSoftware,
    // The issue's pop-up values, in the order of kPopupElements.
    kType,
    kProduct,
    kDisposition,
    kPriority,
    kComponent,
    kSeverity,
    // The issue's other texts.
    kDefectNumber,
    kSummary,
    kDateEntered,
    kReference,
    kWorkaround,
};

// The table is built on the first call and shared afterwards. A name that is not in it yields the
// default passed to Find, which both callers give as kOther. An element added to the enum is not
// recognised until it has an entry here.
const CNBXmlNameTable& Elements() {
    static const CNBXmlNameTable table{
        {"defect", kDefect},
        {"entered-by", kEnteredBy},
        {"found-by", kFoundBy},
        {"notify-user", kNotifyUser},
        {"event-author", kEventAuthor},
        {"assigned-to-user", kAssignedToUser},
        {"created-by", kCreatedBy},
        {"last-modified-by", kLastModifiedBy},
        {"currently-assigned-to", kCurrentlyAssignedTo},
        {"resulting-state", kResultingState},
        {"event-assigned-to", kEventAssignedTo},
        {"scc-file-list", kSccFileList},
        {"attachment-list", kAttachmentList},
        {"defect-link", kDefectLink},
        {"related-items", kRelatedItems},
        {"related-item", kRelatedItem},
        {"custom-field-value", kCustomFieldValue},
        {"reported-by-record", kReportedByRecord},
        {"computer-config", kComputerConfig},
        {"scc-file", kSccFile},
        {"defect-event", kDefectEvent},
        {"event-name", kEventName},
        {"event-date", kEventDate},
        {"notes", kNotes},
        {"time-spent", kTimeSpent},
        {"state-name", kStateName},
        {"release-notes-version", kReleaseNotesVersion},
        {"date-found", kDateFound},
        {"version-found", kVersionFound},
        {"description", kDescription},
        {"reproduced", kReproduced},
        {"steps-to-reproduce", kStepsToReproduce},
        {"other-hardware-and-software", kOtherHardwareAndSoftware},
        {"type", kType},
        {"product", kProduct},
        {"disposition", kDisposition},
        {"priority", kPriority},
        {"component", kComponent},
        {"severity", kSeverity},
        {"defect-number", kDefectNumber},
        {"summary", kSummary},
        {"date-entered", kDateEntered},
        {"reference", kReference},
        {"workaround", kWorkaround},
    };
    return table;
}

// The pop-up elements of the issue and their kinds.
struct SPopupElement {
    // Passed to ResolvePopupValue, which turns the element's text into the id given to the setter.
    int32_t kind;
    void (CDefect::*set)(int32_t);
};
// Indexed by element - kType, so the rows must follow the enum from kType to kSeverity. For
// kProduct the index is 1, which picks kind 5 and SetProductID; swapping two rows would store a
// value in the wrong field without any error.
constexpr SPopupElement kPopupElements[] = {
    {0, &CDefect::SetTypeID},     {5, &CDefect::SetProductID},   {8, &CDefect::SetDispositionID},
    {3, &CDefect::SetPriorityID}, {6, &CDefect::SetComponentID}, {4, &CDefect::SetSeverityID},
};

constexpr SNBXmlName kFieldName("field-name");
constexpr SNBXmlName kFieldValue("field-value");
constexpr SNBXmlName kTypeAttribute("type");
constexpr SNBXmlName kRevisionFixed("revision-fixed");
constexpr SNBXmlName kDateTimeFixed("date-time-fixed");

// Both ends of the range are included. A person element added outside kEnteredBy to
// kCurrentlyAssignedTo would be sent to the text handler, and m_names would not hold its name.
bool IsPersonElement(int32_t element) {
    return element >= kEnteredBy && element <= kCurrentlyAssignedTo;
}

// Whether the issue handler reads the element's text at its end; any other
// text is only measured against the bound.
bool IsReadText(int32_t element) {
    // kComputerConfig and kSccFile stand among the containers, below kEventName, but carry text
    // that endElement uses, so they are named one by one. kOther is 0 and gives false.
    return element >= kEventName || element == kComputerConfig || element == kSccFile;
}

// Builds the string from pointer and length, so the result does not depend on a terminator. The
// length is narrowed to 32 bits, which needs texts below 2 GB.
CNBString WholeText(const std::string& text) {
    return CNBString(text.data(), static_cast<int32_t>(text.size()));
}

// Used for the texts that may span lines, such as notes, descriptions and the workaround. Either a
// line feed or a carriage return is enough to trigger the conversion.
CNBString Lines(const std::string& text) {
    CNBString lines = WholeText(text);
    // Most texts are one line: ToCRLF would copy them unchanged.
    if (std::memchr(text.data(), '\n', text.size()) != nullptr ||
        std::memchr(text.data(), '\r', text.size()) != nullptr) {
        lines.ToCRLF();
    }
    return lines;
}

}  // namespace nb_xml_import_defect_handler

using namespace nb_xml_import_defect_handler;

CDefectHandler::CDefectHandler(xercesc::SAXParser* parser, CStringHandler& text,
                               CUserNameHandler& names, CNimbraBaseHandler& base)
    : m_pParser(parser), m_text(text), m_names(names), m_base(base) {}

// Defined here, where the model headers are included, so that the unique_ptr members can be
// destroyed even if the class header merely declares their types.
CDefectHandler::~CDefectHandler() = default;

// Throws away whatever an earlier issue left behind and sets up an empty one with its defaults.
// m_nIssueNumber is not reset: it runs on through the whole import and is raised in endElement
// once an issue is done.
void CDefectHandler::StartDefect() {
    // One reading of the clock for the issue and its events' defaults.
    m_now.SetNow();
    // The date is taken from m_now, not from a second clock reading, so the two cannot fall on
    // different days around midnight.
    m_today.AssignDateOf(m_now);
    m_pDefect = std::make_unique<CDefect>();
    m_pDefect->ApplyFieldDefaults(m_base.GetContext().lookup, 0, false, m_now);
    m_pDefect->SetCreationMethod(kXmlImportMethod);
    // Left-over parts must go, because the end handlers decide by these pointers whether a record,
    // event or file is open.
    m_pRecord.reset();
    m_pEvent.reset();
    m_pSccFile.reset();
    m_bInEvent = false;
    // These numbers start at 1 and serve the messages, where they tell the user which event,
    // record or notify entry of the issue is meant.
    m_nEventNumber = 1;
    m_nRecordNumber = 1;
    m_nNotifyNumber = 1;
    m_strRefusal.Empty();
    m_base.BeginDefect(m_nIssueNumber);
    // From here on the parser reports elements to this object; endElement gives it back to m_base
    // when the issue closes.
    m_pParser->setDocumentHandler(this);
}

void CDefectHandler::startElement(const XMLCh* name, xercesc::AttributeList& attributes) {
    const int32_t element = Elements().Find(name, kOther);
    if (element == kDefect) {
        // An issue inside an issue replaces the one in progress.
        const uint32_t events = m_nEventNumber;
        // StartDefect sets the three counters back to 1, so they are saved around the call and
        // numbering continues. With two events already counted, the next event is still reported
        // as number 3.
        const uint32_t records = m_nRecordNumber;
        const uint32_t notified = m_nNotifyNumber;
        StartDefect();
        m_nEventNumber = events;
        m_nRecordNumber = records;
        m_nNotifyNumber = notified;
        return;
    }
    if (IsPersonElement(element)) {
        // The name handler gathers the parts of the name. When endElement sees the person element,
        // the result is read from m_names and not from the collected text.
        m_names.Begin(this);
        return;
    }
    // Gives null for an absent attribute, which is different from an empty one. The pointer refers
    // to the string TranscodeToBuffer returns by reference, so each caller finishes with it before
    // transcoding the next attribute.
    auto attribute = [&](const XMLCh* attributeName) -> const std::string* {
        const XMLCh* value = attributes.getValue(attributeName);
        return value != nullptr ? &m_text.TranscodeToBuffer(value) : nullptr;
    };
    switch (element) {
        case kCustomFieldValue: {
            const XMLCh* fieldName = attributes.getValue(kFieldName);
            const XMLCh* fieldValue = attributes.getValue(kFieldValue);
            // Both attributes are needed; with either one absent the element has no effect.
            if (fieldName == nullptr || fieldValue == nullptr) {
                return;
            }
            // The name is copied into its own string before the value is transcoded, so it does
            // not rely on the first result surviving the second call.
            const CNBString nameText = WholeText(m_text.TranscodeToBuffer(fieldName));
            const CNBString valueText = WholeText(m_text.TranscodeToBuffer(fieldValue));
            // Inside an event the value belongs to that event. If the event was discarded, the
            // value is dropped and does not end up on the issue.
            if (m_bInEvent) {
                if (m_pEvent) {
                    m_base.SetEventCustomValue(*m_pEvent, nameText, valueText, m_nIssueNumber);
                }
            } else {
                m_base.SetDefectCustomValue(*m_pDefect, nameText, valueText, m_nIssueNumber);
            }
            return;
        }
        case kReportedByRecord:
            m_pRecord = std::make_unique<CReportedByRecord>();
            return;
        case kComputerConfig:
            if (m_pRecord) {
                const std::string* type = attribute(kTypeAttribute);
                // Only the exact text "users" selects the reporter's own configuration; a missing
                // attribute or any other text means a standard one.
                m_pRecord->SetConfigType(type != nullptr && *type == "users"
                                             ? CReportedByRecord::kConfigOwn
                                             : CReportedByRecord::kConfigStandard);
                // An own configuration has a fixed id, so it is complete here. For a standard one
                // the id comes from the element's text, which EndRecordElement looks up by name.
                if (m_pRecord->GetConfigType() == CReportedByRecord::kConfigOwn) {
                    m_pRecord->SetConfigID(CReportedByRecord::kOwnConfigId);
                }
            }
            break;
        case kSccFile:
            // The attributes are stored now because they are available only at the start tag. The
            // file name is the element's text, so the record joins the issue at the end tag.
            m_pSccFile = std::make_unique<SCCFileRecord>();
            if (const std::string* revision = attribute(kRevisionFixed)) {
                m_pSccFile->SetRevisionFixed(revision->c_str());
            }
            if (const std::string* fixed = attribute(kDateTimeFixed)) {
                CHVDateTime date;
                if (date.SetFromStorageText(fixed->c_str(), true)) {
                    m_pSccFile->SetDateFixed(date);
                }
            }
            break;
        case kDefectEvent:
            m_pEvent = std::make_unique<CDefectEvent>();
            // No definition is known yet, so null is passed. EndEventElement applies the defaults
            // again, with the definition and the importing user's id, once event-name has been
            // matched.
            m_pEvent->ApplyFieldDefaults(m_base.GetContext().lookup, 0, nullptr, m_now, m_today);
            // Stays set until the event's end tag, even if the event is discarded, and decides
            // whether elements go to the event or to the issue.
            m_bInEvent = true;
            return;
        case kResultingState:
        case kEventAssignedTo:
        case kSccFileList:
        case kAttachmentList:
        case kDefectLink:
        case kRelatedItems:
        case kRelatedItem:
            // No text is collected for these containers. Their children arrive as start tags of
            // their own.
            return;
        default:
            break;
    }
    // Reached by text elements and by unknown ones. For the latter IsReadText is false, yet an
    // overlong text still makes the issue carry a refusal.
    m_text.Begin(this, IsReadText(element));
}

// Leaves m_bInEvent set on purpose of the callers' logic: the remaining children of the dropped
// event are then skipped by endElement and not mistaken for fields of the issue.
void CDefectHandler::DiscardEvent() {
    m_pEvent.reset();
}

void CDefectHandler::EndDefectEvent() {
    // Cleared before the null test, so that a discarded event also ends the skipping and the
    // following elements reach the issue again.
    m_bInEvent = false;
    if (!m_pEvent) {
        return;
    }
    // The lock is held until AddEvent returns, because the definition pointer and the workflow
    // passed along both come from the shared workflow.
    m_base.ReadLock();
    const CWorkflow& workflow = m_base.GetWorkflow();
    const CEventDefinition* definition =
        workflow.FindEventDefinition(m_pEvent->GetEventDefinitionID());
    // An event without a resulting state gets one if its definition allows exactly one. With a
    // single allowed state of id 12, the event gets 12; with two or more there is no clear choice
    // and it stays unset. GetValue counts from 1, so 1 is the first entry.
    if (m_pEvent->GetResultingState() <= 0 && definition != nullptr &&
        definition->GetResultingStates().GetCount() == 1) {
        m_pEvent->SetResultingState(
            static_cast<int32_t>(definition->GetResultingStates().GetValue(1)));
    }
    // A failure costs this one event and not the whole import. Catching it here also lets control
    // reach ReleaseLock below.
    try {
        m_pDefect->AddEvent(std::move(m_pEvent), true, &workflow);
    } catch (...) {
        m_base.AppendFormat(
            "On Event %u in %%DFUS_L%% %u, an exception occurred attempting to "
            "add the event.  This event will not be added to the defect.\r\n",
            m_nEventNumber, m_nIssueNumber);
        // The exception may come before AddEvent has taken the event over, so the pointer is
        // cleared explicitly.
        m_pEvent.reset();
    }
    m_base.ReleaseLock();
    // Raised after a failed AddEvent too, but not for an event discarded earlier, which returned
    // above.
    ++m_nEventNumber;
}

// Requires a live m_pEvent, which endElement checks. The reference below dangles once DiscardEvent
// has run, so nothing may use the event after that call.
void CDefectHandler::EndEventElement(int32_t element, const std::string& text) {
    CDefectEvent& event = *m_pEvent;
    if (element == kEventName) {
        m_base.ReadLock();
        const CWorkflow& workflow = m_base.GetWorkflow();
        const CEventDefinitionList* events = workflow.GetEventList();
        const CEventDefinition* definition =
            events != nullptr ? events->FindByName(text.c_str()) : nullptr;
        // A deleted definition counts as no match, and the event is discarded like one with an
        // unknown name.
        if (definition != nullptr && definition->IsDeleted()) {
            definition = nullptr;
        }
        if (definition != nullptr) {
            event.SetEventDefinition(*definition);
            event.ApplyFieldDefaults(m_base.GetContext().lookup, m_base.GetContext().userId,
                                     definition, m_now, m_today);
        }
        m_base.ReleaseLock();
        // After the lock is released the pointer is only compared with null, not followed. The
        // state lookup further down works the same way.
        if (definition == nullptr) {
            m_base.AppendFormat(
                "On Event %u in %%DFUS_L%% %u, the event name %s has no matching "
                "event is this project.  This event will not be added to the "
                "defect.\r\n",
                m_nEventNumber, m_nIssueNumber, text.c_str());
            DiscardEvent();
        }
    } else if (element == kEventDate) {
        CHVDate date;
        // A text that cannot be parsed leaves the event's date as it was.
        if (date.ParseText(text.c_str())) {
            event.SetDate(date);
        }
    } else if (element == kEventAuthor) {
        if (m_names.IsBlank()) {
            event.SetUserID(kSystemUser);
            m_base.AppendFormat(
                "On Event %u in %%DFUS_L%% %u, the Event Author Name is blank.  "
                "The System User will be used instead.\r\n",
                m_nEventNumber, m_nIssueNumber);
        } else {
            event.SetUserID(
                m_base.ResolveUserByName(m_names.GetFirstName(), m_names.GetLastName()));
        }
    } else if (element == kNotes) {
        event.SetNotes(Lines(text).GetText());
    } else if (element == kTimeSpent) {
        // Hours as the writer prints them ("%lf"), in the "C" locale.
        const char* start = text.c_str();
        char* end = nullptr;
        // strtod does not clear errno on success, so an older error would make a good number look
        // bad.
        errno = 0;
        const double hours = std::strtod(start, &end);
        // Empty or non-numeric text leaves end at start, and an overflow sets errno; both keep the
        // earlier value. Trailing text is ignored, so "1.5 h" gives 1.5.
        if (end != start && errno == 0) {
            event.SetTimeSpent(hours);
        }
    } else if (element == kStateName) {
        m_base.ReadLock();
        const CStateDefinition* state = m_base.GetWorkflow().FindStateByName(text.c_str());
        if (state != nullptr) {
            event.SetResultingState(state->GetRecordID());
        }
        m_base.ReleaseLock();
        if (state == nullptr) {
            m_base.AppendFormat(
                "On Event %u in %%DFUS_L%% %u, the state with name %s has no "
                "matching state is this project.  This event will not be added "
                "to the defect.\r\n",
                m_nEventNumber, m_nIssueNumber, text.c_str());
            // An unknown state drops the whole event, not just its state. Custom values and other
            // children that follow are then skipped.
            DiscardEvent();
        }
    } else if (element == kReleaseNotesVersion) {
        event.SetReleaseVersion(Lines(text).GetText());
    } else if (element == kAssignedToUser) {
        if (m_names.IsBlank()) {
            m_base.AppendFormat(
                "On Event %u in %%DFUS_L%% %u, the Assigned To User %s %s is not "
                "defined in this project.\r\n",
                m_nEventNumber, m_nIssueNumber, "<Unknown User>", " ");
        } else if (const int32_t id =
                       m_base.ResolveUserByName(m_names.GetFirstName(), m_names.GetLastName());
                   id != 0) {
            event.AddAssignedUser(id);
        }
    }
}

// The record may be null when one of these elements stands outside a reported-by record. The
// found-by message and the version lookup still happen then; the other fields are ignored.
void CDefectHandler::EndRecordElement(int32_t element, const std::string& text) {
    CReportedByRecord* record = m_pRecord.get();
    if (element == kFoundBy) {
        if (m_names.IsBlank()) {
            m_base.AppendFormat(
                "On Reported By Record %u on %%DFUS_L%% %u in the XML file, the "
                "%%FNDB_L%% User is blank.\r\n",
                m_nRecordNumber, m_nIssueNumber);
        } else if (record != nullptr) {
            record->SetFoundByID(
                m_base.ResolveUserByName(m_names.GetFirstName(), m_names.GetLastName()));
        }
        return;
    }
    if (element == kVersionFound) {
        if (record != nullptr) {
            record->SetVersionFound(text.c_str());
        }
        // The record keeps the version as text, so the returned id is not used. The call is made
        // for what the lookup itself does, and it runs without a record as well.
        m_base.ResolvePopupValue(CNimbraBaseHandler::kPopupVersion, WholeText(text), m_nIssueNumber,
                                 m_nRecordNumber);
        return;
    }
    if (record == nullptr) {
        return;
    }
    if (element == kDateFound) {
        CHVDate date;
        if (date.ParseText(text.c_str())) {
            record->SetDateFound(date);
        }
    } else if (element == kDescription) {
        record->SetDescription(Lines(text).GetText());
    } else if (element == kReproduced) {
        // m_nRecordNumber places the value in a record; the issue's own pop-ups pass 0 there.
        record->SetReproducedID(m_base.ResolvePopupValue(CNimbraBaseHandler::kPopupReproduced,
                                                         WholeText(text), m_nIssueNumber,
                                                         m_nRecordNumber));
    } else if (element == kStepsToReproduce) {
        record->SetStepsToReproduce(Lines(text).GetText());
    } else if (element == kComputerConfig) {
        // An own configuration already got its id at the start tag, and its text is ignored.
        if (record->GetConfigType() == CReportedByRecord::kConfigStandard) {
            CNBString name = WholeText(text);
            // Trimming comes before cutting, so leading blanks do not use up part of the 32
            // allowed.
            name.Trim();
            name.Truncate(32);
            record->SetConfigID(
                m_base.ResolveReportedByTestConfig(name, m_nRecordNumber, m_nIssueNumber));
        }
    } else if (element == kOtherHardwareAndSoftware) {
        record->SetOtherHwSw(Lines(text).GetText());
    }
}

void CDefectHandler::endElement(const XMLCh* name) {
    // Read in place: nothing below collects text.
    const std::string& text = m_text.GetText();
    // TakeTooLong stands first so that it runs at each end tag, even when a refusal is already
    // recorded. With the operands swapped, short-circuiting would skip the call.
    if (m_text.TakeTooLong() && m_strRefusal.IsEmpty()) {
        m_strRefusal = kValueTooLong;
    }
    const int32_t element = Elements().Find(name, kOther);
    // With no issue in progress there is nothing to fill, so the parser goes back to m_base.
    if (!m_pDefect) {
        m_pParser->setDocumentHandler(&m_base);
        return;
    }
    CDefect& issue = *m_pDefect;
    if (element == kDefect) {
        m_base.ReadLock();
        // Runs at the closing tag because the state follows from the events, and by now all that
        // were accepted have been added.
        issue.UpdateStateFromEvents(&m_base.GetWorkflow());
        m_base.ReleaseLock();
        // The issue is passed on even when m_strRefusal is set; ImportDefect receives the text
        // along with it.
        m_base.ImportDefect(issue, m_nIssueNumber, m_strRefusal);
        CNBString progress;
        progress.Format(64, "Processed %%DFUS_L%% #%u", m_nIssueNumber);
        m_base.SendProgress(progress.GetText());
        m_pDefect.reset();
        m_pRecord.reset();
        m_pEvent.reset();
        // Raised last, since the import and the progress message above still refer to this issue
        // by its number.
        ++m_nIssueNumber;
        m_pParser->setDocumentHandler(&m_base);
        return;
    }
    // Must come before the m_bInEvent test, which would otherwise swallow the event's own end tag
    // and leave the handler in event mode.
    if (element == kDefectEvent) {
        EndDefectEvent();
        return;
    }
    // An event has its own set of elements, so nothing in it falls through to the issue's switch.
    // Without this, a date or person inside an event could change the issue.
    if (m_bInEvent) {
        if (m_pEvent) {
            EndEventElement(element, text);
        }
        return;
    }
    switch (element) {
        case kReportedByRecord:
            if (m_pRecord) {
                // Ownership moves to the issue, which leaves m_pRecord null, so later record
                // elements outside a new record find none open.
                issue.AddReportedByRecord(std::move(m_pRecord), true);
                ++m_nRecordNumber;
            }
            return;
        case kFoundBy:
        case kDateFound:
        case kVersionFound:
        case kDescription:
        case kReproduced:
        case kStepsToReproduce:
        case kComputerConfig:
        case kOtherHardwareAndSoftware:
            EndRecordElement(element, text);
            return;
        case kType:
        case kProduct:
        case kDisposition:
        case kPriority:
        case kComponent:
        case kSeverity: {
            // The case labels keep the index between 0 for kType and 5 for kSeverity, within the
            // table's six rows.
            const SPopupElement& popup = kPopupElements[element - kType];
            (issue.*
             (popup.set))(m_base.ResolvePopupValue(popup.kind, WholeText(text), m_nIssueNumber, 0));
            return;
        }
        case kDefectNumber:
            // If numbers are not to be imported, the element is ignored without a message.
            if (m_base.ImportsNumbers()) {
                const char* start = text.c_str();
                char* end = nullptr;
                errno = 0;
                const long number = std::strtol(start, &end, 10);
                // The INT32_MAX test matters where long has 64 bits: "3000000000" converts there
                // without an error but does not fit the field. Where long has 32 bits, errno
                // reports it. "0" and empty text are refused too, while "12abc" is read as 12.
                if (end == start || errno != 0 || number < 1 || number > INT32_MAX) {
                    m_base.AppendFormat(
                        "%%DFUS_L%% %u in the XML file has either a %%DFUS_L%% Number equal to "
                        "zero or the string representing the number could not be converted "
                        "successfully to a number.  The project will assign a %%DFLS_L%% "
                        "number.\r\n",
                        m_nIssueNumber);
                    issue.SetDefectNum(0);
                } else {
                    issue.SetDefectNum(static_cast<int32_t>(number));
                }
            }
            return;
        case kSummary: {
            CNBString summary = WholeText(text);
            // A longer summary is shortened without a message and does not lead to a refusal.
            summary.Truncate(255);
            issue.SetSummary(summary.GetText());
            return;
        }
        case kDateEntered: {
            CHVDate date;
            // If the text is not a date, the value set up by StartDefect stays.
            if (date.ParseText(text.c_str())) {
                issue.SetDateEntered(date);
            }
            return;
        }
        case kEnteredBy:
            if (m_names.IsBlank()) {
                m_base.AppendFormat(
                    "Entered By User for %%DFUS_L%% %u in the XML file is blank.\r\n",
                    m_nIssueNumber);
            } else {
                issue.SetEnteredByID(
                    m_base.ResolveUserByName(m_names.GetFirstName(), m_names.GetLastName()));
            }
            return;
        case kReference:
            issue.SetReference(text.c_str());
            return;
        case kWorkaround:
            issue.SetWorkaround(Lines(text).GetText());
            return;
        case kNotifyUser:
            if (m_names.IsBlank()) {
                m_base.AppendFormat(
                    "On Notify User %u, on %%DFUS_L%% %u, the Notify User is "
                    "blank.\r\n",
                    m_nNotifyNumber, m_nIssueNumber);
            } else if (const int32_t id =
                           m_base.ResolveUserByName(m_names.GetFirstName(), m_names.GetLastName());
                       id != 0) {
                // The list is created with the first user that resolves, so an issue without one
                // keeps a null list.
                if (issue.GetNotifyList() == nullptr) {
                    issue.SetNotifyList(std::make_unique<CAdvDynamicArray>(4));
                }
                // A user named twice in the XML is entered once.
                issue.GetNotifyList()->AddUnique(id);
            }
            // Counts blank and unresolved users as well, so the number in a message matches the
            // element's position: if the first is blank, the second is still reported as 2.
            ++m_nNotifyNumber;
            return;
        case kSccFile:
            // Without a file name the record is not added, and the revision and date read from its
            // attributes are dropped with it.
            if (m_pSccFile && !text.empty()) {
                m_pSccFile->SetFileName(text.c_str());
                issue.AddSCCFile(std::move(m_pSccFile));
            }
            m_pSccFile.reset();
            return;
        default:
            return;
    }
}
