#pragma once
// CEditEventDefinitionDlg: "Add Event", "Edit Event" or "View Event", one
// workflow event of the workflow edit object: its name and description and,
// on three tabs, its behaviour ("Details"), its custom fields, toolbar icon
// and web quick link ("Custom") and its fields' labels and codes
// ("Fields"). It changes the event in memory and sends nothing; on OK the
// workflow checks the event and takes a new one over.
//
//     CEditEventDefinitionDlg dialog(page);
//     dialog.Init(kConfigModeAdd, &workflow, &document, nullptr);  // a new event
//     if (dialog.DoModal() == kIdOk) { /* the workflow holds it */ }
//
// A new event stays the dialog's until the workflow accepts it; a refusal,
// Cancel or any other end leaves it with the dialog, which deletes it.

#include <cstdint>
#include <memory>

#include <QDialog>

#include "client/config/config_dialog.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "common/adv_dynamic_array.h"
#include "common/req_buffer.h"

class CDBDoc;
class CEditEventDefinitionDlg;
class CEditEventDefinitionFieldsPage;
class CEventDefinitionEditObj;
class CNBButton;
class CNBEdit;
class CNBMultiSelectDropdownDataMenu;
class CNBStatic;
class CWorkflowEditObj;
class QButtonGroup;
class QCheckBox;
class QRadioButton;

// What the two pages of this file share: the edited event and its context,
// none of it owned.
class CEditEventDefinitionPageBase : public CCustomTabCtrlPage {
    Q_OBJECT

public:
    using CCustomTabCtrlPage::CCustomTabCtrlPage;

    void Init(int32_t mode, CWorkflowEditObj* workflow, CDBDoc* document,
              CEventDefinitionEditObj* event, CEditEventDefinitionDlg* dialog);
    // Writes the controls into the event (the dialog's OK and Cancel); not
    // in view mode.
    virtual void Commit() = 0;

protected:
    // A notice of the model with the project's labels, warning icon.
    void ShowNotice(const CNBString& notice) const;

    int32_t m_nMode = kConfigModeView;
    CWorkflowEditObj* m_pWorkflow = nullptr;
    CDBDoc* m_pDocument = nullptr;
    CEventDefinitionEditObj* m_pEvent = nullptr;
    CEditEventDefinitionDlg* m_pDialog = nullptr;
};

// "Details": informational, resulting states, assignment effect, files,
// time tracking and release notes. The options that govern event fields go
// through the event at once, so the Fields tab follows them.
class CEditEventDefinitionDetailsPage : public CEditEventDefinitionPageBase {
    Q_OBJECT

public:
    enum : int32_t {
        kTemplateId = 2308,
        kIdInformational = 1005,
        kIdResultingLabel = 1006,
        kIdResultingStates = 1007,
        kIdAssigns = 1008,
        kIdNoAssignEffect = 1009,
        kIdClearsAssignment = 1010,
        kIdAttachments = 1011,
        kIdTimeTracking = 1012,
        kIdTimeSum = 1013,
        kIdTimeLast = 1014,
        kIdReleaseNotes = 1015,
        kIdInformationalText = 1024,
    };
    static constexpr char kInformationalText[] =
        "An informational event (e.g., comment) can be added to any state in the workflow but "
        "cannot change states or have assignments";

    explicit CEditEventDefinitionDetailsPage(QWidget* parent = nullptr);
    ~CEditEventDefinitionDetailsPage() override;

    void LoadControls() override;
    void Commit() override;

    void OnInformational();
    void OnTimeTracking();
    void OnReleaseNotes();
    void OnAssignmentEffect(int16_t effect);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The resulting states and the assignment radios from the event, and
    // their enabled state; no choice of the person's is taken from this.
    void ShowResultingStatesAndEffect();
    void EnableControls();
    // The checked states, or the event's own list when the same states are
    // checked (the list keeps its order untouched); states the list does
    // not offer stay.
    void CommitResultingStates();

    QCheckBox* m_pInformational = nullptr;
    CNBStatic* m_pInformationalText = nullptr;
    CNBStatic* m_pResultingLabel = nullptr;
    CNBMultiSelectDropdownDataMenu* m_pResultingStates = nullptr;
    QRadioButton* m_pEffects[3] = {};
    QButtonGroup* m_pEffectGroup = nullptr;
    QCheckBox* m_pAttachments = nullptr;
    QCheckBox* m_pTimeTracking = nullptr;
    QRadioButton* m_pTimeSum = nullptr;
    QRadioButton* m_pTimeLast = nullptr;
    QButtonGroup* m_pTimeGroup = nullptr;
    QCheckBox* m_pReleaseNotes = nullptr;
    // The ids the resulting-state list offers.
    CAdvDynamicArray m_offeredStates{4};
};

// "Custom": the event's custom fields, the toolbar icon and the web quick
// link graphic.
class CEditEventDefinitionCustomPage : public CEditEventDefinitionPageBase {
    Q_OBJECT

public:
    enum : int32_t {
        kTemplateId = 2309,
        kIdCustomFields = 1016,
        kIdToolbarIcon = 1017,
        kIdIcon = 1018,
        kIdChooseIcon = 1019,
        kIdRemoveIcon = 1020,
        kIdGraphicLabel = 1021,
        kIdGraphicFile = 1022,
        kIdGraphicNote = 1023,
        kGraphicChars = 255,
    };
    static constexpr char kToolbarIconText[] =
        "Add a custom icon to the Windows client events toolbar";
    static constexpr char kGraphicNoteText[] =
        "A custom quick link can be added to the Web client.  Enter the name of the graphic "
        "file to use for the quick link.  The graphic file must be placed in the images "
        "directory on the Web server.";
    static constexpr char kChooseTitle[] = "Open";
    static constexpr char kChooseFilter[] = "Bitmap Files (*.bmp);;All Files (*)";
    static constexpr char kChooseSuffix[] = "bmp";
    // The custom fields an event may have.
    static constexpr int32_t kMaxCustomFields = 100;

