/*
 * Tests an issue against one restriction. Each Evaluate turns the record into an issue, sorts the
 * field key with FamilyOf, fetches the value from where that family keeps it, and passes it to a
 * test such as TestInt or InRange. Where the code works out the match itself, or there is no value
 * to test, NBFinishFieldTest applies the restriction's flags to the outcome, whereas a plain false
 * is returned as it is, even for a negated restriction. Item lists have a shortcut that Prepare
 * sets up before the records are tested. Custom values are stored by field id on an issue but by
 * the definition's record id on an event.
 */
#include "model/filters/defect_filter.h"
#include "model/filters/defect_restrictions_internal.h"

#include <cstdlib>
#include <iterator>
#include <new>
#include <typeinfo>

#include "common/dropdown_data.h"
#include "common/req_buffer.h"
#include "common/string_list.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/events/hv_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_security.h"
#include "model/fields/hv_lookup.h"
#include "model/items/reported_by.h"
#include "model/links/link.h"
#include "model/links/link_definition.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/user_base.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"

// Evaluation of the issue restrictions: where an issue keeps each field's
// value, handed to the field restriction tests.

using namespace nb_defect_restriction_internal;

namespace {

// A stored item with this value stands for whoever runs the filter, so one saved filter can serve
// several users. HoldsUser and the event test compare it with the id passed to Evaluate.
constexpr int32_t kCurrentUserId = -2;

// Records handed to the issue restrictions are issues; the exact class is the
// common case and costs no cast.
const CDefect* AsDefect(const CItemToZaziz& record) {
    if (typeid(record) == typeid(CDefect)) {
        return static_cast<const CDefect*>(&record);
    }
    return dynamic_cast<const CDefect*>(&record);
}

// The event the key addresses; null without events.
CHVEvent* EventOf(const CDefect& issue, int32_t key) {
    // Asks the list for an event only when it has one. Callers must still expect null and check it
    // before they read a value.
    const CHVEventList& events = issue.GetEventList();
    return events.GetCount() > 0 ? events.GetEventByFieldKey(key) : nullptr;
}

// An event keeps a custom value under its field definition's record id.
const CNBString* EventCustomText(CHVEvent& event, const CNBFieldDefinition* definition) {
    // A null definition gives a null text, which IsNonEmpty and CheckBoxValue both accept.
    return definition ? event.GetCustomValueList().GetValueString(definition->GetRecordID())
                      : nullptr;
}

bool IsNonEmpty(const CNBString* text) {
    return text && !text->IsEmpty();
}

// A check box holds "Y" when checked.
int32_t CheckBoxValue(const CNBString* text) {
    // The match is exact: "y", "Yes", an empty text and a missing text all count as unchecked.
    return text && text->GetLength() == 1 && text->GetText()[0] == 'Y' ? 1 : 0;
}

}  // namespace

// Tells how much of an issue record a restriction needs. Only own fields that are read straight
// from the issue get the short size; everything else, an unknown kind included, asks for the whole
// object. When in doubt about a new field, leave it to the last return, since too large an answer
// costs only reading.
uint32_t NBDefectRecordReadBytes(int16_t kind, int32_t fieldKey) {
    if (FamilyOf(fieldKey) == KeyFamily::kOwn) {
        const int32_t id = FieldKeyFieldId(fieldKey);
        switch (kind) {
            case kRestrictionItems:
                // These are the same fields that DirectFieldOf lists, so a change to one switch
                // should be checked against the other.
                switch (id) {
                    case kFieldProduct:
                    case kFieldType:
                    case kFieldPriority:
                    case kFieldStatus:
                    case kFieldComponent:
                    case kFieldSeverity:
                    case kFieldDisposition:
                    case kFieldCreationMethod:
                        return kRestrictionRecordBytes;
                    default:
                        break;
                }
                break;
            case kRestrictionIntRange:
                if (id == kFieldNumber) {
                    return kRestrictionRecordBytes;
                }
                break;
            default:
                break;
        }
    }
    return static_cast<uint32_t>(sizeof(CDefect));
}

// ---- kind 4 ----------------------------------------------------------------

