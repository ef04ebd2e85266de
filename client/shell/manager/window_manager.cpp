#include "client/shell/manager/window_manager.h"

#include <algorithm>

#include <QMdiArea>

#include "client/shell/base/app_base.h"
#include "client/shell/bases/frame_host.h"
#include "client/shell/bases/window.h"
#include "client/shell/bases/window_position.h"
#include "client/shell/hv_doc.h"
#include "client/shell/manager/window_factory.h"
#include "common/registry/program_keys.h"
#include "model/items/change_notification.h"
#include "model/reports/data/report_data.h"
#include "model/reports/report.h"
#include "platform/registry/key_store.h"

namespace nb_window_manager {

// The sub-windows in stacking order, bottom first, as guarded pointers so
// that a walk survives a window its visit deleted.
std::vector<QPointer<QMdiSubWindow>> StackingOrder(QMdiArea& area) {
    std::vector<QPointer<QMdiSubWindow>> windows;
    for (QMdiSubWindow* window : area.subWindowList(QMdiArea::StackingOrder)) {
        windows.emplace_back(window);
    }
    return windows;
}

}  // namespace nb_window_manager

using namespace nb_window_manager;

CWindowManager::~CWindowManager() {
    CloseWindows(false);
}

QMdiArea* CWindowManager::GetMdiArea() {
    CNBFrameHost* host = NBGetFrameHost();
    return host != nullptr ? host->GetMdiArea() : nullptr;
}

void CWindowManager::ForEachWindow(const std::function<void(TWindow&)>& visit) {
    QMdiArea* area = GetMdiArea();
    if (area == nullptr) {
        return;
    }
    std::vector<QPointer<QMdiSubWindow>> windows = StackingOrder(*area);
    std::reverse(windows.begin(), windows.end());
    for (const QPointer<QMdiSubWindow>& child : windows) {
        if (auto* window = dynamic_cast<TWindow*>(child.data())) {
            visit(*window);
        }
    }
}

void CWindowManager::ForEachItemWindow(
    const std::function<bool(TWindow&, CNBItemWindow&)>& visit) const {
    for (const QPointer<TWindow>& window : m_windows) {
        auto* item = dynamic_cast<CNBItemWindow*>(window.data());
        if (item != nullptr && !visit(*window, *item)) {
            return;
        }
    }
}

bool CWindowManager::IsLogoffUnderWay() const {
    return NBIsLogoffForced() || (m_pDocument != nullptr && m_pDocument->IsConnectionLost());
}

void CWindowManager::CloseAndDelete(TWindow& window) {
    window.Close();
    // Now rather than from the event loop: an item window leaves the list
    // from its destructor, which must run while the document lives.
    delete &window;
}

bool CWindowManager::CloseAllWindows() {
    const bool logoff = IsLogoffUnderWay();
    return CloseWindows(!logoff, logoff);
}

bool CWindowManager::CloseWindows(bool askToSave, bool keepTyped) {
    QMdiArea* area = GetMdiArea();
    if (area == nullptr || area->subWindowList().isEmpty()) {
        return true;
    }
    // The current child, also while the main window is inactive; hidden
    // list windows alone leave none, and then the top one counts.
    QMdiSubWindow* current = area->currentSubWindow();
    if (current == nullptr) {
        current = area->subWindowList(QMdiArea::StackingOrder).last();
    }
    // Every value goes in one change: each change is a synced file write.
    std::vector<CNBRegNamedValue> values;
    values.push_back({kLastMaximizedValue,
                      CNBRegValue::Binary(std::string(1, current->isMaximized() ? '\1' : '\0'))});
    // No child current while they close: otherwise each close makes the
    // next one current, and every child hears of every change.
    area->setActiveSubWindow(nullptr);
    bool closedAll = true;
    ForEachWindow([&](TWindow& window) {
        if (!closedAll) {
            return;
        }
        if (auto* item = dynamic_cast<CNBItemWindow*>(&window)) {
            if (askToSave && !item->CanClose()) {
                closedAll = false;
                area->setActiveSubWindow(&window);
                return;
            }
            // A window that cannot be saved any more still offers what was
            // typed into it.
            if (keepTyped) {
                item->KeepTypedText(m_pDocument != nullptr && m_pDocument->IsConnectionLost());
            }
            item->ClearModified();
        }
        if (!window.GetPositionValueName().empty()) {
            values.push_back({window.GetPositionValueName(),
                              CNBRegValue::Binary(window.GetWindowPosition().Encode())});
        }
        CloseAndDelete(window);
    });
    // A store that cannot be written keeps the old values.
    CNBKeyStore(GetProgramKey(NBProgram::kClient).m_hive)
        .SetValues(GetProgramKeyPath(NBProgram::kClient), values);
    return closedAll;
}

