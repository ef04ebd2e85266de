// Parent/child field relationships: the Windows client loads the project's
// list under the 'fldr' lock and saves it whole (127, 128); the web gateway
// edits the session's copy step by step (137 form, 161 add, 138 value rules
// of one relationship, 141 store it, 159 drop it, 140 delete, 139 report,
// 142 save, 143 cancel) and draws its tables from the rows built here.

#include <algorithm>
#include <memory>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "messages/message_texts.h"
#include "messages/relations/relation_messages.h"
#include "model/fields/field_definition.h"
#include "model/fields/relational_field_record.h"
#include "model/items/record_lock.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;
using namespace nb_relationship_texts;

namespace {

// The whole list is locked as a single record, number 1 of this lock type, so two sessions cannot
// edit different relationships at the same time.
constexpr int32_t kRelationshipsLock = kLockTypeFieldRelationships;
constexpr int32_t kRelationshipsLockRecord = 1;

// A field key carries an owner and a field id. Only the id decides here: from kFirstCustomFieldId
// upwards the field is a custom one.
bool IsCustomFieldKey(int32_t key) {
    return FieldKeyFieldId(key) >= kFirstCustomFieldId;
}

// A custom field's table is the or one event's custom fields.
bool SameCustomTable(int32_t key, int32_t other) {
    // Two standard fields give false as well, so callers first ask whether the key at hand is
    // custom at all.
    return IsCustomFieldKey(key) && IsCustomFieldKey(other) &&
           FieldKeyOwner(key) == FieldKeyOwner(other);
}

// Accepts null, so the result of RelationshipAt can be passed in directly.
bool IsLive(const CRelationalFieldRecord* relationship) {
    return relationship != nullptr && !relationship->IsDeleted();
}

// The relationship at the 1-based index the page sends as text.
CRelationalFieldRecord* RelationshipAt(const CRelationalFieldRecordList& list,
                                       const CNBString& index) {
    // With three relationships "3" gives the last one, while "0" and "4" give null. Deleted
    // relationships are returned too, since they keep their place in the list; callers that need a
    // live one ask IsLive.
    const int32_t at = index.ToLong();
    return at >= 1 && at <= static_cast<int32_t>(list.GetCount())
               ? list.GetAt(static_cast<ArrayIndexT>(at))
               : nullptr;
}

// The cells are appended as they are, so texts from the project must have been encoded by the
// caller.
void AppendRow(CNBString& html, const char* colour, const char* cells) {
    html.Append("<tr bgcolor=\"");
    html.Append(colour);
    html.Append("\">");
    html.Append(cells);
    html.Append("</tr>\n");
}

// Works on a copy because EncodeHtmlChars changes the string in place.
CNBString Encoded(const CNBString& text) {
    CNBString encoded(text);
    encoded.EncodeHtmlChars();
    return encoded;
}

}  // namespace

// Null means that this session is not editing the list, which the handlers answer with status 7.
// Request 137 sets the editing up, so it has to come before the other web requests.
CRelationalFieldRecordList* CNBUserSession::GetEditedRelationships() const {
    return static_cast<CRelationalFieldRecordList*>(GetCachedListFor(kRelationshipsLock, 0));
}

// ------------------------------------------------------------ shared steps

void CNBUserSession::UpdateParentChildRule(CRelationalFieldRecord& relationship,
                                           const CNBString& childIds, const CNBString& choice,
                                           int32_t parentItemId) {
    // A rule stores the child values that are not allowed, while the page sends the allowed ones,
    // so the selection is turned round here. With child values 1, 2 and 3 and "1,3" sent, the rule
    // ends up holding 2. With "1,2,3" sent nothing is forbidden and the rule is removed, because a
    // missing rule means that all values are allowed.
    CNBDropdownData children;
    m_lookup.FillFieldValueDropdown(children, relationship.GetChildFieldKey(), false);
    CAdvDynamicArray chosen(4);
    chosen.ParseCommaList(childIds.GetText());
    // The select choice counts as allowing everything too, whatever ids came with it. A child
    // field without values also ends here, since zero chosen values are enough for zero children.
    const bool allAllowed = static_cast<int32_t>(chosen.GetCount()) >= children.GetCount() ||
                            choice.StartsWith(CNBString(kSelectChoice), false);
    if (allAllowed) {
        relationship.RemoveRule(parentItemId);
        return;
    }
    // Raised statuses are caught in the handlers of 138 and 141, which turn them into the
    // response's status.
    if (!relationship.EnsureRuleForParentItem(parentItemId)) {
        throw NBRaisedStatus{255};
    }
    CParentChildRule* rule = relationship.FindRuleForParentItem(parentItemId);
    // The rule may be an existing one, so it is emptied first; otherwise values that were
    // forbidden before and are allowed now would stay in it.
    rule->RemoveAllItems();
    for (int32_t i = 1; i <= children.GetCount(); ++i) {
        const int32_t id = children.GetItemId(i);
        // FindValue gives 0 for an id that was not chosen, and just those ids go into the rule.
        if (chosen.FindValue(id) == 0 && !rule->AddChild(id)) {
            throw NBRaisedStatus{255};
        }
    }
}