bool CDefectStringContainsRestriction::Evaluate(const CItemToZaziz& record, int32_t,
                                                CHVLookup* lookup) const {
    // The other Evaluate methods begin the same way: a record that isn't an issue fails outright,
    // and negation does not turn that into a match.
    const CDefect* issue = AsDefect(record);
    if (!issue) {
        return false;
    }
    // Both note fields are handled before the definition search, because they are recognised by
    // key alone and would otherwise be tested as a missing text.
    if (m_nFieldKey == kFieldAllActionNotes) {
        const CHVEventList& events = issue->GetEventList();
        bool matched = false;
        for (ArrayIndexT i = 1; i <= events.GetCount() && !matched; ++i) {
            const CHVEvent* event = events.GetEventAt(i);
            // Notes of deleted events don't count. The loop stops at the first hit, as one
            // matching note is enough.
            if (event && !event->IsDeleted()) {
                matched = Contains(event->GetNotes().GetText(), event->GetNotes().GetLength());
            }
        }
        // The flags are applied once to the combined result, so a negated restriction matches only
        // if none of the notes contains the text. Applying them to each note would let a single
        // note without the text pass the issue.
        return NBFinishFieldTest(*this, matched);
    }
    if (m_nFieldKey == kFieldAllInformationalNotes) {
        // The list is owned here and must outlive the test, which gets only the bare pointer.
        std::unique_ptr<CNBStringList> notes =
            issue->GetInformationEventNotes(AsProjectLookup(lookup));
        return TestTexts(notes.get());
    }
    if (!m_definition.Find(lookup, m_nFieldKey)) {
        // With its definition gone, the field is tested as a missing text. Restrictions on custom
        // numbers and dates let the issue match in that case instead.
        return TestText(nullptr, 0);
    }
    switch (m_nFieldKey) {
        case kFieldCompany: {
            // Only companies that are set count as texts.
            const CNBLookup* project = AsProjectLookup(lookup);
            bool matched = false;
            // The company belongs to the contact, so each report's found-by id is looked up as a
            // user. Without a project lookup the loop doesn't run, and the result is no match
            // before the flags.
            for (int32_t i = 1; i <= issue->GetReportedByCount() && !matched && project; ++i) {
                const CUserBase* user =
                    project->FindUser(issue->GetReportedByRecord(i)->GetFoundByID());
                if (user && !user->GetCompany().IsEmpty()) {
                    matched =
                        Contains(user->GetCompany().GetText(), user->GetCompany().GetLength());
                }
            }
            return NBFinishFieldTest(*this, matched);
        }
        case kFieldDescription:
        case kFieldSteps:
        case kFieldOtherHwSw: {
            // These texts are kept per report, not per issue. One report that contains the text is
            // enough, and the flags follow once at the end.
            bool matched = false;
            for (int32_t i = 1; i <= issue->GetReportedByCount() && !matched; ++i) {
                const CReportedByRecord* r = issue->GetReportedByRecord(i);
                const CNBString& text = m_nFieldKey == kFieldDescription ? r->GetDescription()
                                        : m_nFieldKey == kFieldSteps     ? r->GetStepsToReproduce()
                                                                         : r->GetOtherHwSw();
                matched = Contains(text.GetText(), text.GetLength());
            }
            return NBFinishFieldTest(*this, matched);
        }
        default: {
            CNBString text;
            // Any other field, event fields included, is first turned into its text form by the
            // issue, with the lookup to resolve names.
            issue->GetFieldValueAsStringForProject(m_nFieldKey, text, lookup);
            return TestText(&text);
        }
    }
}

// ---- kind 5 ----------------------------------------------------------------

bool CDefectStringRangeRestriction::Evaluate(const CItemToZaziz& record, int32_t,
                                             CHVLookup* lookup) const {
    const CDefect* issue = AsDefect(record);
    if (!issue) {
        return false;
    }
    const CNBLookup* project = AsProjectLookup(lookup);
    // Natural order is a project setting, so without a project lookup versions are compared the
    // plain way.
    const bool natural = project && project->UsesNaturalVersionOrder();
    const int32_t id = FieldKeyFieldId(m_nFieldKey);
    switch (FamilyOf(m_nFieldKey)) {
        case KeyFamily::kOwn: {
            // Version found is the only own field handled here; another own field fails whatever
            // the flags say.
            if (id != kFieldVersionFound) {
                return false;
            }
            bool matched = false;
            for (int32_t i = 1; i <= issue->GetReportedByCount() && !matched; ++i) {
                // An issue matches when any one of its reports has a version in the range;
                // negated, it matches when none has.
                matched = InRange(&issue->GetReportedByRecord(i)->GetVersionFound(), natural);
            }
            return NBFinishFieldTest(*this, matched);
        }
        case KeyFamily::kCustom: {
            const CNBFieldDefinition* definition = m_definition.Find(lookup, m_nFieldKey);
            if (!definition) {
                // A custom field whose definition no longer exists counts as matched, so a filter
                // that still names it isn't emptied by it. Negation turns this into no match.
                return NBFinishFieldTest(*this, true);
            }
            if (!HasType(definition, kFieldControlVersionPopup)) {
                return NBFinishFieldTest(*this, false);
            }
            // On an issue the custom value is found by the field id taken from the key.
            const CNBString* value = issue->GetCustomValues().GetValueString(id);
            // A missing value is no match before the flags, so a negated range accepts issues that
            // have no version.
            return NBFinishFieldTest(*this, value && InRange(value, natural));
        }
        case KeyFamily::kEvent:
        case KeyFamily::kEventCustom: {
            CHVEvent* event = EventOf(*issue, m_nFieldKey);
            // Leaving the definition null when there is no event lets the type test below answer
            // for both, and past that test the event is certain to exist.
            const CNBFieldDefinition* definition =
                event ? m_definition.Find(lookup, m_nFieldKey) : nullptr;
            if (!HasType(definition, kFieldControlVersionPopup)) {
                return NBFinishFieldTest(*this, false);
            }
            // Release version is a fixed field of the event; any other id is looked up among the
            // event's custom values.
            const CNBString* value = id == kEventFieldReleaseVersion
                                         ? &event->GetReleaseVersion()
                                         : EventCustomText(*event, definition);
            return NBFinishFieldTest(*this, value && InRange(value, natural));
        }
        case KeyFamily::kOther:
            break;
    }
    return NBFinishFieldTest(*this, false);
}