std::vector<int32_t> CWindowManager::GetOpenListWindowIds() const {
    std::vector<int32_t> ids;
    QMdiArea* area = GetMdiArea();
    if (area == nullptr) {
        return ids;
    }
    for (QMdiSubWindow* child : area->subWindowList(QMdiArea::StackingOrder)) {
        const auto* list = dynamic_cast<const CNBListWindow*>(child);
        if (list != nullptr && list->IsListWindow()) {
            ids.push_back(list->GetWorkspaceValue());
        }
    }
    return ids;
}

void CWindowManager::OnLookupsChanged(int32_t flags) {
    ForEachWindow([this, flags](TWindow& window) {
        if (auto* list = dynamic_cast<CNBListWindow*>(&window)) {
            RefreshListWindow(window, *list, flags);
        } else if (auto* item = dynamic_cast<CNBItemWindow*>(&window)) {
            item->OnLookupsChanged(flags);
        }
    });
    ForEachModalWindow([flags](CNBItemWindow& item) { item.OnLookupsChanged(flags); });
}

void CWindowManager::RefreshListWindow(TWindow& window, CNBListWindow& list, int32_t flags) {
    (void)window;
    list.RefreshDisplay(flags);
}

void CWindowManager::OnChangeNotifications(const CChangeNotificationList& changes) {
    if (changes.GetEntryCount() == 0) {
        return;
    }
    ForEachWindow([&changes](TWindow& window) {
        if (auto* list = dynamic_cast<CNBListWindow*>(&window)) {
            list->ApplyChangeList(changes);
        } else if (auto* item = dynamic_cast<CNBItemWindow*>(&window)) {
            item->OnRecordsChanged(changes);
        }
    });
    ForEachModalWindow([&changes](CNBItemWindow& item) { item.OnRecordsChanged(changes); });
}

void CWindowManager::AddModalWindow(CNBItemWindow* window) {
    if (window != nullptr &&
        std::find(m_modalWindows.begin(), m_modalWindows.end(), window) == m_modalWindows.end()) {
        m_modalWindows.push_back(window);
    }
}

void CWindowManager::RemoveModalWindow(CNBItemWindow* window) {
    m_modalWindows.erase(std::remove(m_modalWindows.begin(), m_modalWindows.end(), window),
                         m_modalWindows.end());
}

void CWindowManager::ForEachModalWindow(const std::function<void(CNBItemWindow&)>& visit) {
    // A window whose loop ends inside the visit leaves the list meanwhile.
    const std::vector<CNBItemWindow*> windows = m_modalWindows;
    for (CNBItemWindow* window : windows) {
        if (std::find(m_modalWindows.begin(), m_modalWindows.end(), window) !=
            m_modalWindows.end()) {
            visit(*window);
        }
    }
}

void CWindowManager::OnListDataReplaced(int32_t kind) {
    ForEachWindow([kind](TWindow& window) {
        if (auto* list = dynamic_cast<CNBListWindow*>(&window)) {
            list->OnListDataReplaced(kind);
        }
    });
}

void CWindowManager::OnDisplaySettingsChanged() {
    ForEachWindow([](TWindow& window) {
        if (dynamic_cast<CNBListWindow*>(&window) != nullptr) {
            window.OnViewCommand(kViewCodeDisplaySettingsChanged, 0);
        }
    });
}

