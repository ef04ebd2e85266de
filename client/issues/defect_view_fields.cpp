// The issue window's fields: the main window and the Detail page with its
// reported-by records, read back into the working issue, and the field
// security that hides, disables or protects them.

#include <algorithm>
#include <cstring>

#include <QCheckBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "client/issues/defect_detail_wnd.h"
#include "client/issues/defect_link_tab.h"
#include "client/issues/defect_pages.h"
#include "client/issues/defect_tables.h"
#include "client/issues/defect_view.h"
#include "client/issues/field_relations.h"
#include "client/shell/base/tab_ctrl.h"
#include "client/shell/bases/view_frame.h"
#include "client/shell/db_doc.h"
#include "client/shell/frame/command_table.h"
#include "client/shell/manager/window_factory.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dates/date_time_ctrl.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/dropdowns/id_text_model.h"
#include "client/widgets/edits/hyperlink_edit.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/message_box.h"
#include "client/windows/items/custom_field_tab.h"
#include "common/dropdown_data.h"
#include "common/time/date_time.h"
#include "model/defects/defect.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_security.h"
#include "model/items/custom_value.h"
#include "model/items/reported_by.h"
#include "model/items/security.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"

namespace {

// The pop-up fields of the main window, in the order they are shown.
constexpr int32_t kDefectShownMenuFields[] = {4, 3, 43, 5, 24, 33};
// Rights the fields' buttons ask for.
constexpr int32_t kRightViewUsers = 6;
constexpr int32_t kRightEditUsers = 7;
constexpr int32_t kRightViewTestConfigs = 15;
constexpr int32_t kRightEditTestConfigs = 16;
constexpr int32_t kRightViewCustomers = 57;
constexpr int32_t kRightEditCustomers = 58;
constexpr int32_t kRightNotifyTab = 79;
constexpr int32_t kRightWorkflowTab = 80;
constexpr int32_t kRightConfigureVersions = 93;
constexpr int32_t kRightNotifyAdd = 97;
constexpr int32_t kRightNotifyRemove = 98;
constexpr int32_t kRightAddReportedBy = 99;
constexpr int32_t kRightRemoveReportedBy = 100;
constexpr int32_t kRightHistoryTab = 101;
constexpr int32_t kRightSourceTab = 102;
constexpr int32_t kRightLinksTab = 142;
constexpr int32_t kRightAddLinks = 138;
constexpr int32_t kRightViewLinks = 139;
// The "Current Report" entry when neither name nor date may be shown.
constexpr char kDefectRecordNumberText[] = "Record #";
// Shown in a "Current Report" entry when the lookup knows no user for the record's id or gives
// back an empty name.
constexpr char kDefectUnknownFoundBy[] = "Unknown";
// Written so that no trigraph is read.
constexpr char kDefectNoDateFound[] = "?\?/?\?/??";
// The status shown when there is no issue, when the status field gives no text, and after
// ClearControls has emptied the window.
constexpr char kDefectStatusNew[] = "New";
// Characters of the status text per pixel of the static's width.
constexpr double kDefectStatusPixelsPerChar = 5.5;
// Texts the main window reads at most, and what the issue keeps of them.
constexpr int32_t kDefectShortTextRead = 256;
constexpr int32_t kDefectShortTextLimit = 255;
constexpr int32_t kDefectLongTextLimit = 65535;
// Counted in bytes and set on the line edit of the typed version combo; the pick list has no
// typing to limit.
constexpr int32_t kDefectVersionLimit = 32;
// The dropped-down height of a main-window custom pop-up, in dialog units.
constexpr int32_t kDefectCustomDropHeight = 115;
constexpr int32_t kDefectCustomCheckHeight = 13;

CNBString FieldsTrimmed(CNBString text) {
    text.Trim();
    return text;
}

// At most so many bytes of what the control gives back.
CNBString FieldsFirstBytes(CNBString text, int32_t bytes) {
    text.Truncate(bytes);
    return text;
}

CNBString FieldsComboText(const QComboBox* combo) {
    return combo != nullptr ? NBFromQString(combo->currentText()) : CNBString();
}

// Covers just the two kinds of control that have a read-only state of their own. Menus, dates and
// a null control pass both casts by and stay as they are, so their callers must enable or disable
// them instead.
void FieldsSetEditable(QWidget* control, bool writable) {
    if (auto* spell = qobject_cast<CNBSpellEdit*>(control)) {
        spell->setReadOnly(!writable);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setReadOnly(!writable);
    }
}

// Null is accepted because the window's controls are looked up by id and cast, which leaves a null
// pointer when a page has no such control. The callers can then list controls without testing them
// first.
void FieldsShow(QWidget* control, bool shown) {
    if (control != nullptr) {
        control->setVisible(shown);
    }
}

void FieldsEnable(QWidget* control, bool enabled) {
    if (control != nullptr) {
        control->setEnabled(enabled);
    }
}

// Hidden: label and control go (their place stays empty). Otherwise texts
// stay enabled and are only protected, so that they can be copied; menus
// and dates are enabled when writable.
void FieldsApplyState(int32_t level, bool readOnly, QWidget* label, QWidget* control) {
    // The label is handled before the null test, so a field whose control is missing still has its
    // label shown or hidden. Only exactly kFieldAccessReadWrite in a window that is not read-only
    // is writable; a level that is neither that nor hidden leaves the field visible but protected.
    const bool hidden = level == kFieldAccessHidden;
    FieldsShow(label, !hidden);
    if (control == nullptr) {
        return;
    }
    control->setVisible(!hidden);
    const bool writable = level == kFieldAccessReadWrite && !readOnly;
    if (qobject_cast<CNBSpellEdit*>(control) != nullptr ||
        qobject_cast<QLineEdit*>(control) != nullptr) {
        control->setEnabled(true);
        FieldsSetEditable(control, writable);
    } else {
        control->setEnabled(writable);
    }
}

// Turns a date control into the text a custom value is stored as. A null control, one marked as
// not set and one whose value cannot be read all give an empty text. ShowMainCustomFields and
// CollectMainCustomFields both go through here, so an untouched date is written the same way when
// it is shown and when it is read back.
CNBString FieldsCustomDateText(const CHVCustDateTimeCtrl* control, bool withTime) {
    CNBString text;
    if (control == nullptr || control->IsNotSet()) {
        return text;
    }
    if (withTime) {
        CHVDateTime value;
        if (control->GetCustomDateTime(value) && value.IsSet()) {
            value.GetStorageText(text);
        }
    } else {
        CHVDate value;
        if (control->GetCustomDate(value) && value.IsSet()) {
            value.GetStorageText(text);
        }
    }
    return text;
}

}  // namespace

// ---------------------------------------------------------------- binding

CNBLookup* CDefectView::GetFieldLookup() const {
    CDBDoc* document = GetDBDoc();
    return document != nullptr ? document->GetLookup() : nullptr;
}

// Looks up the Detail page's controls by id and keeps a pointer to each. A pointer is null when
// the id is missing or belongs to another class, which is why the other methods test these
// pointers before use. The version mode is also settled here, so this must run before a record is
// shown or read back.
void CDefectView::BindDetailControls() {
    QWidget* page = m_pDetailPage;
    if (page == nullptr) {
        return;
    }
    const auto find = [page](int32_t id) { return NBFindControl(page, id); };
    m_pReportMenu = qobject_cast<CNBComboBox*>(find(kIdDefectReportMenu));
    m_pReportPosition = qobject_cast<CNBStatic*>(find(kIdDefectReportPosition));
    m_pReportSpin = qobject_cast<CNBSpinButtonCtrl*>(find(kIdDefectReportSpin));
    m_pReportNew = qobject_cast<CNBButton*>(find(kIdDefectReportNew));
    m_pReportRemove = qobject_cast<CNBButton*>(find(kIdDefectReportRemove));
    m_pDetailTabs = qobject_cast<CFTTabCtrl*>(find(kIdDefectDetailTabs));
    m_pFoundBy = qobject_cast<CNBDropdownDataMenu*>(find(kIdDefectFoundBy));
    m_pViewFoundBy = qobject_cast<CNBButton*>(find(kIdDefectViewFoundBy));
    m_pFindCustomer = qobject_cast<CNBButton*>(find(kIdDefectFindCustomer));
    m_pDateFound = qobject_cast<CHVDateTimeCtrl*>(find(kIdDefectDateFound));
    m_pVersionCombo = qobject_cast<CNBComboBox*>(find(kIdDefectVersionCombo));
    m_pVersionList = qobject_cast<CNBDropdownDataMenu*>(find(kIdDefectVersionList));
    m_pConfigureVersion = qobject_cast<CNBButton*>(find(kIdDefectConfigureVersion));
    m_pDescription = qobject_cast<CNBSpellEdit*>(find(kIdDefectDescription));
    m_pReproduced = qobject_cast<CNBDropdownDataMenu*>(find(kIdDefectReproduced));
    m_pSteps = qobject_cast<CNBSpellEdit*>(find(kIdDefectSteps));
    m_pTestConfig = qobject_cast<CNBDropdownDataMenu*>(find(kIdDefectTestConfig));
    m_pViewTestConfig = qobject_cast<CNBButton*>(find(kIdDefectViewTestConfig));
    m_pHardware = qobject_cast<CNBSpellEdit*>(find(kIdDefectHardware));
    m_pAttachmentTable = qobject_cast<CFileAttachmentTable*>(find(kIdDefectAttachmentTable));
    m_pAttach = qobject_cast<CNBButton*>(find(kIdDefectAttach));
    m_pAttachmentRemove = qobject_cast<CNBButton*>(find(kIdDefectAttachmentRemove));
    m_pAttachmentView = qobject_cast<CNBButton*>(find(kIdDefectAttachmentView));
    m_pAttachmentExtract = qobject_cast<CNBButton*>(find(kIdDefectAttachmentExtract));
    m_pAttachmentOpen = qobject_cast<CNBButton*>(find(kIdDefectAttachmentOpen));

    for (CNBSpellEdit* text : {m_pDescription, m_pSteps, m_pHardware}) {
        if (text != nullptr) {
            text->SetLimitText(kDefectLongTextLimit);
        }
    }
    // The two tips that name project labels.
    for (CNBButton* button : {m_pConfigureVersion, m_pViewTestConfig}) {
        if (button != nullptr) {
            CNBString tip = NBFromQString(button->toolTip());
            ExpandDocFieldLabels(GetDocument(), tip);
            button->setToolTip(NBToQString(tip));
        }
    }
    if (m_pVersionCombo != nullptr && m_pVersionCombo->lineEdit() != nullptr) {
        NBLimitTextBytes(m_pVersionCombo->lineEdit(), kDefectVersionLimit);
    }
    // 'VFMT' 0 lets the version be typed; anything else restricts it to the list.
    CDBDoc* document = GetDBDoc();
    const CNBDbOptions* options = document != nullptr ? document->GetProjectOptions() : nullptr;
    // Decides once which of the two version controls is in use; GetVersionControl, GetVersionText,
    // FillVersionMenu and LoadVersionItems all follow this flag. A stored number of 0, or no
    // project options at all, gives the typed combo, while 1 or 2 would give the pick list.
    m_bVersionPickList = options != nullptr && options->GetNumber(kOptVersionFormat) != 0;
    FieldsShow(m_pVersionCombo, !m_bVersionPickList);
    FieldsShow(m_pVersionList, m_bVersionPickList);
    if (m_pDetailTabs != nullptr) {
        // The unused version control is switched off in the inner tab control as well, since
        // hiding the widget alone would not last when the tab control shows its page's controls
        // again.
        const int32_t hidden = m_bVersionPickList ? kIdDefectVersionCombo : kIdDefectVersionList;
        m_pDetailTabs->SetControlVisibility(hidden, 0, 0);
    }
    m_pDetailPage->SetDefectView(this);
    m_pDetailPage->ConnectControls();
    ConnectMainFieldControls();
}

