/*
 * Runs a tabbed dialog that gathers one bulk change for a set of issues. The document has to be
 * set before DoModal, which makes a fresh CBulkFieldChange and six empty pages; a page builds and
 * fills its controls when it is first shown. The events and custom field pages also write into
 * that shared change while the person moves from one event or field to the next, so the change
 * must outlive the pages. OK asks for a signature and a confirmation, lets each page that was
 * opened write its controls into the change, and closes. The caller then takes the change out of
 * the sheet.
 */
#include "client/issues/bulk_change_sheet.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QShowEvent>

#include "client/shell/manager/operation_signature.h"
#include "client/shell/base/app_base.h"
#include "client/shell/base/wait_cursor.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dates/date_time_ctrl.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/dropdowns/multi_user_combo_box.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box.h"
#include "client/windows/items/custom_field_tab.h"
#include "common/dropdown_data.h"
#include "model/bulk/bulk_change.h"
#include "model/bulk/bulk_field_change.h"
#include "model/fields/field_definition.h"
#include "model/items/electronic_signature.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"

namespace {

// The page area in dialog units.
constexpr int kBulkPageWidth = 350;
// The lowest edge in use is that of the fields group on the events page, at 22 + 210 = 232.
constexpr int kBulkPageHeight = 236;
// The field group of the general page ends at 4 + 140 = 144, and the text controls start below it.
constexpr int kBulkTextTop = 150;
// The id of the "do not change" row in the lists. It cannot be 0, since 0 is a real answer for a
// check box field, "Set unchecked".
constexpr int32_t kBulkDoNotChange = -1;
constexpr int32_t kBulkNoStateChange = 0;

// ExpandDocFieldLabels changes its argument in place, so the work is done on a copy and the
// constant texts keep their macros.
CNBString BulkExpanded(const CDBDoc* document, const char* text) {
    CNBString expanded(text);
    ExpandDocFieldLabels(document, expanded);
    return expanded;
}

}  // namespace

// ---------------------------------------------------------------- the base

BulkChangePageBase::BulkChangePageBase(BulkChangeSheet* sheet, int32_t templateId,
                                       const char* helpTopic)
    : QWidget(nullptr), m_pSheet(sheet), m_nTemplateId(templateId), m_pszHelpTopic(helpTopic) {
    // The shortcut is live while the focus is on this page or on one of its children, so F1 opens
    // the topic of the page the person is working in.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WidgetWithChildrenShortcut);
    connect(help, &QShortcut::activated, this, [this] { NBWinHelp(m_pszHelpTopic); });
}

BulkChangePageBase::~BulkChangePageBase() = default;

// A tab page gets its first show event when its tab is first opened, so the controls are built
// then. A page that is not opened stays without controls, which is why OnOK asks IsCreated before
// it collects.
void BulkChangePageBase::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    OnInitDialog();
}

void BulkChangePageBase::OnInitDialog() {
    // The show event comes again on each return to the tab. Building twice would double the
    // controls and lose what was typed.
    if (m_bCreated) {
        return;
    }
    m_bCreated = true;
    CNBWaitCursor wait;
    BuildControls();
    // Built while the page is being shown: its new children show with it,
    // but for those the page hid on purpose.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // setVisible, show and hide mark a widget with this attribute. The frame that
        // BulkChangeDefectActionsPage hides in BuildControls carries it and so stays hidden.
        if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
            child->show();
        }
    }
    // The labels are created empty and get their text here. InitControls comes last because it
    // fills and selects in controls that BuildControls has to have made.
    ExpandLabels();
    InitControls();
}

CDBDoc* BulkChangePageBase::Document() const {
    return m_pSheet != nullptr ? m_pSheet->GetDocument() : nullptr;
}

// Null without a sheet or a document. The fill methods then load empty lists, so a page can still
// be shown.
CNBLookup* BulkChangePageBase::Lookup() const {
    CDBDoc* document = Document();
    return document != nullptr ? document->GetLookup() : nullptr;
}

// Coordinates are dialog units, converted with the page's own font. An id of 0 means the control
// needs none, as for plain captions.
void BulkChangePageBase::Place(QWidget* control, int32_t id, int x, int y, int w, int h) const {
    if (id != 0) {
        NBSetControlId(control, id);
    }
    const CNBDialogUnits units(font());
    control->setGeometry(units.ToPixels(QRect(x, y, w, h)));
}

// Keeps the text with its macros for each widget, so it can be expanded again when the chosen
// event changes. A second call for the same widget replaces the entry; a second entry would leave
// two texts competing for one label.
void BulkChangePageBase::SetLabelSource(QWidget* label, const char* text) {
    for (auto& [widget, source] : m_labels) {
        if (widget == label) {
            source.Assign(text);
            return;
        }
    }
    m_labels.emplace_back(label, CNBString(text));
}

// The label shows nothing until ExpandLabels writes the expanded text into it.
QLabel* BulkChangePageBase::AddLabel(const char* text, int32_t id, int x, int y, int w, int h) {
    auto* label = new QLabel(this);
    Place(label, id, x, y, w, h);
    SetLabelSource(label, text);
    return label;
}

CNBDropdownDataMenu* BulkChangePageBase::AddList(int32_t id, int x, int y, int w) {
    auto* list = new CNBDropdownDataMenu(this);
    Place(list, id, x, y, w, 13);
    return list;
}

CHVDateTimeCtrl* BulkChangePageBase::AddDate(int32_t id, int x, int y, int w) {
    auto* picker = new CHVDateTimeCtrl(this);
    Place(picker, id, x, y, w, 13);
    // A picker starts as not set, which ReadDate takes to mean that the date is left alone.
    picker->ShowNotSet();
    connect(picker, &CHVDateTimeCtrl::dateTimeChanged, this,
            [picker] { ShowDateOrNotSet(*picker); });
    return picker;
}

CNBButton* BulkChangePageBase::AddApplyAll(int32_t id, const char* text, int x, int y, int w) {
    auto* box = new CNBButton(this, CNBButton::Kind::kCheckBox);
    Place(box, id, x, y, w, 10);
    SetLabelSource(box, text);
    return box;
}

