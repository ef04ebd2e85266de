#pragma once
// CCustomFieldsDialog: "Setup Custom Fields", the custom field definitions
// of one record type and owner: add, edit, delete and re-order them, and
// choose how many of the issue custom fields the issue window's main page
// shows. It edits its opener's list in place and sends nothing; the opener
// saves on kIdOk, which it answers only when the list or the display option
// changed, and ends the session otherwise. Without an exclusive session, or
// with issue windows open, only pop-up fields open, for their items.
//
//     CCustomFieldsDialog dialog(parent);
//     dialog.Init(kRecordKindDefect, 0, &document, &list, kConfigModeEdit, exclusive,
//                 windowsOpen, 100, displayOption);
//     if (dialog.DoModal() == kIdOk) { displayOption = dialog.GetDisplayOption(); ... }
//
// The event definitions' custom fields derive from it and override the
// virtuals below (in this order) except IsModified.

#include <cstdint>

#include <QDialog>

#include "client/config/config_dialog.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"

class CCustomFieldsListCtrl;
class CDBDoc;
class CNBButton;
class CNBFieldDefinition;
class CNBFieldDefinitionEditObj;
class CNBFieldDefinitionListEditObj;
class CNBGroupBox;
class CNBLookup;
class CNBStatic;
class QRadioButton;

class CCustomFieldsDialog : public QDialog {
    Q_OBJECT

public:
    enum : int32_t {
        kIdList = 1001,
        kIdAdd = 1002,
        kIdEdit = 1003,
        kIdInactivate = 1004,
        kIdDelete = 1005,
        kIdUp = 1006,
        kIdDown = 1007,
        kIdDisplayGroup = 1008,
        kIdDisplayAll = 1009,
        kIdDisplayFirst = 1010,
        kIdDisplayFirstTwo = 1011,
        kIdIntro = 1012,
    };
    // The display option: none, all on the Custom Fields tab, the first one
    // or the first two on the main page.
    enum : int16_t {
        kDisplayNone = -1,
        kDisplayOnTab = 0,
        kDisplayFirst = 1,
        kDisplayFirstTwo = 2
    };

    static constexpr char kCaption[] = "Setup Custom Fields";
    static constexpr char kHelpTopic[] = "Fields_156.html";
    static constexpr char kAddHelpTopic[] = "Add_custom.html";
    static constexpr char kEditHelpTopic[] = "Edit_custom.html";
    static constexpr char kLimitText[] =
        "custom fields has been reached.  No additional custom\nfields can be added until a "
        "custom field is first deleted.";
    static constexpr char kRelationshipQuestion[] =
        "This action may result in %DFLP_L% that do not follow the field relationship rules. Do "
        "you wish to continue?";
    static constexpr char kDeleteQuestion[] =
        "Deleting this custom field may result in the loss of data.\nAny %DFLS_L% data "
        "associated with this custom field will be discarded.\nDo you wish to continue?";
    static constexpr char kUniqueSuffix[] = ", including event custom fields";

    explicit CCustomFieldsDialog(QWidget* parent = nullptr);
    ~CCustomFieldsDialog() override;

    // Keeps the arguments (the list and document stay the caller's) and
    // takes the snapshot of the list and the display option.
    void Init(int32_t recordType, int32_t owner, CDBDoc* document,
              CNBFieldDefinitionListEditObj* list, int32_t mode, bool mayRestructure,
              bool windowsOpen, int32_t limit, int16_t displayOption);
    // kConfigNotShown without a document or a list; kIdOk only when
    // something changed.
    int32_t DoModal();
    int16_t GetDisplayOption() const { return m_nDisplayOption; }

    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnUp();
    void OnDown();
    void accept() override;
    void reject() override;

    // The format column's text ("Pop-up Menu", "Integer", "Date/Time" ...);
    // empty without a definition.
    static CNBString GetFormatText(const CNBFieldDefinition* definition);
    // The display group and its radios go, the ending buttons move up and
    // the dialog shrinks by the group's height.
    void HideDisplayOptions();
    CCustomFieldsListCtrl* GetListCtrl() const { return m_pFields; }

    virtual void InitColumns();
    virtual void InitDisplayOptions();
    virtual bool IsModified() const;
    // True when the definition's name, long label and code clash with no
    // other field; else false with the text to show.
    virtual bool ValidateField(const CNBFieldDefinitionEditObj* definition, CNBString& error);
    // The list takes the new definition over on true.
    virtual bool AddField(CNBFieldDefinitionEditObj* definition);
    virtual void UpdateButtons();
    virtual bool ConfirmDelete(const CNBFieldDefinitionEditObj* definition);
    virtual void FillList(int32_t select);

protected:
    void showEvent(QShowEvent* event) override;
    void OnInitDialog();
    void WriteState(CNBReqBuffer& buffer) const;
    int32_t CountLiveFields() const;

    CDBDoc* m_pDocument = nullptr;
    CNBLookup* m_pLookup = nullptr;
    int32_t m_nRecordType = 0;
    int32_t m_nOwner = 0;
    int32_t m_nLimit = 0;
    bool m_bMayRestructure = false;
    bool m_bWindowsOpen = false;
    int32_t m_nMode = kConfigModeEdit;
    uint8_t m_nAllowVersionPopup = 0;
    CNBFieldDefinitionListEditObj* m_pList = nullptr;
    CNBReqBuffer m_snapshot;
    int16_t m_nDisplayOption = kDisplayNone;
    bool m_bHasDisplayOption = false;

    CCustomFieldsListCtrl* m_pFields = nullptr;
    CNBButton* m_pAdd = nullptr;
    CNBButton* m_pEdit = nullptr;
    CNBButton* m_pInactivate = nullptr;
    CNBButton* m_pDelete = nullptr;
    CNBButton* m_pUp = nullptr;
    CNBButton* m_pDown = nullptr;
    CNBGroupBox* m_pDisplayGroup = nullptr;
    QRadioButton* m_pDisplayRadios[3] = {};
    CNBStatic* m_pIntro = nullptr;
    CNBButton* m_pOk = nullptr;
    CNBButton* m_pCancel = nullptr;

private:
    void MoveSelected(int32_t step);
    bool m_bInitialised = false;
};
