// What a list window hands the session beside its rows: the records the user
// selected (106), the plain list SOAP clients read (183), and the columns a
// web form chose for a list window.

#include <algorithm>
#include <cstdio>

#include "common/files/fs_helpers.h"
#include "messages/lists/record_list_messages.h"
#include "messages/mail/mail_messages.h"
#include "model/fields/field_definition.h"
#include "model/filters/filter.h"
#include "model/options/db_options.h"
#include "model/reports/record_list.h"
#include "model/reports/report.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

// Without a cache the limit is 0. The option's number has to fit 16 bits, because it is narrowed
// on the way out; the SOAP list below uses it as its longest cell text.
int16_t CNBUserSession::GetListCellLengthLimit() {
    CNimbraDbCache* cache = GetNimbraDbCache();
    return cache != nullptr
               ? static_cast<int16_t>(cache->GetDbOptions().GetNumber(kOptColumnTextLimit))
               : 0;
}

// ------------------------------------------------------------ 106

namespace {

// The position (1-based) of the id, 0 when absent.
int32_t PositionOf(const CAdvDynamicArray& ids, int32_t id) {
    // The arrays count from 1, which is why FindValue's result can be passed on unchanged and 0 is
    // free to mean "not found".
    const ArrayIndexT at = ids.FindValue(id);
    return static_cast<int32_t>(at);
}

// The ids of one sign from a to-do list's: issues are its negated ids.
void IdsOfSign(const CAdvDynamicArray& from, bool issues, CAdvDynamicArray& to) {
    // Order is kept, and an id of 0 belongs to neither sign and is dropped. From [5, -7, 9] the
    // issues are [7] and the tasks are [5, 9].
    for (ArrayIndexT i = 1; i <= from.GetCount(); ++i) {
        const int32_t id = from.GetValue(i);
        if (issues && id < 0) {
            to.AppendItem(static_cast<uint32_t>(-id));
        } else if (!issues && id > 0) {
            to.AppendItem(static_cast<uint32_t>(id));
        }
    }
}

}  // namespace

// Fills ids with what the client's list of this kind holds and returns false when there is no such
// list. For kinds other than tasks the call has a side effect: a list still held as records is
// turned into plain ids first, so record pointers taken from the shown list earlier must not be
// used afterwards.
bool CNBUserSession::CurrentListIds(int32_t kind, CAdvDynamicArray& ids) {
    ids.RemoveAllItems();
    if (kind == kItemKindTask) {
        // The to-do list owns its entries and stays a list of records.
        const CItemToZazizList* todo = GetCurrentList(kind);
        // Issue entries have negative record ids. The sign has to survive the unsigned cast,
        // because IdsOfSign later tells issues from tasks by it.
        for (ArrayIndexT i = 1; todo != nullptr && i <= todo->GetCount(); ++i) {
            if (const CItemToZaziz* entry = todo->GetItemAt(i)) {
                ids.AppendItem(static_cast<uint32_t>(entry->GetRecordID()));
            }
        }
        return todo != nullptr;
    }
    // The current list is asked for last, and only when neither shown records nor kept ids exist.
    if (GetShownList(kind) == nullptr && GetShownIds(kind) == nullptr &&
        GetCurrentList(kind) == nullptr) {
        return false;
    }
    if (GetShownList(kind) != nullptr) {
        KeepShownListAsIds(kind);
    }
    // The caller gets its own copy and may filter it without touching the ids the session keeps.
    // If nothing was kept, ids stays empty although the result is true.
    if (const CAdvDynamicArray* kept = GetShownIds(kind)) {
        ids.CopyFrom(*kept);
    }
    return true;
}

// Meant for filters and reports only: any kind other than the filter kind is cast to a report, so
// the caller must check the kind first. A record that is not in the cache may not be selected.
bool CNBUserSession::MaySelectRecord(int32_t kind, int32_t recordId, bool view) {
    CItemToZaziz* record = FindCacheRecord(kind, recordId);
    if (record == nullptr) {
        return false;
    }
    // The right depends on who owns the filter and on what is wanted: viewing an own filter takes
    // right 83, viewing another user's takes 19; for other operations it is 84 or 20. Reports
    // follow the same scheme with 88, 89, 23 and 24.
    if (kind == kItemKindDefectFilter) {
        const bool own = static_cast<const CFilterBase&>(*record).GetOwnerId() == GetUserRecordID();
        return HasSecurityRight(own ? (view ? 83 : 84) : (view ? 19 : 20));
    }
    // A report carries no record kind of its own: only its own rights apply.
    const bool own = static_cast<const CReport&>(*record).GetOwnerId() == GetUserRecordID();
    return HasSecurityRight(own ? (view ? 88 : 89) : (view ? 23 : 24));
}

