#pragma once
// CSetupCustomDropDownItems: the pop-up menu items of one custom pop-up
// field: add, edit, delete with a replacement for the records that use a
// value, re-order and sort, and which parent values new items go with when
// the field is a child in a field relationship. It edits the caller's list
// in place and sends nothing; the caller keeps the list on kIdOk and saves
// it with the custom field definitions, or throws its copy away.
//
//     CSetupCustomDropDownItems dialog(parent);
//     dialog.Init(kConfigModeEdit, NBKindCode("zddc"), name);
//     dialog.m_pList = &values;
//     dialog.m_bMayRestructure = exclusive;
//     dialog.m_nWindowsOpen = openIssueWindows;
//     dialog.m_pDocument = &document;
//     dialog.m_nFieldKey = key;
//     if (dialog.DoModal() == kIdOk) { ... copy the values back ... }

#include <cstdint>

#include <QDialog>

#include "client/config/config_dialog.h"
#include "common/nb_string.h"

class CDBDoc;
class CFieldItemNameEditObj;
class CFieldItemNameEditObjList;
class CNBButton;
class CCustomListCtrl;
class CNBStatic;

class CSetupCustomDropDownItems : public QDialog {
    Q_OBJECT

public:
    // Control ids in template order.
    enum : int32_t {
        kIdIntro = 1001,
        kIdList = 1002,
        kIdAdd = 1003,
        kIdEdit = 1004,
        kIdDelete = 1005,
        kIdUp = 1006,
        kIdDown = 1007,
        kIdSort = 1008,
        kIdRelationGroup = 1009,
        kIdChildNote = 1010,
        kIdParentNote = 1011,
        kIdAllParents = 1012,
        kIdNoParents = 1013,
    };
    // The relationship choice: new items go with every parent value, or
    // with none.
    enum : int32_t { kAllParentItems = 0, kNoParentItems = 1 };

    static constexpr char kHelpTopic[] = "Configure_values.html";
    static constexpr char kCancelQuestion[] =
        "You have made changes to the pop-up menu items, do you really want to cancel?";

    explicit CSetupCustomDropDownItems(QWidget* parent = nullptr);
    ~CSetupCustomDropDownItems() override;

    // The mode (kConfigModeAdd, Edit or View), the dialog code ('zddc' for
    // an issue custom field, 'eddi' for an event's, anything else from the
    // field's properties) and the field's name (null reads as empty).
    void Init(int32_t mode, int32_t kind, const char* fieldName);
    // kConfigNotShown without a list, or with a field key but no document;
    // kIdOk when the list (and its association flag) may have changed.
    int32_t DoModal();

    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnUp();
    void OnDown();
    void OnSort();
    void accept() override;
    void reject() override;

    bool IsModified() const { return m_bModified; }
    int32_t GetMode() const { return m_nMode; }
    int32_t GetKind() const { return m_nKind; }
    const CNBString& GetFieldName() const { return m_strFieldName; }

    // Set by the caller before DoModal. The list stays the caller's.
    CFieldItemNameEditObjList* m_pList = nullptr;
    // The session is exclusive: stored items may be deleted.
    bool m_bMayRestructure = false;
    // The user's open issue windows; with any open stored items stay.
    int32_t m_nWindowsOpen = 0;
    // May be absent (a new field in the properties dialog).
    CDBDoc* m_pDocument = nullptr;
    // Owning record id high, field id low; 0 when the caller has none.
    int32_t m_nFieldKey = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    void SetUpRelationship();
    void StoreRelationship();
    // Refills from the list sorted by order, selecting the row (-1 none).
    void FillList(int32_t select);
    void SelectRow(int32_t row);
    void UpdateButtons();
    CFieldItemNameEditObj* ItemAt(int32_t row) const;
    void MoveSelected(int32_t step);
    bool IsViewMode() const;
    // Stored items may go only in an exclusive session without open issue
    // windows; new ones always.
    bool MayDeleteStored() const;

    bool m_bModified = false;
    bool m_bInitialised = false;
    CNBButton* m_pSort = nullptr;
    CNBButton* m_pEdit = nullptr;
    CNBButton* m_pUp = nullptr;
    CNBButton* m_pDown = nullptr;
    CNBButton* m_pDelete = nullptr;
    CNBButton* m_pAdd = nullptr;
    CNBButton* m_pOk = nullptr;
    CNBButton* m_pCancel = nullptr;
    CCustomListCtrl* m_pListBox = nullptr;
    CNBStatic* m_pIntro = nullptr;
    CNBString m_strIntro;
    int32_t m_nRelationChoice = kAllParentItems;
    int32_t m_nKind = 0;
    int32_t m_nMode = kConfigModeView;
    CNBString m_strFieldName;
};