// Writes a group of rows for each parent value. The parent's cell stands only in the first row and
// spans the group: with three allowed children the first row holds the parent with a rowspan of 3
// and the first child, and two more rows hold one child cell each. If the lookup cannot be set up,
// nothing is appended.
void CNBUserSession::AppendFieldRelationshipHtmlRows(CNBString& html,
                                                     const CRelationalFieldRecord& relationship) {
    if (!SetUpLookup()) {
        return;
    }
    CNBDropdownData parents;
    m_lookup.FillFieldValueDropdown(parents, relationship.GetParentFieldKey(), true);
    CNBDropdownData children;
    m_lookup.FillFieldValueDropdown(children, relationship.GetChildFieldKey(), false);
    for (int32_t i = 1; i <= parents.GetCount(); ++i) {
        // The colour changes with the parent value and not with the row, so all rows under one
        // spanning cell look alike.
        const char* colour = i % 2 == 1 ? "#eeeeee" : "#ffffff";
        const int32_t parentId = parents.GetItemId(i);
        // Parent item 0 stands for a field with no value and has its own label instead of a text
        // from the dropdown.
        CNBString label(kNotSetLabel);
        if (parentId != 0) {
            label = Encoded(*parents.GetItemTextPtr(i));
        }
        const CParentChildRule* rule = relationship.FindRuleForParentItem(parentId);
        std::vector<CNBString> allowed;
        // The test for a rule is part of the loop condition, so without one the loop ends at once
        // and allowed stays empty.
        for (int32_t c = 1; rule != nullptr && c <= children.GetCount(); ++c) {
            if (rule->IsChildNotListed(children.GetItemId(c))) {
                allowed.push_back(Encoded(*children.GetItemTextPtr(c)));
            }
        }
        CNBString cells("<td valign=\"TOP\"");
        if (rule == nullptr || allowed.empty()) {
            // A rule that leaves no child value gets an empty cell, not a
            // span of no rows.
            cells.Append(">");
            cells.AppendString(label);
            cells.Append("</td><td>");
            // An empty list of allowed values has two meanings: without a rule every child value
            // is allowed and the cell says so, while a rule that forbids all of them leaves the
            // cell blank.
            cells.Append(rule == nullptr ? kAllFields : "");
            cells.Append("</td>");
            AppendRow(html, colour, cells.GetText());
            continue;
        }
        CNBString span;
        span.Format(48, " rowspan=\"%d\">", static_cast<int32_t>(allowed.size()));
        cells.AppendString(span);
        cells.AppendString(label);
        cells.Append("</td><td>");
        cells.AppendString(allowed.front());
        cells.Append("</td>");
        AppendRow(html, colour, cells.GetText());
        for (size_t c = 1; c < allowed.size(); ++c) {
            CNBString cell("<td>");
            cell.AppendString(allowed[c]);
            cell.Append("</td>");
            AppendRow(html, colour, cell.GetText());
        }
    }
}