void CDefectView::ConnectMainFieldControls() {
    // A choice of the person's (not a refill) starts the dependent lists.
    for (const int32_t field : kDefectShownMenuFields) {
        if (CNBDropdownDataMenu* menu = GetFieldMenu(field)) {
            connect(menu, &QComboBox::activated, this,
                    [this, field](int) { OnFieldChanged(field); });
        }
    }
    if (m_pDateEntered != nullptr) {
        connect(m_pDateEntered, &CHVDateTimeCtrl::dateTimeChanged, this,
                [this]() { m_pDateEntered->ApplyChangeRule(CHVDateTimeCtrl::kModeDate); });
    }
}

// The version control in use, which may be null if the page lacks it. The casts give both branches
// the common type QWidget that the conditional needs.
QWidget* CDefectView::GetVersionControl() const {
    return m_bVersionPickList ? static_cast<QWidget*>(m_pVersionList)
                              : static_cast<QWidget*>(m_pVersionCombo);
}

CNBString CDefectView::GetVersionText() const {
    const QComboBox* control = m_bVersionPickList ? static_cast<const QComboBox*>(m_pVersionList)
                                                  : static_cast<const QComboBox*>(m_pVersionCombo);
    if (control == nullptr) {
        return CNBString();
    }
    // The list's "<not set>" entry stands for no version.
    const int index = control->currentIndex();
    // The entry counts as "no version" only while its own text still stands in the control. If
    // entry 0 is "<not set>" with id 0 and the person types "2.1" over it, the index may still be
    // 0 but the text differs from the entry, so "2.1" is returned. A version added by
    // FillVersionMenu has id -1 and so never matches here.
    if (index >= 0 && control->itemData(index).toInt() == 0 &&
        control->currentText() == control->itemText(index)) {
        return CNBString();
    }
    return FieldsTrimmed(FieldsComboText(control));
}

// Maps a field number to its menu: first the fixed fields, then the custom fields on the main
// window by key, then the custom-fields page. The main window comes before the page, so a custom
// field placed there is served by its main-window menu. Null means that the field has no menu
// here, and callers must test for it.
CNBDropdownDataMenu* CDefectView::GetFieldMenu(int32_t field) const {
    switch (field) {
        case 3:
            return m_pProduct;
        case 4:
            return m_pType;
        case 5:
            return m_pPriority;
        case 11:
            return m_pReproduced;
        case 13:
            return m_pTestConfig;
        case 24:
            return m_pComponent;
        case 33:
            return m_pSeverity;
        case 43:
            return m_pDisposition;
        default:
            break;
    }
    for (int32_t at = 0; at < m_nMainCustomFields; ++at) {
        if (m_pMainCustom[at] != nullptr && m_pMainCustom[at]->GetFieldKey() == field) {
            return m_pCustomMenu[at];
        }
    }
    return m_pCustomFieldsPage != nullptr
               ? qobject_cast<CNBDropdownDataMenu*>(m_pCustomFieldsPage->FindFieldControl(field))
               : nullptr;
}

// These three have drop-down lists that depend on a particular reported-by record, so they need a
// record number. Other values of a record, such as found-by (9), date found (8) and the
// description (54), are shown and read by their own code and do not pass through here.
bool CDefectView::IsReportedByField(int32_t field) {
    return field == 11 || field == 12 || field == 13;
}

// Gives the record number that goes with a menu field: the 1-based record now shown for a
// reported-by field, 0 for a field of the issue itself. With record 3 shown, field 11 gives 3 and
// field 5 gives 0.
int32_t CDefectView::GetMenuFieldIndex(int32_t field) const {
    return IsReportedByField(field) ? m_nCurrentReportedBy : 0;
}

// Loads a menu's choices for the present state of the issue and then selects the stored value. The
// issue must already hold the value to be shown, because both the choices and the selection are
// taken from it and not from what the menu showed before. StoreFieldMenu is the way back.
void CDefectView::FillFieldMenu(int32_t field, bool keepCurrent) {
    CDefect* defect = GetDefect();
    CNBLookup* lookup = GetFieldLookup();
    CNBDropdownDataMenu* menu = GetFieldMenu(field);
    if (defect == nullptr || lookup == nullptr || menu == nullptr) {
        return;
    }
    const int32_t index = GetMenuFieldIndex(field);
    // Without the record there is nothing to choose for, so the menu is emptied instead of keeping
    // the list of the record shown before.
    if (IsReportedByField(field) && defect->GetReportedByRecord(index) == nullptr) {
        menu->LoadDropdownData(nullptr);
        return;
    }
    CNBDropdownData data;
    lookup->FillRelationalFieldDropdown(data, field, *defect, keepCurrent, index);
    menu->LoadDropdownData(&data);
    // A test configuration is selected by its id, the user's own (-3) too.
    const CReportedByRecord* record = defect->GetReportedByRecord(index);
    const int32_t selected = field == 13 && record != nullptr
                                 ? record->GetConfigID()
                                 : defect->GetPopupValue(lookup, field, index);
    // A stored id that is not among the choices leaves the menu with no selection, so that the
    // menu does not show some other entry as if it were the stored one.
    if (!menu->SelectId(selected)) {
        menu->setCurrentIndex(-1);
    }
}

// Writes a menu's selection into the issue, the counterpart of FillFieldMenu. Field 13 bypasses
// SetPopupValue because it has two stored parts, id and type, which must change together:
// kOwnConfigId goes with kConfigOwn and other ids with kConfigStandard.
void CDefectView::StoreFieldMenu(int32_t field) {
    CDefect* defect = GetDefect();
    CNBDropdownDataMenu* menu = GetFieldMenu(field);
    if (defect == nullptr || menu == nullptr) {
        return;
    }
    const int32_t index = GetMenuFieldIndex(field);
    if (field == 13) {
        if (CReportedByRecord* record = defect->GetReportedByRecord(index)) {
            const int32_t id = menu->GetSelectedId();
            record->SetConfigID(id);
            record->SetConfigType(id == CReportedByRecord::kOwnConfigId
                                      ? CReportedByRecord::kConfigOwn
                                      : CReportedByRecord::kConfigStandard);
        }
        return;
    }
    if (IsReportedByField(field) && defect->GetReportedByRecord(index) == nullptr) {
        return;
    }
    defect->SetPopupValue(GetFieldLookup(), field, menu->GetSelectedId(), index);
}

// Fills one of the two user menus and selects a person by id. If neither the offered list nor the
// lookup's name search knows the id, the menu is left without a selection.
void CDefectView::FillUserMenu(CNBDropdownDataMenu* menu, bool enteredBy, int32_t selectedId) {
    CNBLookup* lookup = GetFieldLookup();
    if (menu == nullptr || lookup == nullptr) {
        return;
    }
    CNBDropdownData data;
    lookup->FillUserDropdown(data, true, true, enteredBy, -1, true, false, false);
    // A person the menu does not offer (inactive, filtered out) is added by
    // name, so the stored id survives a save.
    CNBString name;
    // The entries of the data count from 1, so index 0 means "not found". The test for an id above
    // 0 keeps 0 and -1, which stand for no person, from being looked up by name.
    if (selectedId > 0 && data.FindIndexById(selectedId) == 0 &&
        lookup->GetUserName(name, selectedId)) {
        data.InsertItem(-1, selectedId, name.GetText());
    }
    menu->LoadDropdownData(&data);
    if (!menu->SelectId(selectedId)) {
        menu->setCurrentIndex(-1);
    }
}

// Does nothing in a window with its own event buttons, matching ShowsVersionNamesButton, which
// hides the button there. Otherwise the command goes to the host's frame, and a view without a
// host or frame ignores it.
void CDefectView::OnConfigureVersions() {
    if (HasOwnEventButtons()) {
        return;
    }
    if (TViewFrame* frame = GetHost() != nullptr ? GetHost()->GetHostFrame() : nullptr) {
        frame->RouteCommand(kCmdVersionNames);
    }
}

// ---------------------------------------------------------------- showing

