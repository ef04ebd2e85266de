// The event dialog: building the rows, showing the event, reading it back,
// checking it and signing it.

#include "client/issues/event_dlg.h"
#include "client/shell/manager/operation_signature.h"
#include "client/issues/file_attachments_tab.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "client/shell/base/app_base.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/warn_static.h"
#include "client/widgets/dates/date_time_ctrl.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/dropdowns/multi_user_combo_box.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/message_box.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_security.h"
#include "model/items/security.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/workflow/workflow.h"

namespace {

// Template 448 in dialog units.
constexpr int kEvDlgWidth = 324;
constexpr int kEvDlgHeight = 262;
// Rows start at 7, 25 and 43. The notes label at 61 is where a fourth row would be, so everything
// below can move up by whole rows without changing the gaps.
constexpr int kEvDlgRowStep = 18;
constexpr int kEvDlgRow1 = 7;
constexpr int kEvDlgLeftLabelX = 7;
constexpr int kEvDlgLeftLabelW = 58;
constexpr int kEvDlgLeftX = 67;
constexpr int kEvDlgLeftW = 100;
constexpr int kEvDlgRightLabelX = 172;
constexpr int kEvDlgRightLabelW = 56;
constexpr int kEvDlgRightX = 230;
constexpr int kEvDlgRightW = 87;
constexpr int kEvDlgTimeW = 60;
constexpr int kEvDlgNotesLabelY = 61;
constexpr int kEvDlgNotesY = 71;
// The blocks below follow from one another: notes end at 131 and the tabs start at 137; tabs end
// at 221 and the warning starts at 225. The buttons end at 255, which leaves 7 units to the
// dialog's height of 262. Changing one height means moving all that follows.
constexpr int kEvDlgNotesH = 60;
constexpr int kEvDlgTabsY = 137;
constexpr int kEvDlgTabsH = 84;
constexpr int kEvDlgWarningY = 225;
constexpr int kEvDlgButtonsY = 241;
constexpr int kEvDlgButtonW = 50;
constexpr int kEvDlgButtonH = 14;
constexpr int kEvDlgCancelX = 267;
constexpr int kEvDlgOkX = 213;

// The entered-by user of an event the system made.
constexpr int32_t kEvDlgSystemUser = -2;
// Selected when the event's own state is not among the choices. It equals kEvDlgSystemUser only by
// number: this one is a state id, the other a user id.
constexpr int32_t kEvDlgNotSetState = -2;
constexpr int32_t kEvDlgNotesLimit = 65535;
// A label macro, replaced through the lookup when the custom fields tab is created.
constexpr char kEvDlgCustomTitle[] = "%CFTB_L%";
// The label a project gives the custom-fields tab unless it renames it.
constexpr char kEvDlgCustomDefault[] = "Custom Fields";

// The label sits 2 units below the row's top, which lines its text up with the 13-unit controls
// beside it. Plain text format is set because the captions come from project data, and QLabel
// would otherwise read markup in them as formatting.
QLabel* EvDlgLabel(QWidget* parent, int32_t id, const CNBDialogUnits& units, int x, int y, int w) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    NBSetControlId(label, id);
    label->setGeometry(units.ToPixels(QRect(x, y + 2, w, 9)));
    return label;
}

void EvDlgPlace(QWidget* control, int32_t id, const CNBDialogUnits& units, int x, int y, int w,
                int h) {
    NBSetControlId(control, id);
    control->setGeometry(units.ToPixels(QRect(x, y, w, h)));
}

// The distance is in pixels, not dialog units, since ArrangeRows works on controls that are
// already placed.
void EvDlgMoveUp(QWidget* control, int32_t by) {
    if (control != nullptr) {
        control->move(control->x(), control->y() - by);
    }
}

// Only the vertical position is taken from the other control; the column, width and height stay
// the control's own.
void EvDlgMoveTo(QWidget* control, const QWidget* place) {
    control->setGeometry(control->x(), place->y(), control->width(), control->height());
}

// The label text of a field definition with its macros expanded.
CNBString EvDlgFieldLabel(const CNBFieldDefinition* field) {
    CNBString label;
    // An undefined field gives an empty label, which callers can append or show without a test of
    // their own.
    if (field != nullptr) {
        label.Assign(field->GetShortName().GetText());
        ExpandFieldLabels(label);
    }
    return label;
}

}  // namespace

// Reads hours with a point as the decimal sign, whatever the locale. Empty or null text and every
// value below zero give -1, the event's mark for "no time entered", so "-3" comes back as -1.
double NBReadTimeSpent(const char* text) {
    if (text == nullptr || *text == '\0') {
        return -1;
    }
    const char* at = text;
    const bool negative = *at == '-';
    if (negative) {
        ++at;
    }
    double value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*at)); ++at) {
        value = value * 10 + (*at - '0');
    }
    // The fraction is added digit by digit with a shrinking scale: "1.25" starts as 1, adds 2 *
    // 0.1 and then 5 * 0.01. Text that starts with the point, such as ".5", has no whole digits
    // and gives 0.5.
    if (const char* point = std::strchr(text, '.')) {
        double scale = 0.1;
        for (const char* digit = point + 1; std::isdigit(static_cast<unsigned char>(*digit));
             ++digit) {
            value += (*digit - '0') * scale;
            scale /= 10;
        }
    }
    if (negative) {
        value = -value;
    }
    return value < 0 ? -1 : value;
}

CEventCustomFieldTab::CEventCustomFieldTab(CAddEditEventDlg* owner, QWidget* parent)
    : CCustomFieldEditViewTab(parent), m_pOwner(owner) {}

// ---------------------------------------------------------------- building

CAddEditEventDlg::CAddEditEventDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Event"));
    BuildControls();
}

CAddEditEventDlg::~CAddEditEventDlg() = default;