// Returns false without touching any output if either field no longer has a name, which the
// handlers answer with status 6. The title and both names come back already encoded for HTML, so
// callers append them as they are and must not encode them again.
bool CNBUserSession::GetRelationshipTitle(const CRelationalFieldRecord& relationship,
                                          CNBString& title, CNBString* parentName,
                                          CNBString* childName) {
    CNBString parent;
    CNBString child;
    if (!m_lookup.GetFieldName(kItemKindDefect, relationship.GetParentFieldKey(), parent, false) ||
        !m_lookup.GetFieldName(kItemKindDefect, relationship.GetChildFieldKey(), child, false)) {
        return false;
    }
    parent.EncodeHtmlChars();
    child.EncodeHtmlChars();
    title = parent;
    title.Append(kTitleArrow);
    title.AppendString(child);
    if (parentName != nullptr) {
        *parentName = parent;
    }
    if (childName != nullptr) {
        *childName = child;
    }
    return true;
}

// Fills both field lists for a new relationship and leaves only pairs that may be joined. The
// parents are thinned out first, because the selected parent then decides which children remain.
// Needs a lookup that is already set up.
void CNBUserSession::FillRelationshipFieldDropdowns(const CRelationalFieldRecordList& relationships,
                                                    int32_t parentKey, CNBDropdownData& parents,
                                                    CNBDropdownData& children) {
    m_lookup.FillPopupFieldDropdown(parents, true, true);
    m_lookup.FillPopupFieldDropdown(children, false, true);
    // A field that is already a child takes no second parent.
    auto isFreeChild = [&relationships](int32_t key) {
        return relationships.GetParentField(key) == 0;
    };
    // Runs backwards so that removing an item does not shift the ones still to be visited. A
    // custom field stays a parent only if its own table has another field that is not yet a child;
    // standard fields stay in any case.
    for (int32_t i = parents.GetCount(); i >= 1; --i) {
        const int32_t key = parents.GetItemId(i);
        if (!IsCustomFieldKey(key)) {
            continue;
        }
        bool hasChild = false;
        for (int32_t c = 1; c <= children.GetCount() && !hasChild; ++c) {
            const int32_t candidate = children.GetItemId(c);
            hasChild =
                candidate != key && SameCustomTable(key, candidate) && isFreeChild(candidate);
        }
        if (!hasChild) {
            parents.RemoveItem(i);
        }
    }
    // If the requested parent is not in the list, or was just removed, the first one is selected.
    // The selection is 0 only for an empty list.
    int32_t selected = parents.FindIndexById(parentKey);
    if (selected == 0 && parents.GetCount() > 0) {
        selected = 1;
    }
    parents.SetSelection(selected);
    const int32_t parent = selected != 0 ? parents.GetItemId(selected) : 0;
    for (int32_t i = children.GetCount(); i >= 1; --i) {
        const int32_t key = children.GetItemId(i);
        // Every ancestor is left out, not only the parent's own parent, so
        // that no choice closes a cycle.
        bool ancestor = false;
        // Walks up from the selected parent. If 10 is the parent of 20 and 20 is selected, the
        // first step gives 10, so 10 is dropped from the children.
        for (int32_t up = relationships.GetParentField(parent); up != 0 && !ancestor;
             up = relationships.GetParentField(up)) {
            ancestor = up == key;
        }
        // Only a custom parent limits its children to its own table; under a standard parent
        // custom fields remain as well.
        const bool outsideTable = IsCustomFieldKey(parent) && !SameCustomTable(parent, key);
        if (key == parent || ancestor || !isFreeChild(key) || outsideTable) {
            children.RemoveItem(i);
        }
    }
}

// Draws the working copy, so m_pEditingRelationship must be set, which the handler of 138 makes
// sure of. The names must already be encoded, as GetRelationshipTitle returns them.
void CNBUserSession::AppendRelationshipTable(CNBString& table, const CNBString& parentName,
                                             const CNBString& childName) {
    table.Append(kTableStart);
    table.Append(kColumnHeadStart);
    table.AppendString(parentName);
    table.Append(kColumnHeadMiddle);
    table.AppendString(childName);
    table.Append(kColumnHeadEnd);
    AppendFieldRelationshipHtmlRows(table, *m_pEditingRelationship);
    table.Append(kTableEnd);
}