void CDefectView::DisplayRecord() {
    CDefect* defect = GetDefect();
    // The controls are emptied before the null test, so a view without an issue ends up blank
    // instead of showing the previous one.
    ClearControls();
    if (defect == nullptr) {
        return;
    }
    defect->SetCustomValuesChanged(false);
    // The Detail page works on a current record that starts at 1, so an issue without records gets
    // an empty one first. This happens before TakeDefectSnapshot, which makes it part of the
    // starting state and not a change by the person.
    if (defect->GetReportedByCount() == 0) {
        defect->AddReportedByRecord(std::make_unique<CReportedByRecord>(), true);
    }
    const bool keep = KeepsInvalidChildValue();
    for (const int32_t field : kDefectShownMenuFields) {
        FillFieldMenu(field, keep);
    }
    if (m_pSummary != nullptr) {
        m_pSummary->SetText(defect->GetSummary());
    }
    FillUserMenu(m_pEnteredBy, true, defect->GetEnteredByID());
    if (m_pDateEntered != nullptr) {
        if (defect->GetDateEntered().IsSet()) {
            m_pDateEntered->SetFormatMode(CHVDateTimeCtrl::kModeDate);
        }
        m_pDateEntered->SetDate(defect->GetDateEntered());
    }
    if (m_pReference != nullptr) {
        m_pReference->SetText(defect->GetReference());
    }
    if (m_pWorkaroundPage != nullptr && m_pWorkaround != nullptr) {
        m_pWorkaround->SetText(defect->GetWorkaround());
    }

    // Set before the menu and the spin are filled, because the spin's value is worked out from it.
    m_nCurrentReportedBy = 1;
    if (m_pReportMenu != nullptr) {
        m_pReportMenu->clear();
        for (int16_t n = 1; n <= defect->GetReportedByCount(); ++n) {
            m_pReportMenu->addItem(NBToQString(GetReportedByEntryText(n)));
        }
    }
    if (m_pReportSpin != nullptr) {
        const QSignalBlocker quiet(m_pReportSpin);
        m_pReportSpin->setRange(1, std::max<int32_t>(1, defect->GetReportedByCount()));
        // The spin runs backwards: with 3 records and record 1 current it shows 3.
        // OnReportedBySpin turns the position back with the same sum.
        m_pReportSpin->setValue(defect->GetReportedByCount() - m_nCurrentReportedBy + 1);
    }
    // Every record is shown and read back once, as stepping to it would, so
    // that what its menus normalise is in the snapshot and not a change.
    for (int16_t n = defect->GetReportedByCount(); n >= 2; --n) {
        // The order within the pair matters: CollectReportedByRecord reads the shared Detail
        // controls and compares with the snapshot that ShowReportedByRecord takes. Collecting a
        // record that is not on show would write another record's values into it.
        ShowReportedByRecord(n);
        CollectReportedByRecord(n);
    }
    // The loop ends on record 2 when there are several, and on no record when there is one, so
    // record 1 is shown explicitly. This also sets the current record back to 1.
    ShowReportedByRecord(1);

    ShowPageContents();
    // Must follow ShowPageContents, because RefreshEventList puts the whole status into the same
    // static; the shortened text has to be written last.
    ShowStatusText();
    ShowMainCustomFields();
    if (m_pCustomFieldsPage != nullptr) {
        m_pCustomFieldsPage->SetRelationalRecord(defect, KeepsInvalidChildValue());
        m_pCustomFieldsPage->LoadFieldValues(defect->GetCustomValueList(), 0, false);
    }
    UpdateControlStates();
    // Runs after UpdateControlStates, which decides whether the summary is read-only or hidden.
    // Focus is taken only if the person can really type there.
    if (GetMode() != kItemModeView && m_pSummary != nullptr && !m_pSummary->isReadOnly() &&
        m_pSummary->isVisible()) {
        m_pSummary->setFocus();
        m_pSummary->selectAll();
    }
    // Reading everything back before the snapshot gives the issue the same form that a later
    // CollectRecord would give it. For example, a custom text stored as " abc " is shown as it is
    // but collected as "abc"; without this pass the trimming would later look like an edit.
    CollectRecord(nullptr);
    TakeDefectSnapshot();
}

CNBString CDefectView::GetReportedByEntryText(int16_t index) const {
    CNBString text;
    CDefect* defect = GetDefect();
    CReportedByRecord* record = defect != nullptr ? defect->GetReportedByRecord(index) : nullptr;
    if (record == nullptr) {
        return text;
    }
    const bool nameHidden = GetAccessLevel(9) == kFieldAccessHidden;
    const bool dateHidden = GetAccessLevel(8) == kFieldAccessHidden;
    if (nameHidden && dateHidden) {
        text.Assign(kDefectRecordNumberText).AppendInt(index);
        return text;
    }
    if (!nameHidden) {
        CNBLookup* lookup = GetFieldLookup();
        if (lookup == nullptr || !lookup->GetUserName(text, record->GetFoundByID()) ||
            text.IsEmpty()) {
            text.Assign(kDefectUnknownFoundBy);
        }
    }
    if (!dateHidden) {
        // The separator is written only after a name, so an entry with a hidden name starts
        // directly with the date.
        if (!text.IsEmpty()) {
            text.Append(" - ");
        }
        CNBString date;
        if (record->GetDateFound().IsSet() &&
            record->GetDateFound().FormatForDisplay(date, true, false, false, false, false)) {
            text.AppendString(date);
        } else {
            text.Append(kDefectNoDateFound);
        }
    }
    return text;
}

// Rebuilds one menu entry from the stored record, so a new name or date must be in the record
// before the call. The index counts records from 1 and the menu's entries from 0; an index outside
// the menu is ignored.
void CDefectView::RewriteReportedByEntry(int16_t index) {
    if (m_pReportMenu != nullptr && index >= 1 && index <= m_pReportMenu->count()) {
        m_pReportMenu->setItemText(index - 1, NBToQString(GetReportedByEntryText(index)));
    }
}

// Enables the button that opens the record's test configuration. The stored id is compared with
// the menu's selection, so the button stays off while the two differ, for instance when the menu
// could not select the stored id.
void CDefectView::UpdateViewTestConfigButton() {
    CDBDoc* document = GetDBDoc();
    const CSecurity* rights = document != nullptr ? document->GetSecurity() : nullptr;
    CDefect* defect = GetDefect();
    CReportedByRecord* record =
        defect != nullptr ? defect->GetReportedByRecord(m_nCurrentReportedBy) : nullptr;
    const int32_t id = record != nullptr ? record->GetConfigID() : 0;
    // The user's own configuration, 0 and -1 are no stored items that could be opened. The right
    // to view or the right to edit is enough, but a window for the item kind must also be
    // registered with the window factory.
    const bool enabled = m_pTestConfig != nullptr && m_pTestConfig->count() > 0 &&
                         id != CReportedByRecord::kOwnConfigId && id != 0 && id != -1 &&
                         m_pTestConfig->GetSelectedId() == id && rights != nullptr &&
                         (rights->IsCommandEnabled(kRightViewTestConfigs) ||
                          rights->IsCommandEnabled(kRightEditTestConfigs)) &&
                         NBGetWindowFactory().HasItemCreator(kItemKindSystem);
    FieldsEnable(m_pViewTestConfig, enabled);
}

// Enables the button that opens the person who found the issue. The person comes from the stored
// record, not from the menu, so a new choice has to be stored before this is called.
void CDefectView::UpdateViewFoundByButton() {
    CDBDoc* document = GetDBDoc();
    const CSecurity* rights = document != nullptr ? document->GetSecurity() : nullptr;
    CNBLookup* lookup = GetFieldLookup();
    CDefect* defect = GetDefect();
    CReportedByRecord* record =
        defect != nullptr ? defect->GetReportedByRecord(m_nCurrentReportedBy) : nullptr;
    const CUserBase* person =
        record != nullptr && lookup != nullptr ? lookup->FindUser(record->GetFoundByID()) : nullptr;
    bool enabled = false;
    if (person != nullptr && rights != nullptr) {
        // Customers and users are guarded by different pairs of rights. In both cases either the
        // view or the edit right will do.
        enabled = person->IsCustomer() ? (rights->IsCommandEnabled(kRightViewCustomers) ||
                                          rights->IsCommandEnabled(kRightEditCustomers))
                                       : (rights->IsCommandEnabled(kRightViewUsers) ||
                                          rights->IsCommandEnabled(kRightEditUsers));
        // Nothing to open until a window of the kind is registered.
        enabled = enabled && NBGetWindowFactory().HasItemCreator(
                                 person->IsCustomer() ? kItemKindCustomer : kItemKindUser);
    }
    FieldsEnable(m_pViewFoundBy, enabled);
}

// Puts one reported-by record on the Detail page and makes it the current one. Whatever the person
// has typed for the previous record must have been collected before, because the same controls are
// overwritten here.
void CDefectView::ShowReportedByRecord(int16_t index) {
    CDefect* defect = GetDefect();
    CReportedByRecord* record = defect != nullptr ? defect->GetReportedByRecord(index) : nullptr;
    // While the flag is set CollectReportedByRecord returns at once, so a change signal sent
    // during the filling cannot store a half-filled page in the record. The old value is kept and
    // put back on both ways out, so a nested call does not end the protection of the outer one.
    const bool wasShowing = s_bShowingReportedBy;
    s_bShowingReportedBy = true;
    if (record == nullptr) {
        ClearDetailControls();
        s_bShowingReportedBy = wasShowing;
        return;
    }
    const int16_t count = defect->GetReportedByCount();
    // Set before the menus and buttons are filled: GetMenuFieldIndex, FillVersionMenu, both
    // view-button updates and the spin handler read the record number from here and would
    // otherwise work on the previous record.
    m_nCurrentReportedBy = index;
    ApplyReportedByFieldSecurity(index);
    FillUserMenu(m_pFoundBy, false, record->GetFoundByID());
    UpdateViewFoundByButton();
    // The menu is filled before its button is updated, because UpdateViewTestConfigButton looks at
    // the menu's count and selection.
    FillFieldMenu(13, KeepsInvalidChildValue());
    UpdateViewTestConfigButton();
    FillFieldMenu(11, KeepsInvalidChildValue());
    if (m_pReportSpin != nullptr) {
        const QSignalBlocker quiet(m_pReportSpin);
        m_pReportSpin->setRange(1, std::max<int32_t>(1, count));
        // Same backward count as in DisplayRecord: with 4 records, record 1 shows 4 and record 4
        // shows 1. Signals are blocked so that setting the value does not act like a step by the
        // person.
        m_pReportSpin->setValue(count - index + 1);
    }
    if (m_pReportMenu != nullptr) {
        const QSignalBlocker quiet(m_pReportMenu);
        m_pReportMenu->setCurrentIndex(index - 1);
    }
    FieldsEnable(m_pReportRemove, CanRemoveReportedBy());
    if (m_pReportPosition != nullptr) {
        m_pReportPosition->setText(QStringLiteral("%1 of %2").arg(index).arg(count));
    }
    // Keeps the record's members as they were when shown. CollectReportedByRecord writes them
    // again and compares the bytes to find out whether the issue was modified, so the snapshot
    // must belong to the record on the page. The buffer is reset first because it is used again
    // for each record shown.
    m_reportedBySnapshot.Reset();
    record->WriteMembersToReqBuffer(m_reportedBySnapshot);

    if (m_pDateFound != nullptr) {
        if (record->GetDateFound().IsSet()) {
            m_pDateFound->SetFormatMode(CHVDateTimeCtrl::kModeDate);
        }
        m_pDateFound->SetDate(record->GetDateFound());
    }
    FillVersionMenu();
    if (m_pDescription != nullptr) {
        m_pDescription->SetText(record->GetDescription());
    }
    if (m_pSteps != nullptr) {
        m_pSteps->SetText(record->GetStepsToReproduce());
    }
    ShowReportedByAttachments(*record);
    for (CNBButton* button :
         {m_pAttachmentRemove, m_pAttachmentView, m_pAttachmentExtract, m_pAttachmentOpen}) {
        FieldsEnable(button, false);
    }
    if (m_pHardware != nullptr) {
        m_pHardware->SetText(record->GetOtherHwSw());
    }
    s_bShowingReportedBy = wasShowing;
}