// Places every control at its full template position, with all rows present. Nothing here depends
// on the event; the fields a definition does not use are hidden and the gaps closed later, in
// OnInitDialog.
void CAddEditEventDlg::BuildControls() {
    const CNBDialogUnits units(font());
    resize(units.ToPixelsX(kEvDlgWidth), units.ToPixelsY(kEvDlgHeight));
    // Kept in pixels, as ArrangeRows shifts finished controls by this amount for each row that
    // falls away.
    m_nRowHeight = units.ToPixelsY(kEvDlgRowStep);
    // Rows are counted from 1, so row 3 is at 7 + 2 * 18 = 43.
    const auto rowY = [](int row) { return kEvDlgRow1 + (row - 1) * kEvDlgRowStep; };

    m_pEnteredByLabel = EvDlgLabel(this, kIdEventEnteredByLabel, units, kEvDlgLeftLabelX, rowY(1),
                                   kEvDlgLeftLabelW);
    m_pEnteredByLabel->setText(QStringLiteral("Entered by:"));
    m_pEnteredBy = new CNBDropdownDataMenu(this);
    EvDlgPlace(m_pEnteredBy, kIdEventEnteredBy, units, kEvDlgLeftX, rowY(1), kEvDlgLeftW, 13);
    m_pDateLabel =
        EvDlgLabel(this, kIdEventDateLabel, units, kEvDlgRightLabelX, rowY(1), kEvDlgRightLabelW);
    m_pDateLabel->setText(QStringLiteral("Entered Date:"));
    m_pDate = new CHVCustDateTimeCtrl(this);
    EvDlgPlace(m_pDate, kIdEventDate, units, kEvDlgRightX, rowY(1), kEvDlgRightW, 13);

    m_pAssignedLabel =
        EvDlgLabel(this, kIdEventAssignedLabel, units, kEvDlgLeftLabelX, rowY(2), kEvDlgLeftLabelW);
    m_pAssignedLabel->setText(QStringLiteral("Assigned To:"));
    m_pAssigned = new CMultiUserComboBox(this);
    EvDlgPlace(m_pAssigned, kIdEventAssigned, units, kEvDlgLeftX, rowY(2), kEvDlgLeftW, 13);
    m_pTimeLabel =
        EvDlgLabel(this, kIdEventTimeLabel, units, kEvDlgRightLabelX, rowY(2), kEvDlgRightLabelW);
    m_pTimeLabel->setText(QStringLiteral("Time Spent:"));
    m_pTime = new CNBEdit(this);
    EvDlgPlace(m_pTime, kIdEventTime, units, kEvDlgRightX, rowY(2), kEvDlgTimeW, 13);
    // The unit text takes what the time box leaves of the right column: it starts at 230 + 60 + 3
    // = 293 and is 24 wide, ending at 317 like the date above it.
    m_pHours = EvDlgLabel(this, kIdEventHours, units, kEvDlgRightX + kEvDlgTimeW + 3, rowY(2),
                          kEvDlgRightW - kEvDlgTimeW - 3);
    m_pHours->setText(QStringLiteral("hours"));

    m_pStateLabel =
        EvDlgLabel(this, kIdEventStateLabel, units, kEvDlgLeftLabelX, rowY(3), kEvDlgLeftLabelW);
    m_pStateLabel->setText(QStringLiteral("Resulting State:"));
    m_pState = new CNBDropdownDataMenu(this);
    EvDlgPlace(m_pState, kIdEventState, units, kEvDlgLeftX, rowY(3), kEvDlgLeftW, 13);
    m_pVersionLabel = EvDlgLabel(this, kIdEventVersionLabel, units, kEvDlgRightLabelX, rowY(3),
                                 kEvDlgRightLabelW);
    m_pVersionLabel->setText(QStringLiteral("Release Version:"));
    m_pVersionCombo = new QComboBox(this);
    m_pVersionCombo->setEditable(true);
    EvDlgPlace(m_pVersionCombo, kIdEventVersionCombo, units, kEvDlgRightX, rowY(3), kEvDlgRightW,
               13);
    // Shares its place with the editable combo box. ShowVersion lets one of them appear, depending
    // on the project's options, so both must be moved together.
    m_pVersionList = new CNBDropdownDataMenu(this);
    EvDlgPlace(m_pVersionList, kIdEventVersionList, units, kEvDlgRightX, rowY(3), kEvDlgRightW, 13);
    m_pVersionList->hide();

    m_pNotesLabel = EvDlgLabel(this, kIdEventNotesLabel, units, kEvDlgLeftLabelX, kEvDlgNotesLabelY,
                               kEvDlgLeftLabelW);
    m_pNotesLabel->setText(QStringLiteral("Notes:"));
    m_pNotes = new CNBSpellEdit(this);
    m_pNotes->SetLimitText(kEvDlgNotesLimit);
    EvDlgPlace(m_pNotes, kIdEventNotes, units, kEvDlgLeftLabelX, kEvDlgNotesY,
               kEvDlgWidth - 2 * kEvDlgLeftLabelX, kEvDlgNotesH);
    m_pTabs = new CCustomTabCtrl(this);
    EvDlgPlace(m_pTabs, kIdEventTabs, units, kEvDlgLeftLabelX, kEvDlgTabsY,
               kEvDlgWidth - 2 * kEvDlgLeftLabelX, kEvDlgTabsH);
    m_pWarning = new CNBWarnStatic(this);
    EvDlgPlace(m_pWarning, kIdEventWarning, units, kEvDlgLeftLabelX, kEvDlgWarningY,
               kEvDlgWidth - 2 * kEvDlgLeftLabelX, 10);
    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    EvDlgPlace(m_pOk, kIdEventOk, units, kEvDlgOkX, kEvDlgButtonsY, kEvDlgButtonW, kEvDlgButtonH);
    m_pOk->setDefault(true);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    EvDlgPlace(m_pCancel, kIdEventCancel, units, kEvDlgCancelX, kEvDlgButtonsY, kEvDlgButtonW,
               kEvDlgButtonH);

    // OK does not accept directly: OnOK first saves, checks and asks for the signature, and may
    // leave the dialog open.
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A chosen date shows: the not-set state goes and the date form again.
    connect(m_pDate, &CHVDateTimeCtrl::dateTimeChanged, this, [this] {
        // The picker's own not-set state ends with the person's change;
        // a cleared box still shows "<not set>".
        m_pDate->m_bNotSet = false;
        m_pDate->ApplyChangeRule(CHVDateTimeCtrl::kModeDate);
    });
}