// ---- kind 6 ----------------------------------------------------------------

namespace {

// A custom date value: unset for an empty or missing text; false when the
// text does not parse.
bool ReadCustomDate(const CNBString* text, const CNBFieldDefinition& definition,
                    CHVDateTime& value) {
    // Cleared first so that an empty text leaves an unset date, which the caller still hands to
    // TestDate, and not a value from an earlier use.
    value.Clear();
    if (!IsNonEmpty(text)) {
        return true;
    }
    // The field's options tell the parser whether the stored text has a time part.
    return value.SetFromStorageText(text->GetText(),
                                    definition.GetFieldOpts() == kFieldValueDateTime);
}

}  // namespace

bool CDefectFilterDateRangeRestriction::Evaluate(const CItemToZaziz& record, int32_t,
                                                 CHVLookup* lookup) const {
    const CDefect* issue = AsDefect(record);
    if (!issue) {
        return false;
    }
    const int32_t id = FieldKeyFieldId(m_nFieldKey);
    switch (FamilyOf(m_nFieldKey)) {
        case KeyFamily::kOwn:
            switch (id) {
                // A negated range therefore matches as soon as one report lies outside it. With
                // one report inside and one outside the answer is true, while the version range
                // above, which combines the reports first, would answer false.
                case kFieldDateFound: {
                    // Each record is tested with the flags on its own.
                    for (int32_t i = 1; i <= issue->GetReportedByCount(); ++i) {
                        if (TestDate(issue->GetReportedByRecord(i)->GetDateFound())) {
                            return true;
                        }
                    }
                    // When there were reports, the flags have been used on each of them and must
                    // not be applied again. Without reports nothing has applied them yet, so
                    // NBFinishFieldTest does.
                    return issue->GetReportedByCount() > 0 ? false
                                                           : NBFinishFieldTest(*this, false);
                }
                case kFieldDateEntered:
                    return TestDate(issue->GetDateEntered());
                case kFieldDateModified:
                    return TestDate(issue->GetDateModified());
                case kFieldDateCreated:
                    return TestDate(issue->GetDateCreated());
                case kFieldAssignmentDate:
                case kFieldClosedDate: {
                    const CHVEventList& events = issue->GetEventList();
                    // Neither date is read from the issue itself: both come from the event that
                    // closed or last assigned it. An issue without such an event has no date,
                    // which is no match before the flags.
                    const CHVEvent* event = id == kFieldClosedDate
                                                ? events.GetClosingEvent()
                                                : events.GetLastAssignmentEvent();
                    return event ? TestDate(event->GetDate()) : NBFinishFieldTest(*this, false);
                }
                default:
                    return NBFinishFieldTest(*this, false);
            }
        case KeyFamily::kCustom: {
            const CNBFieldDefinition* definition = m_definition.Find(lookup, m_nFieldKey);
            if (!definition) {
                return NBFinishFieldTest(*this, true);
            }
            if (definition->GetFieldType() != kFieldControlDate) {
                return NBFinishFieldTest(*this, false);
            }
            CHVDateTime value;
            // A text that doesn't parse fails the issue outright, even when negated, unlike an
            // empty one, which goes on to TestDate as an unset date.
            if (!ReadCustomDate(issue->GetCustomValues().GetValueString(id), *definition, value)) {
                return false;
            }
            return TestDate(value);
        }
        case KeyFamily::kEvent:
        case KeyFamily::kEventCustom: {
            CHVEvent* event = EventOf(*issue, m_nFieldKey);
            if (!event) {
                return NBFinishFieldTest(*this, false);
            }
            // The event's own date is read before the definition search, so it works whether or
            // not a definition exists.
            if (id == kEventFieldDate) {
                return TestDate(event->GetDate());
            }
            const CNBFieldDefinition* definition = m_definition.Find(lookup, m_nFieldKey);
            // From here on the field is custom or unknown, and a missing definition matches before
            // negation, as it does for the issue's custom dates.
            if (!definition) {
                return NBFinishFieldTest(*this, true);
            }
            if (definition->GetFieldType() != kFieldControlDate) {
                return NBFinishFieldTest(*this, false);
            }
            CHVDateTime value;
            if (!ReadCustomDate(EventCustomText(*event, definition), *definition, value)) {
                return false;
            }
            return TestDate(value);
        }
        case KeyFamily::kOther:
            break;
    }
    return NBFinishFieldTest(*this, false);
}