// Empties the controls only and leaves the stored record alone. It also serves
// ShowReportedByRecord for a missing record, where the values of the previous one must not stay on
// view.
void CDefectView::ClearDetailControls() {
    for (CNBDropdownDataMenu* menu : {m_pFoundBy, m_pReproduced, m_pTestConfig, m_pVersionList}) {
        if (menu != nullptr) {
            menu->LoadDropdownData(nullptr);
        }
    }
    if (m_pVersionCombo != nullptr) {
        m_pVersionCombo->clear();
        m_pVersionCombo->setEditText(QString());
    }
    if (m_pDateFound != nullptr) {
        m_pDateFound->SetDate(CHVDate());
    }
    for (CNBSpellEdit* text : {m_pDescription, m_pSteps, m_pHardware}) {
        if (text != nullptr) {
            text->SetText(CNBString());
        }
    }
}

// Fills whichever version control is in use and selects the current record's version by its text,
// because a record stores the version as text and not as an id.
void CDefectView::FillVersionMenu() {
    CDefect* defect = GetDefect();
    CNBLookup* lookup = GetFieldLookup();
    CReportedByRecord* record =
        defect != nullptr ? defect->GetReportedByRecord(m_nCurrentReportedBy) : nullptr;
    QComboBox* control = m_bVersionPickList ? static_cast<QComboBox*>(m_pVersionList)
                                            : static_cast<QComboBox*>(m_pVersionCombo);
    if (record == nullptr || lookup == nullptr || control == nullptr) {
        return;
    }
    CNBDropdownData data;
    lookup->FillRelationalFieldDropdown(data, 12, *defect, true, m_nCurrentReportedBy);
    LoadVersionItems(data);
    const QString text = NBToQString(record->GetVersionFound());
    // The two flags together ask for the whole text with matching case; MatchFixedString alone
    // would ignore case, so a stored "1.0b" could select "1.0B" and be rewritten by the next
    // collect.
    int found = control->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (found < 0 && !text.isEmpty()) {
        // A stored version that is no longer offered gets an entry of its own, so it survives
        // being shown and read back. Its id is -1 because GetVersionText takes id 0 to mean no
        // version. An empty text gets no entry and leaves the index at -1.
        control->addItem(text, QVariant(-1));
        found = control->count() - 1;
    }
    control->setCurrentIndex(found);
    if (!m_bVersionPickList) {
        // Comes after setCurrentIndex, which replaces the text in the edit line with that of the
        // chosen entry, or clears it for -1.
        control->setEditText(text);
    }
}

// Hands the choices to the version control in use. The typed combo is filled by hand, with each id
// stored as item data, since GetVersionText recognises the "<not set>" entry by that id.
void CDefectView::LoadVersionItems(const CNBDropdownData& data) {
    if (m_bVersionPickList) {
        if (m_pVersionList != nullptr) {
            m_pVersionList->LoadDropdownData(&data);
        }
        return;
    }
    if (m_pVersionCombo == nullptr) {
        return;
    }
    const QSignalBlocker quiet(m_pVersionCombo);
    m_pVersionCombo->clear();
    // Entries of the dropdown data count from 1, so the loop includes the count itself.
    for (int32_t i = 1; i <= data.GetCount(); ++i) {
        const CNBString* text = data.GetItemTextPtr(i);
        m_pVersionCombo->addItem(text != nullptr ? NBToQString(*text) : QString(),
                                 QVariant(data.GetItemId(i)));
    }
}

// Shows the status shortened to the static's width, in contrast to RefreshEventList, which shows
// it whole.
void CDefectView::ShowStatusText() {
    if (m_pStatus == nullptr) {
        return;
    }
    CDefect* defect = GetDefect();
    CNBString text;
    if (defect == nullptr || !defect->GetFieldValueAsStringForProject(6, text, GetFieldLookup())) {
        text.Assign(kDefectStatusNew);
    }
    // The number of characters is estimated from the width and rounded down: a static 110 pixels
    // wide allows 20 and one of 100 pixels allows 18. The static must have its size by now.
    text.TruncateWithEllipsis(
        static_cast<int32_t>(m_pStatus->width() / kDefectStatusPixelsPerChar));
    m_pStatus->setText(NBToQString(text));
}

void CDefectView::ShowReportedByAttachments(const CReportedByRecord& record) {
    // A negative inner page number means that the Detail page has no attachments page, so there is
    // neither a table to fill nor an icon to set.
    if (m_nInnerAttachments < 0 || m_pAttachmentTable == nullptr) {
        return;
    }
    SetAttachmentsIcon(m_pAttachmentTable->ShowAttachments(&record) > 0);
}

// Fills the pages that this window has. Workflow, Notify and History also need the person's right
// to the tab, while RefillLinksPage is called whenever the Links page exists. ClearPageContents is
// the counterpart and tests the same rights.
void CDefectView::ShowPageContents() {
    CDefect* defect = GetDefect();
    if (defect == nullptr) {
        return;
    }
    if (m_pWorkflowPage != nullptr && HasRight(kRightWorkflowTab)) {
        RefreshEventList();
    }
    if (m_pNotifyPage != nullptr && m_pNotifyList != nullptr && HasRight(kRightNotifyTab)) {
        ShowNotifyList();
    }
    if (m_pLinksPage != nullptr) {
        RefillLinksPage();
    }
    if (m_pHistoryPage != nullptr && HasRight(kRightHistoryTab)) {
        ShowHistoryValues();
    }
}

// Empties the tables and lists under the same conditions that ShowPageContents fills them. The
// created and modified texts of the History page are not touched here; ResetControls clears those
// through ClearHistoryValues.
void CDefectView::ClearPageContents() {
    if (m_pNotifyPage != nullptr && m_pNotifyList != nullptr && HasRight(kRightNotifyTab)) {
        m_pNotifyList->GetItemModel()->Clear();
    }
    if (m_pWorkflowPage != nullptr && HasRight(kRightWorkflowTab)) {
        if (m_pNotes != nullptr) {
            m_pNotes->clear();
        }
        if (m_pEventTable != nullptr) {
            m_pEventTable->Clear();
        }
    }
    if (m_pHistoryPage != nullptr && HasRight(kRightHistoryTab)) {
        if (m_pLogTable != nullptr) {
            m_pLogTable->Clear();
        }
    }
    ResetSourceCodePage();
}

void CDefectView::ShowHistoryValues() {
    CDefect* defect = GetDefect();
    CNBLookup* lookup = GetFieldLookup();
    if (defect == nullptr) {
        return;
    }
    CNBString text;
    // Both helpers share one text buffer and empty it first, so a field or date that gives nothing
    // shows blank and not the value read before it.
    const auto fieldText = [&](int32_t field) {
        text.Empty();
        defect->GetFieldValueAsStringForProject(field, text, lookup);
        return NBToQString(text);
    };
    const auto dateText = [&](const CHVDateTime& when) {
        text.Empty();
        if (when.IsSet()) {
            when.FormatLocalDateTime(text, false, false);
        }
        return NBToQString(text);
    };
    // The order must match m_pHistoryValues and the list of history fields in UpdateControlStates.
    // The entries are built from left to right and each one is a separate QString, so sharing the
    // buffer does no harm.
    const QString values[5] = {fieldText(51), dateText(defect->GetDateCreated()), fieldText(52),
                               fieldText(53), dateText(defect->GetDateModified())};
    for (int32_t at = 0; at < 5; ++at) {
        if (m_pHistoryValues[at] != nullptr) {
            m_pHistoryValues[at]->setText(values[at]);
        }
    }
    if (m_pLogTable != nullptr) {
        m_pLogTable->SetHistory(&defect->GetHistoryList());
    }
}

void CDefectView::ClearHistoryValues() {
    for (CNBStatic* value : m_pHistoryValues) {
        if (value != nullptr) {
            value->clear();
        }
    }
}

// ---------------------------------------------------------------- reading back

CItemToZaziz* CDefectView::CollectRecord(CItemToZaziz* target) {
    // Without a target the window's own record is filled. A record that is not a defect is left
    // alone. The result is always null; what was read is found in the issue itself.
    auto* defect = dynamic_cast<CDefect*>(target != nullptr ? target : GetRecord());
    if (defect == nullptr) {
        return nullptr;
    }
    CNBLookup* lookup = GetFieldLookup();
    // A menu that is missing from this window hands back the id already stored, so that reading
    // back does not wipe a field the person could not see.
    const auto menuId = [](const CNBDropdownDataMenu* menu, int32_t kept) {
        return menu != nullptr ? menu->GetSelectedId() : kept;
    };
    defect->SetTypeID(menuId(m_pType, defect->GetTypeID()));
    defect->SetPriorityID(menuId(m_pPriority, defect->GetPriorityID()));
    defect->SetSeverityID(menuId(m_pSeverity, defect->GetSeverityID()));
    defect->SetProductID(menuId(m_pProduct, defect->GetProductID()));
    const auto readSummary = [&]() {
        if (m_pSummary != nullptr) {
            // At most the first 256 bytes of the box are passed on to the issue.
            defect->SetSummary(
                FieldsFirstBytes(m_pSummary->GetText(), kDefectShortTextRead).GetText());
        }
    };
    readSummary();
    defect->SetEnteredByID(menuId(m_pEnteredBy, defect->GetEnteredByID()));
    if (m_pDateEntered != nullptr) {
        const CHVDate date = m_pDateEntered->GetDateValue();
        if (date.IsSet()) {
            defect->SetDateEntered(date);
        } else {
            defect->ClearDateEntered();
        }
    }
    defect->SetComponentID(menuId(m_pComponent, defect->GetComponentID()));
    defect->SetDispositionID(menuId(m_pDisposition, defect->GetDispositionID()));
    if (m_pReference != nullptr) {
        defect->SetReference(
            FieldsFirstBytes(m_pReference->GetText(), kDefectShortTextRead).GetText());
    }
    if (m_pWorkaroundPage != nullptr && m_pWorkaround != nullptr) {
        defect->SetWorkaround(m_pWorkaround->GetText().GetText());
    }
    // CollectReportedByRecord writes to the window's own issue whatever the target is, so it runs
    // only when the two are the same.
    if (defect == GetDefect() && defect->GetReportedByCount() > 0) {
        CollectReportedByRecord(m_nCurrentReportedBy);
    }
    CollectMainCustomFields(*defect);
    if (m_pCustomFieldsPage != nullptr) {
        m_pCustomFieldsPage->CollectFieldValues();
    }
    if (lookup != nullptr && m_pCustomDefinitions != nullptr &&
        m_pCustomDefinitions->GetCount() > 0) {
        // Placed after both collectors of custom values, so the check covers what was just read
        // from the main window and from the custom-fields page.
        defect->CheckNumericCustomValues(0, lookup);
    }
    readSummary();
    // Must come after the record on the page has been collected; otherwise the copied fields would
    // hold the values from before the last edits.
    defect->CopyFirstReportedByFields();
    return nullptr;
}