// ---------------------------------------------------------------- setup

void CAddEditEventDlg::Setup(CDBDoc* document, int16_t mode, const CWorkflow* workflow,
                             int32_t linkRestriction, CDefectEvent* event, bool readOnly,
                             const CDefectEventList* issueEvents, CDefect* issue,
                             const CParentFieldValuesList* parentValues) {
    // The pointers are borrowed and used until the dialog closes, so the event, the issue, its
    // event list and the workflow must outlive it. Call this before the dialog is shown, because
    // OnInitDialog builds the rows from these values just once.
    m_pDocument = document;
    m_nMode = mode;
    // Keeps what the caller asked for, since m_nMode may be changed twice below.
    m_nRequestedMode = mode;
    m_pWorkflow = workflow;
    m_nLinkRestriction = linkRestriction;
    m_pEvent = event;
    m_bReadOnly = readOnly;
    m_pIssueEvents = issueEvents;
    m_pIssue = issue;
    m_pParentValues = parentValues;
    // Stays null without a workflow or an event, or if the workflow does not find the definition.
    // The rows that depend on the definition are then hidden.
    m_pDefinition = workflow != nullptr && event != nullptr
                        ? workflow->FindEventDefinition(event->GetEventDefinitionID())
                        : nullptr;
    // An event made by the system can only be looked at, even if the caller asked for editing.
    if (event != nullptr && event->GetUserID() == kEvDlgSystemUser) {
        m_nMode = kEventDlgView;
        m_bReadOnly = true;
    }
    if (m_nMode == kEventDlgView) {
        m_bReadOnly = true;
    }
    // Defaults go only into an event the caller is adding. This test must stay ahead of the switch
    // from edit to add below: otherwise reopening an event that is not stored yet would apply the
    // defaults over what the user had already entered.
    if (m_nMode == kEventDlgAdd && event != nullptr && document != nullptr) {
        event->ApplyFieldDefaults(document->GetLookup(), document->GetUserID(), m_pDefinition);
    }
    // A record id of -1 means the event is not stored yet, so editing it follows the rules for
    // adding.
    if (m_nMode == kEventDlgEdit && event != nullptr && event->GetRecordID() == -1) {
        m_nMode = kEventDlgAdd;
    }
}

bool CAddEditEventDlg::OnInitDialog() {
    // Builds the content once. Later calls return true at once, as a second run would add the tabs
    // again and shift the rows twice. Without an event nothing is built and the result is false,
    // so a later call can still do it.
    if (m_bInitialised || m_pEvent == nullptr) {
        return m_bInitialised;
    }
    m_bInitialised = true;
    CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    // Loaded before any row is shown, because a field that is missing from this list counts as
    // hidden. Without a lookup the list stays empty.
    m_pFields = std::make_unique<CNBFieldDefinitionList>();
    if (lookup != nullptr) {
        lookup->GetFieldDefinitionsOfOwner(*m_pFields, kWorkflowRecordTypeDefect,
                                           m_pEvent->GetEventDefinitionID());
    }
    if (m_pDefinition != nullptr) {
        setWindowTitle(NBToQString(m_pDefinition->GetName()));
    }
    LoadPageValues();
    // Must be set before the Show methods run: GetFieldAccess reads a null security as full
    // access.
    m_pSecurity = m_pDocument != nullptr ? m_pDocument->GetFieldSecurity() : nullptr;
    const CNBDbOptions* options =
        m_pDocument != nullptr ? m_pDocument->GetProjectOptions() : nullptr;
    // Decides once between the pick list and the editable box. ShowVersion, ArrangeRows and the
    // custom fields page all rely on it, so it is set before them.
    m_bVersionPickList = options != nullptr && options->GetNumber(kOptVersionFormat) != 0;

    ShowEnteredBy();
    m_pDate->SetFormatMode(CHVDateTimeCtrl::kModeDate);
    if (!IsFieldShown(kEventDlgFieldDate)) {
        m_pDateLabel->hide();
        m_pDate->hide();
    }
    m_pDate->setEnabled(!IsFieldReadOnly(kEventDlgFieldDate));
    m_pDate->SetDate(m_pEvent->GetDate());
    ShowAssigned();
    ShowTimeSpent();
    ShowVersion();
    ShowResultingState();
    ShowNotes();
    // Runs after the Show methods and replaces the fixed captions with the project's own field
    // names.
    SetLabels();
    CreateTabs();
    if (m_bReadOnly) {
        ApplyReadOnly();
    }
    // Comes after CreateTabs and ApplyReadOnly, since it needs to know whether tabs are shown and
    // whether Cancel is gone. SetUpLayout follows because it takes the arranged size as the
    // smallest one.
    ArrangeRows();
    SetUpLayout();
    return true;
}

const CNBFieldDefinition* CAddEditEventDlg::FindField(int32_t field) const {
    if (m_pFields == nullptr || m_pEvent == nullptr) {
        return nullptr;
    }
    // A field's key combines the event definition with the field number, so the same field can be
    // named and secured differently for each kind of event.
    return m_pFields->FindFieldByKey(kWorkflowRecordTypeDefect,
                                     MakeFieldKey(m_pEvent->GetEventDefinitionID(), field));
}

