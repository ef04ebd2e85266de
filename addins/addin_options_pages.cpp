#include "addins/addin_options_pages.h"

#include <algorithm>
#include <cstring>

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QRadioButton>

#include "addins/addin_assoc_dialog.h"
#include "client/shell/base/app_base.h"
#include "client/widgets/control_text.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"

namespace nb_addin_options_pages {

constexpr QSize kAddInPageSize(265, 190);

// The profile's values of the login page, directly under the profile key.
constexpr char kSortColumnValue[] = "OverrideColumnToSort";
constexpr char kSortOrderValue[] = "OverrideColumnSortOrder";
constexpr const char* kWidthValues[CAddInOptsLogin::kColumnCount] = {
    "WSColumnWidth", "ServerColumnWidth", "DBColumnWidth", "UserNameColumnWidth"};
// A width that fits the header text.
constexpr int32_t kWidthFitsHeader = -2;

bool IsSolution(int32_t workspaceType) {
    return workspaceType == kWSTypeDotNet;
}

const char* PickText(int32_t workspaceType, const char* workspace, const char* solution) {
    return IsSolution(workspaceType) ? solution : workspace;
}

int32_t ProfileInt(const char* name, int32_t defaultValue) {
    return NBGetAppBase() != nullptr ? NBGetAddInProfileInt("", name, defaultValue) : defaultValue;
}

// Byte order, as strcmp: letter case counts.
int CompareBytes(const CNBString& a, const CNBString& b) {
    return std::strcmp(a.GetText(), b.GetText());
}

}  // namespace nb_addin_options_pages

using namespace nb_addin_options_pages;

// ---- CAddInOptsOpenWorkspace ----------------------------------------------------

CAddInOptsOpenWorkspace::CAddInOptsOpenWorkspace(CAddInOptions& options, int32_t workspaceType)
    : CNBPropertyPage(kTemplateId, PickText(workspaceType, "Open Workspace", "Open Solution"),
                      kAddInPageSize, kHelpTopic),
      m_options(options),
      m_nWorkspaceType(workspaceType) {}

void CAddInOptsOpenWorkspace::OnInitDialog() {
    CNBTemplatePlacer t(*this);
    t.Label(kIdWhenOpened,
            PickText(m_nWorkspaceType, "When a workspace is opened:", "When a solution is opened:"),
            QRect(7, 7, 251, 8));
    auto* group = new QButtonGroup(this);
    const char* radioTexts[3] = {
        "Do nothing (leave the Nimbra connection as is)",
        "Always login to the default Nimbra project",
        PickText(m_nWorkspaceType, "Login to the Nimbra project associated with this workspace",
                 "Login to the Nimbra project associated with this solution")};
    const int32_t radioIds[3] = {kIdDoNothing, kIdDefaultLogin, kIdAssociated};
    for (int32_t i = 0; i < 3; ++i) {
        auto* radio = t.Place(new QRadioButton(NBToQString(radioTexts[i]), this), radioIds[i],
                              QRect(14, 21 + 14 * i, 244, 10));
        group->addButton(radio, i);
        m_pRadios[i] = radio;
        connect(radio, &QRadioButton::clicked, this, [this] { UpdateEnabling(); });
    }
    m_pFallbackText =
        t.Label(kIdFallbackText,
                PickText(m_nWorkspaceType,
                         "If no Nimbra project is associated with the workspace opened...",
                         "If no Nimbra project is associated with the solution opened..."),
                QRect(26, 66, 232, 8));
    m_pFallback = t.Place(new QComboBox(this), kIdFallback, QRect(26, 78, 160, 12));
    m_pFallback->resize(m_pFallback->width(), m_pFallback->sizeHint().height());
    for (const char* item :
         {"Do nothing", "Log into the default Nimbra project", "Disconnect from Nimbra"}) {
        m_pFallback->addItem(NBToQString(item));
    }
}