// Stores the Detail page in one record, writing only the values that differ. The index must be the
// record that is on the page. Nothing happens while a record is being shown or for index 0.
void CDefectView::CollectReportedByRecord(int16_t index) {
    if (s_bShowingReportedBy || index == 0) {
        return;
    }
    CDefect* defect = GetDefect();
    CReportedByRecord* record = defect != nullptr ? defect->GetReportedByRecord(index) : nullptr;
    if (record == nullptr) {
        return;
    }
    bool copied = false;
    // Compares before storing, so an untouched text neither calls the setter nor marks the record
    // as modified. A missing edit leaves the stored text alone.
    const auto copyText = [&](const CNBSpellEdit* edit, const CNBString& held, auto&& store) {
        if (edit == nullptr) {
            return;
        }
        const CNBString text = edit->GetText();
        if (std::strcmp(text.GetText(), held.GetText()) != 0) {
            store(text.GetText());
            copied = true;
        }
    };
    copyText(m_pDescription, record->GetDescription(),
             [&](const char* text) { record->SetDescription(text); });
    if (m_pFoundBy != nullptr && m_pFoundBy->GetSelectedId() != record->GetFoundByID()) {
        record->SetFoundByID(m_pFoundBy->GetSelectedId());
        copied = true;
    }
    if (m_pDateFound != nullptr) {
        const CHVDate date = m_pDateFound->GetDateValue();
        const CHVDate& held = record->GetDateFound();
        // Two unset dates are equal, and one set against one unset is a change. Compare is reached
        // only when both are set, so an unset date is never compared by value.
        if (date.IsSet() != held.IsSet() || (date.IsSet() && date.Compare(held, false) != 0)) {
            record->SetDateFound(date);
            copied = true;
        }
    }
    if (GetVersionControl() != nullptr) {
        // GetVersionText gives an empty text for the "<not set>" entry, which equals a record
        // without a version, so leaving that entry chosen changes nothing.
        const CNBString version = GetVersionText();
        if (std::strcmp(version.GetText(), record->GetVersionFound().GetText()) != 0) {
            record->SetVersionFound(version.GetText());
            copied = true;
        }
    }
    if (m_pReproduced != nullptr && m_pReproduced->GetSelectedId() != record->GetReproducedID()) {
        record->SetReproducedID(m_pReproduced->GetSelectedId());
        copied = true;
    }
    copyText(m_pSteps, record->GetStepsToReproduce(),
             [&](const char* text) { record->SetStepsToReproduce(text); });
    if (m_pTestConfig != nullptr) {
        const int32_t id = m_pTestConfig->GetSelectedId();
        // The type is derived from the id with the same rule as in StoreFieldMenu. A record whose
        // id is right but whose type does not fit is also written.
        const int16_t kind = id == CReportedByRecord::kOwnConfigId
                                 ? CReportedByRecord::kConfigOwn
                                 : CReportedByRecord::kConfigStandard;
        if (id != record->GetConfigID() || kind != record->GetConfigType()) {
            record->SetConfigID(id);
            record->SetConfigType(kind);
            copied = true;
        }
    }
    copyText(m_pHardware, record->GetOtherHwSw(),
             [&](const char* text) { record->SetOtherHwSw(text); });
    if (copied) {
        record->SetModified(true);
    }
    // The record's own flag depends on what was copied above, the window's on a comparison with
    // the snapshot from ShowReportedByRecord. A value stored earlier by another route, such as
    // StoreFieldMenu, copies nothing here but still differs from the snapshot and marks the
    // window. The lengths are compared first so that memcmp stays within both buffers.
    CNBReqBuffer now;
    record->WriteMembersToReqBuffer(now);
    if (now.GetLength() != m_reportedBySnapshot.GetLength() ||
        std::memcmp(now.GetData(), m_reportedBySnapshot.GetData(),
                    static_cast<size_t>(now.GetLength())) != 0) {
        SetModified(true);
    }
}

// ---------------------------------------------------------------- empty states

void CDefectView::ClearControls() {
    if (m_pSummary != nullptr) {
        m_pSummary->SetText(CNBString());
    }
    if (m_pReference != nullptr) {
        m_pReference->SetText(CNBString());
    }
    if (m_pStatus != nullptr) {
        m_pStatus->setText(QString::fromLatin1(kDefectStatusNew));
    }
    if (m_pReproduced != nullptr && m_pReproduced->count() > 0) {
        m_pReproduced->setCurrentIndex(0);
    }
    if (m_pWorkaround != nullptr) {
        m_pWorkaround->SetText(CNBString());
    }
    ClearPageContents();
    ClearDetailControls();
    if (m_pReportMenu != nullptr) {
        m_pReportMenu->clear();
    }
    if (m_pReportSpin != nullptr) {
        const QSignalBlocker quiet(m_pReportSpin);
        // An empty window has the single position 1, which agrees with the current record being
        // set to 1 below.
        m_pReportSpin->setRange(1, 1);
        m_pReportSpin->setValue(1);
    }
    m_nCurrentReportedBy = 1;
    if (GetMode() != kItemModeView && m_pSummary != nullptr) {
        m_pSummary->setFocus();
    }
}

// Goes further than ClearControls: the history texts are emptied too, the menus lose their
// selection, and entered-by is preset to the document's user, or to -1 when there is no document.
// The clearing comes first because it selects the first reproduced entry and reloads menus.
void CDefectView::ResetControls() {
    ClearControls();
    ClearHistoryValues();
    for (const int32_t field : kDefectShownMenuFields) {
        if (CNBDropdownDataMenu* menu = GetFieldMenu(field)) {
            menu->setCurrentIndex(-1);
        }
    }
    for (QComboBox* menu :
         {static_cast<QComboBox*>(m_pReproduced), static_cast<QComboBox*>(m_pVersionList),
          static_cast<QComboBox*>(m_pVersionCombo)}) {
        if (menu != nullptr) {
            menu->setCurrentIndex(-1);
        }
    }
    CDBDoc* document = GetDBDoc();
    FillUserMenu(m_pEnteredBy, true, document != nullptr ? document->GetUserID() : -1);
}

// Loads both user menus with -1 as the person. That id fails the test for an id above 0 in
// FillUserMenu, so no extra entry is added by name.
void CDefectView::FillDropdowns() {
    FillUserMenu(m_pEnteredBy, true, -1);
    FillUserMenu(m_pFoundBy, false, -1);
}

// ---------------------------------------------------------------- security

int32_t CDefectView::GetAccessLevel(int32_t field) const {
    // The level depends on the field and on the window's setting kind. Without a security list
    // there are no restrictions and the field counts as read-write.
    CDBDoc* document = GetDBDoc();
    const CFieldSecurityList* security =
        document != nullptr ? document->GetFieldSecurity() : nullptr;
    return security != nullptr ? security->GetAccessLevel(field, m_nSettingKind)
                               : static_cast<int16_t>(kFieldAccessReadWrite);
}

// Like GetAccessLevel, but the record's own age counts too, so levels can differ from one record
// to the next in the same window.
int32_t CDefectView::GetReportedByAccessLevel(int32_t field, int16_t index) const {
    CDBDoc* document = GetDBDoc();
    const CFieldSecurityList* security =
        document != nullptr ? document->GetFieldSecurity() : nullptr;
    if (security == nullptr) {
        return kFieldAccessReadWrite;
    }
    CDefect* defect = GetDefect();
    const CReportedByRecord* record =
        defect != nullptr ? defect->GetReportedByRecord(index) : nullptr;
    // A record that has no id yet is judged by the rules for adding, even in a window that edits a
    // stored issue. In an edit window a record with id 57 follows the edit rules while one just
    // added with id 0 follows the add rules. A missing record follows the window's own kind.
    const bool isNew = record != nullptr && record->GetRecordID() <= 0;
    return security->GetAccessLevel(
        field, isNew ? static_cast<int16_t>(kFieldSecurityAdd) : m_nSettingKind);
}

// Tells whether the window as a whole is closed to changes; the levels of single fields are
// applied on top of this. If the document, its security or the issue is missing the answer is
// read-only. The modes other than view and edit are open.
bool CDefectView::IsWindowReadOnly() const {
    CDBDoc* document = GetDBDoc();
    CDefect* defect = GetDefect();
    if (document == nullptr || document->GetSecurity() == nullptr || defect == nullptr) {
        return true;
    }
    switch (GetMode()) {
        case kItemModeView:
            return true;
        case kItemModeEdit:
            // An edit window is writable only while no one else holds the lock and the issue
            // allows this user to edit it, so the answer can change while the window is open.
            return IsLockedByOther() ||
                   !defect->IsEditAllowed(document->GetSecurity(), document->GetUserID());
        default:
            return false;
    }
}