void CWindowManager::OpenReportWindow(std::unique_ptr<CNBReportData> data) {
    if (data == nullptr || m_pDocument == nullptr) {
        return;
    }
    TWindow* window = NBGetWindowFactory().CreateReportWindow(*m_pDocument);
    auto* report = dynamic_cast<CNBReportWindow*>(window);
    if (report == nullptr) {
        delete window;
        return;
    }
    const CReport* definition = data->GetReport();
    const CNBString title = definition != nullptr ? definition->GetTitle() : CNBString();
    report->SetReportData(std::move(data));
    RunReportWindow(window, title.GetText(),
                    (std::string(kReportTitlePrefix) + title.GetText()).c_str());
}

void CWindowManager::OpenPreviewWindow(TWindow* previewWindow, const char* title) {
    if (previewWindow == nullptr) {
        return;
    }
    const std::string caption =
        std::string("Print Preview [") + (title != nullptr ? title : "") + "]";
    RunReportWindow(previewWindow, title, caption.c_str());
}

void CWindowManager::RunReportWindow(TWindow* window, const char* title, const char* caption) {
    auto* report = dynamic_cast<CNBReportWindow*>(window);
    if (report == nullptr || m_pDocument == nullptr) {
        delete window;
        return;
    }
    report->SetUpReport(*m_pDocument, title);
    if (!report->RunReport(caption)) {
        delete window;
        return;
    }
    m_windows.emplace_back(window);
    ActivateWindow(window);
}

void CWindowManager::AddWindow(TWindow* window) {
    if (window == nullptr) {
        return;
    }
    window->PlaceWindow();
    m_windows.emplace_back(window);
    ActivateWindow(window);
}

void CWindowManager::ActivateWindow(TWindow* window) {
    QMdiArea* area = GetMdiArea();
    if (area != nullptr && window != nullptr && area->currentSubWindow() != window) {
        area->setActiveSubWindow(window);
    }
}

void CWindowManager::RemoveWindow(TWindow* window) {
    if (window == nullptr) {
        return;
    }
    const auto found = std::find(m_windows.begin(), m_windows.end(), window);
    if (found != m_windows.end()) {
        m_windows.erase(found);
    }
    // Entries of windows deleted without leaving go with it.
    std::erase_if(m_windows, [](const QPointer<TWindow>& entry) { return entry.isNull(); });
}

TWindow* CWindowManager::FindItemWindow(int32_t kind, int32_t id) const {
    TWindow* found = nullptr;
    ForEachItemWindow([&](TWindow& window, CNBItemWindow& item) {
        if (item.GetRecordKind() == kind && item.IsRecordLoaded() && item.GetRecordId() == id) {
            found = &window;
        }
        return found == nullptr;
    });
    return found;
}

int32_t CWindowManager::CountItemWindows(int32_t kind) const {
    int32_t count = 0;
    ForEachItemWindow([&](TWindow&, CNBItemWindow& item) {
        count += item.GetRecordKind() == kind ? 1 : 0;
        return true;
    });
    return count;
}

void CWindowManager::RefreshSourceCodeTabs() {
    ForEachItemWindow([](TWindow&, CNBItemWindow& item) {
        item.RefreshSourceCodeTab();
        return true;
    });
}

int32_t CWindowManager::CountEditWindows(int32_t kind, int32_t id) const {
    const auto edits = [kind, id](const CNBItemWindow& item) {
        return item.GetRecordKind() == kind && item.GetMode() == kItemModeEdit &&
               item.GetRecordId() == id;
    };
    int32_t count = 0;
    ForEachItemWindow([&](TWindow&, CNBItemWindow& item) {
        count += edits(item) ? 1 : 0;
        return true;
    });
    // A modal edit window is no MDI child but edits the record all the same.
    for (const CNBItemWindow* item : m_modalWindows) {
        count += edits(*item) ? 1 : 0;
    }
    return count;
}