void CAddInOptsOpenWorkspace::DoDataExchange(bool saveAndValidate) {
    if (saveAndValidate) {
        // A control left without a choice hands back what it was given.
        for (int32_t i = 0; i < 3; ++i) {
            if (m_pRadios[i]->isChecked()) {
                m_nChosen = i;
            }
        }
        if (m_pFallback->currentIndex() >= 0) {
            m_nFallback = m_pFallback->currentIndex();
        }
        m_options.m_nWSOpenedOption = m_nChosen;
        m_options.m_nNoWSOption = m_nFallback;
        return;
    }
    m_nChosen = m_options.m_nWSOpenedOption;
    m_nFallback = m_options.m_nNoWSOption;
    for (int32_t i = 0; i < 3; ++i) {
        m_pRadios[i]->setChecked(i == m_nChosen);
    }
    m_pFallback->setCurrentIndex(m_nFallback >= 0 && m_nFallback < 3 ? m_nFallback : -1);
    UpdateEnabling();
}

void CAddInOptsOpenWorkspace::UpdateEnabling() {
    const bool associated = m_pRadios[2]->isChecked();
    m_pFallbackText->setEnabled(associated);
    m_pFallback->setEnabled(associated);
}

// ---- CAddInOptsLogin ------------------------------------------------------------

CAddInOptsLogin::CAddInOptsLogin(CAddInOptions& options, int32_t workspaceType,
                                 const char* openPath)
    : CNBPropertyPage(kTemplateId, "Login", kAddInPageSize, kHelpTopic),
      m_options(options),
      m_nWorkspaceType(workspaceType),
      m_strOpenPath(openPath != nullptr ? openPath : "") {
    m_nSortColumn = ProfileInt(kSortColumnValue, 0);
    m_nSortOrder = ProfileInt(kSortOrderValue, 0);
    // A damaged profile value sorts as a new page would.
    if (m_nSortColumn < 0 || m_nSortColumn >= kColumnCount) {
        m_nSortColumn = 0;
    }
    if (m_nSortOrder != 1) {
        m_nSortOrder = 0;
    }
}

void CAddInOptsLogin::OnInitDialog() {
    CNBTemplatePlacer t(*this);
    t.Place(new QGroupBox(QStringLiteral("Default Nimbra Login"), this), 0, QRect(7, 7, 251, 74));
    const char* labels[4] = {"Server:", "Project:", "Username:", "Password:"};
    const int32_t ids[4] = {kIdServer, kIdProject, kIdUserName, kIdPassword};
    for (int32_t i = 0; i < 4; ++i) {
        t.Label(0, labels[i], QRect(15, 20 + 13 * i, 42, 8));
        m_pValues[i] = t.Label(ids[i], "", QRect(60, 20 + 13 * i, 140, 8));
    }
    m_pEditDefault = t.Button(kIdEditDefault, "Edit", QRect(206, 61, 44, 14));
    t.Place(new QGroupBox(QStringLiteral("Associate Nimbra"), this), 0, QRect(7, 86, 251, 97));
    m_pList = t.Place(new CCustomListCtrl(this), kIdList, QRect(15, 99, 235, 58));
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* add = t.Button(kIdAdd, "Add", QRect(108, 162, 44, 14));
    m_pEdit = t.Button(kIdEdit, "Edit", QRect(157, 162, 44, 14));
    m_pDelete = t.Button(kIdDelete, "Delete", QRect(206, 162, 44, 14));

    ShowDefaultLogin();
    const char* headings[kColumnCount] = {PickText(m_nWorkspaceType, "Workspace", "Solution"),
                                          "Server", "Project", "Username"};
    for (int32_t i = 0; i < kColumnCount; ++i) {
        m_pList->InsertColumn(i, headings[i]);
    }
    m_pList->Header().m_nSortColumn = static_cast<int16_t>(m_nSortColumn);
    int32_t used = 0;
    for (int32_t i = 0; i < kColumnCount; ++i) {
        int32_t width = ProfileInt(kWidthValues[i], kWidthFitsHeader);
        if (width < 0) {
            width = m_pList->GetStringWidth(m_pList->Header().ItemText(i)) + 12;
            // The last column fitted to its header takes the room left.
            if (i == kColumnCount - 1) {
                width = std::max(width, m_pList->maximumViewportSize().width() - used);
            }
        }
        m_pList->SetColumnWidth(i, width);
        used += width;
    }
    m_pList->SubclassHeader();
    FillList(nullptr);
    UpdateButtons();

    connect(m_pEditDefault, &QPushButton::clicked, this, [this] { OnEditDefault(); });
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_pEdit, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(m_pDelete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_pList, &QAbstractItemView::doubleClicked, this, [this] { OnEdit(); });
    connect(&m_pList->Header(), &QHeaderView::sectionClicked, this,
            [this](int column) { OnColumnClick(column); });
    connect(m_pList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateButtons(); });
    connect(&m_pList->Model(), &QAbstractItemModel::rowsRemoved, this, [this] { UpdateButtons(); });
    connect(&m_pList->Model(), &QAbstractItemModel::modelReset, this, [this] { UpdateButtons(); });
}