// Tells whether a dependent field keeps a stored value that its parent's choice no longer allows.
// The answer goes to the filling of the menus and to the custom-fields page. Without project
// options the value is kept.
bool CDefectView::KeepsInvalidChildValue() const {
    CDBDoc* document = GetDBDoc();
    const CNBDbOptions* options = document != nullptr ? document->GetProjectOptions() : nullptr;
    if (options == nullptr) {
        return true;
    }
    CDefect* defect = GetDefect();
    const bool stored = defect != nullptr && defect->GetRecordID() > 0;
    // The options say "force to not set", so the answer is turned round. An issue with an id above
    // 0 asks the edit option, an unsaved one the add option.
    return !options->GetFlag(stored ? kOptEditForceRelNotSet : kOptAddForceRelNotSet);
}

void CDefectView::UpdateControlStates() {
    // Asked once and used for all fields below, so they agree with each other. The methods for the
    // reported-by fields and buttons ask again for themselves.
    const bool readOnly = IsWindowReadOnly();
    const auto labelOf = [this](int32_t id) { return NBFindControl(this, id); };
    FieldsApplyState(GetAccessLevel(2), readOnly, labelOf(kIdDefectSummaryLabel), m_pSummary);
    const struct {
        int32_t field;
        int32_t label;
        QWidget* control;
    } fields[] = {
        {43, kIdDefectDispositionLabel, m_pDisposition},
        {4, kIdDefectTypeLabel, m_pType},
        {5, kIdDefectPriorityLabel, m_pPriority},
        {3, kIdDefectProductLabel, m_pProduct},
        {24, kIdDefectComponentLabel, m_pComponent},
        {25, kIdDefectReferenceLabel, m_pReference},
        {33, kIdDefectSeverityLabel, m_pSeverity},
        {28, kIdDefectEnteredByLabel, m_pEnteredBy},
        {27, kIdDefectDateEnteredLabel, m_pDateEntered},
    };
    for (const auto& field : fields) {
        FieldsApplyState(GetAccessLevel(field.field), readOnly, labelOf(field.label),
                         field.control);
    }
    // The status is only ever hidden.
    const bool statusHidden = GetAccessLevel(6) == kFieldAccessHidden;
    FieldsShow(labelOf(kIdDefectStatusLabel), !statusHidden);
    FieldsShow(m_pStatus, !statusHidden);

    for (int32_t at = 0; at < m_nMainCustomFields; ++at) {
        const CNBFieldDefinition* definition = m_pMainCustom[at];
        if (definition == nullptr) {
            continue;
        }
        const int32_t level = GetAccessLevel(definition->GetFieldKey());
        QWidget* editor = GetMainCustomEditor(at);
        FieldsShow(m_pCustomLabel[at], level != kFieldAccessHidden);
        // Custom editors are enabled or disabled as a whole, text edits included, unlike the fixed
        // text fields, which FieldsApplyState keeps enabled but protected.
        if (editor != nullptr) {
            editor->setVisible(level != kFieldAccessHidden);
            editor->setEnabled(level == kFieldAccessReadWrite && !readOnly);
        }
    }
    if (m_pCustomFieldsPage != nullptr) {
        m_pCustomFieldsPage->ApplyFieldSecurity(readOnly);
    }
    if (m_pWorkaroundPage != nullptr) {
        FieldsApplyState(GetAccessLevel(55), readOnly, m_pWorkaroundLabel, m_pWorkaround);
    }
    if (m_pHistoryPage != nullptr) {
        // Stands in the same order as the values in ShowHistoryValues: position 1 is the date
        // created, guarded by field 50, and position 4 the date modified, guarded by field 37.
        // Changing one list means changing the other.
        const int32_t historyFields[] = {51, 50, 52, 53, 37};
        for (int32_t at = 0; at < 5; ++at) {
            const bool hidden = GetAccessLevel(historyFields[at]) == kFieldAccessHidden;
            FieldsShow(m_pHistoryLabels[at], !hidden);
            FieldsShow(m_pHistoryValues[at], !hidden);
        }
    }
    if (auto* page = dynamic_cast<CDefectSourceCodePage*>(m_pSourceCodePage)) {
        page->SetEditable(!readOnly);
    }
    if (m_pNotifyPage != nullptr && HasRight(kRightNotifyTab)) {
        FieldsEnable(m_pNotifyAdd, HasRight(kRightNotifyAdd) && !readOnly);
        FieldsEnable(m_pNotifyRemove, HasRight(kRightNotifyRemove) && !readOnly);
    }
    if (m_pLinksPage != nullptr && HasRight(kRightLinksTab)) {
        CDefect* defect = GetDefect();
        // A link can be added only to an issue that is already stored, so an id of 0 leaves the
        // button off. The read-only state is not asked here; the right decides.
        FieldsEnable(NBFindControl(this, kIdDefectAddLink),
                     HasRight(kRightAddLinks) && defect != nullptr && defect->GetRecordID() > 0);
        FieldsEnable(NBFindControl(this, kIdDefectDiagramLinks),
                     HasRight(kRightViewLinks) && defect != nullptr && defect->HasLinks());
    }
    FieldsEnable(m_pConfigureVersion, HasRight(kRightConfigureVersions) && !readOnly);
    if (m_nInnerAttachments >= 0) {
        FieldsEnable(m_pAttach, HasRight(kRightAddAttachments) && !readOnly);
    }
    FieldsEnable(m_pReportNew, CanAddReportedBy());
    FieldsEnable(m_pReportRemove, CanRemoveReportedBy());
    // The reported-by fields are handled apart, because their level depends on the record shown
    // and not on the window alone.
    ApplyReportedByFieldSecurity(m_nCurrentReportedBy);
    // A window's own event buttons follow the issue shown, its lock and its
    // mode, as the frame's update of the event commands does in the client.
    if (m_eventButtonsUpdate) {
        m_eventButtonsUpdate();
    }
}

// The one rule for whether the version button may appear, shared by SetEventButtonsUpdate and
// ApplyReportedByFieldSecurity so that they agree.
bool CDefectView::ShowsVersionNamesButton() const {
    return HasRight(kRightConfigureVersions) && !HasOwnEventButtons();
}

// Takes the function that UpdateControlStates calls at its end; an empty one is allowed, since it
// is tested before the call. BindDetailControls must have run before, or there is no version
// button yet to hide.
void CDefectView::SetEventButtonsUpdate(std::function<void()> update) {
    m_eventButtonsUpdate = std::move(update);
    if (m_pConfigureVersion == nullptr || ShowsVersionNamesButton()) {
        return;
    }
    // Through the inner tab control too, so that neither a page turn nor the
    // next record shown brings it back.
    if (m_pDetailTabs != nullptr && m_nInnerFoundBy >= 0) {
        m_pDetailTabs->SetControlVisibility(kIdDefectConfigureVersion, m_nInnerFoundBy, 0);
    }
    m_pConfigureVersion->hide();
}

// Applies the field security of one record to the Detail page. It runs each time a record is
// shown, because stepping from a stored record to a new one can change which fields are visible
// and writable.
void CDefectView::ApplyReportedByFieldSecurity(int16_t index) {
    if (m_pDetailPage == nullptr) {
        return;
    }
    const bool readOnly = IsWindowReadOnly();
    // One row per field: its number, the inner page it lies on, its label, its control and up to
    // two buttons that go with it, where 0 means no button. The table is built on each call
    // because the pointers, the page numbers and the version control are those of the moment.
    const struct {
        int32_t field;
        int32_t page;
        int32_t label;
        QWidget* control;
        int32_t buttons[2];
    } fields[] = {
        {9,
         m_nInnerFoundBy,
         kIdDefectFoundByLabel,
         m_pFoundBy,
         {kIdDefectViewFoundBy, kIdDefectFindCustomer}},
        {8, m_nInnerFoundBy, kIdDefectDateFoundLabel, m_pDateFound, {0, 0}},
        {12,
         m_nInnerFoundBy,
         kIdDefectVersionLabel,
         GetVersionControl(),
         {kIdDefectConfigureVersion, 0}},
        {54, m_nInnerFoundBy, kIdDefectDescriptionLabel, m_pDescription, {0, 0}},
        {11, m_nInnerSteps, kIdDefectReproducedLabel, m_pReproduced, {0, 0}},
        {58, m_nInnerSteps, kIdDefectStepsLabel, m_pSteps, {0, 0}},
        {13, m_nInnerConfig, kIdDefectTestConfigLabel, m_pTestConfig, {kIdDefectViewTestConfig, 0}},
        {64, m_nInnerConfig, kIdDefectHardwareLabel, m_pHardware, {0, 0}},
    };
    for (const auto& field : fields) {
        const int32_t level = GetReportedByAccessLevel(field.field, index);
        const bool shown = level != kFieldAccessHidden;
        // Hidden through the inner tab control, so that turning its pages
        // does not bring them back.
        if (m_pDetailTabs != nullptr && field.page >= 0) {
            const int32_t show = shown ? CFTTabCtrl::kShowCommandShow : 0;
            m_pDetailTabs->SetControlVisibility(field.label, field.page, show);
            // NBGetControlId is asked for the control's id because the version row can hold either
            // of two controls. A missing control is skipped, though its label and buttons still
            // follow the level.
            if (field.control != nullptr) {
                m_pDetailTabs->SetControlVisibility(NBGetControlId(field.control), field.page,
                                                    show);
            }
            for (const int32_t button : field.buttons) {
                if (button == 0) {
                    continue;
                }
                // Without the right the page's turns must not bring it back.
                const bool allowed =
                    button != kIdDefectConfigureVersion || ShowsVersionNamesButton();
                m_pDetailTabs->SetControlVisibility(button, field.page, allowed ? show : 0);
            }
        }
        if (field.control == nullptr) {
            continue;
        }
        // A hidden level is not read-write either, so a hidden control is also disabled.
        const bool writable = level == kFieldAccessReadWrite && !readOnly;
        if (qobject_cast<CNBSpellEdit*>(field.control) != nullptr) {
            field.control->setEnabled(true);
            FieldsSetEditable(field.control, writable);
        } else {
            field.control->setEnabled(writable);
        }
    }
    // Finding a customer changes the found-by person, so this button needs write access to field 9
    // and not just sight of it.
    FieldsEnable(m_pFindCustomer,
                 GetReportedByAccessLevel(9, index) == kFieldAccessReadWrite && !readOnly);
}

// ---------------------------------------------------------------- reported-by records

bool CDefectView::CanAddReportedBy() const {
    return m_pDetailPage != nullptr && HasRight(kRightAddReportedBy) && !IsWindowReadOnly();
}

