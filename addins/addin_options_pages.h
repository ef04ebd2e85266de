#pragma once
// The two pages of the add-in options sheet. "Open Workspace" (or "Open
// Solution") chooses what opening one does; "Login" shows the default login
// and lists the associations of the host's workspace type, each edited in
// the association dialog. Both work on the options in place.

#include <cstdint>

#include "addins/addin_options.h"
#include "client/widgets/dialogs/property_sheet.h"

class CCustomListCtrl;
class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;

class CAddInOptsOpenWorkspace : public CNBPropertyPage {
    Q_OBJECT

public:
    enum : int32_t {
        kTemplateId = 107,
        kIdWhenOpened = 1349,
        kIdDoNothing = 1324,
        kIdDefaultLogin = 1325,
        kIdAssociated = 1326,
        kIdFallbackText = 1337,
        kIdFallback = 1327,
    };
    static constexpr char kHelpTopic[] = "Open_workspace.html";

    CAddInOptsOpenWorkspace(CAddInOptions& options, int32_t workspaceType);

    void OnInitDialog() override;
    void DoDataExchange(bool saveAndValidate) override;

    // The chosen radio button (0, 1, 2) and fallback index as the page holds
    // them between exchanges.
    int32_t GetChosenOption() const { return m_nChosen; }
    int32_t GetChosenFallback() const { return m_nFallback; }

private:
    // The fallback is offered only while the associated login is chosen.
    void UpdateEnabling();

    CAddInOptions& m_options;
    int32_t m_nWorkspaceType;
    int32_t m_nChosen = 0;
    int32_t m_nFallback = 0;
    QAbstractButton* m_pRadios[3] = {nullptr, nullptr, nullptr};
    QLabel* m_pFallbackText = nullptr;
    QComboBox* m_pFallback = nullptr;
};

class CAddInOptsLogin : public CNBPropertyPage {
    Q_OBJECT

public:
    enum : int32_t {
        kTemplateId = 1240,
        kIdServer = 1333,
        kIdProject = 1334,
        kIdUserName = 1335,
        kIdPassword = 1336,
        kIdEditDefault = 1328,
        kIdList = 1329,
        kIdAdd = 1330,
        kIdEdit = 1331,
        kIdDelete = 1332,
    };
    static constexpr char kHelpTopic[] = "Login.html";
    // What a set password shows: its length stays unsaid.
    static constexpr char kPasswordMask[] = "********";
    static constexpr int32_t kColumnCount = 4;

    CAddInOptsLogin(CAddInOptions& options, int32_t workspaceType, const char* openPath);

    void OnInitDialog() override;
    void DoDataExchange(bool saveAndValidate) override;

    void ShowDefaultLogin();
    // Rows for the live associations of the page's type; the given one
    // selected and scrolled to.
    void FillList(const CWSSpecificLoginInfo* select);
    void UpdateButtons();
    void OnColumnClick(int32_t column);

    void OnEditDefault();
    void OnAdd();
    void OnEdit();
    void OnDelete();

    int32_t GetSortColumn() const { return m_nSortColumn; }
    int32_t GetSortOrder() const { return m_nSortOrder; }
    CCustomListCtrl* GetList() const { return m_pList; }
    const CNBString& GetOpenPath() const { return m_strOpenPath; }

private:
    // The row order by the sort column and order (letter case counts).
    bool RowLess(const CWSSpecificLoginInfo& a, const CWSSpecificLoginInfo& b) const;
    void SortRows();
    void ScrollToSelection();
    CWSSpecificLoginInfo* SelectedAssociation() const;
    void WriteProfile() const;

    CAddInOptions& m_options;
    int32_t m_nWorkspaceType;
    CNBString m_strOpenPath;
    int32_t m_nSortColumn = 0;
    int32_t m_nSortOrder = 0;
    QLabel* m_pValues[4] = {nullptr, nullptr, nullptr, nullptr};
    QPushButton* m_pEditDefault = nullptr;
    CCustomListCtrl* m_pList = nullptr;
    QPushButton* m_pEdit = nullptr;
    QPushButton* m_pDelete = nullptr;
};