// Adds the edit to prepend or append and the replace and with pair. The block is 49 + 13 = 62
// units high, so one that starts at y = 116 ends at 178, just above the custom field caption at
// 182 on the events page.
void BulkChangePageBase::AddTextField(const char* fieldLabel, int32_t editId, int32_t prependId,
                                      int32_t appendId, int32_t textLabelId, int32_t replaceId,
                                      int32_t withId, int y) {
    // The macro stays inside the caption, so "%SUMM_L%" becomes "%SUMM_L% text:" and the field's
    // own label is put in when the labels are expanded.
    CNBString textLabel(fieldLabel);
    textLabel += " text:";
    AddLabel(textLabel.GetText(), textLabelId, 7, y + 2, 70);
    m_pText = new CNBEdit(this);
    Place(m_pText, editId, 80, y, kBulkPageWidth - 92, 13);
    m_pPrepend = new QRadioButton(QStringLiteral("Prepend"), this);
    Place(m_pPrepend, prependId, 80, y + 17, 50, 10);
    m_pAppend = new QRadioButton(QStringLiteral("Append"), this);
    Place(m_pAppend, appendId, 136, y + 17, 50, 10);
    // A pair of its own: other radios of the page do not clear it.
    auto* pair = new QButtonGroup(this);
    pair->addButton(m_pPrepend);
    pair->addButton(m_pAppend);
    AddLabel("Replace:", 0, 7, y + 34, 70);
    m_pReplace = new CNBEdit(this);
    Place(m_pReplace, replaceId, 80, y + 32, kBulkPageWidth - 92, 13);
    AddLabel("With:", 0, 7, y + 51, 70);
    m_pWith = new CNBEdit(this);
    Place(m_pWith, withId, 80, y + 49, kBulkPageWidth - 92, 13);
}

void BulkChangePageBase::ExpandLabelsWith(
    const std::vector<std::pair<const char*, CNBString>>& macros) {
    for (auto& [widget, source] : m_labels) {
        // A copy is expanded and the source is left alone, so its macros are still there for the
        // next call.
        CNBString text = source;
        for (const auto& [macro, value] : macros) {
            text.Replace(macro, value.GetText());
        }
        ExpandDocFieldLabels(Document(), text);
        // Labels, buttons and group boxes have no common base with a text setter, so each kind is
        // tried in turn. Check boxes and radio buttons both come under QAbstractButton if they
        // derive from it, and a group box takes its text as a title.
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            label->setText(NBToQString(text));
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            button->setText(NBToQString(text));
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            group->setTitle(NBToQString(text));
        }
    }
}

void BulkChangePageBase::ExpandLabels() {
    ExpandLabelsWith({});
}

void BulkChangePageBase::InitControls() {
    // A page without text controls, such as the custom field page, has neither radio. AddTextField
    // makes both together, so testing one is enough.
    if (m_pPrepend != nullptr) {
        m_pPrepend->setChecked(true);
        m_pAppend->setChecked(false);
    }
}

void BulkChangePageBase::ShowDateOrNotSet(CHVDateTimeCtrl& picker) {
    picker.ApplyChangeRule(CHVDateTimeCtrl::kModeDate);
}

// Loads the values of one kind with the "do not change" id passed along, and selects the first
// row. Without a lookup the list is loaded empty, which also clears old rows, and the index
// becomes -1.
void BulkChangePageBase::FillValueList(CNBDropdownDataMenu& list, int32_t code) const {
    CNBDropdownData data;
    if (const CNBLookup* lookup = Lookup()) {
        lookup->FillItemDropdown(code, data, kBulkDoNotChange, true, true, -1);
    }
    list.LoadDropdownData(&data);
    list.setCurrentIndex(list.count() > 0 ? 0 : -1);
}

void BulkChangePageBase::FillUserList(CNBDropdownDataMenu& list) const {
    CNBDropdownData data;
    if (const CNBLookup* lookup = Lookup()) {
        lookup->FillUserDropdown(data, true, true, true, kBulkDoNotChange, true, true, false);
    }
    list.LoadDropdownData(&data);
    list.setCurrentIndex(list.count() > 0 ? 0 : -1);
}

// Leaves the date untouched when the picker is not set. Callers pass an unset CHVDate and can then
// test IsSet.
void BulkChangePageBase::ReadDate(const CHVDateTimeCtrl& picker, CHVDate& date) {
    if (!picker.IsNotSet()) {
        date = picker.GetDateValue();
    }
}

// Shared by the pages whose change derives from CMultiBulkChange. The general page calls
// ReadTextField itself, because its change has setters of its own for the summary.
void BulkChangePageBase::CollectTextField(CMultiBulkChange& change) const {
    CNBString add;
    CNBString find;
    CNBString with;
    bool append = false;
    ReadTextField(add, append, find, with);
    change.SetAllRecords(m_pApplyAll != nullptr && m_pApplyAll->GetCheck() == 1);
    change.SetAppend(append);
    change.SetTextToAdd(add);
    change.SetTextToFind(find);
    change.SetReplacementText(with);
}

// Needs the controls of AddTextField, so it may be called only on a page that has been built.
void BulkChangePageBase::ReadTextField(CNBString& add, bool& append, CNBString& find,
                                       CNBString& with) const {
    add = m_pText->GetText();
    append = m_pAppend->isChecked();
    find = m_pReplace->GetText();
    with = m_pWith->GetText();
}

// ---------------------------------------------------------------- general

BulkChangeGeneralPage::BulkChangeGeneralPage(BulkChangeSheet* sheet)
    : BulkChangePageBase(sheet, 394, "Bulk_general.html") {}

void BulkChangeGeneralPage::BuildControls() {
    auto* group = new QGroupBox(this);
    Place(group, 0, 4, 4, kBulkPageWidth - 8, 140);
    SetLabelSource(group, "General %DFUS_L% Fields");
    using G = CGeneralBulkChange;
    // Each row ties a caption to a list, the kind of values it offers and the setter that receives
    // the answer. A code of 0 marks the list of users, which is filled in another way.
    const struct {
        const char* label;
        int32_t id;
        int32_t code;
        void (G::*set)(int32_t);
    } rows[] = {
        {"%TYPE_L%:", kIdType, NBKindCode("type"), &G::SetType},
        {"%PROD_L%:", kIdProduct, NBKindCode("prod"), &G::SetProduct},
        {"%ENTB_L%:", kIdEnteredBy, 0, &G::SetEnteredBy},
        {"%DISP_L%:", kIdDisposition, NBKindCode("usta"), &G::SetDisposition},
        {"%PRIO_L%:", kIdPriority, NBKindCode("prio"), &G::SetPriority},
        {"%COMP_L%:", kIdComponent, NBKindCode("comp"), &G::SetComponent},
        {"%SEVR_L%:", kIdSeverity, NBKindCode("sevr"), &G::SetSeverity},
    };
    int y = 16;
    // Seven rows 16 units apart run from y = 16 to 112. The date entered then lands at 16 + 7 * 16
    // = 128 and ends at 141, inside the group's edge at 144.
    for (const auto& row : rows) {
        AddLabel(row.label, 0, 10, y + 2, 80);
        // The setter is stored beside the list, so Collect can walk the rows without knowing which
        // field each one stands for.
        m_lists.push_back({row.code, AddList(row.id, 94, y, 150), row.set});
        y += 16;
    }
    AddLabel("%ENTD_L%:", 0, 10, y + 2, 80);
    m_pDateEntered = AddDate(kIdDateEntered, 94, y, 100);
    AddTextField("%SUMM_L%", kIdSummary, kIdPrepend, kIdAppend, 2426, kIdReplace, kIdWith,
                 kBulkTextTop);
}

