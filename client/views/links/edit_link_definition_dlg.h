#pragma once
// CEditLinkDefinitionDlg: one link definition, added to the project's list,
// edited in place in it, or viewed (also without a list, from the link
// dialog). The dialog changes the definition in memory only; the
// configuration dialog's caller saves the list.
//
//     CEditLinkDefinitionDlg edit(this);
//     edit.SetData(CEditLinkDefinitionDlg::kModeEdit, &list, index, &document);
//     if (edit.DoModal() == kIdOk) { ... the list holds the change ... }
//
//     CEditLinkDefinitionDlg view(this);       // nothing can be changed
//     view.SetViewData(CEditLinkDefinitionDlg::kModeView, definition, &document);
//     view.DoModal();

#include <cstdint>
#include <memory>

#include <QDialog>

#include "common/req_buffer.h"
#include "common/sorted_list.h"
#include "messages/message_texts.h"

class CDBDoc;
class CLinkDefinition;
class CLinkDefinitionList;
class CNBButton;
class CNBEdit;
class QRadioButton;

class CEditLinkDefinitionDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t { kTemplateId = 511 };
    enum : int32_t { kModeAdd = 0, kModeEdit = 1, kModeView = 2 };
    enum : int32_t {
        kIdName = 1629,
        kIdDescription = 1018,
        kIdHasParent = 1019,
        kIdNoRestriction = 2818,
        kIdParentRestricts = 2344,
        kIdChildRestricts = 2805,
        kIdParentNotClosedWhileChildOpen = 1021,
        kIdChildNotReopenedWhileParentClosed = 1017,
        kIdChildNotClosedWhileParentOpen = 2794,
        kIdParentNotReopenedWhileChildClosed = 2795,
        kIdClosedInOrder = 2814,
        kIdReopenedInInverseOrder = 2815,
    };
    enum : int32_t { kNameBytes = 32, kDescriptionBytes = 255 };

    static constexpr char kCaptionAdd[] = "Add Link Definition";
    static constexpr char kCaptionEdit[] = "Edit Link Definition";
    static constexpr char kCaptionView[] = "View Link Definition";
    static constexpr char kHelpEdit[] = "EditLinkDefine.html";
    static constexpr char kHelpAdd[] = "AddLinkDefine.html";
    static constexpr char kNoDefinition[] =
        "The link definition you are trying to configure was not retrieved or created";
    static constexpr const char* kParentRuleMissing =
        nb_link_texts::kParentRestrictsNeedsRestriction;
    static constexpr const char* kChildRuleMissing = nb_link_texts::kChildRestrictsNeedsRestriction;
    static constexpr char kNameMissing[] = "The link definition must have a name.";
    static constexpr char kNameNotUnique[] = "The name of the link definition is not unique.";
    static constexpr char kChangesQuestion[] =
        "Changes have been made.\r\nDo you want the changes to be saved?";

    explicit CEditLinkDefinitionDlg(QWidget* parent = nullptr);
    ~CEditLinkDefinitionDlg() override;

    // Mode 0 makes a new definition (the dialog's until OK puts it at the
    // end of the list); otherwise the list's definition at the 1-based index
    // is edited or viewed. Before DoModal.
    void SetData(int32_t mode, CLinkDefinitionList* list, ArrayIndexT index, CDBDoc* document);
    // The definition itself, with no list: no name check, no Cancel compare.
    void SetViewData(int32_t mode, CLinkDefinition* definition, CDBDoc* document);

    // kIdOk or kIdCancel; without a definition an error box and kIdCancel.
    int32_t DoModal();

    // OK and Cancel as the buttons, Enter and Escape run them.
    void accept() override;
    void reject() override;

    int32_t GetMode() const { return m_nMode; }
    // Null once a definition the dialog made was dropped.
    CLinkDefinition* GetDefinition() const { return m_pDefinition; }
    const char* GetHelpTopic() const { return m_nMode == kModeAdd ? kHelpAdd : kHelpEdit; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct RuleBox;

    void OnInitDialog();
    void LoadControls();
    void OnHasParent();
    void OnRestriction();
    // Enables and clears the parent and child rules for the chosen radio.
    void ApplyRestriction(int32_t radioId);
    void SetOrderLabels(bool hasParent);
    void SaveToDefinition();
    // The refusals of OK that come before anything is stored.
    bool CheckRestrictions();
    void ShowError(const char* text) const;
    CNBButton* RuleCheck(int32_t id) const;

    int32_t m_nMode = kModeEdit;
    CLinkDefinition* m_pDefinition = nullptr;
    std::unique_ptr<CLinkDefinition> m_pNewDefinition;
    CLinkDefinitionList* m_pList = nullptr;
    CDBDoc* m_pDocument = nullptr;
    CNBReqBuffer m_snapshot;
    bool m_bHasSnapshot = false;
    bool m_bInitialised = false;

    CNBEdit* m_pName = nullptr;
    CNBEdit* m_pDescription = nullptr;
    CNBButton* m_pHasParent = nullptr;
    QRadioButton* m_pNoRestriction = nullptr;
    QRadioButton* m_pParentRestricts = nullptr;
    QRadioButton* m_pChildRestricts = nullptr;
    CNBButton* m_pRules[6] = {};
    CNBButton* m_pOk = nullptr;
    CNBButton* m_pCancel = nullptr;
};