    explicit CEditEventDefinitionCustomPage(QWidget* parent = nullptr);
    ~CEditEventDefinitionCustomPage() override;

    void LoadControls() override;
    void Commit() override;

    void OnCustomFields();
    void OnChooseIcon();
    void OnRemoveIcon();
    // The event's icon on the icon button; none when it has no picture.
    void ShowIcon();
    CNBStatic* GetIconWell() const { return m_pIcon; }

private:
    CNBButton* m_pCustomFields = nullptr;
    QCheckBox* m_pToolbarIcon = nullptr;
    CNBStatic* m_pIcon = nullptr;
    CNBButton* m_pChooseIcon = nullptr;
    CNBButton* m_pRemoveIcon = nullptr;
    CNBEdit* m_pGraphicFile = nullptr;
};

class CEditEventDefinitionDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t {
        kIdName = 1001,
        kIdDescription = 1002,
        kIdTabs = 1003,
        kIdEnableGroups = 1004,
        kNameChars = 32,
        kDescriptionChars = 255,
        kMaxResultingStates = 363,
    };
    static constexpr char kCaptionAdd[] = "Add Event";
    static constexpr char kCaptionEdit[] = "Edit Event";
    static constexpr char kCaptionView[] = "View Event";
    static constexpr char kAddHelpTopic[] = "Add_wflow_event.html";
    static constexpr char kEditHelpTopic[] = "Edit_wflow_event.html";
    static constexpr char kPageHelpTopic[] = "Add_wflow_event.html#wp93196";
    static constexpr char kEnableGroupsText[] = "Enable for all existing security groups";
    static constexpr char kTooManyStatesText[] =
        "The maximum number of resulting states that may be specified is %d";

    explicit CEditEventDefinitionDlg(QWidget* parent = nullptr);
    ~CEditEventDefinitionDlg() override;

    // Without an event the mode becomes add and a new event is made by the
    // workflow's event list, with its fields; the dialog owns it. An event
    // given is the workflow's, edited (a mode of add becomes edit) or shown.
    void Init(int32_t mode, CWorkflowEditObj* workflow, CDBDoc* document,
              CEventDefinitionEditObj* event);
    // kConfigNotShown without a workflow, a document or an event.
    int32_t DoModal();

    // The name control into the event when it differs (the event renames
    // its fields), then the Fields tab follows.
    void CommitName();
    void RefreshFields();
    void accept() override;
    void reject() override;

    int32_t GetMode() const { return m_nMode; }
    CEventDefinitionEditObj* GetEvent() const { return m_pEvent; }
    // True while the dialog holds a new event the workflow has not taken.
    bool OwnsEvent() const { return m_pOwnedEvent != nullptr; }
    // The help topic of the mode, or the pages' topic.
    const char* GetHelpTopic(bool inPage) const;
    CCustomTabCtrl* GetTabs() const { return m_pTabs; }
    CEditEventDefinitionDetailsPage* GetDetailsPage() const { return m_pDetailsPage.get(); }
    CEditEventDefinitionCustomPage* GetCustomPage() const { return m_pCustomPage.get(); }
    CEditEventDefinitionFieldsPage* GetFieldsPage() const { return m_pFieldsPage.get(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    // The name, the check box and both pages into the event; no checks.
    void CommitControls();
    bool IsEventChanged() const;
    // The event exactly as it came (Cancel, then No).
    void RestoreEvent();
    void OnHelp();
    // Closes the dialog; nothing is committed after it.
    void End(bool ok);
    void ShowError(const CNBString& message) const;

    int32_t m_nMode = kConfigModeView;
    CWorkflowEditObj* m_pWorkflow = nullptr;
    CDBDoc* m_pDocument = nullptr;
    CEventDefinitionEditObj* m_pEvent = nullptr;
    std::unique_ptr<CEventDefinitionEditObj> m_pOwnedEvent;
    // Non-informational and allowed in a transition when the editor opened.
    bool m_bWasAllowedSomewhere = false;
    CNBReqBuffer m_snapshot;
    bool m_bInitialised = false;
    bool m_bEnded = false;

    CNBStatic* m_pNameLabel = nullptr;
    CNBEdit* m_pName = nullptr;
    CNBStatic* m_pDescriptionLabel = nullptr;
    CNBEdit* m_pDescription = nullptr;
    CCustomTabCtrl* m_pTabs = nullptr;
    QCheckBox* m_pEnableGroups = nullptr;
    CNBButton* m_pOk = nullptr;
    CNBButton* m_pCancel = nullptr;
    std::unique_ptr<CEditEventDefinitionDetailsPage> m_pDetailsPage;
    std::unique_ptr<CEditEventDefinitionCustomPage> m_pCustomPage;
    std::unique_ptr<CEditEventDefinitionFieldsPage> m_pFieldsPage;
};
