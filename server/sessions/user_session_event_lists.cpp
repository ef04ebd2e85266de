// What the item windows show of workflow events: one summary line per event
// of an issue, the events a security group may enter, and the relational
// pop-up data that the web pages turn into dependent menus. Also the
// session's progress texts, which long requests send ahead of the answer.

#include <cstdio>

#include "common/dropdown_data.h"
#include "common/log_hook.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/relational_field_record.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

namespace nb_session_event_lists {

// Each finished summary line is cut to this length, and the override part is also cut to it before
// it is added.
constexpr int32_t kSummaryLineChars = 255;
// The issue field that shows attachments.
constexpr int32_t kAttachmentsField = 45;
// The issue fields whose values drive relational pop-ups, in page order.
constexpr int32_t kRelationalIssueFields[] = {4, 3, 43, 5, 24, 33, 12, 11, 13};

// Writes the separator before each part but the first, and notes that a part has begun. Call it
// only once the part is certain to follow, or the line ends in a stray separator, and use a fresh
// flag for each line.
void AppendPartSeparator(CNBString& text, bool& wrote) {
    if (wrote) {
        text += "; ";
    }
    wrote = true;
}

// A user ID for which the lookup yields no name still gets a visible word, so the line does not
// break off after "by" or "To:".
void AppendUserName(CNBString& text, const CNBLookup& lookup, int32_t userId) {
    CNBString name;
    lookup.GetUserName(name, userId);
    text += name.IsEmpty() ? "Unknown" : name.GetText();
}

// Texts go into the page's script inside double quotes: neither a quote nor
// "</script>" in a value may end the string or the script.
void EscapeForScript(CNBString& text) {
    // Backslashes must go first. Done after the quotes, this would double the backslash just put
    // before a quote, and the quote would end the string again.
    text.Replace("\\", "\\\\");
    text.Replace("\"", "\\\"");
    // The script reads this escape as the same character, so the value stays unchanged for the
    // page while the HTML parser sees no tag begin.
    text.Replace("<", "\\x3c");
}

// The quotes are part of the name: code 43 gives "field_43" with them, so the entries can take it
// over as it is. Even an eleven-character number makes only 19 characters, within the 24 given.
void FieldName(CNBString& name, int32_t code) {
    name.Format(24, "\"field_%d\"", static_cast<int>(code));
}

// The pop-up's values as ids and texts, the texts escaped for the script
// (the id form still writes them in its lists of texts).
void ReadValues(const CNBLookup& lookup, int32_t code, CNBDropdownData& values) {
    lookup.FillFieldValueDropdown(values, code, false);
    // Positions in the dropdown data count from 1. Only the texts are replaced; the IDs stay as
    // they were read.
    for (int32_t i = 1; i <= values.GetCount(); ++i) {
        CNBString text;
        values.GetItem(i, nullptr, &text);
        EscapeForScript(text);
        values.SetItemText(i, text.GetText());
    }
}

// One value of a script list: the text in double quotes, or the id.
void AppendScriptValue(CNBString& entry, bool comma, bool asText, int32_t id, const CNBString& text,
                       bool unsignedId) {
    if (comma) {
        entry += ",";
    }
    // The text is written as it stands, so it must already be escaped, as ReadValues does.
    if (asText) {
        entry += "\"";
        entry += text.GetText();
        entry += "\"";
        return;
    }
    CNBString number;
    // Matters for negative IDs only: -1 is written as 4294967295 here and as -1 below.
    if (unsignedId) {
        number.Format(16, "%u", static_cast<unsigned>(id));
    } else {
        number.Format(16, "%d", static_cast<int>(id));
    }
    entry += number.GetText();
}

// "{name:N,value:V,child:C,values:[" with room for the values to come.
void StartScriptEntry(CNBString& entry, const CNBString& name, bool asText, int32_t id,
                      const CNBString& text, const CNBString& child) {
    entry.Allocate(200);
    entry = "{name:";
    entry += name.GetText();
    entry += ",value:";
    AppendScriptValue(entry, false, asText, id, text, false);
    entry += ",child:";
    entry += child.GetText();
    // Leaves the list and the entry open. The caller appends the values and has to close both, or
    // the page's script does not parse.
    entry += ",values:[";
}

}  // namespace nb_session_event_lists

using namespace nb_session_event_lists;

// An observer, when set, takes the text in place of the client, and its result becomes this
// method's result.
bool CNBUserSession::SendProgressText(const char* text) {
    if (m_progressObserver) {
        return m_progressObserver(text);
    }
    return SendStatusMessage(text);
}

