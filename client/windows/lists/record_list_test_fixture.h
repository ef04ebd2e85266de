#pragma once
// Test support for the list windows: a project document opened without a
// server (the test project's fields, the user's display settings, rights to
// taste), list data put in its cache as a list answer would, and a list
// window that counts what its control tells it.
//
//     NBListTestDocument doc(ListProject().Columns({{3, 100}, {2, 60}}));
//     doc.PutList(kItemKindDefect, {{1, "Beta"}, {2, "Alpha"}});
//     CRecordListView list;
//     doc.Attach(list, kItemKindDefect);    // document, data, settings, columns

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "client/shell/client_cache.h"
#include "client/shell/db_doc.h"
#include "client/shell/record_list_data.h"
#include "client/shell/record_list_test_support.h"
#include "client/windows/lists/record_list_view.h"
#include "client/windows/lists/record_list_window.h"
#include "messages/lists/record_list_messages.h"
#include "messages/session/logon_messages.h"
#include "model/fields/column_attribute.h"
#include "model/fields/field_display_name.h"
#include "model/items/security.h"
#include "model/lookup/lookup_test_support.h"
#include "model/users/display_settings.h"

namespace nb_list_window_test {

// The list column of a field: key and value kind.
struct ListField {
    int32_t key;
    int32_t valueKind;
};

// One row: its id, its row value and one text cell per text column.
struct ListRow {
    int32_t id;
    std::vector<std::string> texts;
    int32_t rowValue = 0;
};

struct ListProject {
    // The display settings' columns of the attached kind: field and width.
    std::vector<std::pair<int32_t, int16_t>> columns = {{3, 100}, {2, 60}};
    int32_t primarySort = 3;
    int32_t secondarySort = -1;
    int16_t sortOrder = 1;
    // Rights denied to the user.
    std::set<int32_t> denied;

    ListProject& Columns(std::vector<std::pair<int32_t, int16_t>> value) {
        columns = std::move(value);
        return *this;
    }
    ListProject& Primary(int32_t field) {
        primarySort = field;
        return *this;
    }
    ListProject& Secondary(int32_t field) {
        secondarySort = field;
        return *this;
    }
    ListProject& Order(int16_t order) {
        sortOrder = order;
        return *this;
    }
    ListProject& Deny(std::set<int32_t> rights) {
        denied = std::move(rights);
        return *this;
    }
};

class NBListTestDocument {
public:
    explicit NBListTestDocument(const ListProject& project = {}, int32_t kind = kItemKindDefect)
        : m_project(project) {
        m_document = std::make_unique<CDBDoc>();
        CNBRequestLogonResp logon;
        logon.m_nUserId = 1;
        CNBLookup& lookup = logon.m_lookup.Make();
        auto labels = CFieldDisplayNameList::CreateDefaults();
        labels->AddLabel(kLabelIdNotSet, "<not set>");
        lookup.SetLabels(labels.release(), true);
        lookup.SetFieldDefinitions(nb_lookup_test::MakeTestProjectFields(), true);
        logon.m_options.Make();
        CUserDisplaySettings& settings = logon.m_displaySettings.Make();
        if (CListWindowAttribute* window = settings.GetListWindowAttribute(kind)) {
            window->SetPrimarySortField(project.primarySort);
            window->SetSecondarySortField(project.secondarySort);
            window->SetSortOrder(project.sortOrder);
            for (const auto& [field, width] : project.columns) {
                window->GetColumnAttributeList().AddColumn(field, width);
            }
        }
        CAdvDynamicArray& denied = logon.m_deniedCommands.Make(4);
        for (const int32_t right : project.denied) {
            denied.AddUnique(right);
        }
        logon.m_deniedEvents.Make(4);
        logon.m_deniedGlobalRights.Make(4);
        EXPECT_TRUE(m_document->OpenDocument(1, logon, nullptr));
    }

    CDBDoc& Doc() { return *m_document; }
    CListWindowAttribute* Settings(int32_t kind) {
        auto* settings = const_cast<CUserDisplaySettings*>(m_document->GetUserDisplaySettings());
        return settings->GetListWindowAttribute(kind);
    }

    // The kind's list data in the cache: the fields as columns (text cells
    // for kind 2, the value for the others) and the rows.
    CNBRecordListData* PutList(int32_t kind, const std::vector<ListRow>& rows,
                               const std::vector<ListField>& fields = {{3, 2}, {2, 2}}) {
        CNBRequestGetRecordListResp answer;
        CNBRecordList* list = answer.GetOwnedRecordList();
        list->SetRecordType(kind);
        for (const ListField& field : fields) {
            list->AddColumn(field.key, field.valueKind);
        }
        for (const ListRow& row : rows) {
            auto cells = std::make_unique<CNBRecordListCells>();
            for (size_t at = 0; at < fields.size(); ++at) {
                const std::string text = at < row.texts.size() ? row.texts[at] : "";
                cells->push_back(fields[at].valueKind == 2
                                     ? nb_client_list_test::Text(text.c_str())
                                     : nb_client_list_test::Value(std::atoi(text.c_str())));
            }
            list->AddRow(row.id, row.rowValue, std::move(cells), true, 0, 0);
        }
        m_document->GetCache()->SetListData(kind, std::make_unique<CNBRecordListData>(answer));
        return m_document->GetCache()->GetListData(kind);
    }

    // What a list window's opening does with its control.
    void Attach(CRecordListView& list, int32_t kind) {
        list.SetRecordKind(kind);
        list.SetDocument(m_document.get());
        list.SetListData(m_document->GetCache()->GetListData(kind));
        list.TakeDisplaySettings();
        list.BuildColumns();
    }

private:
    ListProject m_project;
    std::unique_ptr<CDBDoc> m_document;
};

// A list window that counts the selection notices and the view commands.
class NBCountingListWindow : public CRecordToZazizBaseWindow {
public:
    void InitListWindow(CHVDoc&) override {}
    TView* GetView() override { return nullptr; }
    // What OpenListWindow gives a window: its document and kind.
    void UseDocument(CHVDoc& document, int32_t kind) {
        m_pDocument = &document;
        SetRecordKind(kind);
    }
    void OnSelectionChanged() override { ++m_nSelectionNotices; }
    void FillList() override {
        ++m_nFills;
        CRecordToZazizBaseWindow::FillList();
    }
    void OnViewCommand(int32_t code, int32_t value) override {
        m_viewCommands.emplace_back(code, value);
    }

    int m_nSelectionNotices = 0;
    int m_nFills = 0;
    std::vector<std::pair<int32_t, int32_t>> m_viewCommands;
};

}  // namespace nb_list_window_test