// Answers false just for the modified and created dates of the issue. Other keys, custom dates and
// event dates included, answer true.
bool CDefectFilterDateRangeRestriction::IsDateOnly() const {
    return m_nFieldKey != kFieldDateModified && m_nFieldKey != kFieldDateCreated;
}

// ---- kind 7 ----------------------------------------------------------------

bool CDefectIntRangeRestriction::Evaluate(const CItemToZaziz& record, int32_t,
                                          CHVLookup* lookup) const {
    const CDefect* issue = AsDefect(record);
    if (!issue) {
        return false;
    }
    const int32_t id = FieldKeyFieldId(m_nFieldKey);
    switch (FamilyOf(m_nFieldKey)) {
        case KeyFamily::kOwn:
            // The issue number and the count of reports are the only own integers; the latter is
            // counted from the records. Another own field fails regardless of negation.
            if (id == kFieldNumber) {
                return TestInt(issue->GetDefectNum());
            }
            if (id == kFieldNumberReported) {
                return TestInt(issue->GetReportedByCount());
            }
            return false;
        case KeyFamily::kCustom: {
            const CNBFieldDefinition* definition = m_definition.Find(lookup, m_nFieldKey);
            if (!definition) {
                return NBFinishFieldTest(*this, true);
            }
            const CNBString* text = issue->GetCustomValues().GetValueString(id);
            // An empty text is not treated as 0. Otherwise a range such as -5 to 5 would match
            // issues where the number was never filled in.
            if (!IsIntEdit(definition) || !IsNonEmpty(text)) {
                return NBFinishFieldTest(*this, false);
            }
            return TestInt(text->ToInt());
        }
        case KeyFamily::kEvent:
        case KeyFamily::kEventCustom: {
            CHVEvent* event = EventOf(*issue, m_nFieldKey);
            const CNBFieldDefinition* definition =
                event ? m_definition.Find(lookup, m_nFieldKey) : nullptr;
            // A missing event, a missing definition and a wrong type all end here as no match.
            // This differs from the issue's custom fields above, where a missing definition counts
            // as a match.
            if (!IsIntEdit(definition)) {
                return NBFinishFieldTest(*this, false);
            }
            const CNBString* text = EventCustomText(*event, definition);
            return IsNonEmpty(text) ? TestInt(text->ToInt()) : NBFinishFieldTest(*this, false);
        }
        case KeyFamily::kOther:
            break;
    }
    return NBFinishFieldTest(*this, false);
}

// ---- kind 8 ----------------------------------------------------------------

bool CDefectDoubleRangeRestriction::Evaluate(const CItemToZaziz& record, int32_t,
                                             CHVLookup* lookup) const {
    const CDefect* issue = AsDefect(record);
    if (!issue) {
        return false;
    }
    const int32_t id = FieldKeyFieldId(m_nFieldKey);
    switch (FamilyOf(m_nFieldKey)) {
        // No own field is handled as a decimal here, so such a key fails for every issue.
        case KeyFamily::kOwn:
            return false;
        case KeyFamily::kCustom: {
            const CNBFieldDefinition* definition = m_definition.Find(lookup, m_nFieldKey);
            if (!definition) {
                return NBFinishFieldTest(*this, true);
            }
            const CNBString* text = issue->GetCustomValues().GetValueString(id);
            if (!IsDecimalEdit(definition) || !IsNonEmpty(text)) {
                return NBFinishFieldTest(*this, false);
            }
            // atof reads as far as the text is a number and gives 0.0 when it doesn't start with
            // one, so "2.5h" tests as 2.5 and "n/a" as 0.0. The decimal sign it accepts follows
            // the C locale.
            return TestDouble(std::atof(text->GetText()));
        }
        case KeyFamily::kEvent:
        case KeyFamily::kEventCustom: {
            CHVEvent* event = EventOf(*issue, m_nFieldKey);
            const CNBFieldDefinition* definition =
                event ? m_definition.Find(lookup, m_nFieldKey) : nullptr;
            // Checked before the hours case, so the event's fixed hours field also needs a
            // definition that is a decimal edit field.
            if (!IsDecimalEdit(definition)) {
                return NBFinishFieldTest(*this, false);
            }
            if (id == kEventFieldHours) {
                const double hours = event->GetTotalTimeSpent();
                // A negative total means there is no time to test, so it is no match before the
                // flags; 0.0 is a real value and goes to the range test.
                return hours < 0.0 ? NBFinishFieldTest(*this, false) : TestDouble(hours);
            }
            const CNBString* text = EventCustomText(*event, definition);
            return IsNonEmpty(text) ? TestDouble(std::atof(text->GetText()))
                                    : NBFinishFieldTest(*this, false);
        }
        case KeyFamily::kOther:
            break;
    }
    return NBFinishFieldTest(*this, false);
}