// Adds one row per event, in the issue's order and under the event's record ID. A line can read
// "Fix:  by Ann; To: Bob; Carl; (2 attachments)". The event name and the override mark appear
// whatever the field security says; the user, date, assignees, resulting state and attachments are
// left out when their field is hidden.
void CNBUserSession::BuildEventSummaryList(CNBDropdownData* output, const CDefect* issue,
                                           const CNBLookup* lookup,
                                           const CFieldSecurityList& security) {
    // The cache is asked for only when all three pointers are set. With one of them or the cache
    // missing, the output stays as it was.
    CNimbraDbCache* cache =
        output != nullptr && issue != nullptr && lookup != nullptr ? GetNimbraDbCache() : nullptr;
    if (cache == nullptr) {
        return;
    }
    const CDefectWorkflow& workflow = cache->GetWorkflow();
    for (int32_t n = 1; n <= issue->GetEventCount(); ++n) {
        const CDefectEvent* event = issue->GetEvent(n);
        if (event == nullptr) {
            continue;
        }
        const int32_t definitionId = event->GetEventDefinitionID();
        // The security of an event field is kept per event definition, with the definition ID
        // above the lower 16 bits: definition 3 and field 2 give 196610. The attachments check
        // further down uses a plain issue field and must not go through this.
        auto shown = [&](int32_t field) {
            return !security.IsFieldHidden((definitionId << 16) + field);
        };
        CNBString text;
        text.Allocate(kSummaryLineChars + 1);
        if (!event->IsTopLevel()) {
            text = "- ";
        }
        CNBString name;
        workflow.GetEventName(name, definitionId);
        text += name.GetText();
        text += ": ";
        bool wrote = false;
        const bool userShown = shown(kEventFieldBy);
        if (userShown) {
            text += " by ";
            AppendUserName(text, *lookup, event->GetUserID());
            wrote = true;
        }
        if (shown(kEventFieldDate)) {
            if (event->GetDate().IsSet()) {
                CNBString date;
                event->GetDate().FormatForDisplay(date, true, false, false, false, false);
                text += " on ";
                text += date.GetText();
            }
            wrote = true;
        }
        if (event->IsOverrideWorkflow()) {
            AppendPartSeparator(text, wrote);
            CNBString piece("OVERRIDE");
            // The overriding user follows the visibility of the event's user field; with that
            // hidden, only the bare mark is written and no name gets out this way.
            if (userShown) {
                piece += " by : ";
                AppendUserName(piece, *lookup, event->GetOverrideUserID());
                piece.Truncate(kSummaryLineChars);
            }
            text += piece.GetText();
        }
        const CAdvDynamicArray& assigned = event->GetAssignedUsers();
        if (shown(kEventFieldAssignTo) && assigned.GetCount() > 0) {
            AppendPartSeparator(text, wrote);
            text += "To: ";
            for (ArrayIndexT i = 1; i <= assigned.GetCount(); ++i) {
                if (i > 1) {
                    text += "; ";
                }
                AppendUserName(text, *lookup, assigned.GetValue(i));
            }
        }
        const CEventDefinition* definition = workflow.FindEventDefinition(definitionId);
        // The state is named only when the definition allows more than one. Without a definition
        // this part is left out, while the rest of the line is still written.
        if (definition != nullptr && definition->GetResultingStates().GetCount() > 1 &&
            event->GetResultingState() > 0 && shown(kEventFieldResultingState)) {
            AppendPartSeparator(text, wrote);
            CNBString state;
            workflow.GetStateName(state, event->GetResultingState());
            text += state.GetText();
        }
        if (event->GetFileAttachmentCount() > 0 && !security.IsFieldHidden(kAttachmentsField)) {
            // Deleted attachments still count in GetFileAttachmentCount, so the live ones are
            // counted here: three with one deleted give "(2 attachments)", and when all are
            // deleted the part is left out.
            int32_t live = 0;
            for (int32_t i = 1; i <= event->GetFileAttachmentCount(); ++i) {
                const CFileAttachment* attachment = event->GetFileAttachment(i);
                live += attachment != nullptr && !attachment->IsDeleted() ? 1 : 0;
            }
            if (live > 0) {
                AppendPartSeparator(text, wrote);
                CNBString count;
                count.Format(32, "(%d attachments)", static_cast<int>(live));
                text += count.GetText();
            }
        }
        // Cut only after all parts are joined, so an overlong line loses its last parts first.
        text.Truncate(kSummaryLineChars);
        output->InsertItem(-1, event->GetRecordID(), text.GetText());
    }
}