void CAddInOptsLogin::DoDataExchange(bool saveAndValidate) {
    if (saveAndValidate && NBGetAppBase() != nullptr) {
        WriteProfile();
    }
}

void CAddInOptsLogin::WriteProfile() const {
    NBWriteAddInProfileInt("", kSortColumnValue, m_nSortColumn);
    NBWriteAddInProfileInt("", kSortOrderValue, m_nSortOrder);
    for (int32_t i = 0; i < kColumnCount; ++i) {
        NBWriteAddInProfileInt("", kWidthValues[i], m_pList->GetColumnWidth(i));
    }
}

void CAddInOptsLogin::ShowDefaultLogin() {
    const CLoginInfo& login = m_options.m_defaultLogin;
    m_pValues[0]->setText(NBToQString(login.m_strServerName));
    m_pValues[1]->setText(NBToQString(login.m_strProjectName));
    m_pValues[2]->setText(NBToQString(login.m_strUserName));
    m_pValues[3]->setText(login.m_strPassword.IsEmpty() ? QString()
                                                        : QString::fromLatin1(kPasswordMask));
}

void CAddInOptsLogin::FillList(const CWSSpecificLoginInfo* select) {
    std::vector<CNBListRowModel::Row> rows;
    const CWSLoginInfoList& list = m_options.m_associations;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        const CWSSpecificLoginInfo* entry = list.GetAt(i);
        if (entry == nullptr || entry->IsDeleted() || entry->m_nWorkspaceType != m_nWorkspaceType) {
            continue;
        }
        CNBListRowModel::Row row;
        row.data = reinterpret_cast<ListValue>(entry);
        row.cells = {
            NBToQString(entry->SavesFullPath() ? entry->m_strLocation : entry->GetFileName()),
            NBToQString(entry->m_strServerName), NBToQString(entry->m_strProjectName),
            NBToQString(entry->m_strUserName)};
        rows.push_back(std::move(row));
    }
    m_pList->Model().AssignRows(std::move(rows));
    SortRows();
    if (select != nullptr) {
        m_pList->SelectItemByData(reinterpret_cast<ListValue>(select));
        ScrollToSelection();
    }
}

bool CAddInOptsLogin::RowLess(const CWSSpecificLoginInfo& a, const CWSSpecificLoginInfo& b) const {
    int result = 0;
    switch (m_nSortColumn) {
        case 0:
            if (a.SavesFullPath() != b.SavesFullPath()) {
                result = a.SavesFullPath() ? 1 : -1;
            } else if (a.SavesFullPath()) {
                result = CompareBytes(a.m_strLocation, b.m_strLocation);
            } else {
                result = CompareBytes(a.GetFileName(), b.GetFileName());
            }
            break;
        case 1:
            result = CompareBytes(a.m_strServerName, b.m_strServerName);
            break;
        case 2:
            result = CompareBytes(a.m_strProjectName, b.m_strProjectName);
            break;
        default:
            result = CompareBytes(a.m_strUserName, b.m_strUserName);
            break;
    }
    return m_nSortOrder == 1 ? result > 0 : result < 0;
}