int32_t CAddEditEventDlg::GetFieldAccess(int32_t field) const {
    // A field the definition does not have is treated like one the user may not see, which lets
    // the callers test one value for both.
    if (FindField(field) == nullptr) {
        return kFieldAccessHidden;
    }
    if (m_pSecurity == nullptr) {
        // Without security settings the field is neither hidden nor read-only.
        return 0;
    }
    return m_pSecurity->GetAccessLevel(MakeFieldKey(m_pEvent->GetEventDefinitionID(), field),
                                       GetSettingKind());
}

bool CAddEditEventDlg::IsFieldReadOnly(int32_t field) const {
    // Access level 1 means the field can be seen but not changed. A read-only dialog overrules the
    // level of any single field.
    return m_bReadOnly || GetFieldAccess(field) == 1;
}

bool CAddEditEventDlg::IsFieldShown(int32_t field) const {
    // Access comes first; after that the definition decides whether the field has a use in this
    // event. SaveToEvent asks only about access, so a row hidden by the definition still gets a
    // proper value stored.
    if (GetFieldAccess(field) == kFieldAccessHidden) {
        return false;
    }
    switch (field) {
        case kEventDlgFieldHours:
            return m_pDefinition != nullptr && m_pDefinition->IsTimeTracking();
        case kEventDlgFieldState:
            // With no resulting state or just one there is nothing to choose, so the row appears
            // from two states on. SaveToEvent fills in the single state itself.
            return m_pDefinition != nullptr && m_pDefinition->GetResultingStates().GetCount() >= 2;
        case kEventDlgFieldAssigned:
            return m_pDefinition != nullptr &&
                   m_pDefinition->GetAssignmentEffect() == kAssignEffectAssigns;
        case kEventDlgFieldVersion:
            return m_pDefinition != nullptr && m_pDefinition->IsIncludeInReleaseNotes();
        default:
            return true;
    }
}

void CAddEditEventDlg::ShowEnteredBy() {
    if (!IsFieldShown(kEventDlgFieldUser)) {
        m_pEnteredByLabel->hide();
        m_pEnteredBy->hide();
    }
    m_pEnteredBy->setEnabled(!IsFieldReadOnly(kEventDlgFieldUser));
    CNBDropdownData data;
    const int32_t user = m_pEvent->GetUserID();
    if (user == kEvDlgSystemUser) {
        // The system user is not in the project's user list, so its entry is made here by hand.
        data.InsertItem(-1, kEvDlgSystemUser, "System");
    } else if (CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr) {
        lookup->FillUserDropdown(data, true, true, true, -1, true, false, false);
        // An inactive person keeps the event's name, added by name.
        CNBString name;
        // FindIndexById returns 0 when the id is missing, as entries count from 1. Without the
        // added entry the box could not show who entered the event, and OK would store another
        // user.
        if (user != -1 && data.FindIndexById(user) == 0 && lookup->GetUserName(name, user)) {
            data.InsertItem(-1, user, name.GetText());
        }
    }
    m_pEnteredBy->LoadDropdownData(&data);
    // An event without a user has -1, while the list is asked for id 0 in that case.
    m_pEnteredBy->SelectId(user == -1 ? 0 : user);
    m_pEnteredBy->FitDropHeight();
}

void CAddEditEventDlg::ShowAssigned() {
    // Returns before loading the users, as nothing reads the control when the event does not
    // assign: SaveToEvent looks at the same assignment effect.
    if (!IsFieldShown(kEventDlgFieldAssigned)) {
        m_pAssignedLabel->hide();
        m_pAssigned->hide();
        return;
    }
    m_pAssigned->setEnabled(!IsFieldReadOnly(kEventDlgFieldAssigned));
    if (CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr) {
        m_pAssigned->LoadUsers(*lookup, &m_pEvent->GetAssignedUsers(), true, true, true);
    }
}

void CAddEditEventDlg::ShowTimeSpent() {
    if (!IsFieldShown(kEventDlgFieldHours)) {
        m_pTimeLabel->hide();
        m_pTime->hide();
        m_pHours->hide();
        return;
    }
    m_pTime->setEnabled(!IsFieldReadOnly(kEventDlgFieldHours));
    CNBString hours;
    // A negative time means none was entered, so the box stays empty instead of showing -1.
    // NBReadTimeSpent turns the empty box back into -1, so an untouched event keeps its value.
    if (m_pEvent->GetTimeSpent() >= 0) {
        hours.SetDouble(m_pEvent->GetTimeSpent());
    }
    m_pTime->SetText(hours);
    m_pTime->SetInputFormat(CNBEdit::kInputDecimal, false, false);
}

// The one place that decides which of the two version controls counts. Reading, tab order and
// enabling go through it, so none of them can pick the hidden one.
QComboBox* CAddEditEventDlg::GetVersionControl() const {
    return m_bVersionPickList ? static_cast<QComboBox*>(m_pVersionList) : m_pVersionCombo;
}