void BulkChangeGeneralPage::InitControls() {
    BulkChangePageBase::InitControls();
    for (const SList& row : m_lists) {
        if (row.code == 0) {
            FillUserList(*row.list);
        } else {
            FillValueList(*row.list, row.code);
        }
    }
}

void BulkChangeGeneralPage::Collect(CBulkFieldChange& change) {
    CGeneralBulkChange* general = change.GetGeneralChange();
    // With no general part in the change there is nowhere to write, and the page is skipped. The
    // reported by, steps and configuration pages do the same for their parts.
    if (general == nullptr) {
        return;
    }
    CNBString add;
    CNBString find;
    CNBString with;
    bool append = false;
    ReadTextField(add, append, find, with);
    general->SetSummaryToAdd(add);
    general->SetAppend(append);
    general->SetSummaryToFind(find);
    general->SetSummaryReplacement(with);
    for (const SList& row : m_lists) {
        (general->*row.set)(row.list->GetSelectedId());
    }
    CHVDate date;
    ReadDate(*m_pDateEntered, date);
    // An unset date is not written, so the change keeps the date state it was made with.
    if (date.IsSet()) {
        general->SetDateEntered(date);
    }
}

// ---------------------------------------------------------------- reported by

BulkChangeReportedByPage::BulkChangeReportedByPage(BulkChangeSheet* sheet)
    : BulkChangePageBase(sheet, 395, "Bulk_reported.html") {}

void BulkChangeReportedByPage::BuildControls() {
    m_pApplyAll = AddApplyAll(kIdApplyAll, "Apply changes to all Reported by records", 10, 8, 240);
    AddLabel("%FNDB_L%:", 0, 10, 28, 80);
    m_pFoundBy = AddList(kIdFoundBy, 94, 26, 150);
    AddLabel("%VERS_L%:", 0, 10, 44, 80);
    m_pVersion = AddList(kIdVersion, 94, 42, 150);
    AddLabel("%FNDD_L%:", 0, 10, 60, 80);
    m_pDateFound = AddDate(kIdDateFound, 94, 58, 100);
    AddTextField("%DESC_L%", kIdDescription, kIdPrepend, kIdAppend, 2448, kIdReplace, kIdWith,
                 kBulkTextTop);
}

void BulkChangeReportedByPage::InitControls() {
    BulkChangePageBase::InitControls();
    FillUserList(*m_pFoundBy);
    FillValueList(*m_pVersion, NBKindCode("vrsn"));
}

// Found by and version are written even when the first row is still selected, since the id of that
// row carries the answer. The date has no such id and is written only if set.
void BulkChangeReportedByPage::Collect(CBulkFieldChange& change) {
    CReportedByBulkChange* reported = change.GetReportedByChange();
    if (reported == nullptr) {
        return;
    }
    CollectTextField(*reported);
    reported->SetFoundBy(m_pFoundBy->GetSelectedId());
    reported->SetVersionFound(m_pVersion->GetSelectedId());
    CHVDate date;
    ReadDate(*m_pDateFound, date);
    if (date.IsSet()) {
        reported->SetDateFound(date);
    }
}

// ---------------------------------------------------------------- steps, configuration

BulkChangeItemPage::BulkChangeItemPage(BulkChangeSheet* sheet, const SLayout& layout)
    : BulkChangePageBase(sheet, layout.templateId, layout.helpTopic), m_layout(layout) {}

void BulkChangeItemPage::BuildControls() {
    m_pApplyAll =
        AddApplyAll(m_layout.applyAllId, "Apply changes to all Reported by records", 10, 8, 240);
    AddLabel(m_layout.listLabel, 0, 10, 28, 80);
    m_pList = AddList(m_layout.listId, 94, 26, 150);
    // The text block starts at 50 here, right under the single list, and ends at 112.
    AddTextField(m_layout.textLabel, m_layout.editId, m_layout.prependId, m_layout.appendId,
                 m_layout.textLabelId, m_layout.replaceId, m_layout.withId, 50);
}

void BulkChangeItemPage::InitControls() {
    BulkChangePageBase::InitControls();
    FillValueList(*m_pList, m_layout.listCode);
}

// The steps flag has to match the real type of the change, because the static_cast below does not
// check it. The two Collect methods that call this pass true for steps and false for
// configuration.
void BulkChangeItemPage::CollectInto(CItemMultiBulkChange& change, bool steps) const {
    CollectTextField(change);
    const int32_t id = m_pList->GetSelectedId();
    if (steps) {
        static_cast<CStepsToReproduceBulkChange&>(change).SetReproduced(id);
    } else {
        static_cast<CComputerConfigBulkChange&>(change).SetTestConfig(id);
    }
}

BulkChangeStepsToReproducePage::BulkChangeStepsToReproducePage(BulkChangeSheet* sheet)
    : BulkChangeItemPage(
          sheet, {396, "Bulk_repro.html", kIdApplyAll, "%REPR_L%:", kIdReproduced,
                  NBKindCode("rpro"), "%STEP_L%", kIdSteps, 2457, 2458, 2460, 2461, 2462}) {}

void BulkChangeStepsToReproducePage::Collect(CBulkFieldChange& change) {
    if (CStepsToReproduceBulkChange* steps = change.GetStepsChange()) {
        CollectInto(*steps, true);
    }
}

BulkChangeComputerConfigPage::BulkChangeComputerConfigPage(BulkChangeSheet* sheet)
    : BulkChangeItemPage(sheet,
                         {410, "Bulk_config.html", kIdApplyAll, "%TCFG_L%:", kIdTestConfig,
                          NBKindCode("scfg"), "%HWSW_L%", kIdHwSw, 2468, 2469, 2471, 1630, 1631}) {}

void BulkChangeComputerConfigPage::Collect(CBulkFieldChange& change) {
    if (CComputerConfigBulkChange* config = change.GetTestConfigChange()) {
        CollectInto(*config, false);
    }
}

// ---------------------------------------------------------------- events

CBulkCustomFieldsPropSheet::CBulkCustomFieldsPropSheet(const CDBDoc* document, QWidget* parent)
    : QTabWidget(parent), m_pPage(new CCustomFieldEditViewTab(this)) {
    // The page was made with this sheet as its parent, and the tab widget keeps it, so deleting
    // the sheet deletes the page too.
    addTab(m_pPage, NBToQString(BulkExpanded(document, "%CFTB_L%")));
}

BulkChangeDefectActionsPage::BulkChangeDefectActionsPage(BulkChangeSheet* sheet)
    : BulkChangePageBase(sheet, 421, "Bulk_actions.html") {}

// Members are destroyed before the QWidget base deletes its children. Left to Qt, the custom field
// page would still exist after m_customFields is gone, so the sheet around it is deleted by hand
// first.
BulkChangeDefectActionsPage::~BulkChangeDefectActionsPage() {
    // The embedded page points into the definitions kept here.
    delete m_pCustomSheet;
}