// ---- kind 9 ----------------------------------------------------------------

CDefectItemsRestriction::DirectField CDefectItemsRestriction::DirectFieldOf(int32_t fieldKey) {
    if (FamilyOf(fieldKey) != KeyFamily::kOwn) {
        return DirectField::kNone;
    }
    switch (FieldKeyFieldId(fieldKey)) {
        case kFieldProduct:
            return DirectField::kProduct;
        case kFieldType:
            return DirectField::kType;
        case kFieldPriority:
            return DirectField::kPriority;
        case kFieldStatus:
            return DirectField::kStatus;
        case kFieldComponent:
            return DirectField::kComponent;
        case kFieldSeverity:
            return DirectField::kSeverity;
        case kFieldDisposition:
            return DirectField::kDisposition;
        case kFieldCreationMethod:
            return DirectField::kCreationMethod;
        default:
            return DirectField::kNone;
    }
}

bool CDefectItemsRestriction::Prepare(time_t now) {
    // Keeps the key the shortcut was chosen for. If the restriction's key changes later without
    // another Prepare, Evaluate sees the difference and takes the full path.
    m_nDirectKey = m_nFieldKey;
    // A kind that evaluates its own way keeps its dispatch.
    m_direct = typeid(*this) == typeid(CDefectItemsRestriction) ? DirectFieldOf(m_nFieldKey)
                                                                : DirectField::kNone;
    // The shortcut is set before the base class does its own preparation, whose result is passed
    // on unchanged.
    return CDefectRestrictionOf::Prepare(now);
}

// Reads the value behind a shortcut. Both callers rule out kNone first, so the 0 at the end is not
// reached through them.
inline int32_t CDefectItemsRestriction::DirectValue(const CDefect& issue, DirectField field) {
    switch (field) {
        case DirectField::kProduct:
            return issue.GetProductID();
        case DirectField::kType:
            return issue.GetTypeID();
        case DirectField::kPriority:
            return issue.GetPriorityID();
        case DirectField::kStatus:
            return issue.GetCurrentState();
        case DirectField::kComponent:
            return issue.GetComponentID();
        case DirectField::kSeverity:
            return issue.GetSeverityID();
        case DirectField::kDisposition:
            return issue.GetDispositionID();
        case DirectField::kCreationMethod:
            return issue.GetCreationMethod();
        case DirectField::kNone:
            break;
    }
    return 0;
}

bool CDefectItemsRestriction::Evaluate(const CItemToZaziz& record, int32_t currentUserId,
                                       CHVLookup* lookup) const {
    const CDefect* issue = AsDefect(record);
    if (!issue) {
        return false;
    }
    // The quick path skips the family sort and the definition search. It gives the same answer as
    // EvaluateItems, including false for an empty list.
    if (m_direct != DirectField::kNone && m_nDirectKey == m_nFieldKey) {
        return m_pItems->GetCount() != 0 && TestItem(DirectValue(*issue, m_direct));
    }
    // EvaluateItems is the step that the date range kind replaces with its own, so this call must
    // stay open to that override.
    return EvaluateItems(*issue, currentUserId, lookup);
}

// Tells whether the selected items cover a user, before any flags. With only 7 selected, user 7 is
// listed and 0 is not, so the project is searched: a known user gives true, an unknown one false.
// With only 0 selected, user 9 is not listed but 0 is, so an unknown 9 matches as nobody. With 0
// and 7 both selected, user 7 is answered without a search.
bool CDefectItemsRestriction::HoldsUser(int32_t userId, int32_t currentUserId,
                                        const CHVLookup* lookup) const {
    if (userId == -1) {
        // An id of -1 is treated as no user, the same as 0, and must be changed before the
        // comparisons below.
        userId = 0;
    }
    if (userId == currentUserId && HoldsItem(kCurrentUserId)) {
        return true;
    }
    // An unknown id counts as 0, so the user list is searched only when the
    // id and 0 give different answers.
    const bool listed = HoldsItem(userId);
    if (userId == 0 || listed == HoldsItem(0)) {
        return listed;
    }
    const CNBLookup* project = AsProjectLookup(lookup);
    // At this point the id and 0 are known to give opposite answers, so !listed is the answer for
    // 0. A missing project lookup is treated like an unknown user.
    return project && project->FindUser(userId) ? listed : !listed;
}

