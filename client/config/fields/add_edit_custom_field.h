#pragma once
// CAddEditCustomField: one custom field's name, long label, code, type and
// the properties of its type (an edit box's format and size, a date's time,
// a pop-up's items). Add mode makes a new definition the caller takes on
// kIdOk; edit mode changes the caller's definition and puts it back, pop-up
// items included, when the person cancels. It sends nothing. Without an
// exclusive session, or with issue windows open, only the pop-up items can
// change.
//
//     CAddEditCustomField dialog(parent);
//     dialog.Init(kRecordKindDefect, 0, kConfigModeAdd, nullptr, &fieldsDialog, 0);
//     dialog.m_pList = &list;
//     dialog.m_bMayRestructure = exclusive;
//     dialog.m_pHelpTopic = CCustomFieldsDialog::kAddHelpTopic;
//     if (dialog.DoModal() == kIdOk) {
//     list.InsertSortedIfNotNull(dialog.TakeDefinition().release()); }

#include <cstdint>
#include <memory>

#include <QDialog>

#include "client/config/config_dialog.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"

class CCustomFieldsDialog;
class CDBDoc;
class CFieldItemNameEditObjList;
class CNBButton;
class CNBDropdownDataMenu;
class CNBEdit;
class CNBFieldDefinitionEditObj;
class CNBFieldDefinitionListEditObj;
class CNBGroupBox;
class CNBStatic;
class QComboBox;

class CAddEditCustomField : public QDialog {
    Q_OBJECT

public:
    enum : int32_t {
        kIdNameLabel = 1001,
        kIdName = 1002,
        kIdLongLabelLabel = 1003,
        kIdLongLabel = 1004,
        kIdCodeLabel = 1005,
        kIdCodePrefix = 1006,
        kIdCode = 1007,
        kIdCodeSuffix = 1008,
        kIdTypeLabel = 1009,
        kIdType = 1010,
        kIdProperties = 1011,
        kIdFormatLabel = 1012,
        kIdFormat = 1013,
        kIdSizeLabel = 1014,
        kIdSize = 1015,
        kIdIncludeTime = 1016,
        kIdSetupItems = 1017,
    };

    static constexpr char kCaptionAdd[] = "Add Custom Field";
    static constexpr char kCaptionEdit[] = "Edit Custom Field";
    static constexpr char kCaptionView[] = "View Custom Field";
    static constexpr char kOutOfMemory[] =
        "Out of memory. Please free up memory by closing other applications and try again.";
    static constexpr char kInternalError[] =
        "An internal error has occurred, please try again or cancel.";
    static constexpr char kSizeRefused[] =
        "Please enter a number between 1 and 255 in the 'maximum field size' field.";
    static constexpr char kCancelQuestion[] =
        "You have changed this field's properties. Do you still you want to cancel?";
    static constexpr int32_t kMaxSizeDigits = 3;
    // Codes are stored with "Z_" in at most 32 characters.
    static constexpr int32_t kMaxCodeLength = 30;
    static constexpr int16_t kNewFieldMaxSize = 255;

    explicit CAddEditCustomField(QWidget* parent = nullptr);
    ~CAddEditCustomField() override;

    // Add mode makes the new definition (an edit box of strings up to 255);
    // edit and view take the given one. Either way the snapshot is taken.
    void Init(int32_t recordType, int32_t owner, int32_t mode,
              CNBFieldDefinitionEditObj* definition, CCustomFieldsDialog* caller,
              uint8_t allowVersionPopup);
    // kConfigNotShown without the list, or in edit mode without the
    // definition or the document; kIdOk when the definition changed.
    int32_t DoModal();
    // After kIdOk in add mode: the new definition, now the caller's.
    std::unique_ptr<CNBFieldDefinitionEditObj> TakeDefinition();
    CNBFieldDefinitionEditObj* GetDefinition() const { return m_pDefinition; }

    void OnSetupItems();
    void OnTypeChanged();
    void accept() override;
    void reject() override;

    // Set by the caller before DoModal; none is owned.
    CNBFieldDefinitionListEditObj* m_pList = nullptr;
    bool m_bMayRestructure = false;
    // The caller's open issue windows; below 1 none.
    int32_t m_nWindowsOpen = 0;
    const char* m_pHelpTopic = nullptr;
    CDBDoc* m_pDocument = nullptr;
    // Owner high, field id low.
    int32_t m_nFieldKey = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    // Shows, hides and enables the property controls for the kind.
    void ArrangeFor(int16_t kind);
    // The members into the controls, and the controls into the definition.
    void ShowMembers();
    void Gather();
    bool IsChanged() const;
    bool StructureMayChange() const { return m_bMayRestructure && m_nWindowsOpen < 1; }
    int16_t SelectedKind() const;

    CNBReqBuffer m_snapshot;
    CNBString m_strFieldName;
    int32_t m_nRecordType = 0;
    int32_t m_nOwner = 0;
    int32_t m_nMode = kConfigModeAdd;
    CNBString m_strOpeningName;
    CCustomFieldsDialog* m_pCaller = nullptr;
    uint8_t m_nAllowVersionPopup = 0;
    std::unique_ptr<CFieldItemNameEditObjList> m_pWorkingItems;
    // Add mode owns it until TakeDefinition; otherwise the caller's.
    CNBFieldDefinitionEditObj* m_pDefinition = nullptr;
    std::unique_ptr<CNBFieldDefinitionEditObj> m_pOwned;
    bool m_bInitialised = false;

    CNBEdit* m_pName = nullptr;
    CNBEdit* m_pLongLabel = nullptr;
    CNBEdit* m_pCode = nullptr;
    QComboBox* m_pType = nullptr;
    CNBGroupBox* m_pProperties = nullptr;
    CNBStatic* m_pFormatLabel = nullptr;
    CNBDropdownDataMenu* m_pFormat = nullptr;
    CNBStatic* m_pSizeLabel = nullptr;
    CNBEdit* m_pSize = nullptr;
    CNBButton* m_pIncludeTime = nullptr;
    CNBButton* m_pSetupItems = nullptr;
    CNBButton* m_pOk = nullptr;
    CNBButton* m_pCancel = nullptr;
};
