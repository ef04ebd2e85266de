#include "client/windows/items/item_tab_ctrl.h"

#include <QTabBar>

#include "client/shell/base/template_registry.h"

namespace nb_item_tab_ctrl {

// Set on a page once its template's controls are in it.
constexpr char kCreatedProperty[] = "nbPageCreated";

}  // namespace nb_item_tab_ctrl

CNBTabCtrl::CNBTabCtrl(QWidget* parent) : CCustomTabCtrl(parent) {
    // Connected after the base's own handler, so both signals come once the
    // base has swapped the pages.
    connect(GetTabBar(), &QTabBar::currentChanged, this, &CNBTabCtrl::OnCurrentChanged);
}

CNBTabCtrl::~CNBTabCtrl() = default;

bool CNBTabCtrl::CreatePage(QWidget& page, int32_t templateId) {
    if (page.property(nb_item_tab_ctrl::kCreatedProperty).toBool()) {
        return true;
    }
    const CNBTemplate* tmpl = NBFindTemplate(templateId);
    if (tmpl == nullptr || !NBBuildTemplate(*tmpl, page)) {
        return false;
    }
    page.setProperty(nb_item_tab_ctrl::kCreatedProperty, true);
    return true;
}

QWidget* CNBTabCtrl::AddPage(CNBTabCtrl* tabs, int32_t templateId, const char* label,
                             QWidget* page) {
    if (tabs == nullptr) {
        return nullptr;
    }
    const bool first = tabs->GetItemCount() == 0;
    // A page given is built before the base fills it from its members.
    QSize size;
    if (page != nullptr) {
        CreatePage(*page, templateId);
        size = page->size();
    }
    page = tabs->CCustomTabCtrl::AddPage(templateId, label, page);
    if (!size.isValid()) {
        CreatePage(*page, templateId);
        size = page->size();
    }
    // The base placed the page over its whole area; the page keeps its own
    // size instead.
    tabs->m_pageSizes.emplace_back(page, size);
    page->setGeometry(kPageLeft, tabs->GetPageTop(), size.width(), size.height());
    if (first) {
        tabs->m_nLastSel = tabs->GetCurSel();
    }
    return page;
}

void CNBTabCtrl::resizeEvent(QResizeEvent* event) {
    CCustomTabCtrl::resizeEvent(event);
    KeepPageSizes();
}

void CNBTabCtrl::KeepPageSizes() {
    for (const auto& [page, size] : m_pageSizes) {
        if (page) {
            page->setGeometry(kPageLeft, GetPageTop(), size.width(), size.height());
        }
    }
}

void CNBTabCtrl::OnCurrentChanged(int index) {
    const int32_t old = m_nLastSel;
    m_nLastSel = index;
    if (old >= 0 && old != index) {
        emit SelChanging(old);
    }
    emit SelChange(index);
}