// Finds the field's value for the full path and tests it against the selected items. Person fields
// go through HoldsUser, which knows the current user and unknown ids; other fields are compared by
// their stored id.
bool CDefectItemsRestriction::EvaluateItems(const CDefect& issue, int32_t currentUserId,
                                            CHVLookup* lookup) const {
    // An empty list matches no issue, and returning here means that negation can't turn it into a
    // match for all of them.
    if (m_pItems->GetCount() == 0) {
        return false;
    }
    const int32_t id = FieldKeyFieldId(m_nFieldKey);
    const KeyFamily family = FamilyOf(m_nFieldKey);
    if (family == KeyFamily::kEvent || family == KeyFamily::kEventCustom) {
        return EvaluateEventField(issue, currentUserId, lookup);
    }
    if (family == KeyFamily::kOther) {
        // A key that is neither the issue's nor an event's has no item value, so it is tested as 0
        // and matches if 0 is selected, subject to the flags.
        return TestItem(0);
    }
    if (family == KeyFamily::kOwn) {
        // Repeats the shortcut's choice for calls where Prepare has not set it or the key has
        // changed since.
        const DirectField direct = DirectFieldOf(m_nFieldKey);
        if (direct != DirectField::kNone) {
            return TestItem(DirectValue(issue, direct));
        }
        switch (id) {
            case kFieldFoundBy:
            case kFieldReproducible:
            case kFieldTestConfig:
            case kFieldGroup: {
                const CNBLookup* project = AsProjectLookup(lookup);
                bool matched = false;
                // These values are stored per report, and one matching report is enough; the flags
                // are applied once after the loop.
                for (int32_t i = 1; i <= issue.GetReportedByCount() && !matched; ++i) {
                    const CReportedByRecord* r = issue.GetReportedByRecord(i);
                    if (id == kFieldFoundBy) {
                        matched = HoldsUser(r->GetFoundByID(), currentUserId, lookup);
                    } else if (id == kFieldGroup) {
                        const CUserBase* user =
                            project ? project->FindUser(r->GetFoundByID()) : nullptr;
                        // The group belongs to the contact. A contact that can't be found, or a
                        // missing project, counts as group 0, so selecting 0 finds such reports.
                        matched = HoldsItem(user ? user->GetGroupId() : 0);
                    } else {
                        matched = HoldsItem(id == kFieldReproducible ? r->GetReproducedID()
                                                                     : r->GetConfigID());
                    }
                }
                return NBFinishFieldTest(*this, matched);
            }
            case kFieldEnteredBy:
                return NBFinishFieldTest(*this,
                                         HoldsUser(issue.GetEnteredByID(), currentUserId, lookup));
            case kFieldCreatedBy:
                return NBFinishFieldTest(*this,
                                         HoldsUser(issue.GetCreatedByID(), currentUserId, lookup));
            case kFieldModifiedBy:
                return NBFinishFieldTest(*this,
                                         HoldsUser(issue.GetModifiedByID(), currentUserId, lookup));
            case kFieldAssignedTo: {
                const CAdvDynamicArray& assigned = issue.GetAssignedUsers();
                // An unassigned issue is tested as user 0, so a list holding 0 finds it. With
                // several assignees, one that is selected is enough.
                bool matched = assigned.GetCount() == 0 && HoldsUser(0, currentUserId, lookup);
                for (ArrayIndexT i = 1; i <= assigned.GetCount() && !matched; ++i) {
                    matched = HoldsUser(assigned.GetValue(i), currentUserId, lookup);
                }
                return NBFinishFieldTest(*this, matched);
            }
            case kFieldAssignmentBy: {
                int32_t user = 0;
                // The last assignment event counts only while somebody is assigned. An issue that
                // was assigned once but has nobody now is tested as user 0.
                if (issue.GetAssignedUsers().GetCount() > 0) {
                    const CHVEvent* event = issue.GetEventList().GetLastAssignmentEvent();
                    user = event ? event->GetUserID() : 0;
                }
                return NBFinishFieldTest(*this, HoldsUser(user, currentUserId, lookup));
            }
            case kFieldClosedBy: {
                const CHVEvent* event = issue.GetEventList().GetClosingEvent();
                // An issue without a closing event is tested as closed by user 0.
                return NBFinishFieldTest(
                    *this, HoldsUser(event ? event->GetUserID() : 0, currentUserId, lookup));
            }
            default:
                break;
        }
    }
    // A field the kind does not handle, or a custom field whose definition
    // is gone, matches unless negated.
    if (!HasType(m_definition.Find(lookup, m_nFieldKey), kFieldControlPopup)) {
        return NBFinishFieldTest(*this, true);
    }
    return TestItem(issue.GetCustomValues().GetValueAsInt(id));
}

