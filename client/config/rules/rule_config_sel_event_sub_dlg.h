#pragma once
// CRuleConfigSelEventSubDlg: the triggers of a rules manager (an issue
// created, entering a state ...) in a list, and "Configure Rules..." that
// opens the rule list of the chosen one. It lives inside another window: the
// rules main dialog, the user options' Email page (a person's own rules) and
// the Notify pages of the user and customer windows.
//
//     auto* selector = new CRuleConfigSelEventSubDlg(kRulesRecordNotify);
//     selector->SetRulesOwner(recordId, groupId, false);
//     selector->Init(&manager, &document, kConfigModeEdit);
//     selector->CreateOver(placeholder, page);
//     selector->InitLayout();

#include <cstdint>

#include <QPointer>
#include <QRect>
#include <QWidget>

#include "client/config/config_dialog.h"
#include "client/widgets/layout/nb_location.h"
#include "common/dropdown_data.h"
#include "common/nb_string.h"

class CDBDoc;
class CFilterRulesManager;
class CNBButton;
class CNBDropdownDataListBox;
class CNBGroupBox;
class CNBStatic;

class CRuleConfigSelEventSubDlg : public QWidget, public CNBLocation {
    Q_OBJECT

public:
    enum : int32_t {
        kIdFrame = 1001,
        kIdIntro = 1002,
        kIdTriggers = 1003,
        kIdConfigure = 1004,
    };
    // The trigger ids of notification rules: any state entered, then the
    // states by their record id plus the first.
    static constexpr int32_t kAnyStateTrigger = 100;
    static constexpr int32_t kFirstStateTrigger = 101;

    static constexpr char kNotifyIntro[] =
        "Notifications can be sent when a %DFLS_L% changes states or a %DFLS_L% event occurs. "
        "Select an item to configure rules.";
    static constexpr char kAutoAssignIntro[] =
        "Auto-assignment rules can be configured for each %DFLS_L% state. Auto-assignment rules "
        "are evaluated when a %DFLS_L% moves into that state.";

    explicit CRuleConfigSelEventSubDlg(int32_t rulesKind, QWidget* parent = nullptr);
    ~CRuleConfigSelEventSubDlg() override;

    // The manager and the document stay the caller's; mode 1 configures,
    // 2 views.
    void Init(CFilterRulesManager* manager, CDBDoc* document, int32_t mode);
    // The person whose rules these are, for kinds 3 and 4.
    void SetRulesOwner(int32_t recordId, int32_t groupId, bool isCustomer);
    void SetHelpTopic(const char* topic) { m_strHelpTopic = topic != nullptr ? topic : ""; }
    const CNBString& GetHelpTopic() const { return m_strHelpTopic; }

    // Takes the placeholder's place in the parent, with its position, size
    // and font, and fills the triggers; false without a parent.
    bool CreateOver(QWidget* placeholder, QWidget* parent);
    // Records the rectangle in the parent and anchors the controls.
    void InitLayout();
    // Grows by dx and dy from the recorded size: the list and the frame
    // stretch, "Configure Rules..." keeps its distance from the bottom.
    void Resize(int32_t dx, int32_t dy);

    // The triggers refilled from the manager, the first selected.
    void LoadEvents();
    // Opens the rule list of the selected trigger.
    void OnConfigureRules();

    int32_t GetRulesKind() const { return m_nKind; }
    int32_t GetMode() const { return m_nMode; }
    CNBDropdownDataListBox* GetTriggerList() const { return m_pTriggers; }
    // The trigger ids in list order.
    const CNBDropdownData& GetTriggers() const { return m_triggers; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SelectRow(int32_t row);

    int32_t m_nKind;
    int32_t m_nMode = kConfigModeView;
    CFilterRulesManager* m_pManager = nullptr;
    CDBDoc* m_pDocument = nullptr;
    CNBString m_strHelpTopic;
    int32_t m_nOwnerId = -1;
    int32_t m_nOwnerGroup = -1;
    bool m_bOwnerIsCustomer = false;
    bool m_bHasOwner = false;
    CNBDropdownData m_triggers;
    QPointer<QWidget> m_pPlaceholder;
    QRect m_rectInParent;
    bool m_bLayoutRecorded = false;

    CNBGroupBox* m_pFrame = nullptr;
    CNBStatic* m_pIntro = nullptr;
    CNBDropdownDataListBox* m_pTriggers = nullptr;
    CNBButton* m_pConfigure = nullptr;
};
