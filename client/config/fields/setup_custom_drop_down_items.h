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
#include <memory>

#include <QDialog>

#include "client/config/config_dialog.h"
#include "common/nb_string.h"

class CDBDoc;
class CFieldItemNameEditObj;
class CFieldItemNameEditObjList;
class CSetupValuesTemplate;

class CSetupCustomDropDownItems : public QDialog {
    Q_OBJECT

public:
    // Controls: CSetupValuesTemplate's ids.
    static constexpr char kHelpTopic[] = "Configure_values.html";
    static constexpr char kBothNote[] =
        "This is both a parent and a child field in a field relationship.\r\nAssociate new child "
        "items being added with...";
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
    // The buttons, the list box, the introduction and the relationship group.
    std::unique_ptr<CSetupValuesTemplate> m_pSetup;
    CNBString m_strIntro;
    // 0 new items go with every parent value, 1 with none.
    int32_t m_nRelationChoice = 0;
    int32_t m_nKind = 0;
    int32_t m_nMode = kConfigModeView;
    CNBString m_strFieldName;
};