// Tests an item field of the event that the key points to. A missing event is normally no match,
// but for the assign-to field it means nobody is assigned, which is tested as user 0.
bool CDefectItemsRestriction::EvaluateEventField(const CDefect& issue, int32_t currentUserId,
                                                 const CHVLookup* lookup) const {
    const int32_t id = FieldKeyFieldId(m_nFieldKey);
    const CHVEventList& events = issue.GetEventList();
    // Assign-to goes on even without events, so that the missing event below can be tested as
    // unassigned.
    if (events.GetCount() == 0 && id != kEventFieldAssignTo) {
        return NBFinishFieldTest(*this, false);
    }
    const CNBFieldDefinition* definition = m_definition.Find(lookup, m_nFieldKey);
    // kFieldControlNone is accepted next to popup, because NBDefectRestrictionKindForField gives
    // this kind to fixed event fields such as the resulting state by their id.
    if (!definition || (definition->GetFieldType() != kFieldControlPopup &&
                        definition->GetFieldType() != kFieldControlNone)) {
        return NBFinishFieldTest(*this, true);
    }
    // The empty list has to be ruled out again, since assign-to gets this far without events.
    CHVEvent* event = events.GetCount() > 0 ? events.GetEventByFieldKey(m_nFieldKey) : nullptr;
    if (!event) {
        return id == kEventFieldAssignTo
                   ? NBFinishFieldTest(*this, HoldsUser(0, currentUserId, lookup))
                   : NBFinishFieldTest(*this, false);
    }
    // While an event is tested, -2 stands for the current user's id.
    auto holds = [&](int32_t value) {
        // With current user 7 and only -2 selected, a value of 7 matches and a value of 8 does
        // not.
        return HoldsItem(value) || (value == currentUserId && HoldsItem(kCurrentUserId));
    };
    switch (id) {
        case kEventFieldBy:
            return NBFinishFieldTest(*this, HoldsUser(event->GetUserID(), currentUserId, lookup));
        case kEventFieldResultingState:
            return NBFinishFieldTest(*this, holds(event->GetResultingState()));
        case kEventFieldAssignTo: {
            const CAdvDynamicArray& assigned = event->GetAssignedUsers();
            // An event that names no assignees is tested as user 0, the same rule as for the
            // issue's own assignees.
            bool matched = assigned.GetCount() == 0 && HoldsUser(0, currentUserId, lookup);
            for (ArrayIndexT i = 1; i <= assigned.GetCount() && !matched; ++i) {
                matched = HoldsUser(assigned.GetValue(i), currentUserId, lookup);
            }
            return NBFinishFieldTest(*this, matched);
        }
        default:
            break;
    }
    if (id > 300) {
        // The event's custom value is fetched by the definition's record id, not by the field id
        // in the key.
        return NBFinishFieldTest(
            *this, holds(event->GetCustomValueList().GetValueAsInt(definition->GetRecordID())));
    }
    // A fixed event field without a case above has no value to read, so it is tested as 0.
    return NBFinishFieldTest(*this, holds(0));
}

// ---- kind 11 ---------------------------------------------------------------

CDefectDateRangeItemsRestriction::CDefectDateRangeItemsRestriction()
    : m_firstDate(CHVDate::kKindMinDate) {
    // Together with the minimum date given to m_firstDate, the default window covers everything up
    // to the start of today.
    m_secondDate.SetCalendarPoint(HVCalendarPoint::kStartOfToday, NBFilterNow());
}

// Replaces the item test for two fields. Open age turns the issue into a bucket number and tests
// that against the selected items. Hours asks whether the issue was closed within the window and
// whether both groups of fields have usable sums; its answer is returned without the flags.
bool CDefectDateRangeItemsRestriction::EvaluateItems(const CDefect& issue, int32_t,
                                                     CHVLookup* lookup) const {
    // The hours field doesn't look at the items, yet it too fails when none are selected.
    if (m_pItems->GetCount() == 0) {
        return false;
    }
    if (m_nFieldKey == kFieldOpenAge) {
        return TestItem(issue.GetOpenAgeBucket(m_firstDate, m_secondDate));
    }
    if (m_nFieldKey != kFieldHours || !issue.IsClosed()) {
        return false;
    }
    CHVDate closed;
    issue.GetClosedDate(closed);
    // The window is open at the start and closed at the end: a close date equal to m_firstDate is
    // out, one equal to m_secondDate is in. Windows that follow one another therefore don't count
    // an issue twice.
    if (!closed.IsSet() || closed.Compare(m_firstDate, true) <= 0 ||
        closed.Compare(m_secondDate, true) > 0) {
        return false;
    }
    // Both sums must be above -1.0, so a sum of 0.0 passes and a sum of -1.0 fails. The second sum
    // is not worked out when the first one fails.
    return issue.SumFieldValues(m_firstFields, lookup) > -1.0 &&
           issue.SumFieldValues(m_secondFields, lookup) > -1.0;
}

// Makes the copy through the shared helper and then sets both field lists on it. The cast relies
// on the helper returning an object of this same class. If no copy could be made, null goes back
// to the caller.
std::unique_ptr<CFieldRestriction> CDefectDateRangeItemsRestriction::Clone() const {
    std::unique_ptr<CFieldRestriction> copy = NBCloneRestriction(*this);
    if (copy) {
        static_cast<CDefectDateRangeItemsRestriction*>(copy.get())
            ->SetFieldLists(&m_firstFields, &m_secondFields);
    }
    return copy;
}