// Stores the selection that item windows step through. No id clears it, one id selects the whole
// current list with the cursor on that id, and two or more ids become the selection themselves.
// The kind may change on the way, because issues picked in the to-do list are stored under the
// issue kind.
std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSaveSelectedListRequest(
    CNBRequest& request) {
    auto& save = static_cast<CNBRequestSaveSelectedList&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        int32_t kind = save.GetKind();
        if (KindSlot(kind) < 0) {
            Refuse(*response, 11, kInvalidParametersText);
            return response;
        }
        if (GetNimbraDbCache() == nullptr) {
            Refuse(*response, 106);
            return response;
        }
        const CAdvDynamicArray& given = save.GetIds();
        const auto count = static_cast<int32_t>(given.GetCount());
        auto selection = std::make_unique<CAdvDynamicArray>(4);
        int32_t target = 0;
        int32_t index = 0;
        // With a current list of [12, 15, 20] and a given id of 15, the selection becomes all
        // three ids and the index 2, so the client can step to the neighbours of the record it
        // opened.
        if (count == 1) {
            target = given.GetValue(1);
            CAdvDynamicArray current(4);
            CurrentListIds(kind, current);
            if (kind == kItemKindTask) {
                // The sign of target is needed here, before it is flipped below. A to-do list of
                // [3, -8, 4, -9] with a given id of -9 yields the selection [8, 9] under the issue
                // kind, target 9 and index 2.
                IdsOfSign(current, target < 0, *selection);
                if (target < 0) {
                    kind = kItemKindDefect;
                    target = -target;
                }
            } else {
                selection->CopyFrom(current);
            }
            index = PositionOf(*selection, target);
        } else if (count >= 2) {
            if (kind == kItemKindTask) {
                // A selection has one kind, and the first id decides it: [-8, 3, -9] is kept as
                // the issues [8, 9], and the task 3 is left out.
                const bool issues = given.GetValue(1) < 0;
                IdsOfSign(given, issues, *selection);
                kind = issues ? kItemKindDefect : kItemKindTask;
            } else {
                selection->CopyFrom(given);
            }
            index = 1;
        }
        bool removed = false;
        if (kind == kItemKindDefectFilter || kind == kItemKindReport) {
            const bool view = save.GetOperation() == 2;
            // Walking down from the end means a removal shifts only positions that were already
            // checked.
            for (ArrayIndexT i = selection->GetCount(); i >= 1; --i) {
                if (!MaySelectRecord(kind, selection->GetValue(i), view)) {
                    selection->RemoveItems(1, i);
                    removed = true;
                }
            }
        }
        // With a single given id the removals go unreported, since the user did not pick the other
        // records. The position is looked up again because the list has shrunk, and it is 0 when
        // the target itself was removed.
        if (removed && count < 2) {
            index = PositionOf(*selection, target);
        } else if (removed) {
            // This refusal does not end the request: the ids that passed are still stored below.
            Refuse(*response, 18,
                   selection->GetCount() > 0
                       ? "Not all of the selected items passed security restrictions."
                       : "None of the selected items passed security restrictions.");
        }
        // SetSelection puts the cursor back to 0, so the cursor has to be set after it. Both calls
        // use the kind as changed above, not the one the request named.
        SetSelection(kind, count == 0 ? nullptr : std::move(selection));
        SetSelectionCursor(kind, index);
        AddResponseNotificationFlags(*response);
    } catch (...) {
        LogHandlerException("HandleSaveSelectedListRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 183

namespace {

// Fields a SOAP client never gets as columns of an issue list.
bool IsSoapHiddenIssueField(int32_t field) {
    return field == 86 || field == 87 || (field >= 89 && field <= 92);
}

}  // namespace

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetSoapRecordListRequest(
    CNBRequest& request) {
    auto& get = static_cast<CNBRequestGetSoapRecordList&>(request);
    auto response = StartResponse<CNBRequestGetSoapRecordListResp>(request);
    // The filter the request names serves this list only.
    const int32_t windowFilter = m_displaySettings.GetFilterID(kItemKindDefect);
    const int32_t currentFilter = m_nCurrentIssueFilterId;
    // The destructor puts both filter ids back on every way out, including the early returns and a
    // caught exception. It is declared outside the try block, so the request's filter stays in
    // force until the function returns.
    struct FilterRestore {
        CNBUserSession& session;
        int32_t window;
        int32_t current;
        ~FilterRestore() {
            session.m_displaySettings.SetFilterID(kItemKindDefect, window);
            session.m_nCurrentIssueFilterId = current;
        }
    } restore{*this, windowFilter, currentFilter};
    try {
        const int32_t kind = get.m_nListKind;
        // A filter id of -1 means the request names none, and the list uses the filter already
        // set.
        if (get.m_nFilterId != -1) {
            m_displaySettings.SetFilterID(kItemKindDefect, get.m_nFilterId);
            m_nCurrentIssueFilterId = get.m_nFilterId;
        }
        if (KindSlot(kind) < 0) {
            Refuse(*response, 11, kInvalidParametersText);
            return response;
        }
        if ((GetKindPermissionMask(kind) & 0x1) == 0) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        SetEditingRecord(0, nullptr);
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr || !SetUpLookup()) {
            Refuse(*response, 12, kDatabaseErrorText);
            return response;
        }
        CNBRecordList& list = response->m_recordList;
        list.SetMaxTextLength(GetListCellLengthLimit());
        list.SetRecordType(kind);
        if (const CListWindowAttribute* window = m_displaySettings.GetListWindowAttribute(kind)) {
            list.SetSortFrom(*window);
        }
        // The requested columns keep their order. The defaults below apply only when the request
        // lists no column at all; a requested field of 0 counts as listed here and is skipped
        // later.
        std::vector<int32_t> fields;
        const CColumnAttributeList* requested = get.GetColumns();
        for (ArrayIndexT c = 1; requested != nullptr && c <= requested->GetCount(); ++c) {
            int32_t field = 0;
            int16_t width = 0;
            requested->GetColumnAt(c, field, width);
            fields.push_back(field);
        }
        if (fields.empty()) {
            CNBFieldDefinitionList definitions;
            cache->GetFieldDefinitions().GetFieldsOfRecordType(definitions, kind);
            for (ArrayIndexT i = 1; i <= definitions.GetCount(); ++i) {
                const CNBFieldDefinition* definition = definitions.GetDefinitionAt(i);
                if (definition != nullptr && !(kind == kItemKindDefect &&
                                               IsSoapHiddenIssueField(definition->GetFieldID()))) {
                    fields.push_back(definition->GetFieldID());
                }
            }
        }
        const bool soap = IsSoapSession();
        for (const int32_t field : fields) {
            if (field == 0) {
                continue;
            }
            const bool hidden = m_fieldSecurity.IsFieldHidden(field);
            CNBString heading;
            m_lookup.GetFieldName(kind, field, heading, false);
            if (soap && !hidden) {
                response->m_columns.InsertItem(-1, field, heading.GetText());
            }
            if (kind != kItemKindDefect || !hidden) {
                list.AddColumn(field, kRecordListKindText);
            }
        }
        // The rebuild has to happen while the request's filter is set, before restore runs.
        RebuildCurrentList(kind, nullptr);
        CItemToZazizList* current = GetCurrentList(kind);
        if (current == nullptr) {
            Refuse(*response, 12, kDatabaseErrorText);
            return response;
        }
        for (ArrayIndexT i = 1; i <= current->GetCount(); ++i) {
            const CItemToZaziz* record = current->GetItemAt(i);
            if (record == nullptr) {
                continue;
            }
            // Only SOAP sessions get cell texts; for others the row carries its id and null cells.
            // The cells are read by walking the list's own column keys, so they match its columns
            // in number and order.
            std::unique_ptr<CNBRecordListCells> cells;
            if (soap) {
                cells = std::make_unique<CNBRecordListCells>();
                for (int32_t c = 1; c <= list.GetColumnCount(); ++c) {
                    auto text = std::make_unique<CNBString>();
                    record->GetFieldValueAsStringForProject(list.GetColumnKey(c), *text, &m_lookup);
                    cells->push_back(CNBRecordListCell::Own(std::move(text)));
                }
            }
            list.AddRow(record->GetRecordID(), 0, std::move(cells), soap, 0, 0);
        }
        // The item count includes null entries of the current list, which got no row, so it can
        // exceed the row count.
        response->m_nItemCount = static_cast<int32_t>(current->GetCount());
        response->m_nRowCount = list.GetRowCount();
        response->m_nColumnCount = list.GetColumnCount();
        // The to-do list stays as records, because CurrentListIds and HasIssueTask read its
        // entries. For other kinds this drops the shown list, so it must come after the last use
        // of current.
        if (kind != kItemKindTask) {
            KeepShownListAsIds(kind);
        }
        AddResponseNotificationFlags(*response);
    } catch (...) {
        LogHandlerException("HandleGetSoapRecordListRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ web list-window settings

namespace {

// A number of the web form under the server's form of the code: the form
// holds its codes in the client's byte order.
bool FormNumber(const CNBDropdownData& form, int32_t code, uint32_t& number) {
    // A code of 0x01020304 is looked up as 0x04030201. On failure number is left untouched.
    uint32_t swapped = static_cast<uint32_t>(code);
    SwapBytes32(swapped);
    CNBString text;
    if (!form.GetTextForId(static_cast<int32_t>(swapped), text) || text.IsEmpty()) {
        return false;
    }
    // Parsing stops at the first character that is not a digit, so "12abc" gives 12, while a text
    // with no leading number fails.
    unsigned long value = 0;
    if (std::sscanf(text.GetText(), "%lu", &value) != 1) {
        return false;
    }
    number = static_cast<uint32_t>(value);
    return true;
}

// The field of a column of the list (1-based), 0 for none.
int32_t FieldAtPosition(const CColumnAttributeList& columns, int32_t position) {
    int32_t field = 0;
    int16_t width = 0;
    if (position < 1 || !columns.GetColumnAt(static_cast<ArrayIndexT>(position), field, width)) {
        return 0;
    }
    return field;
}

}  // namespace

bool CNBUserSession::GetColumnFieldFromForm(const CNBDropdownData& form, int32_t column,
                                            uint32_t& number) {
    if (column < 0 || column > 9) {
        return false;
    }
    return FormNumber(form, GetColumnCode(column), number);
}

// Returns 0 when the form was applied and 5 when it was incomplete or named an unknown list. The
// window stores its sort columns as positions, so they are moved along with their fields: with
// columns [7, 9, 12] sorted by position 2, a form that sends 9 first sets the primary sort to
// position 1.
int32_t CNBUserSession::ApplyWebListWindowSettings(CDisplaySettings& settings,
                                                   const CNBDropdownData& form) {
    uint32_t kind = 0;
    if (!FormNumber(form, NBKindCode("BTSD"), kind)) {
        return 5;
    }
    CListWindowAttribute* window = settings.GetListWindowAttribute(static_cast<int32_t>(kind));
    if (window == nullptr) {
        return 5;
    }
    CColumnAttributeList& columns = window->GetColumnAttributeList();
    CColumnAttributeList saved;
    // The copy is needed both to restore a short form and to find which fields the old sort
    // positions meant, since the live list is emptied below.
    saved.CopyFrom(columns);
    const int32_t primaryPosition = window->GetPrimarySortField();
    const int32_t secondaryPosition = window->GetSecondarySortField();
    const int32_t primaryField = FieldAtPosition(saved, primaryPosition);
    const int32_t secondaryField = FieldAtPosition(saved, secondaryPosition);
    if (static_cast<int32_t>(kind) == kItemKindDefect) {
        uint32_t filter = 0;
        // The filter is read before the columns are emptied, so a form without it leaves the
        // columns unchanged.
        if (!FormNumber(form, NBKindCode("LIFA"), filter)) {
            return 5;
        }
        window->SetFilterID(static_cast<int32_t>(filter));
    }
    columns.EmptyListAndDeleteContents();
    bool primaryFound = false;
    bool secondaryFound = false;
    for (int32_t c = 0; c <= 9; ++c) {
        uint32_t field = 0;
        if (!GetColumnFieldFromForm(form, c, field)) {
            // A short form keeps the window as it was: its columns and
            // where it sorts.
            columns.CopyFrom(saved);
            window->SetPrimarySortField(primaryPosition);
            window->SetSecondarySortField(secondaryPosition);
            return 5;
        }
        columns.AddColumn(static_cast<int32_t>(field), 64);
        const auto position = static_cast<int32_t>(columns.GetCount());
        // Only the first match counts, so a field sent twice sorts at its earlier position.
        if (!primaryFound && primaryField != 0 && static_cast<int32_t>(field) == primaryField) {
            window->SetPrimarySortField(position);
            primaryFound = true;
        }
        if (!secondaryFound && secondaryField != 0 &&
            static_cast<int32_t>(field) == secondaryField) {
            window->SetSecondarySortField(position);
            secondaryFound = true;
        }
    }
    return 0;
}