void CAddInOptsLogin::SortRows() {
    const CNBListRowModel& model = m_pList->Model();
    m_pList->SortItemsStable([this, &model](int32_t a, int32_t b) {
        return RowLess(*reinterpret_cast<const CWSSpecificLoginInfo*>(model.RowData(a)),
                       *reinterpret_cast<const CWSSpecificLoginInfo*>(model.RowData(b)));
    });
}

void CAddInOptsLogin::ScrollToSelection() {
    const int32_t row = m_pList->GetSelectedIndex();
    if (row >= 0) {
        m_pList->scrollTo(m_pList->Model().index(row, 0));
    }
}

void CAddInOptsLogin::OnColumnClick(int32_t column) {
    if (column < 0 || column >= kColumnCount) {
        return;
    }
    if (column == m_nSortColumn) {
        m_nSortOrder = m_nSortOrder == 0 ? 1 : 0;
    } else {
        m_nSortColumn = column;
        m_nSortOrder = 0;
        m_pList->Header().m_nSortColumn = static_cast<int16_t>(column);
        m_pList->Header().viewport()->update();
    }
    SortRows();
    ScrollToSelection();
}

CWSSpecificLoginInfo* CAddInOptsLogin::SelectedAssociation() const {
    const int32_t row = m_pList->GetSelectedIndex();
    return row >= 0 ? reinterpret_cast<CWSSpecificLoginInfo*>(m_pList->GetItemData(row)) : nullptr;
}

void CAddInOptsLogin::UpdateButtons() {
    if (m_pList == nullptr) {
        return;
    }
    const bool selected = m_pList->GetSelectedIndex() >= 0;
    m_pEdit->setEnabled(selected);
    m_pDelete->setEnabled(selected);
}

void CAddInOptsLogin::OnEditDefault() {
    CAddInOptionsAssocWS dialog(&m_options.m_defaultLogin, m_strOpenPath.GetText(),
                                m_nWorkspaceType, &m_options.m_associations, this);
    if (dialog.DoModal() == kIdOk) {
        ShowDefaultLogin();
    }
}

void CAddInOptsLogin::OnAdd() {
    auto entry = std::make_unique<CWSSpecificLoginInfo>(m_nWorkspaceType);
    CAddInOptionsAssocWS dialog(entry.get(), m_strOpenPath.GetText(), m_nWorkspaceType,
                                &m_options.m_associations, this);
    if (dialog.DoModal() != kIdOk) {
        return;
    }
    const CWSSpecificLoginInfo* added = entry.get();
    if (m_options.m_associations.Append(std::move(entry))) {
        FillList(added);
    }
    UpdateButtons();
}

void CAddInOptsLogin::OnEdit() {
    CWSSpecificLoginInfo* entry = SelectedAssociation();
    if (entry == nullptr) {
        return;
    }
    CAddInOptionsAssocWS dialog(entry, m_strOpenPath.GetText(), entry->m_nWorkspaceType,
                                &m_options.m_associations, this);
    if (dialog.DoModal() == kIdOk) {
        FillList(entry);
        UpdateButtons();
    }
}

void CAddInOptsLogin::OnDelete() {
    CWSSpecificLoginInfo* entry = SelectedAssociation();
    if (entry == nullptr) {
        return;
    }
    const int32_t row = m_pList->GetSelectedIndex();
    m_pList->DeleteItem(row);
    // Only a stored association leaves something to remove at the save.
    if (entry->m_nNumber == 0) {
        m_options.m_associations.Delete(entry);
    } else {
        entry->m_bDeleted = 1;
    }
    UpdateButtons();
}
