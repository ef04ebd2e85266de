#pragma once
// List windows of the tests and the gallery: an issue list ('dfct') and a
// test-configuration list ('scfg') over the plain record list control, which
// note the view codes and selection changes they hear. Rows come through
// the document's cache, as a server's answer would put them there.
//
//     nb_list_window_test::NBRegisterTestListWindows();
//     nb_list_window_test::NBSetTestListData(document, kItemKindDefect, [](CNBRecordList& list) {
//         nb_list_window_test::NBFillTestDefectRows(list, 1, 12);
//     });
//     document.GetWindowManager()->CreateListWindow(kItemKindDefect);

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "client/shell/base/template_registry.h"
#include "client/shell/client_cache.h"
#include "client/shell/hv_doc.h"
#include "client/shell/manager/window_factory.h"
#include "client/shell/record_list_data.h"
#include "client/windows/lists/record_list_view.h"
#include "client/windows/lists/record_list_window.h"
#include "messages/lists/record_list_messages.h"
#include "model/fields/column_attribute.h"
#include "model/items/tracked_item.h"
#include "model/reports/record_list.h"
#include "model/users/display_settings.h"

namespace nb_list_window_test {

enum : int32_t {
    kTestDefectListTemplate = 9410,
    kTestSystemListTemplate = 9411,
};

class CTestListView : public CRecordToZazizBaseView {
public:
    CRecordListView* GetListControl() override { return &m_list; }

    CRecordListView m_list;
};

class CTestListWindow : public CRecordToZazizBaseWindow {
public:
    CTestListWindow(int32_t kind, const char* title, int32_t templateId, const char* position)
        : m_nKind(kind), m_pTitle(title) {
        SetViewTemplateId(templateId);
        SetPositionValueName(position);
    }

    void InitListWindow(CHVDoc& document) override {
        SetRecordKind(m_nKind);
        SetBaseTitle(m_pTitle);
        m_view.SetToolTipTexts("Add %DFUS_L%", "View %DFUS_L%", "Edit %DFUS_L%", "Delete %DFUS_L%");
        // Fetched only when the cache holds no list of the kind.
        document.RefreshRecordList(m_nKind, nullptr, false, false);
        OpenListWindow(document);
    }
    TView* GetView() override { return &m_view; }
    void OnViewCommand(int32_t code, int32_t value) override {
        m_codes.push_back(code);
        if (code == kCodeDelete && m_onDelete) {
            m_onDelete();
        }
        CRecordToZazizBaseWindow::OnViewCommand(code, value);
    }
    void OnSelectionChanged() override {
        ++m_nSelectionChanges;
        CRecordToZazizBaseWindow::OnSelectionChanged();
    }

    CTestListView m_view;
    std::vector<int32_t> m_codes;
    int32_t m_nSelectionChanges = 0;
    // What Delete does before the base sees it (a forced logoff, say).
    std::function<void()> m_onDelete;

private:
    int32_t m_nKind;
    const char* m_pTitle;
};

// The two templates and the factory's list creators of both kinds.
inline void NBRegisterTestListWindows() {
    NBRegisterTemplate(kTestDefectListTemplate, NBRecordListViewTemplate("Issues"));
    NBRegisterTemplate(kTestSystemListTemplate, NBRecordListViewTemplate("Test Configurations"));
    NBGetWindowFactory().SetListCreator(kItemKindDefect, [](CHVDoc&) -> TWindow* {
        return new CTestListWindow(kItemKindDefect, "Issues", kTestDefectListTemplate,
                                   "DefectListPos");
    });
    NBGetWindowFactory().SetListCreator(kItemKindSystem, [](CHVDoc&) -> TWindow* {
        return new CTestListWindow(kItemKindSystem, "Test Configurations", kTestSystemListTemplate,
                                   "SystemListPos");
    });
}

// The document's cache takes the rows the fill puts in as the kind's list
// data, as a fetch would (the windows are not told).
inline CNBRecordListData* NBSetTestListData(CHVDoc& document, int32_t kind,
                                            const std::function<void(CNBRecordList&)>& fill) {
    CNBRequestGetRecordListResp answer;
    if (CNBRecordList* list = answer.GetOwnedRecordList(); list != nullptr && fill) {
        fill(*list);
    }
    document.GetCache()->SetListData(kind, std::make_unique<CNBRecordListData>(answer));
    return document.GetCache()->GetListData(kind);
}

// An issue list of the ids first..last: number (field 1), summary (2) and
// priority (5).
inline void NBFillTestDefectRows(CNBRecordList& list, int32_t first, int32_t last) {
    list.SetRecordType(kItemKindDefect);
    // Kind 0: a plain number.
    list.AddColumn(1, 0);
    list.AddColumn(2, kRecordListKindText);
    list.AddColumn(5, NBKindCode("prio"));
    list.ReserveRows(last - first + 1);
    for (int32_t id = first; id <= last; ++id) {
        auto cells = std::make_unique<CNBRecordListCells>();
        cells->push_back(CNBRecordListCell::FromValue(id));
        CNBString summary;
        summary.Format(64, "Row %d of the list", id);
        cells->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>(summary)));
        cells->push_back(CNBRecordListCell::FromValue(id % 3));
        list.AddRow(id, id, std::move(cells), true, 0, 0);
    }
}

// The user's columns of the kind: the fields given, each 90 pixels wide,
// sorted by the first, then the second.
inline void NBSetTestColumns(CUserDisplaySettings& settings, int32_t kind,
                             std::initializer_list<int32_t> fields) {
    CListWindowAttribute* window = settings.GetListWindowAttribute(kind);
    if (window == nullptr) {
        return;
    }
    for (const int32_t field : fields) {
        settings.AddColumnAttribute(kind, std::make_unique<CColumnAttribute>(field, 90));
    }
    auto field = fields.begin();
    window->SetPrimarySortField(fields.size() > 0 ? *field : 1);
    window->SetSecondarySortField(fields.size() > 1 ? *(field + 1) : -1);
}

}  // namespace nb_list_window_test