void BulkChangeDefectActionsPage::BuildControls() {
    AddLabel("Event:", 0, 10, 8, 40);
    m_pEvent = AddList(kIdEvent, 54, 6, 120);
    m_pApplyAll = AddApplyAll(kIdApplyAll, "Apply to all %ACTION% events", 182, 7, 114);
    m_pFieldsGroup = new QGroupBox(this);
    Place(m_pFieldsGroup, kIdFieldsGroup, 4, 22, kBulkPageWidth - 8, 210);
    // The group box is a sibling of the controls drawn inside its frame and not their parent, so
    // it goes to the bottom of the stacking order.
    m_pFieldsGroup->lower();
    SetLabelSource(m_pFieldsGroup, "%ACTION% Fields");
    m_pEventByLabel = AddLabel("%ACTIONBY%:", 0, 10, 36, 70);
    m_pEventBy = AddList(kIdEventBy, 84, 34, 110);
    AddLabel("Date:", 0, 10, 52, 70);
    m_pDate = AddDate(kIdDate, 84, 50, 100);
    m_pHoursLabel = AddLabel("Hours:", 0, 10, 100, 70);
    m_pHours = new CNBEdit(this);
    Place(m_pHours, kIdHours, 84, 98, 56, 13);
    m_pStateLabel = AddLabel("Resulting State:", 0, 10, 68, 70);
    m_pResultingState = AddList(kIdResultingState, 84, 66, 110);
    m_pVersionLabel = AddLabel("Release Version:", 0, 10, 84, 70);
    m_pReleaseVersion = new QComboBox(this);
    m_pReleaseVersion->setEditable(true);
    Place(m_pReleaseVersion, kIdReleaseVersion, 84, 82, 110, 13);
    m_pAssignedGroup = new QGroupBox(this);
    Place(m_pAssignedGroup, kIdAssignedGroup, 210, 32, 124, 60);
    SetLabelSource(m_pAssignedGroup, "Assigned To");
    m_pDoNotChange = new QRadioButton(this);
    Place(m_pDoNotChange, kIdDoNotChange, 216, 44, 110, 10);
    SetLabelSource(m_pDoNotChange, "Do not change");
    m_pFollowingUsers = new QRadioButton(this);
    Place(m_pFollowingUsers, kIdFollowingUsers, 216, 56, 110, 10);
    SetLabelSource(m_pFollowingUsers, "The following users:");
    m_pAssignedUsers = new CMultiUserComboBox(this);
    Place(m_pAssignedUsers, kIdAssignedUsers, 216, 70, 110, 13);
    // The assignment radios get a group of their own, as Prepend and Append do in AddTextField.
    // Radio buttons with one parent would otherwise exclude each other across both pairs.
    auto* assignment = new QButtonGroup(this);
    assignment->addButton(m_pDoNotChange);
    assignment->addButton(m_pFollowingUsers);
    AddTextField("Notes", kIdNotes, kIdPrepend, kIdAppend, 2649, kIdReplace, kIdWith, 116);
    m_pCustomLabel = AddLabel("Custom Fields:", 0, 10, 182, 70);
    m_pCustomFrame = new QWidget(this);
    Place(m_pCustomFrame, kIdCustomFrame, 10, 192, kBulkPageWidth - 20, 38);
    m_pCustomSheet = new CBulkCustomFieldsPropSheet(Document(), this);
    // The sheet takes over the rectangle that Place worked out for the frame, which is then
    // hidden.
    m_pCustomSheet->setGeometry(m_pCustomFrame->geometry());
    m_pCustomFrame->hide();

    connect(m_pEvent, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) {
        // The signal also comes with -1 when the list loses its selection, and there is no event
        // to load then.
        if (m_pEvent->currentIndex() >= 0) {
            SelectEvent(m_pEvent->GetSelectedId());
        }
    });
    // Both radios are in an exclusive group, so this one toggles whichever of the two is chosen,
    // and a single connection covers both directions.
    connect(m_pDoNotChange, &QRadioButton::toggled, this,
            &BulkChangeDefectActionsPage::UpdateAssignedEnabling);
}

// Looks up the event in m_nCurrentEvent, so that member has to be set first. Null when there is no
// workflow or the event is not in it; ShowControlsFor and ExpandLabels accept that.
const CEventDefinition* BulkChangeDefectActionsPage::CurrentDefinition() const {
    const CNBLookup* lookup = Lookup();
    const CWorkflow* workflow = lookup != nullptr ? lookup->GetWorkflow() : nullptr;
    return workflow != nullptr ? workflow->FindEventDefinition(m_nCurrentEvent) : nullptr;
}

// Adds two macros of this page to the field labels. For an event named Fix the check box reads
// "Apply to all Fix events" and the group "Fix Fields". With no definition the name is empty.
void BulkChangeDefectActionsPage::ExpandLabels() {
    const CEventDefinition* definition = CurrentDefinition();
    CNBString name;
    CNBString by;
    if (definition != nullptr) {
        name = definition->GetName();
    }
    // The condition does the work: GetFieldLabelText fills "by" when it succeeds. For no event, or
    // an event without such a label, the caption falls back to "By".
    if (const CNBLookup* lookup = Lookup();
        lookup != nullptr && m_nCurrentEvent > 0 &&
        lookup->GetFieldLabelText(MakeFieldKey(m_nCurrentEvent, kBulkEventFieldBy), by)) {
        // The entered-by field's own label.
    } else {
        by = "By";
    }
    ExpandLabelsWith({{"%ACTION%", name}, {"%ACTIONBY%", by}});
}

void BulkChangeDefectActionsPage::InitControls() {
    BulkChangePageBase::InitControls();
    CNBDropdownData events;
    const CNBLookup* lookup = Lookup();
    const CWorkflow* workflow = lookup != nullptr ? lookup->GetWorkflow() : nullptr;
    if (workflow != nullptr && workflow->GetEventList() != nullptr) {
        workflow->GetEventList()->FillDropdownFromList(events, true, nullptr, false, true);
    }
    {
        // Signals are held back while the list is filled. SelectEvent would otherwise run before
        // the list of users exists and would find no row to select in it.
        const QSignalBlocker quiet(m_pEvent);
        m_pEvent->LoadDropdownData(&events);
        m_pEvent->setCurrentIndex(m_pEvent->count() > 0 ? 0 : -1);
    }
    FillUserList(*m_pEventBy);
    m_pDate->ShowNotSet();
    m_pDoNotChange->setChecked(true);
    if (m_pEvent->count() > 0) {
        // The index was set silently above, so the first event is loaded here by hand, after the
        // controls it writes to are ready.
        SelectEvent(m_pEvent->GetSelectedId());
    } else {
        ShowControlsFor(nullptr);
    }
}