// A null argument leaves that list as it is, so either list can be replaced alone. To clear a
// list, pass an empty array, not null.
void CDefectDateRangeItemsRestriction::SetFieldLists(const CAdvDynamicArray* first,
                                                     const CAdvDynamicArray* second) {
    if (first) {
        m_firstFields.CopyFrom(*first);
    }
    if (second) {
        m_secondFields.CopyFrom(*second);
    }
}

// ---- kind 10 ---------------------------------------------------------------

bool CDefectBistateRestriction::Evaluate(const CItemToZaziz& record, int32_t,
                                         CHVLookup* lookup) const {
    const CDefect* issue = AsDefect(record);
    if (!issue) {
        return false;
    }
    const int32_t owner = FieldKeyOwner(m_nFieldKey);
    const int32_t id = FieldKeyFieldId(m_nFieldKey);
    switch (FamilyOf(m_nFieldKey)) {
        case KeyFamily::kOwn:
            switch (id) {
                case kFieldHasWorkaround:
                    return TestState(issue->HasWorkaround());
                case kFieldHasReleaseNotes:
                    return TestState(issue->HasReleaseNotes());
                case kFieldHasAttachments:
                    return TestState(issue->HasAttachments());
                case kFieldHasSccFiles:
                    return TestState(issue->GetSCCFileCount() > 0);
                case kFieldBetaTestSite:
                    return TestState(issue->HasBetaSiteCustomerReport(AsProjectLookup(lookup)));
                case kFieldStateAttribute:
                    // The value is 1 for an open issue, which fits the sentence pair where open is
                    // the first wording.
                    return TestState(!issue->IsClosed());
                case kFieldHasLinks:
                    return TestState(issue->HasLinks());
                case kFieldHasBrokenLinks:
                    return TestState(issue->HasBrokenLinks());
                case kFieldIsLinkParent:
                    return TestState(issue->IsLinkParent());
                case kFieldIsLinkChild:
                    return TestState(issue->IsLinkChild());
                case kFieldUserOrCustomer: {
                    // The selected state is the contact kind; only the not
                    // flag inverts.
                    const CNBLookup* project = AsProjectLookup(lookup);
                    // Only the first report decides whether the issue came from a user or a
                    // customer; later reports are not looked at.
                    const CReportedByRecord* first =
                        issue->GetReportedByCount() > 0 ? issue->GetReportedByRecord(1) : nullptr;
                    const CUserBase* contact =
                        first && project ? project->FindUser(first->GetFoundByID()) : nullptr;
                    // Without a report, project or known contact neither state matches, so such an
                    // issue passes only when the restriction is negated.
                    const bool matched = contact && (contact->IsCustomer() ? 1 : 0) == GetState();
                    return matched != m_bNot;
                }
                default:
                    // An own field without a case fails directly and doesn't reach TestState, so
                    // neither the state nor negation can make it match.
                    return false;
            }
        case KeyFamily::kCustom: {
            const CNBFieldDefinition* definition = m_definition.Find(lookup, m_nFieldKey);
            // The type is checked before the value is read, so a text left in a field that is not
            // a check box isn't taken as its state.
            return TestState(HasType(definition, kFieldControlCheckBox)
                                 ? CheckBoxValue(issue->GetCustomValues().GetValueString(id))
                                 : 0);
        }
        case KeyFamily::kEvent:
        case KeyFamily::kEventCustom: {
            int32_t value = 0;
            const CNBFieldDefinition* definition = m_definition.Find(lookup, m_nFieldKey);
            // The definition is checked first, which spares the event search when the field isn't
            // a check box. A missing event counts as unchecked.
            if (HasType(definition, kFieldControlCheckBox)) {
                CHVEvent* event = EventOf(*issue, m_nFieldKey);
                value = event ? CheckBoxValue(EventCustomText(*event, definition)) : 0;
            }
            return TestState(value);
        }
        case KeyFamily::kOther:
            break;
    }
    // Only kOther arrives here. If the owner is not a link definition, the value stays 0 and is
    // still tested, so a restriction on the 0 state can match.
    int32_t value = 0;
    if (IsLinkOwner(owner)) {
        const CLinkAttributesList* links = issue->GetLinkAttributes();
        // An issue without links, or without an entry for this link definition, keeps the value 0
        // for all four sub-fields.
        const CLinkAttributes* entry = links ? links->FindById(owner) : nullptr;
        if (entry) {
            switch (id) {
                // The ids are the sub-fields worded in kLinkSentences, so the two must keep the
                // same numbers. For the first, having the entry at all is the answer; the others
                // read a flag from it.
                case 1:
                    value = 1;
                    break;
                case 2:
                    value = entry->m_bBroken;
                    break;
                case 3:
                    value = entry->m_bIsParent;
                    break;
                case 4:
                    value = entry->m_bIsChild;
                    break;
                default:
                    break;
            }
        }
    }
    return TestState(value);
}