void CAddEditEventDlg::ShowVersion() {
    m_pVersionCombo->setVisible(!m_bVersionPickList);
    m_pVersionList->setVisible(m_bVersionPickList);
    if (!IsFieldShown(kEventDlgFieldVersion)) {
        // Both are hidden again, since the lines above have just made one of them visible.
        m_pVersionLabel->hide();
        m_pVersionCombo->hide();
        m_pVersionList->hide();
        return;
    }
    QComboBox* control = GetVersionControl();
    control->setEnabled(!IsFieldReadOnly(kEventDlgFieldVersion));
    // An empty entry, then the versions the field's parent allows.
    CNBDropdownData data;
    // If there are no choices to offer, one empty entry is added, so that the selection below has
    // something to select.
    if (!FillFieldChoices(MakeFieldKey(m_pEvent->GetEventDefinitionID(), kEventDlgFieldVersion),
                          data, true)) {
        data.InsertItem(-1, 0, "");
    }
    const CNBString& text = m_pEvent->GetReleaseVersion();
    int32_t found = 0;
    for (int32_t i = 1; i <= data.GetCount(); ++i) {
        // The comparison is exact, including case. Entries count from 1, so found stays 0 when the
        // event's version is not offered.
        if (std::strcmp(data.GetItemTextPtr(i)->GetText(), text.GetText()) == 0) {
            found = i;
            break;
        }
    }
    const CNBDbOptions* options =
        m_pDocument != nullptr ? m_pDocument->GetProjectOptions() : nullptr;
    const bool forceNotSet = options != nullptr && options->GetFlag(kOptEditForceRelNotSet);
    int32_t select = found;
    if (found == 0) {
        // A version no longer on offer is put in front so that it is not lost: with the choices ""
        // and "1.0" and a stored "2.0", the list becomes "2.0", "", "1.0" and the first entry is
        // selected. If the option forces "not set" in the pick list, nothing is added and the
        // empty first entry is selected instead.
        if (m_bVersionPickList ? !forceNotSet : *text.GetText() != '\0') {
            data.InsertItem(1, -1, text.GetText());
        }
        select = 1;
    }
    if (m_bVersionPickList) {
        m_pVersionList->LoadDropdownData(&data);
        // The data counts from 1 and the combo box from 0.
        m_pVersionList->setCurrentIndex(select - 1);
    } else {
        m_pVersionCombo->clear();
        for (int32_t i = 1; i <= data.GetCount(); ++i) {
            m_pVersionCombo->addItem(NBToQString(*data.GetItemTextPtr(i)));
        }
        m_pVersionCombo->setCurrentIndex(select - 1);
        // Set after the index, because choosing an entry in an editable combo box replaces the
        // text in its edit field.
        m_pVersionCombo->setEditText(NBToQString(text));
    }
    m_bVersionFilled = true;
}

void CAddEditEventDlg::ShowResultingState() {
    // Cleared before the early return, so a hidden state row does not leave a warning behind.
    m_pWarning->setText(QString());
    if (!IsFieldShown(kEventDlgFieldState)) {
        m_pStateLabel->hide();
        m_pState->hide();
        return;
    }
    const bool readOnly = IsFieldReadOnly(kEventDlgFieldState);
    m_pState->setEnabled(!readOnly);
    CNBDropdownData choices;
    int32_t count = 0;
    if (m_pWorkflow != nullptr) {
        // The link restriction can remove states from the choices, and the returned count is
        // compared with the definition's own below.
        count = m_pWorkflow->BuildResultingStateChoices(choices, m_pDefinition, m_nLinkRestriction);
    }
    m_pState->LoadDropdownData(&choices);
    // If the event's state was removed or never set, the "not set" entry is chosen and the user
    // has to pick a state knowingly.
    if (!m_pState->SelectId(m_pEvent->GetResultingState())) {
        m_pState->SelectId(kEvDlgNotSetState);
    }
    // Three states in the definition but a count of 2 means the links took one away, and the
    // warning says so. It is left out when the field is read-only, as the user could not choose
    // anyway. The definition is not null here, since the row would otherwise be hidden.
    if (count != static_cast<int32_t>(m_pDefinition->GetResultingStates().GetCount()) &&
        !readOnly) {
        m_pWarning->setText(QString::fromLatin1(kEventDlgStatesRemoved));
    }
}

void CAddEditEventDlg::ShowNotes() {
    if (!IsFieldShown(kEventDlgFieldNotes)) {
        m_pNotesLabel->hide();
        m_pNotes->hide();
    }
    m_pNotes->setReadOnly(IsFieldReadOnly(kEventDlgFieldNotes));
    const CNBString& notes = m_pEvent->GetNotes();
    // Preset notes are used only if the event has none, so reopening an event does not replace
    // what was written.
    m_pNotes->SetText(*notes.GetText() != '\0' ? notes : m_strPresetNotes);
}

CNBString CAddEditEventDlg::GetLabelText(int32_t field) const {
    return EvDlgFieldLabel(FindField(field));
}

void CAddEditEventDlg::SetLabels() {
    const std::pair<int32_t, QLabel*> labels[] = {
        {kEventDlgFieldUser, m_pEnteredByLabel},  {kEventDlgFieldDate, m_pDateLabel},
        {kEventDlgFieldNotes, m_pNotesLabel},     {kEventDlgFieldHours, m_pTimeLabel},
        {kEventDlgFieldState, m_pStateLabel},     {kEventDlgFieldAssigned, m_pAssignedLabel},
        {kEventDlgFieldVersion, m_pVersionLabel},
    };
    // Hidden labels keep their fixed caption, as a field without a definition would give only a
    // colon.
    for (const auto& [field, label] : labels) {
        if (IsFieldShown(field)) {
            label->setText(NBToQString(GetLabelText(field)) + QLatin1Char(':'));
        }
    }
}