// Shows the optional controls the event has a use for; a null definition hides them. The hidden
// state is more than looks: StoreEventChange reads it to decide which values count.
void BulkChangeDefectActionsPage::ShowControlsFor(const CEventDefinition* definition) {
    const bool assigns = definition != nullptr && definition->GetAssignmentEffect() == 1;
    for (QWidget* control :
         {static_cast<QWidget*>(m_pAssignedGroup), static_cast<QWidget*>(m_pDoNotChange),
          static_cast<QWidget*>(m_pFollowingUsers), static_cast<QWidget*>(m_pAssignedUsers)}) {
        control->setVisible(assigns);
    }
    const bool hours = definition != nullptr && definition->IsTimeTracking();
    m_pHoursLabel->setVisible(hours);
    m_pHours->setVisible(hours);
    // With fewer than two resulting states there is nothing to choose.
    const bool states = definition != nullptr && definition->GetResultingStates().GetCount() >= 2;
    m_pStateLabel->setVisible(states);
    m_pResultingState->setVisible(states);
    const bool release = definition != nullptr && definition->IsIncludeInReleaseNotes();
    m_pVersionLabel->setVisible(release);
    m_pReleaseVersion->setVisible(release);
}

// The order matters. The previous event is stored while its controls and their hidden states are
// still in place; then the current event changes, and the lookups below it follow the new id.
void BulkChangeDefectActionsPage::SelectEvent(int32_t eventId) {
    CBulkEventChangesList& changes = m_pSheet->GetBulkFieldChange().GetEventChanges();
    // Nothing is stored on the first selection, where the id is still -1, or when the same event
    // is selected again. Storing then would write controls that are not yet loaded, or reset the
    // date picker for no reason.
    if (m_nCurrentEvent != -1 && m_nCurrentEvent != eventId) {
        if (CDefectEventBulkChange* previous = changes.FindOrAddEventChange(m_nCurrentEvent)) {
            StoreEventChange(*previous);
        }
    }
    m_nCurrentEvent = eventId;
    ShowControlsFor(CurrentDefinition());
    // An event gets an entry as soon as it is selected, even if nothing is typed for it, and the
    // custom field controls write into that entry.
    CDefectEventBulkChange* change = changes.FindOrAddEventChange(eventId);
    if (change != nullptr) {
        LoadEventChange(*change);
        ShowCustomFields(*change);
    }
    // Comes last because the captions name the event now current.
    ExpandLabels();
}

void BulkChangeDefectActionsPage::StoreEventChange(CDefectEventBulkChange& change) {
    CollectTextField(change);
    change.SetEventBy(m_pEventBy->GetSelectedId());
    CHVDate date;
    ReadDate(*m_pDate, date);
    // Passed on even when unset, unlike on the general and reported by pages, so that clearing the
    // date of an event visited before also clears the stored one.
    change.SetEventDate(date);
    // isHidden tells whether the control itself was hidden. isVisible would also be false while
    // another tab is in front, and OK can be pressed from there, so the assignment, hours, state
    // and version would be lost.
    const bool assigns = !m_pAssignedGroup->isHidden();
    // The assignment is kept unless the event assigns and the person chose the following users. An
    // event that does not assign therefore stores true whatever the hidden radios say.
    change.SetKeepAssignment(!assigns || !m_pFollowingUsers->isChecked());
    // Emptied first, so that going back to "Do not change" leaves no users from an earlier visit.
    change.GetAssignedUsers().RemoveAllItems();
    if (assigns && m_pFollowingUsers->isChecked()) {
        m_pAssignedUsers->GetCheckedIds(change.GetAssignedUsers());
    }
    // Hours, state and version that do not apply to this event are stored as empty text, -1 and
    // empty text. The controls may still hold something from before, which must not count.
    change.SetTime(m_pHours->isHidden() ? CNBString() : m_pHours->GetText());
    change.SetResultingState(m_pResultingState->isHidden() ? kBulkDoNotChange
                                                           : m_pResultingState->GetSelectedId());
    CNBString version;
    if (!m_pReleaseVersion->isHidden()) {
        version = NBFromQString(m_pReleaseVersion->currentText());
        version.Trim();
    }
    change.SetReleaseNotes(version);
    // The page collects into the value list it was given in ShowCustomFields, the one of the event
    // being stored. This has to happen before its controls are replaced.
    if (CCustomFieldEditViewTab* page = m_pCustomSheet->GetPage()) {
        page->CollectFieldValues();
    }
    m_pDate->ShowNotSet();
}

// The counterpart of StoreEventChange: whatever is stored there has to be shown again here, or a
// second visit to the event would store the wrong control contents over it.
void BulkChangeDefectActionsPage::LoadEventChange(const CDefectEventBulkChange& change) {
    m_pApplyAll->SetCheck(change.IsAllRecords() ? 1 : 0);
    m_pAppend->setChecked(change.IsAppend());
    m_pPrepend->setChecked(!change.IsAppend());
    m_pText->SetText(change.GetTextToAdd());
    m_pReplace->SetText(change.GetTextToFind());
    m_pWith->SetText(change.GetReplacementText());
    // An id that is not in the list falls back to the first row.
    if (!m_pEventBy->SelectId(change.GetEventBy())) {
        m_pEventBy->setCurrentIndex(0);
    }
    if (change.GetEventDate().IsSet()) {
        m_pDate->SetFormatMode(CHVDateTimeCtrl::kModeDate);
        m_pDate->SetDate(change.GetEventDate());
    } else {
        m_pDate->ShowNotSet();
    }
    // Both radios are set from one flag, so exactly one of them is to be on.
    m_pDoNotChange->setChecked(change.IsKeepAssignment());
    m_pFollowingUsers->setChecked(!change.IsKeepAssignment());
    if (const CNBLookup* lookup = Lookup()) {
        m_pAssignedUsers->LoadUsers(*lookup, &change.GetAssignedUsers(), true, true, true);
    }
    // Called directly because toggled is not sent when the radio already had the right state.
    UpdateAssignedEnabling();
    m_pHours->SetText(change.GetTime());
    LoadResultingStates(CurrentDefinition(), change.GetResultingState());
    LoadReleaseVersion(change.GetReleaseNotes());
}

void BulkChangeDefectActionsPage::LoadResultingStates(const CEventDefinition* definition,
                                                      int32_t selected) {
    CNBDropdownData states;
    const CNBLookup* lookup = Lookup();
    const CWorkflow* workflow = lookup != nullptr ? lookup->GetWorkflow() : nullptr;
    if (workflow != nullptr && definition != nullptr) {
        workflow->FillStateDropdown(states, definition, false, true);
    }
    m_pResultingState->LoadDropdownData(&states);
    // When the stored state is not among those of this event, the first row is selected, or none
    // in an empty list.
    if (!m_pResultingState->SelectId(selected)) {
        m_pResultingState->setCurrentIndex(m_pResultingState->count() > 0 ? 0 : -1);
    }
}

