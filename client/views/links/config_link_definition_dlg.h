#pragma once
// CConfigLinkDefinitionDlg: "Configure Link Definitions", the project's
// whole list of link definitions, fetched for editing by the document. With
// other users logged on the list is restricted: definitions may be added and
// re-ordered, and only those added since the dialog opened may be edited,
// deleted or inactivated. The dialog changes the list in place and ends
// with OK only when it differs from the list it opened with; the document
// saves it then, and gives the edit back otherwise.
//
//     CConfigLinkDefinitionDlg dialog(parent);
//     dialog.SetData(&document, canEdit ? CConfigLinkDefinitionDlg::kModeFull
//                                       : CConfigLinkDefinitionDlg::kModeRestricted, &list);
//     if (dialog.DoModal() == kIdOk) { ... save the list ... }

#include <cstdint>

#include <QDialog>

#include "common/nb_string.h"
#include "common/req_buffer.h"

class CDBDoc;
class CLinkDefinitionList;
class CLinkDefinitionListCtrl;
class CNBButton;

class CConfigLinkDefinitionDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t { kTemplateId = 510 };
    enum : int32_t { kModeRestricted = 0, kModeFull = 1, kModeView = 2 };
    enum : int32_t {
        kIdList = 1002,
        kIdAdd = 1004,
        kIdEdit = 1435,
        kIdDelete = 1436,
        kIdActivate = 1437,
        kIdMoveUp = 2688,
        kIdMoveDown = 2689,
    };

    static constexpr char kCaption[] = "Configure Link Definitions";
    static constexpr char kHelpTopic[] = "ConfigureLinkDef.html";
    static constexpr char kDeleteQuestion[] =
        "Are you sure you want to delete the link definition?  There is no undo available.";
    static constexpr char kChangesQuestion[] =
        "Changes have been made.\r\nDo you want the changes to be saved?";

    explicit CConfigLinkDefinitionDlg(QWidget* parent = nullptr);
    ~CConfigLinkDefinitionDlg() override;

    // Before DoModal: outside the view mode the list's bytes are kept to
    // compare with and to go back to.
    void SetData(CDBDoc* document, int32_t mode, CLinkDefinitionList* list);
    // kIdOk when the list was changed and should be saved; kIdCancel at
    // once when the document has no lookup.
    int32_t DoModal();

    void OnAdd();
    // The selected definition, editable or only to be viewed.
    void OnEdit();
    void OnDelete();
    void OnActivate();
    void OnMoveUp();
    void OnMoveDown();
    void accept() override;
    void reject() override;

    int32_t GetMode() const { return m_nMode; }
    const CNBString& GetHelpTopicName() const { return m_strHelpTopic; }
    CLinkDefinitionListCtrl* GetListCtrl() const { return m_pDefinitions; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    void UpdateButtons();
    bool IsChanged() const;

    int32_t m_nMode = kModeFull;
    CLinkDefinitionList* m_pList = nullptr;
    CDBDoc* m_pDocument = nullptr;
    CNBReqBuffer m_snapshot;
    CNBString m_strHelpTopic;
    bool m_bInitialised = false;

    CLinkDefinitionListCtrl* m_pDefinitions = nullptr;
    CNBButton* m_pAdd = nullptr;
    CNBButton* m_pEdit = nullptr;
    CNBButton* m_pDelete = nullptr;
    CNBButton* m_pActivate = nullptr;
    CNBButton* m_pMoveUp = nullptr;
    CNBButton* m_pMoveDown = nullptr;
    CNBButton* m_pOk = nullptr;
    CNBButton* m_pCancel = nullptr;
};