// ------------------------------------------------------------ 127 and 128

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetFieldRelationshipsRequest(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestGetFieldRelationshipsResp>(request);
    try {
        if (!HasSecurityRight(105)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
        if (cache == nullptr) {
            Refuse(*response, 12);
            return response;
        }
        std::unique_ptr<CRecordLock> holder;
        // On failure the holder tells the two cases apart. With a holder the response carries that
        // lock and is not refused, so the client can see who is editing; without one the lock
        // could not be taken for another reason and status 12 goes back.
        if (!cache->GetRecordLockForUserSession(kRelationshipsLockRecord, kRelationshipsLock,
                                                GetUserRecordID(), GetSessionID(), &holder)) {
            if (holder == nullptr) {
                Refuse(*response, 12);
            } else {
                response->m_recordLock.Own(std::move(holder));
            }
            return response;
        }
        // The cache's own list goes out under the read lock.
        CNimbraDbCache* locked = GetNimbraDbCache();
        if (locked == nullptr) {
            // The record lock was taken just above. The client gets no list to save, so the lock
            // is given back here and does not keep others out.
            cache->ReleaseRecordLock(kRelationshipsLockRecord, kRelationshipsLock, GetSessionID());
            Refuse(*response, 12);
            return response;
        }
        // The response gets the address of the cache's list and no copy, so it must be finished
        // while the read lock is held.
        response->m_relationships.Lend(&locked->GetFieldRelationships());
        FinishLentResponse(*response, "HandleGetFieldRelationshipsRequest");
    } catch (...) {
        LogHandlerException("HandleGetFieldRelationshipsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSaveFieldRelationshipsRequest(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        auto& save = static_cast<CNBRequestSaveFieldRelationships&>(request);
        if (!HasSecurityRight(105)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
        if (cache == nullptr) {
            Refuse(*response, 12);
            return response;
        }
        // A missing or empty list is refused with 11 before it reaches the cache. The client's
        // lock is released as well, so after this answer it has to load the list again before it
        // can save.
        if (!save.m_relationships || save.m_relationships->GetCount() == 0) {
            cache->ReleaseRecordLock(kRelationshipsLockRecord, kRelationshipsLock, GetSessionID());
            Refuse(*response, 11);
            return response;
        }
        const int32_t code =
            cache->SaveFieldRelationships(save.m_relationships.GetOwned(), GetSessionID());
        // A failed save returns here, so change notifications are processed only after the list
        // was really stored.
        if (code != 0) {
            RefuseSaveResult(*response, code);
            return response;
        }
        ProcessChangeNotificationsForNonWebSession();
    } catch (...) {
        LogHandlerException("HandleSaveFieldRelationshipsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 137

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLoadFormFieldRelationshipsRequest(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestLoadFormFieldRelationshipsResp>(request);
    try {
        const int32_t parentKey =
            static_cast<CNBRequestLoadFormFieldRelationships&>(request).m_nValue;
        if (!HasSecurityRight(105)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        uint8_t status = 0;
        // Starts the editing on which GetEditedRelationships depends. Once this has succeeded the
        // list is used below without a null check; on failure the status filled in here is passed
        // on.
        if (SetEditingObject(kRelationshipsLock, 0, true, &status) == nullptr) {
            Refuse(*response, status);
            return response;
        }
        if (!SetUpLookup()) {
            throw NBRaisedStatus{106};
        }
        response->m_nFeatureFlags = GetWebNavigationFlags();
        if (const uint8_t held = NoteLockHeldElsewhere(*response); held != 0) {
            Refuse(*response, held);
            return response;
        }
        const CRelationalFieldRecordList& relationships = *GetEditedRelationships();
        auto listed = std::make_unique<CNBDropdownData>();
        for (ArrayIndexT i = 1; i <= relationships.GetCount(); ++i) {
            const CRelationalFieldRecord* relationship = relationships.GetAt(i);
            if (!IsLive(relationship)) {
                continue;
            }
            CNBString title;
            if (!GetRelationshipTitle(*relationship, title)) {
                Refuse(*response, 6);
                return response;
            }
            // The item id is the position in the whole list, deleted entries included, because
            // RelationshipAt counts them too. If the second of three is deleted, the page gets the
            // ids 1 and 3.
            listed->InsertItem(-1, static_cast<int32_t>(i), title.GetText());
        }
        auto parents = std::make_unique<CNBDropdownData>();
        auto children = std::make_unique<CNBDropdownData>();
        FillRelationshipFieldDropdowns(relationships, parentKey, *parents, *children);
        // The three lists are handed over only when all of them are complete, so a refused
        // response carries none of them.
        response->m_relationships.Own(std::move(listed));
        response->m_parentFields.Own(std::move(parents));
        response->m_childFields.Own(std::move(children));
        FinishLentResponse(*response, "HandleLoadFormFieldRelationshipsRequest");
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer(kLoadFormBusy);
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleLoadFormFieldRelationshipsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 138 and 139

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLoadEditFieldRelationshipsRequest(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestLoadEditFieldRelationshipsResp>(request);
    try {
        auto& load = static_cast<CNBRequestLoadEditFieldRelationships&>(request);
        if (!HasSecurityRight(105)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        if (!SetUpLookup()) {
            throw NBRaisedStatus{106};
        }
        response->m_nFeatureFlags = GetWebNavigationFlags();
        // The first request opens a relationship by cloning it, and later ones go on with that
        // clone without reading the index again. To open another one the clone must first be
        // dropped, which 141, 142, 143 and 159 do. Rule changes stay in the clone until 141 stores
        // it, so the list is untouched until then.
        if (m_pEditingRelationship == nullptr) {
            const CRelationalFieldRecordList* relationships = GetEditedRelationships();
            if (relationships == nullptr) {
                Refuse(*response, 7);
                return response;
            }
            if (const uint8_t held = NoteLockHeldElsewhere(*response); held != 0) {
                Refuse(*response, held);
                return response;
            }
            const CRelationalFieldRecord* opened =
                RelationshipAt(*relationships, load.m_strRelationshipIndex);
            if (!IsLive(opened)) {
                Refuse(*response, 6);
                return response;
            }
            m_pEditingRelationship = opened->Clone();
            if (m_pEditingRelationship == nullptr) {
                throw NBRaisedStatus{255};
            }
        }
        CRelationalFieldRecord& relationship = *m_pEditingRelationship;
        // The rule sent along belongs to the parent value the page showed last, which need not be
        // the one it asks for next. It is applied first so that the values and the table built
        // below already include it.
        if (!load.m_strRuleParentItemId.IsEmpty()) {
            UpdateParentChildRule(relationship, load.m_strChildItemIds, load.m_strChoice,
                                  load.m_strRuleParentItemId.ToLong());
        }
        CNBString parentName;
        CNBString childName;
        if (!GetRelationshipTitle(relationship, response->m_strTitle, &parentName, &childName)) {
            Refuse(*response, 6);
            return response;
        }
        auto parents = std::make_unique<CNBDropdownData>();
        m_lookup.FillFieldValueDropdown(*parents, relationship.GetParentFieldKey(), true);
        // The step moves from the selected parent value to a neighbour. With five values, the
        // third selected and step 1, the fourth is shown; from the fifth, 5 + 1 is clamped back to
        // 5. An id that is not found counts as 0 and leads to the first value.
        int32_t shown =
            parents->FindIndexById(load.m_strSelectedParentItemId.ToLong()) + load.m_nStep;
        // std::clamp needs a lower bound not above the upper one, so the upper bound is kept at 1
        // or more even when the field has no values.
        shown = std::clamp(shown, 1, std::max(parents->GetCount(), 1));
        const int32_t parentId = parents->GetCount() > 0 ? parents->GetItemId(shown) : 0;
        parents->SetSelection(parents->GetCount() > 0 ? shown : 0);
        response->m_strSelectedParentItemId.Format(16, "%d", parentId);

        const CParentChildRule* rule = relationship.FindRuleForParentItem(parentId);
        CNBDropdownData childValues;
        m_lookup.FillFieldValueDropdown(childValues, relationship.GetChildFieldKey(), false);
        auto children = std::make_unique<CNBListboxData>();
        for (int32_t i = 1; i <= childValues.GetCount(); ++i) {
            const int32_t id = childValues.GetItemId(i);
            // The listbox flag is 1 for an allowed child value. Without a rule that is every
            // value, which m_bAllAllowed reports separately.
            const bool valid = rule == nullptr || rule->IsChildNotListed(id);
            children->InsertItem(-1, id, valid ? 1 : 0, childValues.GetItemTextPtr(i)->GetText());
        }
        response->m_bAllAllowed = rule == nullptr;
        response->m_parentValues.Own(std::move(parents));
        response->m_childValues.Own(std::move(children));
        if (load.m_bWithTable) {
            AppendRelationshipTable(response->m_strRulesTable, parentName, childName);
        }
        FinishLentResponse(*response, "HandleLoadEditFieldRelationshipsRequest");
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer(kEditRelationshipsBusy);
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleLoadEditFieldRelationshipsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// Reports a relationship from the edited list, not the working copy, so rule changes made through
// 138 show up only after 141 has stored them.
std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleReportFieldRelationshipsRequest(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestReportFieldRelationshipsResp>(request);
    try {
        const CNBString& index =
            static_cast<CNBRequestReportFieldRelationships&>(request).m_strText;
        if (!HasSecurityRight(105)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        if (!SetUpLookup()) {
            throw NBRaisedStatus{106};
        }
        response->m_nFeatureFlags = GetWebNavigationFlags();
        const CRelationalFieldRecordList* relationships = GetEditedRelationships();
        if (relationships == nullptr) {
            Refuse(*response, 7);
            return response;
        }
        if (const uint8_t held = NoteLockHeldElsewhere(*response); held != 0) {
            Refuse(*response, held);
            return response;
        }
        // The text index is checked against the list here, and a null result is refused together
        // with fields that no longer have a name.
        const CRelationalFieldRecord* relationship = RelationshipAt(*relationships, index);
        CNBString parentName;
        CNBString childName;
        if (relationship == nullptr ||
            !GetRelationshipTitle(*relationship, response->m_strTitle, &parentName, &childName)) {
            Refuse(*response, 6);
            return response;
        }
        CNBString& rows = response->m_strRows;
        rows.Append(kReportHeadStart);
        rows.AppendString(parentName);
        rows.Append(kReportHeadMiddle);
        rows.AppendString(childName);
        rows.Append(kReportHeadEnd);
        AppendFieldRelationshipHtmlRows(rows, *relationship);
        FinishLentResponse(*response, "HandleReportFieldRelationshipsRequest");
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer(kReportRelationshipsBusy);
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleReportFieldRelationshipsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 140, 141 and 161

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleUpdateFieldRelationshipsRequest(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        auto& update = static_cast<CNBRequestUpdateFieldValueRelationships&>(request);
        if (!HasSecurityRight(105)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        if (!SetUpLookup()) {
            throw NBRaisedStatus{106};
        }
        const CRelationalFieldRecordList* relationships = GetEditedRelationships();
        if (relationships == nullptr) {
            Refuse(*response, 7);
            return response;
        }
        CRelationalFieldRecord* relationship =
            RelationshipAt(*relationships, update.m_strRelationshipIndex);
        if (relationship == nullptr) {
            Refuse(*response, 6);
            return response;
        }
        // The relationship is only marked and stays in the list. The indexes the page already
        // holds remain right, and the flag is still there when 142 passes the list to the save;
        // 137 leaves it out of its list.
        relationship->SetDeleted(true);
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer(kUpdateRelationshipsBusy);
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleUpdateFieldRelationshipsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// Puts the working copy into the list in place of the relationship at the given index. It needs a
// live working copy from 138 and an index within the list; if either is missing the answer is 6. A
// rule sent along is applied first, so the last change on the page is stored with the rest.
std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleUpdateFieldValueRelationshipsRequest(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        auto& update = static_cast<CNBRequestUpdateFieldValueRelationships&>(request);
        if (!HasSecurityRight(105)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        if (!SetUpLookup()) {
            throw NBRaisedStatus{106};
        }
        CRelationalFieldRecordList* relationships = GetEditedRelationships();
        if (relationships == nullptr) {
            Refuse(*response, 7);
            return response;
        }
        const int32_t index = update.m_strRelationshipIndex.ToLong();
        if (!IsLive(m_pEditingRelationship.get()) ||
            RelationshipAt(*relationships, update.m_strRelationshipIndex) == nullptr) {
            Refuse(*response, 6);
            return response;
        }
        if (!update.m_strRuleParentItemId.IsEmpty()) {
            UpdateParentChildRule(*m_pEditingRelationship, update.m_strChildItemIds,
                                  update.m_strChoice, update.m_strRuleParentItemId.ToLong());
        }
        // The clone is made before the old entry is deleted, so running out of memory here leaves
        // the list as it was.
        std::unique_ptr<CRelationalFieldRecord> stored = m_pEditingRelationship->Clone();
        if (stored == nullptr) {
            throw NBRaisedStatus{255};
        }
        relationships->Delete(static_cast<ArrayIndexT>(index));
        // The stored version goes to the end of the list, so an index the page held before this
        // request may no longer name it.
        if (!relationships->Append(std::move(stored))) {
            throw NBRaisedStatus{255};
        }
        // Dropped only after the copy is in the list, so a failure above keeps the working copy.
        // The next 138 then opens a relationship by its index again.
        m_pEditingRelationship.reset();
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer(kUpdateValueRelationshipsBusy);
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleUpdateFieldValueRelationshipsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// Appends an empty relationship between the two chosen fields to the edited list. It has no rules
// yet, so every child value is allowed until 138 and 141 add some. Nothing is stored in the cache
// before 142.
std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleAddFieldRelationshipsRequest(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestAddFieldRelationshipsResp>(request);
    try {
        auto& add = static_cast<CNBRequestAddFieldRelationships&>(request);
        response->m_nFeatureFlags = GetWebNavigationFlags();
        if (!HasSecurityRight(105)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        CRelationalFieldRecordList* relationships = GetEditedRelationships();
        if (relationships == nullptr) {
            Refuse(*response, 7);
            return response;
        }
        if (const uint8_t held = NoteLockHeldElsewhere(*response); held != 0) {
            Refuse(*response, held);
            return response;
        }
        auto relationship = std::make_unique<CRelationalFieldRecord>(
            add.m_strParentFieldKey.ToLong(), add.m_strChildFieldKey.ToLong());
        // The relationship has no stored record yet, hence the id -1.
        relationship->SetRecordID(-1);
        if (!relationships->Append(std::move(relationship))) {
            // Refused directly, because this handler has no clause for raised statuses: throwing
            // 255 here would be answered with 16.
            Refuse(*response, 255);
            return response;
        }
        // The new entry is the last one, so the count is its 1-based index, which the page can
        // send straight on to 138.
        response->m_nRelationshipIndex = static_cast<int32_t>(relationships->GetCount());
        FinishLentResponse(*response, "HandleAddFieldRelationshipsRequest");
    } catch (...) {
        LogHandlerException("HandleAddFieldRelationshipsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 142, 143 and 159

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSaveEditFieldRelationshipsRequest(
    CNBRequest& request) {
    // SaveEditedConfiguration does the work, and the callbacks supply what is particular to
    // relationships: the right, the check for an open list, the save and the end of the editing.
    SEditedSave kind;
    kind.pszHandler = "HandleSaveFieldRelationshipsRequest";
    kind.refusedWithoutRight = RightCheck(105);
    kind.findEdited = [this](CNBRequestResponse& response) {
        if (GetEditedRelationships() != nullptr) {
            return true;
        }
        Refuse(response, 7);
        return false;
    };
    // Only the list is saved. A working copy that 141 has not stored is not part of it and is
    // dropped when the editing ends.
    kind.save = [this](CNimbraDbCache& cache) {
        return cache.SaveFieldRelationships(GetEditedRelationships(), GetSessionID());
    };
    kind.endEditing = [this] {
        m_pEditingRelationship.reset();
        SetEditingObject(0, 0, false);
    };
    return SaveEditedConfiguration(request, kind);
}

// Gives up the whole editing: the working copy goes first, then the session's edited list, so
// additions and deletions not yet saved through 142 are lost. Calling it with no relationship open
// does no harm, since resetting an empty pointer does nothing.
std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleCancelEditFieldRelationshipsRequest(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        if (!HasSecurityRight(105)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        m_pEditingRelationship.reset();
        SetEditingObject(0, 0, false);
    } catch (...) {
        LogHandlerException("HandleCancelEditFieldRelationshipsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// Drops just the working copy of one relationship. The edited list stays open with the changes
// already stored in it, so the page can go back to 137 or open another relationship.
std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleCancelTempFieldRelationshipsRequest(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        if (!HasSecurityRight(105)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        m_pEditingRelationship.reset();
    } catch (...) {
        LogHandlerException("HandleCancelTempFieldRelationshipsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}