void BulkChangeDefectActionsPage::LoadReleaseVersion(const CNBString& text) {
    m_pReleaseVersion->clear();
    // A blank row comes first and stands for no version. It is row 0, which the empty text below
    // selects.
    m_pReleaseVersion->addItem(QString(), 0);
    CNBDropdownData versions;
    if (const CNBLookup* lookup = Lookup()) {
        lookup->FillItemDropdown(NBKindCode("vrsn"), versions, -2, false, false, -1);
    }
    // Rows of CNBDropdownData count from 1, so the loop runs up to and including GetCount.
    for (int32_t i = 1; i <= versions.GetCount(); ++i) {
        m_pReleaseVersion->addItem(NBToQString(*versions.GetItemTextPtr(i)), versions.GetItemId(i));
    }
    if (text.IsEmpty()) {
        m_pReleaseVersion->setCurrentIndex(0);
        return;
    }
    const int found = m_pReleaseVersion->findText(NBToQString(text), Qt::MatchExactly);
    if (found >= 0) {
        m_pReleaseVersion->setCurrentIndex(found);
        return;
    }
    const CDBDoc* document = Document();
    const CNBDbOptions* options = document != nullptr ? document->GetProjectOptions() : nullptr;
    // Versions held to their list take no unlisted text.
    if (options != nullptr && options->GetNumber(kOptVersionFormat) == 1 &&
        options->GetFlag(kOptEditForceRelNotSet)) {
        // The stored text is not shown here, and the blank row is selected in its place.
        m_pReleaseVersion->setCurrentIndex(0);
        return;
    }
    // A version typed earlier that is not listed gets a row of its own at the top. With 9.1
    // stored, the rows read 9.1, the blank one and then the listed versions, and row 0 is again
    // the one to select.
    m_pReleaseVersion->insertItem(0, NBToQString(text), 0);
    m_pReleaseVersion->setCurrentIndex(0);
}

// Puts the custom field controls of the current event into the embedded page. The definitions are
// read once for each event and kept in m_customFields, because the page holds on to pointers into
// them.
void BulkChangeDefectActionsPage::ShowCustomFields(CDefectEventBulkChange& change) {
    CCustomFieldEditViewTab* page = m_pCustomSheet->GetPage();
    const CNBLookup* lookup = Lookup();
    CNBFieldDefinitionList* definitions = nullptr;
    for (auto& [eventId, list] : m_customFields) {
        if (eventId == m_nCurrentEvent) {
            definitions = list.get();
        }
    }
    if (definitions == nullptr && lookup != nullptr) {
        CNBFieldDefinitionList all;
        lookup->GetFieldDefinitionsOfOwner(all, kItemKindDefect, m_nCurrentEvent);
        auto custom = std::make_unique<CNBFieldDefinitionList>();
        all.GetCustomFieldsOfOwner(*custom, kItemKindDefect, m_nCurrentEvent);
        // The address is taken before the pointer is moved. The list itself sits on the heap, so
        // it stays where it is when m_customFields grows.
        definitions = custom.get();
        m_customFields.emplace_back(m_nCurrentEvent, std::move(custom));
    }
    const bool any = definitions != nullptr && definitions->GetCount() > 0;
    m_pCustomLabel->setVisible(any);
    m_pCustomSheet->setVisible(any);
    CCustomFieldSetup setup;
    setup.nMode = kItemModeEdit;
    setup.pDefinitions = definitions;
    setup.pSecurity = Document() != nullptr ? Document()->GetFieldSecurity() : nullptr;
    // The page works on the value list of this event's change, so the change must stay alive for
    // as long as the controls do.
    setup.pValues = change.GetCustomValueList();
    setup.pLookup = lookup;
    setup.bBulk = true;
    setup.bValuesByFieldNumber = true;
    // The previous kind's values are stored by now; its controls must not
    // stay to be collected into this kind's change.
    page->DeleteAllControls();
    if (definitions != nullptr) {
        page->CreateFieldControls(setup);
    }
}

void BulkChangeDefectActionsPage::UpdateAssignedEnabling() {
    m_pAssignedUsers->setEnabled(m_pFollowingUsers->isChecked());
}

// Events left earlier were stored by SelectEvent when the person moved on. The one still on show
// has not been, so it is stored here. With no event selected there is nothing to write.
void BulkChangeDefectActionsPage::Collect(CBulkFieldChange& change) {
    if (m_nCurrentEvent == -1) {
        return;
    }
    if (CDefectEventBulkChange* current =
            change.GetEventChanges().FindOrAddEventChange(m_nCurrentEvent)) {
        StoreEventChange(*current);
    }
}

// ---------------------------------------------------------------- custom fields

BulkChangeCustomFieldPage::BulkChangeCustomFieldPage(BulkChangeSheet* sheet)
    : BulkChangePageBase(sheet, 409, "Bulk_custom.html") {}

void BulkChangeCustomFieldPage::BuildControls() {
    AddLabel("%CFTB_L%:", 0, 10, 10, 60);
    m_pField = AddList(kIdField, 74, 8, 150);
    auto* group = new QGroupBox(this);
    Place(group, kIdValueGroup, 4, 30, kBulkPageWidth - 8, 50);
    SetLabelSource(group, "%CFTB_L% Value");
    m_pValueLabel = new QLabel(this);
    // The caption is a field's name, and a name with angle brackets is to be shown as it is and
    // not read as rich text.
    m_pValueLabel->setTextFormat(Qt::PlainText);
    Place(m_pValueLabel, kIdValueLabel, 10, 48, 80, 8);
    m_pEdit = new CNBEdit(this);
    // The edit, the list and both pickers share one spot at 94, 46. ShowField makes visible the
    // one that suits the field's type.
    Place(m_pEdit, kIdEdit, 94, 46, 190, 13);
    m_pList = AddList(kIdList, 94, 46, 150);
    m_pDatePicker = new CHVCustDateTimeCtrl(this);
    Place(m_pDatePicker, kIdDate, 94, 46, 100, 13);
    m_pDateTimePicker = new CHVCustDateTimeCtrl(this);
    Place(m_pDateTimePicker, kIdDateTime, 94, 46, 140, 13);
    const std::pair<CHVCustDateTimeCtrl*, int32_t> pickers[] = {
        {m_pDatePicker, CHVDateTimeCtrl::kModeDate},
        {m_pDateTimePicker, CHVDateTimeCtrl::kModeDateTime}};
    for (const auto& [picker, mode] : pickers) {
        // The names are captured with initialisers because a lambda cannot capture a structured
        // binding by its plain name before C++20.
        connect(picker, &CHVDateTimeCtrl::dateTimeChanged, this, [picker = picker, mode = mode] {
            // A change to the picker counts as an answer, so the not set mark is cleared before
            // the rule for showing the date is applied.
            picker->m_bNotSet = false;
            picker->ApplyChangeRule(mode);
        });
    }
    connect(m_pField, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        // The controls are shared by the fields, so the old field has to be stored before
        // ShowField overwrites them. The same row coming again is ignored.
        if (index >= 0 && index != m_nCurrent) {
            StoreFieldValue();
            ShowField(index);
        }
    });
}