// Lists the active events in workflow order with a mark of 1 when the group may enter the event
// and 0 when it is denied. Denied events stay in the list, so the mark has to be read.
void CNBUserSession::BuildGroupEventList(CNBListboxData* output, const CUserGroup* group) {
    CNimbraDbCache* cache = output != nullptr && group != nullptr ? GetNimbraDbCache() : nullptr;
    if (cache == nullptr) {
        return;
    }
    const CEventDefinitionList* events = cache->GetWorkflow().GetEventList();
    if (events == nullptr) {
        return;
    }
    // Looks events up by their order number, from 1 to the count, not by position. A number
    // without an event gives null, which passes through the cast as null and is skipped.
    for (int32_t order = 1; order <= static_cast<int32_t>(events->GetCount()); ++order) {
        const auto* definition = dynamic_cast<const CEventDefinition*>(events->FindByOrder(order));
        if (definition == nullptr || definition->IsDeleted() || !definition->IsActive()) {
            continue;
        }
        const int32_t id = definition->GetDefinitionID();
        output->InsertItem(-1, id, group->IsEventDenied(id) ? 0 : 1,
                           definition->GetName().GetText());
    }
}

// Works in three steps: collect the codes of possible parent fields, write one entry for each
// parent value and child field with the child values allowed, then append each child's full list.
// That last step applies only when IDs are written; in text mode nothing is accumulated.
void CNBUserSession::PopulateRelationalDataDropdown(CNBDropdownData& output,
                                                    const CNBLookup& lookup, bool textMode,
                                                    int16_t formMode,
                                                    const CFieldSecurityList& security,
                                                    const CAdvDynamicArray* excluded,
                                                    int32_t recordKind, bool eventMode) {
    try {
        // Decides for parents and children alike: a field is out when the caller excluded it or
        // when security hides it in this form mode.
        auto isExcluded = [&](int32_t code) {
            if (excluded != nullptr) {
                for (ArrayIndexT i = 1; i <= excluded->GetCount(); ++i) {
                    if (excluded->GetValue(i) == code) {
                        return true;
                    }
                }
            }
            return security.GetAccessLevel(code, formMode) == kFieldAccessHidden;
        };
        CAdvDynamicArray codes(4);
        const CNBFieldDefinitionList* fields = lookup.GetFieldDefinitions();
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (eventMode) {
            const CEventDefinitionList* events =
                cache != nullptr ? cache->GetWorkflow().GetEventList() : nullptr;
            for (ArrayIndexT e = 1; events != nullptr && e <= events->GetCount(); ++e) {
                const CEventDefinition* event = events->GetAt(static_cast<int32_t>(e));
                if (event == nullptr || event->IsDeleted()) {
                    continue;
                }
                const int32_t eventId = event->GetDefinitionID();
                bool hasFields = false;
                // The event's own fields are collected apart, because the release version field
                // goes ahead of them and is added only once a field of the event has been found.
                CAdvDynamicArray own(4);
                for (ArrayIndexT f = 1; fields != nullptr && f <= fields->GetCount(); ++f) {
                    const CNBFieldDefinition* field = fields->GetDefinitionAt(f);
                    if (field == nullptr || field->IsDeleted() ||
                        field->GetEntityType() != recordKind || field->GetEntityRID() != eventId) {
                        continue;
                    }
                    // Set before the type is checked, so an event whose fields are all of other
                    // types still contributes its release version field.
                    hasFields = true;
                    const int16_t kind = field->GetFieldType();
                    // Pop-up menus and version pop-up menus.
                    if ((kind == 1 || kind == 5) && !isExcluded(field->GetFieldKey())) {
                        own.AppendItem(field->GetFieldKey());
                    }
                }
                if (!hasFields) {
                    continue;
                }
                // The same numbering as for event field security: the event ID above the lower 16
                // bits, so event 3 gives 196608 plus the field number.
                const int32_t version = (eventId << 16) + kEventFieldReleaseVersion;
                if (!isExcluded(version)) {
                    codes.AppendItem(version);
                }
                for (ArrayIndexT i = 1; i <= own.GetCount(); ++i) {
                    codes.AppendItem(own.GetValue(i));
                }
            }
        } else {
            for (const int32_t field : kRelationalIssueFields) {
                // Added without looking at security or exclusion; the loop over the codes below
                // drops such fields.
                codes.AppendItem(field);
            }
            for (ArrayIndexT f = 1; fields != nullptr && f <= fields->GetCount(); ++f) {
                const CNBFieldDefinition* field = fields->GetDefinitionAt(f);
                // Entity ID 0 picks the custom fields that belong to no single event; event mode
                // matches this ID against the event's own.
                if (field != nullptr && !field->IsDeleted() &&
                    field->GetEntityType() == recordKind && field->GetEntityRID() == 0 &&
                    field->IsCustomField()) {
                    codes.AppendItem(field->GetFieldKey());
                }
            }
        }
        const CRelationalFieldRecordList* relations = lookup.GetRelationalFieldRecords();
        // Without relations the output stays untouched, and no full child lists are written
        // either.
        if (relations == nullptr || relations->GetCount() == 0) {
            return;
        }
        // Each child's full value list, once, for the page to start from.
        CNBDropdownData accumulated;
        for (ArrayIndexT p = 1; p <= codes.GetCount(); ++p) {
            const int32_t parent = codes.GetValue(p);
            if (isExcluded(parent) || !relations->IsParentField(parent)) {
                continue;
            }
            CNBDropdownData parentValues;
            ReadValues(lookup, parent, parentValues);
            CNBString parentName;
            FieldName(parentName, parent);
            std::unique_ptr<CRelationalFieldRecordRefList> children =
                relations->GetRelationsForParentField(parent);
            for (ArrayIndexT r = 1; children != nullptr && r <= children->GetCount(); ++r) {
                const CRelationalFieldRecord* relation = children->GetAt(r);
                const int32_t child = relation != nullptr ? relation->GetChildFieldKey() : 0;
                if (relation == nullptr || isExcluded(child)) {
                    continue;
                }
                CNBString childName;
                FieldName(childName, child);
                for (int32_t v = 1; v <= parentValues.GetCount(); ++v) {
                    int32_t valueId = 0;
                    CNBString valueText;
                    parentValues.GetItem(v, &valueId, &valueText);
                    CNBDropdownData childValues;
                    ReadValues(lookup, child, childValues);
                    // Positions start at 1, so 0 means that the child has no full list yet. Later
                    // parent values and other parents with the same child find it and skip this.
                    if (!textMode && accumulated.FindIndexById(child) == 0) {
                        CNBString entry;
                        // Parent and child name are the same here, which sets this entry apart
                        // from a relation. An example is
                        // {name:"field_5",value:1,child:"field_5",values:[1,2],texts:["Low","High"]},
                        // where the value is just the parent value at hand when the child was
                        // first met.
                        StartScriptEntry(entry, childName, false, valueId, valueText, childName);
                        CNBString texts(",texts:[");
                        for (int32_t c = 1; c <= childValues.GetCount(); ++c) {
                            int32_t id = 0;
                            CNBString text;
                            childValues.GetItem(c, &id, &text);
                            AppendScriptValue(entry, c > 1, false, id, text, true);
                            AppendScriptValue(texts, c > 1, true, id, text, false);
                        }
                        entry += "]";
                        entry += texts.GetText();
                        entry += "]}";
                        accumulated.InsertItem(-1, child, entry.GetText());
                    }
                    CNBString entry;
                    // If value 2 of field 4 allows the values 1 and 3 of field 5, the entry is
                    // {name:"field_4",value:2,child:"field_5",values:[1,3]}. When no child value
                    // is allowed, the entry is still written, with an empty list.
                    StartScriptEntry(entry, parentName, textMode, valueId, valueText, childName);
                    // The comma depends on what has been written and not on the position: if the
                    // first child value is not allowed, a test for c > 1 would start the list with
                    // a comma.
                    bool first = true;
                    for (int32_t c = 1; c <= childValues.GetCount(); ++c) {
                        int32_t id = 0;
                        CNBString text;
                        childValues.GetItem(c, &id, &text);
                        if (relation->IsChildAllowed(valueId, id)) {
                            AppendScriptValue(entry, !first, textMode, id, text, false);
                            first = false;
                        }
                    }
                    entry += "]}";
                    // Stored under the parent's code, so the same ID occurs once per parent value
                    // and child; the rows cannot be told apart by ID.
                    output.InsertItem(-1, parent, entry.GetText());
                }
            }
        }
        // The full lists follow all relation entries and are stored under the child's code.
        for (int32_t i = 1; i <= accumulated.GetCount(); ++i) {
            int32_t child = 0;
            CNBString entry;
            accumulated.GetItem(i, &child, &entry);
            output.InsertItem(-1, child, entry.GetText());
        }
    } catch (...) {
        // Entries inserted before the exception stay in the output, so the page may get a partial
        // set.
        LogHandlerException("PopulateRelationalDataDropdown");
    }
}
