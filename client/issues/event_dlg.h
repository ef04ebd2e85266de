#pragma once
// CAddEditEventDlg: the modal "Event" dialog (template 448) in which a user
// enters, edits or looks at one workflow event of an issue. Which fields it
// shows, and whether they can be changed, follow the event's definition,
// the event's field definitions and the user's field security. It edits the
// event it is given in place and sends nothing itself.
//
//     CDefectEventDlg dialog(this);
//     dialog.Setup(document, kEventDlgAdd, workflow, link, event.get(), false, nullptr,
//                  issue, nullptr);
//     if (NBRunModal(dialog) == kIdOk) issue->AddEvent(std::move(event), true, workflow);
//
// Rows: 1 entered by / date; 2 assigned to / time spent; 3 resulting state /
// release version; 4 notes; 5 the custom-fields and attachments tabs; 6 the
// warning line; 7 OK and Cancel. ArrangeRows closes the rows the event does
// not use.

#include <cstdint>
#include <memory>
#include <vector>

#include <QDialog>

#include "client/widgets/layout/dialog_layout.h"
#include "client/windows/items/custom_field_tab.h"
#include "common/nb_string.h"
#include "model/items/electronic_signature.h"

class CCustomTabCtrl;
class CCustomValueList;
class CDBDoc;
class CDefect;
class CDefectEvent;
class CDefectEventList;
class CEventDefinition;
class CFieldSecurityList;
class CFileAttachmentsTab;
class CHVCustDateTimeCtrl;
class CMultiUserComboBox;
class CNBButton;
class CNBDropdownData;
class CNBDropdownDataMenu;
class CNBEdit;
class CNBFieldDefinition;
class CNBFieldDefinitionList;
class CNBSpellEdit;
class CNBWarnStatic;
class CParentFieldValuesList;
class CRelationalFieldRecord;
class CWorkflow;
class QComboBox;
class QLabel;
class QPushButton;

// Modes of the dialog.
enum : int16_t {
    kEventDlgAdd = 0,
    kEventDlgEdit = 1,
    kEventDlgView = 2,
};

// Template 448 and its controls.
enum : int32_t {
    kEventDlgTemplate = 448,
    kIdEventEnteredByLabel = 2743,
    kIdEventEnteredBy = 1022,
    kIdEventDateLabel = 2744,
    kIdEventDate = 2745,
    kIdEventAssignedLabel = 2746,
    kIdEventAssigned = 1435,
    kIdEventTimeLabel = 2747,
    kIdEventTime = 1629,
    kIdEventHours = 2750,
    kIdEventStateLabel = 2748,
    kIdEventState = 1023,
    kIdEventVersionLabel = 2762,
    kIdEventVersionCombo = 1024,
    kIdEventVersionList = 1025,
    kIdEventNotesLabel = 2749,
    kIdEventNotes = 1018,
    kIdEventTabs = 2275,
    kIdEventWarning = 2846,
    kIdEventOk = 1,
    kIdEventCancel = 2,
    kEventCustomFieldsTemplate = 450,
};

// The basic event fields' numbers (the low half of a field key).
enum : int32_t {
    kEventDlgFieldUser = 1,
    kEventDlgFieldDate = 2,
    kEventDlgFieldNotes = 3,
    kEventDlgFieldHours = 4,
    kEventDlgFieldState = 5,
    kEventDlgFieldAssigned = 6,
    kEventDlgFieldVersion = 7,
};

constexpr char kEventDlgHelpTopic[] = "Manage_workflow.html";
constexpr char kEventDlgStatesRemoved[] =
    "One or more resulting states were removed because of link definition conflicts.";
constexpr char kEventDlgInvalidCustom[] = "One or more custom fields are invalid.\n     ";
constexpr char kEventDlgRequired[] = "The following field(s) are required:\n     ";
constexpr double kEventDlgMaxHours = 2147483647.99;