// Gives null for an index outside the list, -1 included, so callers can pass the current row
// unchecked. The pointers are borrowed; the sheet's bulk change owns the objects.
CCustomFieldBulkChange* BulkChangeCustomFieldPage::ChangeAt(int32_t index) const {
    return index >= 0 && index < static_cast<int32_t>(m_changes.size()) ? m_changes[index]
                                                                        : nullptr;
}

// Makes one change object for each custom field the defects have, adds it to the sheet's bulk
// change and keeps a pointer to it. The value controls then write into these objects directly.
void BulkChangeCustomFieldPage::InitControls() {
    BulkChangePageBase::InitControls();
    m_changes.clear();
    CNBFieldDefinitionList owned;
    CNBFieldDefinitionList fields;
    if (const CNBLookup* lookup = Lookup()) {
        lookup->GetFieldDefinitionsOfOwner(owned, kItemKindDefect, 0);
        owned.GetCustomFieldsOfOwner(fields, kItemKindDefect, 0);
    }
    CNBDropdownData names;
    CBulkFieldChange& bulk = m_pSheet->GetBulkFieldChange();
    for (ArrayIndexT i = 1; i <= fields.GetCount(); ++i) {
        const CNBFieldDefinition* definition = fields.GetDefinitionAt(i);
        if (definition == nullptr || !definition->IsCustomField()) {
            continue;
        }
        auto change = std::make_unique<CCustomFieldBulkChange>(definition->GetFieldID());
        // A field with the version popup is handled as text, so it gets the edit and its answer is
        // stored as a string.
        change->SetFieldType(definition->GetFieldType() == kFieldControlVersionPopup
                                 ? kBulkCustomText
                                 : definition->GetFieldType());
        // The field options do double duty in ShowField: for a date field they tell a date from a
        // date with time, for a text field whether whole or decimal numbers are typed.
        change->SetDateKind(static_cast<int16_t>(definition->GetFieldOpts()));
        change->SetSecondText(definition->GetLongName());
        if (definition->GetFieldType() == kFieldControlPopup) {
            definition->FillPopupItemDropdown(change->GetPopupItems(), true, true);
        }
        // The plain pointer is taken before ownership moves, and it is used only if the bulk
        // change accepted the object.
        CCustomFieldBulkChange* kept = change.get();
        if (bulk.AddCustomFieldChange(std::move(change))) {
            // The two lists grow together, because a row of m_pField is used as an index into
            // m_changes. A field added to just one of them would shift the values of those after
            // it.
            m_changes.push_back(kept);
            names.AppendItemString(definition->GetFieldID(), &definition->GetLongName());
        }
    }
    m_pDatePicker->SetFormatMode(CHVDateTimeCtrl::kModeDate);
    m_pDateTimePicker->SetFormatMode(CHVDateTimeCtrl::kModeDateTime);
    {
        // Loading the rows must not reach the handler, which would store and show a field before
        // the list is complete.
        const QSignalBlocker quiet(m_pField);
        m_pField->LoadDropdownData(&names);
    }
    if (m_changes.empty()) {
        for (QWidget* control :
             {static_cast<QWidget*>(m_pEdit), static_cast<QWidget*>(m_pList),
              static_cast<QWidget*>(m_pDatePicker), static_cast<QWidget*>(m_pDateTimePicker)}) {
            control->hide();
        }
        m_pValueLabel->setText(NBToQString(BulkExpanded(Document(), kNoFieldsText)));
        // The label was laid out 80 units wide for a field name, so it is widened to fit this
        // sentence.
        m_pValueLabel->resize(m_pValueLabel->sizeHint().width(), m_pValueLabel->height());
        return;
    }
    {
        const QSignalBlocker quiet(m_pField);
        m_pField->setCurrentIndex(0);
    }
    // The row was selected silently, so the first field is shown by hand.
    ShowField(0);
}

void BulkChangeCustomFieldPage::ShowField(int32_t index) {
    CCustomFieldBulkChange* change = ChangeAt(index);
    // Set before the null check, so that after a row without a change StoreFieldValue finds none
    // either and does not write into the field shown before.
    m_nCurrent = index;
    if (change == nullptr) {
        return;
    }
    m_pValueLabel->setText(NBToQString(change->GetSecondText()));
    const int16_t type = change->GetFieldType();
    // Means something for date fields only; the lines that use it test the type as well.
    const bool dateTime = change->GetDateKind() == kBulkDateKindDateTime;
    m_pEdit->setVisible(type == kBulkCustomText);
    m_pList->setVisible(type == kBulkCustomPopup || type == kBulkCustomNumber);
    m_pDatePicker->setVisible(type == kBulkCustomDate && !dateTime);
    m_pDateTimePicker->setVisible(type == kBulkCustomDate && dateTime);
    switch (type) {
        case kBulkCustomText: {
            const int16_t kind = change->GetDateKind();
            const int32_t input = kind == kFieldValueInteger   ? CNBEdit::kInputWhole
                                  : kind == kFieldValueDecimal ? CNBEdit::kInputDecimal
                                                               : CNBEdit::kInputText;
            m_pEdit->SetInputFormat(input, true, false);
            m_pEdit->SetText(change->GetTextValue());
            break;
        }
        case kBulkCustomPopup:
            m_pList->LoadDropdownData(&change->GetPopupItems());
            // A stored value that is no longer offered falls back to the first row.
            if (!m_pList->SelectId(change->GetPopupValue())) {
                m_pList->setCurrentIndex(0);
            }
            break;
        case kBulkCustomNumber: {
            CNBDropdownData states;
            // A check box field in a bulk change needs a third answer beside on and off, so it is
            // shown as a list with the ids -1, 1 and 0.
            states.InsertItem(-1, kBulkDoNotChange, "<Do not change>");
            states.InsertItem(-1, 1, "Set checked");
            states.InsertItem(-1, 0, "Set unchecked");
            m_pList->LoadDropdownData(&states);
            const int32_t state = change->GetNumberValue();
            // A stored number other than 0 or 1 selects "Do not change"; a 5, for instance,
            // becomes -1.
            m_pList->SelectId(state == 0 || state == 1 ? state : kBulkDoNotChange);
            break;
        }
        case kBulkCustomDate:
            if (dateTime) {
                const bool set = change->GetDateTimeValue().IsSet();
                // One picker serves all fields of its kind, so the mark is written each time.
                // Otherwise an empty field would take over the state of the one shown before it.
                m_pDateTimePicker->m_bNotSet = !set;
                m_pDateTimePicker->SetFormatMode(CHVDateTimeCtrl::kModeDateTime);
                if (set) {
                    m_pDateTimePicker->SetCustomDateTime(change->GetDateTimeValue());
                }
            } else {
                const bool set = change->GetDateValue().IsSet();
                m_pDatePicker->m_bNotSet = !set;
                m_pDatePicker->SetFormatMode(CHVDateTimeCtrl::kModeDate);
                if (set) {
                    m_pDatePicker->SetCustomDate(change->GetDateValue());
                }
            }
            break;
        default:
            break;
    }
}