// An issue must keep at least one record, hence the count above 1. ShowReportedByRecord asks this
// each time, so the button goes off when a removal leaves a single record.
bool CDefectView::CanRemoveReportedBy() const {
    CDefect* defect = GetDefect();
    return m_pDetailPage != nullptr && GetMode() != kItemModeView && defect != nullptr &&
           defect->GetReportedByCount() > 1 && HasRight(kRightRemoveReportedBy) &&
           !IsWindowReadOnly();
}

// Makes a record with the fields' defaults, the finder and the current user's contact. Ownership
// passes to the caller. Without a document or lookup the record comes back blank.
std::unique_ptr<CReportedByRecord> CDefectView::CreateNewReportedByRecord(bool useDefaults) {
    auto record = std::make_unique<CReportedByRecord>();
    CDBDoc* document = GetDBDoc();
    CNBLookup* lookup = GetFieldLookup();
    if (document == nullptr || lookup == nullptr) {
        return record;
    }
    const int32_t userId = document->GetUserID();
    record->ApplyFieldDefaults(lookup, userId);
    const CNBFieldDefinition* foundBy = lookup->FindFieldDefinition(kRecordKindDefect, 0, 9);
    const bool currentUser = useDefaults && foundBy != nullptr && foundBy->GetAllowDeflt() &&
                             foundBy->GetDefaultVal() == kFieldDefaultCurrentUser;
    // Replaces whatever finder the defaults gave: the current user if the definition of field 9
    // allows a default and asks for the current user, otherwise 0. With useDefaults false the
    // result is 0 in any case.
    record->SetFoundByID(currentUser ? userId : 0);
    // The contact is the first of these that is not empty: the e-mail address, phone number 1,
    // phone number 2. The text is emptied between the attempts so that nothing of a failed one
    // remains. Someone who is not a CUser leaves the contact as the defaults set it.
    if (const auto* user = dynamic_cast<const CUser*>(lookup->FindUser(userId))) {
        CNBString contact;
        if (!user->GetEmailAddress(contact) || contact.IsEmpty()) {
            contact.Empty();
            if (!user->GetPhoneNumber(1, contact) || contact.IsEmpty()) {
                contact.Empty();
                user->GetPhoneNumber(2, contact);
            }
        }
        record->SetContact(contact.GetText());
    }
    return record;
}

void CDefectView::OnNewReportedBy() {
    CDefect* defect = GetDefect();
    if (defect == nullptr || !CanAddReportedBy()) {
        return;
    }
    // What was typed for the present record must be stored now, because showing the new record
    // overwrites the same controls.
    CollectReportedByRecord(m_nCurrentReportedBy);
    defect->AddReportedByRecord(CreateNewReportedByRecord(true), true);
    // The new record is the last one, so its number equals the count.
    m_nCurrentReportedBy = defect->GetReportedByCount();
    if (m_pReportMenu != nullptr) {
        const QSignalBlocker quiet(m_pReportMenu);
        // The entry has to exist before ShowReportedByRecord, which selects the menu entry that
        // belongs to the record. Signals are blocked so that adding it does not count as a
        // selection.
        m_pReportMenu->addItem(NBToQString(GetReportedByEntryText(m_nCurrentReportedBy)));
    }
    ShowReportedByRecord(m_nCurrentReportedBy);
    if (m_pDetailPage != nullptr) {
        m_pDetailPage->update();
    }
    SetModified(true);
}

// The current record is not collected first, since it is about to be removed together with what is
// on the page.
void CDefectView::OnRemoveReportedBy() {
    CDefect* defect = GetDefect();
    if (defect == nullptr || !CanRemoveReportedBy()) {
        return;
    }
    const int16_t index = m_nCurrentReportedBy;
    if (index >= 1 && index <= defect->GetReportedByCount()) {
        defect->RemoveReportedByRecord(index);
        if (m_pReportMenu != nullptr) {
            const QSignalBlocker quiet(m_pReportMenu);
            m_pReportMenu->removeItem(index - 1);
        }
        // The record that moves up takes the place of the removed one, unless the last was
        // removed. Of 3 records, removing 1 leaves 1 current (the former 2), and removing 3 makes
        // 2 current. CanRemoveReportedBy ensures that at least one is left.
        m_nCurrentReportedBy = std::min<int16_t>(index, defect->GetReportedByCount());
        ShowReportedByRecord(m_nCurrentReportedBy);
        SetModified(true);
    }
    if (m_pDetailPage != nullptr) {
        m_pDetailPage->update();
    }
}

void CDefectView::OnReportedBySpin(int32_t position) {
    CDefect* defect = GetDefect();
    if (defect == nullptr) {
        return;
    }
    // The spin counts from the last record.
    const int32_t index = defect->GetReportedByCount() - position + 1;
    // A position that leads to the current record is ignored, so bringing the spin in line with
    // the page does not reload it. The range test covers a position that no longer fits the number
    // of records. For example, with 4 records position 4 gives record 1 and position 1 gives
    // record 4.
    if (index == m_nCurrentReportedBy || index < 1 || index > defect->GetReportedByCount()) {
        return;
    }
    CollectReportedByRecord(m_nCurrentReportedBy);
    m_nCurrentReportedBy = static_cast<int16_t>(index);
    ShowReportedByRecord(m_nCurrentReportedBy);
    if (m_pDetailPage != nullptr) {
        m_pDetailPage->update();
    }
}

void CDefectView::OnReportedBySelected() {
    CDefect* defect = GetDefect();
    if (defect == nullptr || m_pReportMenu == nullptr) {
        return;
    }
    // Collected under the old number, before the menu's choice is taken over, because the controls
    // still show the old record.
    CollectReportedByRecord(m_nCurrentReportedBy);
    const int32_t index = m_pReportMenu->currentIndex() + 1;
    // Without a selection the menu's index is -1 and the result is 0, which fails this test; the
    // current record then stays and is simply shown again.
    if (index >= 1 && index <= defect->GetReportedByCount()) {
        m_nCurrentReportedBy = static_cast<int16_t>(index);
    }
    ShowReportedByRecord(m_nCurrentReportedBy);
    if (m_pDetailPage != nullptr) {
        m_pDetailPage->update();
    }
}

void CDefectView::ReportForcedFields(const std::vector<int32_t>& fields) {
    NBReportForcedNotSet(GetDBDoc(), fields);
}

// ---------------------------------------------------------------- main-window custom fields

QWidget* CDefectView::GetMainCustomEditor(int32_t at) const {
    // The editors lie in separate arrays by kind, and the definition's type tells which one is
    // used at this position. The choice must match the one made in CreateMainWindowCustomFields. A
    // text field uses the hyperlink edit if one was created, otherwise the plain edit.
    const CNBFieldDefinition* definition = m_pMainCustom[at];
    if (definition == nullptr) {
        return nullptr;
    }
    switch (definition->GetFieldType()) {
        case kFieldControlPopup:
            return m_pCustomMenu[at];
        case kFieldControlCheckBox:
            return m_pCustomCheck[at];
        case kFieldControlDate:
            return m_pCustomDate[at];
        default:
            return m_pCustomHyperlink[at] != nullptr ? static_cast<QWidget*>(m_pCustomHyperlink[at])
                                                     : static_cast<QWidget*>(m_pCustomEdit[at]);
    }
}

// Builds the sorted list of the issue's custom fields once; later calls return at once. If the
// lookup is missing the list exists but is empty, and RebindCustomDefinitions is what fills it
// again.
void CDefectView::BuildCustomDefinitions() {
    if (m_pCustomDefinitions != nullptr) {
        return;
    }
    m_pCustomDefinitions = std::make_unique<CNBFieldDefinitionList>();
    CNBLookup* lookup = GetFieldLookup();
    if (lookup == nullptr) {
        return;
    }
    if (const CNBFieldDefinitionList* fields = lookup->GetFieldDefinitions()) {
        fields->GetCustomFieldsOfOwner(*m_pCustomDefinitions, kRecordKindDefect, 0);
    }
    CNBLookup::SortFieldDefinitions(*m_pCustomDefinitions, true);
}

// Renews the definitions after the lookup's field list has changed. The pointers in m_pMainCustom
// must be renewed in the same step, since RemoveAll may end the life of what they point to.
void CDefectView::RebindCustomDefinitions() {
    if (m_pCustomDefinitions == nullptr) {
        return;
    }
    // Filled in place: the custom-fields page keeps a pointer to this list.
    m_pCustomDefinitions->RemoveAll();
    CNBLookup* lookup = GetFieldLookup();
    const CNBFieldDefinitionList* fields =
        lookup != nullptr ? lookup->GetFieldDefinitions() : nullptr;
    if (fields != nullptr) {
        fields->GetCustomFieldsOfOwner(*m_pCustomDefinitions, kRecordKindDefect, 0);
        CNBLookup::SortFieldDefinitions(*m_pCustomDefinitions, true);
    }
    for (int32_t at = 0; at < 2; ++at) {
        // Found again by the key noted at creation and not by position, because the sorted order
        // may have changed while the editor on the window still belongs to the same field. A key
        // of -1 marks an unused place. The loops over these fields skip a null definition.
        m_pMainCustom[at] = m_nMainCustomKey[at] >= 0 && fields != nullptr
                                ? fields->FindFieldByKey(kRecordKindDefect, m_nMainCustomKey[at])
                                : nullptr;
    }
}

