#pragma once
// CSetupItemListDialogBase: the editor of one list of values of an issue
// pop-up field (add, edit, delete with a replacement, reorder, sort) and its
// edit session: DoModal fetches the list (the server locks it), and ends in
// one save when OK changed it, else in one unlock. Values stored while other
// users are logged on cannot be deleted; new ones can.
// CSetupItemListDialog: the standard lists' titles, help topics and the
// field relationship note.
//
//     CSetupItemListDialog dialog(parent);
//     dialog.SetDocument(&document, NBKindCode("prio"));
//     dialog.DoModal();

#include <cstdint>
#include <memory>

#include <QDialog>

#include "client/config/fields/setup_values_template.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"

class CDBDoc;
class CFieldItemNameEditObjList;
class CNBLookup;
class CRecordLock;

class CSetupItemListDialogBase : public QDialog {
    Q_OBJECT

public:
    using Ids = CSetupValuesTemplate;

    static constexpr char kNoListText[] = "Server failed to return list of items to edit.";
    static constexpr char kNotExclusiveText[] =
        "Someone else is currently using the project.\r\nYou will not be able to delete any "
        "items.";
    static constexpr char kNotExclusiveVersionText[] =
        "Someone else is currently using the project.\r\nYou will not be able to delete any "
        "%VERS_LL% names.";
    static constexpr char kIntroStart[] = "Use this dialog to add, edit, delete, or re-order the ";
    static constexpr char kAddPrompt[] = "Enter a unique name for this item.";
    static constexpr char kRulesQuestion[] =
        "This action may result in %DFLP_L% that do not follow the field relationship rules. "
        "Do you wish to continue?";
    // The right that guards the field relationships configuration.
    static constexpr int32_t kRightFieldRelationships = 105;
    static constexpr int32_t kVersionNameLimit = 32;
    static constexpr int32_t kNameLimit = 255;

    explicit CSetupItemListDialogBase(QWidget* parent = nullptr);
    ~CSetupItemListDialogBase() override;

    // Also takes the document's lookup.
    void SetDocument(CDBDoc* document, int32_t listKind);
    // kConfigNotShown without a document, a lookup, a list the dialog
    // opens, or when the server sent a lock or no list.
    int32_t DoModal();

    // The list written anew differs from what the dialog opened with.
    bool IsModified() const;
    const CFieldItemNameEditObjList* GetList() const { return m_pList.get(); }

    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnUp();
    void OnDown();
    void OnSort();
    void accept() override;
    void reject() override;

    virtual void BuildItemCaption(CNBString& caption, bool edit) const = 0;
    virtual void InitTexts() = 0;
    virtual bool CanOpen() const = 0;
    virtual const char* GetHelpTopic() const = 0;
    virtual const char* GetAddHelpTopic() const = 0;
    virtual const char* GetEditHelpTopic() const = 0;
    virtual const char* GetDeleteHelpTopic() const = 0;
    virtual bool IsVersionList() const = 0;

protected:
    // Without a server (tests, benchmarks): the list as the session would
    // have fetched it, sorted, renumbered, its snapshot taken and shown.
    void StartOnList(std::unique_ptr<CFieldItemNameEditObjList> list, bool mayDelete);
    // The dialog modally, once started.
    int32_t RunStarted();
    virtual void OnInitDialog();
    void Refill(int32_t select);
    void UpdateButtons();
    void SwapWithNeighbour(int32_t step);
    // The field the list's values fill; 0 for none.
    int32_t GetFieldNumber() const;

    CSetupValuesTemplate m_setup;
    int32_t m_nListKind = 0;
    CDBDoc* m_pDocument = nullptr;
    CNBLookup* m_pLookup = nullptr;
    bool m_bMayDelete = false;
    std::unique_ptr<CFieldItemNameEditObjList> m_pList;
    std::unique_ptr<CRecordLock> m_pLock;
    CNBReqBuffer m_snapshot;
};

class CSetupItemListDialog : public CSetupItemListDialogBase {
    Q_OBJECT

public:
    static constexpr char kHelpTopic[] = "Configure_values.html";
    static constexpr char kAddHelpTopic[] = "Add_fieldvalue.html";
    static constexpr char kEditHelpTopic[] = "Edit_fieldvalue.html";
    static constexpr char kDeleteHelpTopic[] = "Delete_fieldvalue.html";

    explicit CSetupItemListDialog(QWidget* parent = nullptr);

    void BuildItemCaption(CNBString& caption, bool edit) const override;
    void InitTexts() override;
    bool CanOpen() const override;
    const char* GetHelpTopic() const override { return kHelpTopic; }
    const char* GetAddHelpTopic() const override { return kAddHelpTopic; }
    const char* GetEditHelpTopic() const override { return kEditHelpTopic; }
    const char* GetDeleteHelpTopic() const override { return kDeleteHelpTopic; }
    bool IsVersionList() const override;

    void accept() override;

protected:
    void OnInitDialog() override;

    // 0 "All of the parent menu items", 1 "None of the parent menu items".
    int32_t m_nRelationshipChoice = CValueRelationshipGroup::kChoiceAllParents;
};