// Reads the control that ShowField made visible for this type, so the cases of the two methods
// have to match. Without a current field it does nothing.
void BulkChangeCustomFieldPage::StoreFieldValue() {
    CCustomFieldBulkChange* change = ChangeAt(m_nCurrent);
    if (change == nullptr) {
        return;
    }
    switch (change->GetFieldType()) {
        case kBulkCustomText:
            change->SetTextValue(m_pEdit->GetText());
            break;
        case kBulkCustomPopup:
            change->SetPopupValue(m_pList->GetSelectedId());
            break;
        case kBulkCustomNumber:
            change->SetNumberValue(m_pList->GetSelectedId());
            break;
        case kBulkCustomDate:
            if (change->GetDateKind() == kBulkDateKindDateTime) {
                CHVDateTime value;
                // A picker without a value gives false, and an unset date is stored, which also
                // removes a date entered on an earlier visit.
                change->SetDateTimeValue(
                    m_pDateTimePicker->GetCustomDateTime(value) ? value : CHVDateTime());
            } else {
                CHVDate value;
                change->SetDateValue(m_pDatePicker->GetCustomDate(value) ? value : CHVDate());
            }
            break;
        default:
            break;
    }
}

// The argument is not needed: m_changes points into the sheet's own change, and fields left
// earlier are already stored. Just the one on show remains.
void BulkChangeCustomFieldPage::Collect(CBulkFieldChange&) {
    StoreFieldValue();
}

// ---------------------------------------------------------------- the sheet

BulkChangeSheet::BulkChangeSheet(QWidget* parent)
    : QDialog(parent),
      m_pChange(std::make_unique<CBulkFieldChange>()),
      m_pSignature(std::make_unique<CElectronicSignature>()) {
    setWindowTitle(QString::fromLatin1(kTitle));
    const CNBDialogUnits units(font());
    m_pTabs = new QTabWidget(this);
    m_pTabs->setGeometry(units.ToPixels(QRect(4, 4, kBulkPageWidth + 4, kBulkPageHeight + 16)));
    // The tabs end at 4 + 236 + 16 = 256, so the buttons at 260 leave a gap of 4. They end at 274,
    // and the sheet is 280 high.
    const int buttonsTop = kBulkPageHeight + 24;
    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    NBSetControlId(m_pOk, kIdOk);
    // OK spans 246 to 296 and Cancel 300 to 350.
    m_pOk->setGeometry(units.ToPixels(QRect(kBulkPageWidth - 104, buttonsTop, 50, 14)));
    m_pOk->setDefault(true);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    NBSetControlId(m_pCancel, kIdCancel);
    m_pCancel->setGeometry(units.ToPixels(QRect(kBulkPageWidth - 50, buttonsTop, 50, 14)));
    setFixedSize(units.ToPixelsX(kBulkPageWidth + 12), units.ToPixelsY(buttonsTop + 20));
    setTabOrder(m_pTabs, m_pOk);
    setTabOrder(m_pOk, m_pCancel);
    connect(m_pOk, &QPushButton::clicked, this, &BulkChangeSheet::OnOK);
    connect(m_pCancel, &QPushButton::clicked, this, &BulkChangeSheet::OnCancel);
}

BulkChangeSheet::~BulkChangeSheet() {
    // The pages write into the change; they go first.
    m_pTabs->clear();
    // QTabWidget::clear takes the pages out without deleting them, so they are deleted here. The
    // change is a member and is still alive at this point.
    for (BulkChangePageBase* page : m_pages) {
        delete page;
    }
}

// Starts afresh for each run. Old pages are deleted before the change is replaced, because the
// custom field page holds pointers into it, and new pages are made once the new change exists.
void BulkChangeSheet::CreatePages() {
    m_pTabs->clear();
    for (BulkChangePageBase* page : m_pages) {
        delete page;
    }
    m_pages.clear();
    m_pChange = std::make_unique<CBulkFieldChange>();
    const std::pair<BulkChangePageBase*, const char*> pages[] = {
        {new BulkChangeGeneralPage(this), "General"},
        {new BulkChangeReportedByPage(this), "Reported By"},
        {new BulkChangeStepsToReproducePage(this), "%STEP_L%"},
        {new BulkChangeComputerConfigPage(this), "%TCFG_L%"},
        {new BulkChangeDefectActionsPage(this), "Events"},
        {new BulkChangeCustomFieldPage(this), "%CFTB_L%"},
    };
    // The order of the table is the order of the tabs and also the order in which OnOK collects.
    for (const auto& [page, title] : pages) {
        m_pages.push_back(page);
        // The titles are expanded from the document at once, so SetDocument has to come before
        // DoModal.
        m_pTabs->addTab(page, NBToQString(BulkExpanded(m_pDocument, title)));
    }
}

int32_t BulkChangeSheet::DoModal() {
    CreatePages();
    return NBRunModal(*this);
}

// Hands over the change and puts an empty one in its place, so the sheet still has one to refer
// to. Call it after DoModal has returned, as the pages' pointers lead into the change given away.
std::unique_ptr<CBulkFieldChange> BulkChangeSheet::TakeBulkFieldChange() {
    auto change = std::move(m_pChange);
    m_pChange = std::make_unique<CBulkFieldChange>();
    return change;
}

void BulkChangeSheet::OnOK() {
    if (m_pDocument == nullptr) {
        return;
    }
    // Signing and the question below can run event loops of their own, in which the sheet may be
    // deleted. The pointer then turns null, and no member may be touched after that.
    QPointer<BulkChangeSheet> alive(this);
    const NBSignatureAnswer answer =
        NBSignForOperation(*m_pDocument, *m_pSignature, kSignedOperationBulkChange);
    // A refused signature leaves the sheet open with its entries, so the person can try again or
    // cancel.
    if (alive.isNull() || answer == NBSignatureAnswer::kRefused) {
        return;
    }
    // Once logged off nothing can be saved, so the sheet closes as if cancelled and
    // NBRunBulkChange returns false.
    if (answer == NBSignatureAnswer::kLoggedOff) {
        reject();
        return;
    }
    CNBString question(kConfirmText);
    ExpandDocFieldLabels(m_pDocument, question);
    // The second button, Cancel, is the default, so pressing Enter by habit does not start the
    // change. Declining goes back to the open sheet.
    if (NBMessageBox(question, kMbOkCancel | kMbIconExclamation | kMbDefButton2) != kIdOk ||
        alive.isNull()) {
        return;
    }
    // Collecting waits until the signature and the answer are in, and accept comes after it, so
    // the change is complete when DoModal returns. Pages never opened have no controls to read,
    // and their parts of the change stay as they were made.
    for (BulkChangePageBase* page : m_pages) {
        if (page->IsCreated()) {
            page->Collect(*m_pChange);
        }
    }
    accept();
}

// Events and fields stored while switching stay in the change, but the caller does not take it,
// and the next DoModal makes a new one.
void BulkChangeSheet::OnCancel() {
    reject();
}