void CAddEditEventDlg::CreateTabs() {
    m_customFields.clear();
    // Collects the custom fields the user may see. The page is created only if at least one is
    // left, so a definition whose custom fields are all hidden shows no empty tab. The list counts
    // from 1.
    for (uint32_t i = 1; m_pFields != nullptr && i <= m_pFields->GetCount(); ++i) {
        CNBFieldDefinition* field = m_pFields->GetDefinitionAt(i);
        if (field != nullptr && field->IsCustomField() &&
            (m_pSecurity == nullptr ||
             m_pSecurity->GetAccessLevel(field->GetFieldKey(), GetSettingKind()) !=
                 kFieldAccessHidden)) {
            m_customFields.push_back(field);
        }
    }
    const bool attachments = HasAttachmentsPage();
    // Remembered for ArrangeRows, which gives the space of the tabs back when there are none.
    m_bTabsShown = !m_customFields.empty() || attachments;
    m_pTabs->setVisible(m_bTabsShown);
    if (!m_customFields.empty()) {
        CreateCustomFieldsTab();
    }
    if (attachments) {
        m_pAttachmentsTab = std::make_unique<CFileAttachmentsTab>();
        m_pTabs->AddPage(kFileAttachmentsTemplate, kFileAttachmentsTitle, m_pAttachmentsTab.get());
        m_pAttachmentsTab->Setup(&m_pEvent->GetFileAttachments(), m_pDocument, m_nMode, m_bReadOnly,
                                 m_pEvent->GetAddAttachmentsRight(),
                                 m_pEvent->GetRemoveAttachmentsRight(),
                                 m_pEvent->GetViewAttachmentsRight());
    }
}

// The page needs a definition that allows attachments and at least one of the three rights. The
// rights come from the event, so they can differ from those for other attachments.
bool CAddEditEventDlg::HasAttachmentsPage() const {
    const CSecurity* security = m_pDocument != nullptr ? m_pDocument->GetSecurity() : nullptr;
    if (m_pDefinition == nullptr || !m_pDefinition->IsAllowAttachments() || security == nullptr) {
        return false;
    }
    // Asked in the order view, attach, remove.
    for (const int32_t right :
         {m_pEvent->GetViewAttachmentsRight(), m_pEvent->GetAddAttachmentsRight(),
          m_pEvent->GetRemoveAttachmentsRight()}) {
        if (security->IsCommandEnabled(right) != 0) {
            return true;
        }
    }
    return false;
}

void CAddEditEventDlg::CreateCustomFieldsTab() {
    m_pCustomTab = std::make_unique<CEventCustomFieldTab>(this);
    CNBString title(kEvDlgCustomTitle);
    if (CNBLookup* labels = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr) {
        labels->ReplaceLabelMacros(title);
    }
    // A percent sign still in the title means the macro was not replaced, for instance because
    // there is no lookup. The default then keeps the raw macro off the tab.
    if (std::strchr(title.GetText(), '%') != nullptr) {
        title.Assign(kEvDlgCustomDefault);
    }
    m_pTabs->AddPage(kEventCustomFieldsTemplate, title.GetText(), m_pCustomTab.get());
    // The page sorts its list in place: it gets a list of its own.
    m_pCustomDefinitions = std::make_unique<CNBFieldDefinitionList>();
    CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    if (lookup != nullptr) {
        lookup->GetFieldDefinitionsOfOwner(*m_pCustomDefinitions, kWorkflowRecordTypeDefect,
                                           m_pEvent->GetEventDefinitionID());
    }
    CCustomFieldSetup setup;
    setup.nMode = m_nMode;
    setup.pDefinitions = m_pCustomDefinitions.get();
    setup.pSecurity = m_pSecurity;
    setup.pValues = m_pPageValues.get();
    setup.pLookup = lookup;
    setup.nListContext = GetSettingKind();
    setup.bReadOnly = m_bReadOnly;
    // The custom fields follow the same rule as the Release Version row: free text unless the
    // project uses a pick list.
    setup.bFreeVersionEntry = !m_bVersionPickList;
    m_pCustomTab->CreateFieldControls(setup);
    NarrowPageChildren();
    // Connected last, once the controls exist and have their first values, so that filling them
    // does not count as a change by the user.
    m_pCustomTab->ConnectFieldChanges();
}

// Runs after the Show methods because those enable controls one by one. Cancel goes, since there
// is nothing to discard, and OK takes its place in ArrangeRows. The notes are made read-only
// instead of disabled.
void CAddEditEventDlg::ApplyReadOnly() {
    m_pCancel->hide();
    for (QWidget* control :
         {static_cast<QWidget*>(m_pEnteredBy), static_cast<QWidget*>(m_pDate),
          static_cast<QWidget*>(m_pAssigned), static_cast<QWidget*>(m_pTime),
          static_cast<QWidget*>(m_pState), static_cast<QWidget*>(m_pVersionCombo),
          static_cast<QWidget*>(m_pVersionList)}) {
        control->setEnabled(false);
    }
    m_pNotes->setReadOnly(true);
}

// ---------------------------------------------------------------- rows