void CDefectView::CreateMainWindowCustomFields() {
    for (int32_t at = 0; at < 2; ++at) {
        for (QWidget* control : {static_cast<QWidget*>(m_pCustomLabel[at]),
                                 static_cast<QWidget*>(m_pCustomEdit[at])}) {
            if (control != nullptr) {
                // Both places are emptied first, so a place that gets no custom field shows
                // neither a label nor an edit.
                control->hide();
                control->setEnabled(false);
            }
        }
        m_pMainCustom[at] = nullptr;
        m_nMainCustomKey[at] = -1;
    }
    BuildCustomDefinitions();
    CDBDoc* document = GetDBDoc();
    const CNBDbOptions* options = document != nullptr ? document->GetProjectOptions() : nullptr;
    const int32_t wanted = options != nullptr ? options->GetNumber(kOptCustomFieldsOnMain) : 0;
    const int32_t available = m_pCustomDefinitions != nullptr
                                  ? static_cast<int32_t>(m_pCustomDefinitions->GetCount())
                                  : 0;
    // There are two places at most. A wish for 5 with 1 field defined gives 1, a wish for 3 with 4
    // defined gives 2, and a negative number gives 0.
    m_nMainCustomFields = static_cast<int16_t>(std::clamp(std::min(wanted, available), 0, 2));
    const CNBDialogUnits units(font());
    for (int32_t at = 0; at < m_nMainCustomFields; ++at) {
        // Definitions count from 1, the places on the window from 0.
        CNBFieldDefinition* definition = m_pCustomDefinitions->GetDefinitionAt(at + 1);
        CNBEdit* edit = m_pCustomEdit[at];
        CNBStatic* label = m_pCustomLabel[at];
        if (definition == nullptr || edit == nullptr || label == nullptr) {
            continue;
        }
        m_pMainCustom[at] = definition;
        m_nMainCustomKey[at] = definition->GetFieldKey();
        // The name is cut from the end until it and the colon fit the label.
        QString name = NBToQString(definition->GetLongName());
        const QFontMetrics metrics(label->font());
        while (!name.isEmpty() &&
               metrics.horizontalAdvance(name + QLatin1Char(':')) > label->width()) {
            name.chop(1);
        }
        label->setText(name + QLatin1Char(':'));
        label->show();
        label->setEnabled(true);
        const QRect place = edit->geometry();
        const int32_t id = NBGetControlId(edit);
        QWidget* editor = nullptr;
        switch (definition->GetFieldType()) {
            case kFieldControlPopup: {
                auto* menu = new CNBDropdownDataMenu(this);
                NBSetControlId(menu, at == 0 ? kIdDefectCustomMenu1 : kIdDefectCustomMenu2);
                menu->setGeometry(place);
                // The drop height in pixels divided by the height of one row gives the number of
                // rows: 230 pixels and rows of 23 would give 10. Both limits of 1 guard against a
                // division by zero and an empty list.
                menu->setMaxVisibleItems(
                    std::max(1, units.ToPixels(QRect(0, 0, 1, kDefectCustomDropHeight)).height() /
                                    std::max(1, place.height())));
                // The key is copied into the connection and not the definition, because
                // RebindCustomDefinitions can replace the definition while the menu lives on.
                const int32_t key = definition->GetFieldKey();
                connect(menu, &QComboBox::activated, this,
                        [this, key](int) { OnFieldChanged(key); });
                m_pCustomMenu[at] = menu;
                editor = menu;
                break;
            }
            case kFieldControlCheckBox: {
                auto* check = new QCheckBox(this);
                NBSetControlId(check, at == 0 ? kIdDefectCustomCheck1 : kIdDefectCustomCheck2);
                check->setText(NBToQString(definition->GetLongName()));
                check->setGeometry(
                    place.x(), place.y(), place.width(),
                    units.ToPixels(QRect(0, 0, 1, kDefectCustomCheckHeight)).height());
                m_pCustomCheck[at] = check;
                editor = check;
                break;
            }
            case kFieldControlDate: {
                auto* date = new CHVCustDateTimeCtrl(this);
                NBSetControlId(date, at == 0 ? kIdDefectCustomDate1 : kIdDefectCustomDate2);
                date->setGeometry(place);
                const int32_t mode = definition->GetFieldOpts() == kFieldValueDateTime
                                         ? CHVDateTimeCtrl::kModeDateTime
                                         : CHVDateTimeCtrl::kModeDate;
                connect(date, &CHVDateTimeCtrl::dateTimeChanged, this,
                        [date, mode]() { date->ApplyChangeRule(mode); });
                m_pCustomDate[at] = date;
                editor = date;
                break;
            }
            default:
                if (definition->GetFieldOpts() == kFieldValueHyperlink) {
                    auto* link = new CNBHyperlinkEdit(this);
                    // The link takes the place and the id of the plain edit. The edit gives up the
                    // id first, so that a search by id does not find two controls with the same
                    // one.
                    NBSetControlId(edit, 0);
                    NBSetControlId(link, id);
                    link->setGeometry(place);
                    link->setFont(font());
                    connect(link, &CNBHyperlinkEdit::Notify, this,
                            [this, at](int32_t, int32_t) { OpenMainCustomHyperlink(at); });
                    m_pCustomHyperlink[at] = link;
                    editor = link;
                } else {
                    // Integer fields use input format 1, decimal fields 2 and other texts 0.
                    const int32_t format = definition->GetFieldOpts() == kFieldValueInteger   ? 1
                                           : definition->GetFieldOpts() == kFieldValueDecimal ? 2
                                                                                              : 0;
                    edit->SetInputFormat(format, true, false);
                    editor = edit;
                }
                break;
        }
        // Needed for both kinds of editor: a widget created under a window that is already visible
        // stays hidden until shown, and the plain edit was hidden and disabled at the top.
        if (editor != nullptr) {
            editor->show();
            editor->setEnabled(true);
        }
    }
    // Makes room by the height of one menu and 4 pixels, the same amount for one field as for two.
    if (m_nMainCustomFields > 0 && available > 0 && m_pType != nullptr) {
        ShiftForMainWindowCustomFields(m_pType->height() + 4);
    }
}

void CDefectView::OpenMainCustomHyperlink(int32_t at) {
    if (m_pCustomHyperlink[at] == nullptr) {
        return;
    }
    CCustomFieldEditViewTab::OpenHyperlink(m_pCustomHyperlink[at]->GetText());
}

void CDefectView::ShowMainCustomFields() {
    CDefect* defect = GetDefect();
    CNBLookup* lookup = GetFieldLookup();
    if (defect == nullptr) {
        return;
    }
    // Each value is written back after it is shown, in the form the control holds, so that the
    // stored list and the controls start out equal.
    CCustomValueList* values = defect->GetCustomValueList();
    for (int32_t at = 0; at < m_nMainCustomFields; ++at) {
        const CNBFieldDefinition* definition = m_pMainCustom[at];
        if (definition == nullptr) {
            continue;
        }
        const int32_t fieldId = definition->GetFieldID();
        // A field without a stored value gives null, which is treated as an empty text.
        const char* stored = values->GetValueText(fieldId);
        CNBString text(stored != nullptr ? stored : "");
        switch (definition->GetFieldType()) {
            case kFieldControlPopup: {
                int32_t id = CustomValueTextToInt32(text.GetText());
                if (id == -1) {
                    id = 0;
                }
                // Stored first because FillFieldMenu selects what the issue holds. The menu's
                // selection is then written back, since the list may not offer the stored id.
                defect->SetPopupValue(lookup, definition->GetFieldKey(), id, 0);
                FillFieldMenu(definition->GetFieldKey(), KeepsInvalidChildValue());
                values->SetValueFromInt(fieldId, m_pCustomMenu[at]->GetSelectedId());
                break;
            }
            case kFieldControlCheckBox: {
                // Checked only on exactly "Y", as the server reads it.
                const bool checked = NBIsCheckedText(text.GetText());
                m_pCustomCheck[at]->setChecked(checked);
                values->SetValue(fieldId, NBCheckedText(checked));
                break;
            }
            case kFieldControlDate: {
                CHVCustDateTimeCtrl* date = m_pCustomDate[at];
                const bool withTime = definition->GetFieldOpts() == kFieldValueDateTime;
                const int32_t mode =
                    withTime ? CHVDateTimeCtrl::kModeDateTime : CHVDateTimeCtrl::kModeDate;
                // Starts from "not set", so a text that is empty or cannot be read as a date does
                // not leave the previous issue's date on view.
                date->ShowNotSet();
                bool shown = false;
                if (withTime) {
                    CHVDateTime value;
                    if (value.SetFromStorageText(text.GetText(), true) && value.IsSet()) {
                        date->m_bNotSet = false;
                        date->SetFormatMode(mode);
                        shown = date->SetCustomDateTime(value);
                    }
                } else {
                    CHVDate value;
                    if (value.SetFromStorageText(text.GetText(), false) && value.IsSet()) {
                        date->m_bNotSet = false;
                        date->SetFormatMode(mode);
                        date->SetCustomDate(value);
                        shown = true;
                    }
                }
                // A date that could not be shown is stored as empty, so the value agrees with the
                // control.
                values->SetValue(fieldId,
                                 shown ? FieldsCustomDateText(date, withTime).GetText() : "");
                break;
            }
            default: {
                if (m_pCustomHyperlink[at] != nullptr) {
                    m_pCustomHyperlink[at]->SetText(text);
                } else if (m_pCustomEdit[at] != nullptr) {
                    // The byte limit is set again on each showing from the field's own size, and
                    // before the text is put in.
                    NBLimitTextBytes(m_pCustomEdit[at], definition->GetMaxSize());
                    m_pCustomEdit[at]->SetText(text);
                }
                values->SetValue(fieldId, text.GetText());
                break;
            }
        }
    }
}

// Reads the main-window custom fields into the given issue, which need not be the window's own.
// The kinds must be handled as in ShowMainCustomFields. A place without a definition is skipped,
// so its stored value stays.
void CDefectView::CollectMainCustomFields(CDefect& defect) {
    CCustomValueList* values = defect.GetCustomValueList();
    for (int32_t at = 0; at < m_nMainCustomFields; ++at) {
        const CNBFieldDefinition* definition = m_pMainCustom[at];
        if (definition == nullptr) {
            continue;
        }
        const int32_t fieldId = definition->GetFieldID();
        switch (definition->GetFieldType()) {
            case kFieldControlPopup:
                values->SetValueFromInt(fieldId, m_pCustomMenu[at]->GetSelectedId());
                break;
            case kFieldControlCheckBox:
                values->SetValue(fieldId, NBCheckedText(m_pCustomCheck[at]->isChecked()));
                break;
            case kFieldControlDate:
                values->SetValue(
                    fieldId, FieldsCustomDateText(m_pCustomDate[at],
                                                  definition->GetFieldOpts() == kFieldValueDateTime)
                                 .GetText());
                break;
            default: {
                CNBString text = m_pCustomHyperlink[at] != nullptr
                                     ? m_pCustomHyperlink[at]->GetText()
                                     : (m_pCustomEdit[at] != nullptr ? m_pCustomEdit[at]->GetText()
                                                                     : CNBString());
                // Spaces at both ends are dropped here but not when the value is shown, one reason
                // why DisplayRecord collects once before it takes its snapshot.
                values->SetValue(fieldId, FieldsTrimmed(text).GetText());
                break;
            }
        }
    }
}