// The time-spent text as the dialog stores it: the whole part, then the
// fraction from the first "."; a leading "-" is the sign. -1 (not set) for
// an empty text or a result below 0.
double NBReadTimeSpent(const char* text);

class CAddEditEventDlg;

// The dialog's custom-fields page. The person's choice in one of its
// pop-ups goes to the dialog, whose relationships refill the children.
class CEventCustomFieldTab : public CCustomFieldEditViewTab {
    Q_OBJECT

public:
    explicit CEventCustomFieldTab(CAddEditEventDlg* owner, QWidget* parent = nullptr);
    // The page's pop-ups that report a choice.
    static constexpr int32_t kLastFieldControlId = 34180;

    CAddEditEventDlg* GetOwner() const { return m_pOwner; }
    // After CreateFieldControls.
    void ConnectFieldChanges();
    // The choice in the pop-up of that control id (34080 and on) goes to
    // the dialog with the control's field definition.
    void OnFieldSelChange(int32_t controlId);

private:
    CAddEditEventDlg* m_pOwner;
};

class CAddEditEventDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAddEditEventDlg(QWidget* parent = nullptr);
    ~CAddEditEventDlg() override;

    // Before the dialog runs; see the head comment. The event is not owned.
    void Setup(CDBDoc* document, int16_t mode, const CWorkflow* workflow, int32_t linkRestriction,
               CDefectEvent* event, bool readOnly, const CDefectEventList* issueEvents,
               CDefect* issue, const CParentFieldValuesList* parentValues);
    // Shown when the event has no notes.
    void SetPresetNotes(const char* text) { m_strPresetNotes.Assign(text); }

    // Reads the controls into the event.
    virtual void SaveToEvent();
    // Checks the event; shows the first failure and answers false.
    virtual bool ValidateEvent();
    // Builds the controls from the event (Setup first).
    virtual bool OnInitDialog();
    // OK: read back, check, sign; stays open on a failure.
    virtual void OnOK();
    // The rows the event does not use close up; the dialog shrinks.
    void ArrangeRows();

    int16_t GetMode() const { return m_nMode; }
    int16_t GetRequestedMode() const { return m_nRequestedMode; }
    bool IsReadOnly() const { return m_bReadOnly; }
    // 1 when adding, else 2.
    int16_t GetSettingKind() const { return m_nMode == kEventDlgAdd ? 1 : 2; }
    const CElectronicSignature& GetSignature() const { return m_signature; }
    CEventCustomFieldTab* GetCustomFieldsPage() const { return m_pCustomTab.get(); }
    CFileAttachmentsTab* GetAttachmentsPage() const { return m_pAttachmentsTab.get(); }
    const QSize& GetMinimumTrackSize() const { return m_minimumTrack; }
    // Whether the event's field of that number is on the dialog.
    bool IsFieldShown(int32_t field) const;
    // The pixel height of one row.
    int32_t GetRowHeight() const { return m_nRowHeight; }

    // A custom field's choice changed: its children follow the project's
    // field relationships, kept or forced to not set by the project option
    // of the Add window (a new event) or the Edit window.
    void OnParentFieldChanged(const CNBFieldDefinition* definition);
    // Whether a child keeps a value its parent no longer allows.
    bool KeepsChildValues() const;
    // The choices of a field on the dialog (the release version, a custom
    // pop-up) narrowed by its parent's value; false for other fields.
    bool FillFieldChoices(int32_t fieldKey, CNBDropdownData& choices, bool keepCurrent);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    const CNBFieldDefinition* FindField(int32_t field) const;
    // 0 read/write, 1 read only, 2 hidden (a missing definition counts as hidden).
    int32_t GetFieldAccess(int32_t field) const;
    bool IsFieldReadOnly(int32_t field) const;
    void ShowEnteredBy();
    void ShowAssigned();
    void ShowTimeSpent();
    void ShowVersion();
    void ShowResultingState();
    void ShowNotes();
    void SetLabels();
    void CreateTabs();
    void CreateCustomFieldsTab();
    // The definition allows files and the user holds one of the event's
    // three attachment rights.
    bool HasAttachmentsPage() const;
    void ApplyReadOnly();
    void SetUpLayout();
    QComboBox* GetVersionControl() const;
    CNBString GetLabelText(int32_t field) const;

    // Field relationships.
    void RefillChildFields(const CNBFieldDefinition* definition);
    void ForceChildFields(const CNBFieldDefinition* definition);
    void ReportForcedNotSet(const std::vector<int32_t>& fields);
    // Refills the child's list with what its parent allows (and its own
    // value when kept); true when the child was forced to not set.
    bool RefillChildField(const CRelationalFieldRecord& relation, bool keep);
    bool RefillVersionField(int32_t fieldKey, bool keep);
    // The list a field key shows on the dialog; null for a field not shown.
    QComboBox* FindChoiceControl(int32_t fieldKey) const;
    const CNBFieldDefinition* FindFieldByKey(int32_t fieldKey) const;
    bool IsVersionKind(const CNBFieldDefinition* definition) const;
    // The custom values as the page keys them (field key) and back into the
    // event (the definition's record id).
    void LoadPageValues();
    void SavePageValues();
    // The children of the page's fields show what their parents allow.
    void NarrowPageChildren();

    int16_t m_nMode = kEventDlgView;
    int16_t m_nRequestedMode = kEventDlgView;
    CDBDoc* m_pDocument = nullptr;
    const CWorkflow* m_pWorkflow = nullptr;
    const CFieldSecurityList* m_pSecurity = nullptr;
    CDefectEvent* m_pEvent = nullptr;
    const CEventDefinition* m_pDefinition = nullptr;
    CNBString m_strPresetNotes;
    std::unique_ptr<CNBFieldDefinitionList> m_pFields;
    bool m_bReadOnly = false;
    const CDefectEventList* m_pIssueEvents = nullptr;
    bool m_bTabsShown = false;
    CElectronicSignature m_signature;
    int32_t m_nLinkRestriction = 0;
    CDialogLayout m_layout;
    std::vector<CDialogLayoutRow> m_layoutRows;
    QSize m_minimumTrack;
    CDefect* m_pIssue = nullptr;
    const CParentFieldValuesList* m_pParentValues = nullptr;
    bool m_bVersionPickList = false;
    bool m_bInitialised = false;
    int32_t m_nRowHeight = 0;
    std::vector<CNBFieldDefinition*> m_customFields;
    std::unique_ptr<CNBFieldDefinitionList> m_pCustomDefinitions;
    std::unique_ptr<CCustomValueList> m_pPageValues;
    // The tab order ArrangeRows set.
    std::vector<QWidget*> m_tabChain;
    bool m_bVersionFilled = false;

    QLabel* m_pEnteredByLabel;
    CNBDropdownDataMenu* m_pEnteredBy;
    QLabel* m_pDateLabel;
    CHVCustDateTimeCtrl* m_pDate;
    QLabel* m_pAssignedLabel;
    CMultiUserComboBox* m_pAssigned;
    QLabel* m_pTimeLabel;
    CNBEdit* m_pTime;
    QLabel* m_pHours;
    QLabel* m_pStateLabel;
    CNBDropdownDataMenu* m_pState;
    QLabel* m_pVersionLabel;
    QComboBox* m_pVersionCombo;
    CNBDropdownDataMenu* m_pVersionList;
    QLabel* m_pNotesLabel;
    CNBSpellEdit* m_pNotes;
    CCustomTabCtrl* m_pTabs;
    CNBWarnStatic* m_pWarning;
    QPushButton* m_pOk;
    QPushButton* m_pCancel;
    std::unique_ptr<CEventCustomFieldTab> m_pCustomTab;
    std::unique_ptr<CFileAttachmentsTab> m_pAttachmentsTab;
};