void CAddEditEventDlg::ArrangeRows() {
    // Asks IsFieldShown and not the widgets, because isVisible is also false for a control whose
    // window is not on the screen yet.
    const bool assigned = IsFieldShown(kEventDlgFieldAssigned);
    const bool state = IsFieldShown(kEventDlgFieldState);
    const bool hours = IsFieldShown(kEventDlgFieldHours);
    const bool version = IsFieldShown(kEventDlgFieldVersion);
    // The row-3 control moves up into row 2 when row 2's is hidden.
    if (!assigned && state) {
        EvDlgMoveTo(m_pStateLabel, m_pAssignedLabel);
        EvDlgMoveTo(m_pState, m_pAssigned);
    }
    if (!hours && version) {
        EvDlgMoveTo(m_pVersionLabel, m_pTimeLabel);
        EvDlgMoveTo(m_pVersionCombo, m_pTime);
        EvDlgMoveTo(m_pVersionList, m_pTime);
    }
    // If row 2 is hidden, the control from row 3 has moved there and must follow in the tab order.
    // It is then listed twice, and the loop below keeps only its first place, as setTabOrder needs
    // a chain without repeats.
    QWidget* secondLeft = assigned ? static_cast<QWidget*>(m_pAssigned) : m_pState;
    QWidget* secondRight = hours ? static_cast<QWidget*>(m_pTime) : GetVersionControl();
    QWidget* order[] = {m_pEnteredBy,        m_pDate,  secondLeft, secondRight, m_pState,
                        GetVersionControl(), m_pNotes, m_pTabs,    m_pOk,       m_pCancel};
    std::vector<QWidget*> chain;
    for (QWidget* control : order) {
        if (std::find(chain.begin(), chain.end(), control) == chain.end()) {
            chain.push_back(control);
        }
    }
    for (size_t i = 1; i < chain.size(); ++i) {
        setTabOrder(chain[i - 1], chain[i]);
    }
    // Kept for showEvent, which looks for the first control that can take the focus.
    m_tabChain = chain;

    const int32_t leftFreed = (assigned ? 0 : 1) + (state ? 0 : 1);
    const int32_t rightFreed = (hours ? 0 : 1) + (version ? 0 : 1);
    // A row is given back only if it is free on both sides, hence the smaller count. With Assigned
    // hidden on the left and both fields hidden on the right, the counts are 1 and 2, and
    // everything below moves up by one row.
    int32_t shift = std::min(leftFreed, rightFreed) * m_nRowHeight;
    for (QWidget* control :
         {static_cast<QWidget*>(m_pNotesLabel), static_cast<QWidget*>(m_pNotes)}) {
        EvDlgMoveUp(control, shift);
    }
    if (m_bTabsShown) {
        EvDlgMoveUp(m_pTabs, shift);
    } else if (shift > 0) {
        // Without tabs, the controls below them also move up by the height of the tabs. The notes
        // were shifted before this, so they move by the rows alone.
        shift += m_pTabs->height();
    }
    if (m_bReadOnly) {
        // With Cancel hidden, OK moves to the right edge in its place.
        m_pOk->move(m_pCancel->pos());
    }
    if (shift > 0) {
        for (QWidget* control : {static_cast<QWidget*>(m_pWarning), static_cast<QWidget*>(m_pOk),
                                 static_cast<QWidget*>(m_pCancel)}) {
            EvDlgMoveUp(control, shift);
        }
        // The dialog shrinks by the same amount as the buttons moved, so the margin below them
        // stays.
        resize(width(), height() - shift);
    }
    m_minimumTrack = size();
}

void CAddEditEventDlg::SetUpLayout() {
    // Mode 1 keeps the distance, 2 scales it; edges 1 left 2 top 3 right 4 bottom.
    const auto row = [](int32_t id, CDialogLayoutEdgeRule l, CDialogLayoutEdgeRule t,
                        CDialogLayoutEdgeRule r, CDialogLayoutEdgeRule b) {
        return CDialogLayoutRow{id, l, t, r, b};
    };
    // In each rule the first number is the mode and the last the edge it refers to. A control with
    // its left edge tied to the left and its right edge tied to the right grows with the dialog;
    // one with both tied to the right only moves.
    const CDialogLayoutEdgeRule left{1, 0, 1}, top{1, 0, 2}, right{1, 0, 3}, bottom{1, 0, 4};
    const CDialogLayoutEdgeRule bottomScaled{2, 0, 4}, topScaled{2, 0, 2};
    m_layoutRows.clear();
    for (int32_t id : {kIdEventEnteredBy, kIdEventAssigned, kIdEventState}) {
        m_layoutRows.push_back(row(id, left, top, right, top));
    }
    for (int32_t id :
         {kIdEventDateLabel, kIdEventDate, kIdEventTimeLabel, kIdEventTime, kIdEventHours,
          kIdEventVersionLabel, kIdEventVersionCombo, kIdEventVersionList}) {
        m_layoutRows.push_back(row(id, right, top, right, top));
    }
    // Notes and tabs share extra height: the bottom of the notes and the top of the tabs scale
    // with the dialog, so they move together and do not overlap.
    m_layoutRows.push_back(row(kIdEventNotes, left, top, right, bottomScaled));
    m_layoutRows.push_back(row(kIdEventTabs, left, topScaled, right, bottom));
    m_layoutRows.push_back(row(kIdEventWarning, {2, 0, 3}, bottom, right, bottom));
    for (int32_t id : {kIdEventOk, kIdEventCancel}) {
        m_layoutRows.push_back(row(id, right, bottom, right, bottom));
    }
    // The rows are a member, so the array handed over here stays alive as long as the dialog does.
    m_layout.Init(this, nullptr, m_layoutRows.data(), static_cast<int32_t>(m_layoutRows.size()));
    // The arranged size is the smallest allowed; the user can only make the dialog larger.
    setMinimumSize(m_minimumTrack);
}

void CAddEditEventDlg::showEvent(QShowEvent* event) {
    // Builds the content before the base class handles the event, so the tab chain used below is
    // filled. A repeated show skips the building and only sets the focus.
    OnInitDialog();
    QDialog::showEvent(event);
    // The first control of the tab order that can take the focus.
    for (QWidget* control : m_tabChain) {
        if (control->isVisible() && control->isEnabled()) {
            control->setFocus();
            return;
        }
    }
    m_pOk->setFocus();
}

void CAddEditEventDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The constructor already resizes the dialog, before the layout has any rows to apply.
    if (m_bInitialised) {
        m_layout.Apply();
    }
}

void CAddEditEventDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        NBWinHelp(kEventDlgHelpTopic);
        return;
    }
    // Escape is Cancel, which a read-only dialog does not have: OK instead.
    if (event->key() == Qt::Key_Escape && m_bReadOnly) {
        // Goes through OnOK rather than accept, so closing with Escape takes the same path as the
        // button, signature included.
        OnOK();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------- reading back

void CAddEditEventDlg::SaveToEvent() {
    if (m_pEvent == nullptr || m_pDefinition == nullptr) {
        return;
    }
    // Tests the access only, not whether the row is shown. Fields whose row the definition hides
    // are still written, with the value that follows from the definition.
    const auto used = [this](int32_t field) { return GetFieldAccess(field) != kFieldAccessHidden; };
    if (used(kEventDlgFieldUser)) {
        m_pEvent->SetUserID(m_pEnteredBy->GetSelectedId());
    }
    if (used(kEventDlgFieldDate)) {
        m_pEvent->SetDate(m_pDate->GetDateValue());
    }
    if (used(kEventDlgFieldAssigned)) {
        if (m_pDefinition->GetAssignmentEffect() == kAssignEffectAssigns) {
            CAdvDynamicArray checked(4);
            m_pAssigned->GetCheckedIds(checked);
            m_pEvent->SetAssignedUsers(checked);
        } else if (m_pDefinition->GetAssignmentEffect() == kAssignEffectClears) {
            m_pEvent->SetAssignedUsers(CAdvDynamicArray(4));
        }
    }
    if (used(kEventDlgFieldHours)) {
        m_pEvent->SetTimeSpent(
            m_pDefinition->IsTimeTracking() ? NBReadTimeSpent(m_pTime->GetText().GetText()) : -1);
    }
    if (used(kEventDlgFieldState)) {
        const CResultingStatesList& states = m_pDefinition->GetResultingStates();
        if (states.GetCount() == 0) {
            // No resulting state is stored as 0 and a single one is taken directly, as the
            // drop-down was not filled in either case. Only with two or more does the user's
            // choice count.
            m_pEvent->SetResultingState(0);
        } else if (states.GetCount() == 1) {
            m_pEvent->SetResultingState(states.GetValue(1));
        } else {
            m_pEvent->SetResultingState(m_pState->GetSelectedId());
        }
    }
    if (used(kEventDlgFieldNotes)) {
        m_pEvent->SetNotes(m_pNotes->GetText().GetText());
    }
    if (used(kEventDlgFieldVersion)) {
        m_pEvent->SetReleaseVersion(NBFromQString(GetVersionControl()->currentText()).GetText());
    }
    if (m_pCustomTab != nullptr) {
        // The page first gathers what its controls hold; only then can the values be carried over
        // to the event.
        m_pCustomTab->CollectFieldValues();
        SavePageValues();
    }
}

// Checks the event and not the controls, apart from the hours, so SaveToEvent must have run. The
// first failed check shows its message and returns false, which keeps the dialog open.
bool CAddEditEventDlg::ValidateEvent() {
    if (m_pEvent == nullptr) {
        return false;
    }
    CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    if (!m_pEvent->CheckNumericCustomValues(lookup)) {
        NBMessageBox(kEventDlgInvalidCustom, kMbOk | kMbIconExclamation);
        return false;
    }
    CAdvDynamicArray missing(4);
    // Returns false when something is missing and puts the keys of those fields into the array.
    // Their labels are listed in one message, so the user sees them all at once.
    if (!m_pEvent->ListMissingRequiredFields(lookup, missing)) {
        CNBString text(kEventDlgRequired);
        for (ArrayIndexT i = 1; i <= missing.GetCount(); ++i) {
            const int32_t key = missing.GetValue(i);
            const CNBFieldDefinition* field =
                m_pFields != nullptr ? m_pFields->FindFieldByKey(kWorkflowRecordTypeDefect, key)
                                     : nullptr;
            text += EvDlgFieldLabel(field).GetText();
            text += "\n     ";
        }
        NBMessageBox(text, kMbOk | kMbIconExclamation);
        return false;
    }
    if (m_pIssueEvents != nullptr) {
        CNBString warning;
        // The date check only warns: the message appears, but the event can still be saved.
        m_pEvent->ValidateDates(*m_pIssueEvents, warning);
        if (*warning.GetText() != '\0') {
            NBMessageBox(warning, kMbOk | kMbIconExclamation);
        }
    }
    // Asked only when the row is shown, as the box is otherwise not filled.
    if (IsFieldShown(kEventDlgFieldHours) &&
        std::strtod(m_pTime->GetText().GetText(), nullptr) > kEventDlgMaxHours) {
        std::string label(GetLabelText(kEventDlgFieldHours).GetText());
        // The label stands in the middle of a sentence in the message, so colons at its end are
        // cut off.
        while (!label.empty() && label.back() == ':') {
            label.pop_back();
        }
        char text[128];
        // snprintf cuts the message at 127 characters, so a very long field label cannot overrun
        // the buffer.
        std::snprintf(text, sizeof(text), "The maximum value for the %s field is %5.2lf.",
                      label.c_str(), kEventDlgMaxHours);
        NBMessageBox(text, kMbOk | kMbIconExclamation);
        return false;
    }
    return true;
}

void CAddEditEventDlg::OnOK() {
    // A viewed event is neither written nor checked, but the signature step below still runs.
    if (m_nMode != kEventDlgView) {
        SaveToEvent();
        if (!ValidateEvent()) {
            return;
        }
    }
    if (m_pDocument == nullptr) {
        return;
    }
    // Signing can open a dialog of its own, and this one may be deleted while that is open. After
    // the call, no member may be touched until the pointer has been tested.
    QPointer<CAddEditEventDlg> alive(this);
    const NBSignatureAnswer answer =
        NBSignForOperation(*m_pDocument, m_signature, kSignedOperationEvent);
    // A refused signature leaves the dialog open, so the user can try again or cancel.
    if (alive.isNull() || answer == NBSignatureAnswer::kRefused) {
        return;
    }
    // After a logoff the event cannot be entered, so the dialog closes as if cancelled.
    if (answer == NBSignatureAnswer::kLoggedOff) {
        reject();
        return;
    }
    accept();
}
