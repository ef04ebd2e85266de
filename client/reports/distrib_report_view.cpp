/*
 * Lets a user edit a distribution report on four pages and carries its settings between the
 * CDistribReport and the controls. The register function at the end ties page builders to template
 * numbers and the view to its report kind; the view then adds its pages. On each page controls
 * must be bound before they are filled, and filled before a report is shown; collecting goes the
 * other way. The mode chosen on the first page steers the rest: its subject is announced through
 * the view, and the Sorting and Charting pages look that page up to decide how to fill their
 * values.
 */
#include "client/reports/distrib_report_view.h"

#include <array>
#include <memory>

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "client/reports/report_kind_pages.h"
#include "client/reports/report_page_controls.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dates/date_time_ctrl.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/message_box.h"
#include "common/adv_dynamic_array.h"
#include "model/fields/field_definition.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/reports/report_chart.h"

namespace nb_distrib_report {

// The Sorting and Charting pages treat this field apart: its values come from the status fill
// methods, whatever the mode.
constexpr int32_t kStateField = 6;
// Number of the label that, in lower case, replaces %STAT_LL% in the text of mode 3.
constexpr int32_t kStatusLabel = 26017;

// Mode 3: the status breakdown's entries 1 to 4 and the fields behind them.
constexpr std::array<int32_t, 4> kStatusFields = {4, 5, 3, 24};

// Entries count from 1 and the array from 0, so entry 4 reads index 3 and gives field 24. Anything
// outside 1 to 4, such as the 0 of a missing pop-up, gives 0 and never reads past the array.
int32_t StatusFieldOfEntry(int32_t entry) {
    return entry >= 1 && entry <= 4 ? kStatusFields[static_cast<size_t>(entry - 1)] : 0;
}

// Ties a mode's radio button to its text. The text still holds label macros, which InitControls()
// replaces.
struct ModeControls {
    int32_t radio;
    const char* text;
};
// The place in the array is the mode number less 1, and that number is what the report stores.
// Reordering the rows would give stored reports another meaning.
constexpr std::array<ModeControls, 4> kModes = {{
    {kIdDistribModeUser, "%DFUP_L%"},
    {kIdDistribModeReporter, "%DFUP_L% reported by"},
    {kIdDistribModeStatus, "%DFUS_L% %STAT_LL% by"},
    {kIdDistribModeFields, "%DFUS_L%"},
}};

// Lays out one row for each mode, a radio button with its pop-up beside it. The radio texts go in
// with their macros unreplaced.
void BuildDistribReportOnPage(QWidget& page) {
    const CNBDialogUnits units(page.font());
    // One group holds all four buttons, so checking one clears the others. The page is its parent
    // and deletes it.
    auto* modes = new QButtonGroup(&page);
    NBAddReportRadio(page, units, kIdDistribModeUser, kModes[0].text, QRect(7, 10, 110, 10),
                     *modes);
    NBAddReportDropdown(page, units, kIdDistribUserField, QRect(120, 8, 130, 120));
    NBAddReportRadio(page, units, kIdDistribModeReporter, kModes[1].text, QRect(7, 30, 110, 10),
                     *modes);
    NBAddReportDropdown(page, units, kIdDistribReporterField, QRect(120, 28, 130, 120));
    NBAddReportRadio(page, units, kIdDistribModeStatus, kModes[2].text, QRect(7, 50, 110, 10),
                     *modes);
    NBAddReportDropdown(page, units, kIdDistribStatusField, QRect(120, 48, 130, 80));
    NBAddReportRadio(page, units, kIdDistribModeFields, kModes[3].text, QRect(7, 70, 110, 10),
                     *modes);
    // Mode 4 is the only one with two pop-ups: rows here and columns below, joined by the "by"
    // label.
    NBAddReportDropdown(page, units, kIdDistribRowField, QRect(120, 68, 130, 120));
    NBAddReportLabel(page, units, kIdDistribByLabel, "by", QRect(120, 86, 20, 8));
    NBAddReportDropdown(page, units, kIdDistribColumnField, QRect(120, 98, 130, 120));
}

// Builds the controls that CDistribReport_OptionTab::LoadControls() later finds by their ids. If
// one of those is left out, that page binds none of them.
void BuildDistribOptionsPage(QWidget& page) {
    const CNBDialogUnits units(page.font());
    NBAddReportLabel(page, units, kIdDistribFromLabel, "Period from:", QRect(7, 9, 44, 8));
    for (const auto& [id, rect] : {std::pair{kIdDistribFrom, QRect(54, 7, 90, 12)},
                                   std::pair{kIdDistribThrough, QRect(184, 7, 90, 12)}}) {
        auto* picker = new CHVDateTimeCtrl(&page);
        NBSetControlId(picker, id);
        picker->setGeometry(units.ToPixels(rect));
        // The "through:" label is created between the two pickers, so it also stands between them
        // in the page's child order.
        if (id == kIdDistribFrom) {
            NBAddReportLabel(page, units, kIdDistribThroughLabel, "through:", QRect(150, 9, 32, 8));
        }
    }
    NBBuildReportStyleSheetControls(page, 7, 27);
    NBAddReportLabel(page, units, kIdDistribFilterLabel, "Filter:", QRect(7, 50, 44, 8));
    NBAddReportDropdown(page, units, kIdDistribFilter, QRect(54, 48, 140, 100));
    NBAddReportCheckBox(page, units, kIdDistribIncludeTotals, "Include totals",
                        QRect(7, 68, 120, 10));
    NBAddReportCheckBox(page, units, kIdDistribHideColumns, "Hide empty columns",
                        QRect(7, 82, 120, 10));
    NBAddReportCheckBox(page, units, kIdDistribHideRows, "Hide empty rows", QRect(7, 96, 120, 10));
    NBAddReportLabel(page, units, kIdDistribPerPageLabel,
                     "Records per printed page:", QRect(7, 114, 90, 8));
    NBAddReportEdit(page, units, kIdDistribPerPage, QRect(100, 112, 40, 12));
}

// Gives null both when the page has no control with this id and when the control is of another
// type, so callers test the result once.
template <class T>
T* DistribControl(const QWidget* page, int32_t id) {
    return qobject_cast<T*>(NBFindControl(page, id));
}

// Lets one page reach another through their common view. The match is by dynamic type, so asking
// for CReport_ChartTab also finds the derived charting page. The first match is taken; a null view
// or no match gives null.
template <class T>
T* FindPage(const CReportViewBase* view) {
    if (view == nullptr) {
        return nullptr;
    }
    for (CReportTab* page : view->GetPages()) {
        if (auto* found = dynamic_cast<T*>(page)) {
            return found;
        }
    }
    return nullptr;
}

// Inactive states are offered only if the project options can be read and have the flag set;
// without a document the answer is false.
bool ShowsInactive(const CDBDoc* document) {
    const CNBDbOptions* options = document != nullptr ? document->GetProjectOptions() : nullptr;
    return options != nullptr && options->GetFlag(kOptShowInactiveStates);
}

// The event of a workflow-event field, offered although inactive because
// the report uses it.
void AddChosenEvent(CAdvDynamicArray& events, int32_t fieldKey) {
    // Owner 0 means the key belongs to no event, and nothing is added. AddUnique() keeps an event
    // once even if several of the report's fields belong to it.
    if (FieldKeyOwner(fieldKey) != 0) {
        events.AddUnique(FieldKeyOwner(fieldKey));
    }
}

}  // namespace nb_distrib_report

// ---------------------------------------------------------------- the view

CDistribReportView::CDistribReportView() = default;

CDistribReportView::~CDistribReportView() = default;

// The order of the calls is the order of the tabs. AddPage() takes over each page, so the two
// members kept here only point at pages and must not delete them.
void CDistribReportView::InitializeView() {
    CReportViewBase::InitializeView();
    m_pReportOn = static_cast<CDistribReport_ReportOnTab*>(
        AddPage(std::make_unique<CDistribReport_ReportOnTab>(), "Report On"));
    AddPage(std::make_unique<CDistribReport_OptionTab>(), "Options");
    AddPage(std::make_unique<CDistribReport_SortingTab>(), "Sorting");
    m_pChart = static_cast<CReport_ChartTab*>(
        AddPage(std::make_unique<CDistribReport_GraphingTab>(), "Charting"));
}

// The kind passed in is ignored: this view serves one kind, and the base is told that one in every
// case.
void CDistribReportView::Setup(CDBDoc* document, int16_t mode, bool lockedByOther, int16_t kind) {
    (void)kind;
    CReportViewBase::Setup(document, mode, lockedByOther, kReportKindDistrib);
    SetHelpTopic(kDistribReportHelp);
}

// ---------------------------------------------------------------- Report On

CDistribReport_ReportOnTab::CDistribReport_ReportOnTab()
    : CReportTab(kReportDistribReportOnTemplate) {}

CDistribReport_ReportOnTab::~CDistribReport_ReportOnTab() = default;

// Looks the control up anew on each call and keeps no pointer, so the result must be tested for
// null each time.
CNBDropdownDataMenu* CDistribReport_ReportOnTab::Popup(int32_t id) const {
    return nb_distrib_report::DistribControl<CNBDropdownDataMenu>(this, id);
}

// The range test guards the array index. ShowReport() relies on it, since it passes the mode
// straight from the report: 0 or 5 gives null here.
QRadioButton* CDistribReport_ReportOnTab::ModeButton(int16_t mode) const {
    return mode >= 1 && mode <= 4 ? nb_distrib_report::DistribControl<QRadioButton>(
                                        this, nb_distrib_report::kModes[mode - 1].radio)
                                  : nullptr;
}

void CDistribReport_ReportOnTab::LoadControls() {
    // A second run would connect the signals again, and each click would then announce the subject
    // twice.
    if (m_bBound) {
        return;
    }
    for (int16_t mode = 1; mode <= 4; ++mode) {
        if (QRadioButton* radio = ModeButton(mode)) {
            // clicked() and activated() come only from the user's actions, not from setChecked()
            // or setCurrentIndex(). ShowReport() therefore calls UpdateSubject() itself.
            connect(radio, &QAbstractButton::clicked, this, [this] { UpdateSubject(); });
        }
    }
    // The reporter and row pop-ups are left out because GetSubjectValue() never reads them: a new
    // choice there does not change the subject.
    for (const int32_t id : {kIdDistribUserField, kIdDistribStatusField, kIdDistribColumnField}) {
        if (CNBDropdownDataMenu* popup = Popup(id)) {
            connect(popup, &QComboBox::activated, this, [this] { UpdateSubject(); });
        }
    }
    m_bBound = true;
}

// Rebuilds all five lists for the fields of the given report. It runs once when the page is set up
// and again for each report shown, since the inactive events on offer depend on the report.
void CDistribReport_ReportOnTab::FillPopups(const CReport* report) {
    const CNBLookup* lookup = GetLookup();
    if (lookup == nullptr) {
        return;
    }
    const auto* distrib = dynamic_cast<const CDistribReport*>(report);
    const CDistribReport fresh;
    // With no report, or one of another kind, the defaults of a new report stand in. It is a local
    // object, so the pointer must not be kept after this call.
    if (distrib == nullptr) {
        distrib = &fresh;
    }
    const bool allEvents = nb_distrib_report::ShowsInactive(GetDocument());
    // The events of all four fields go into one list, which every fill below receives. An inactive
    // event used by one pop-up is thus passed to the others as well.
    CAdvDynamicArray chosen(4);
    for (const int32_t key : {distrib->GetUserAction(), distrib->GetReportByField(),
                              distrib->GetXAxisField(), distrib->GetYAxisField()}) {
        nb_distrib_report::AddChosenEvent(chosen, key);
    }
    m_userFields.RemoveAll();
    lookup->FillDistributionUserFieldDropdown(m_userFields, distrib->GetUserAction(), allEvents,
                                              &chosen);
    m_reporterFields.RemoveAll();
    lookup->FillDistributionPopupFieldDropdown(m_reporterFields, distrib->GetReportByField(),
                                               allEvents, &chosen);
    // Each list is emptied before it is filled; otherwise a second call would add the four entries
    // again and leave eight.
    m_statusFields.RemoveAll();
    for (int32_t entry = 1; entry <= 4; ++entry) {
        CNBString label;
        lookup->GetFieldLabelText(nb_distrib_report::StatusFieldOfEntry(entry), label);
        // The entry's id is its number from 1 to 4, which is also what the report stores. The
        // field number behind it serves only for the label here and for the subject later.
        m_statusFields.InsertItem(-1, entry, label.GetText());
    }
    m_rowFields.RemoveAll();
    lookup->FillChartFieldDropdown(m_rowFields, distrib->GetXAxisField(), allEvents, &chosen);
    m_columnFields.RemoveAll();
    lookup->FillChartFieldDropdown(m_columnFields, distrib->GetYAxisField(), allEvents, &chosen);
    for (const auto& [id, data] : {std::pair{kIdDistribUserField, &m_userFields},
                                   std::pair{kIdDistribReporterField, &m_reporterFields},
                                   std::pair{kIdDistribStatusField, &m_statusFields},
                                   std::pair{kIdDistribRowField, &m_rowFields},
                                   std::pair{kIdDistribColumnField, &m_columnFields}}) {
        if (CNBDropdownDataMenu* popup = Popup(id)) {
            popup->LoadDropdownData(data);
        }
    }
}

// Fills the pop-ups and writes the radio texts in the project's own wording. Without a lookup the
// texts keep their macros.
void CDistribReport_ReportOnTab::InitControls() {
    FillPopups(GetEditedReport());
    const CNBLookup* lookup = GetLookup();
    if (lookup == nullptr) {
        return;
    }
    CNBString status(lookup->GetLabelText(nb_distrib_report::kStatusLabel));
    status.MakeLower();
    for (int16_t mode = 1; mode <= 4; ++mode) {
        CNBString text(nb_distrib_report::kModes[mode - 1].text);
        // %STAT_LL% is filled in here, and the remaining macros are left to ReplaceLabelMacros().
        // With a label "Status", mode 3 reads "%DFUS_L% status by" after this line.
        text.Replace("%STAT_LL%", status.GetText());
        lookup->ReplaceLabelMacros(text);
        if (QRadioButton* radio = ModeButton(mode)) {
            radio->setText(NBToQString(text));
        }
    }
}

// Gives 0 when no button is checked, as after a report with an unknown mode was shown. Callers
// take 0 as "no mode".
int16_t CDistribReport_ReportOnTab::CheckedMode() const {
    for (int16_t mode = 1; mode <= 4; ++mode) {
        if (QRadioButton* radio = ModeButton(mode); radio != nullptr && radio->isChecked()) {
            return mode;
        }
    }
    return 0;
}

// Works from m_nMode and not from the buttons, so that must be up to date first. Mode 2 gives a
// fixed value whichever field is chosen, mode 3 turns the entry into its field, so entry 2 gives
// 5, and mode 4 gives the column field, not the row field.
int32_t CDistribReport_ReportOnTab::GetSubjectValue() const {
    const auto selected = [this](int32_t id) {
        CNBDropdownDataMenu* popup = Popup(id);
        return popup != nullptr ? popup->GetSelectedId() : 0;
    };
    switch (m_nMode) {
        case 1:
            return selected(kIdDistribUserField);
        case 2:
            return kDistribReporterSubject;
        case 3:
            return nb_distrib_report::StatusFieldOfEntry(selected(kIdDistribStatusField));
        case 4:
            return selected(kIdDistribColumnField);
        default:
            return 0;
    }
}

// Announces the subject to the other pages. With no mode checked it returns early, so m_nMode
// keeps its value and no page is told.
void CDistribReport_ReportOnTab::UpdateSubject() {
    const int16_t mode = CheckedMode();
    if (mode == 0 || GetReportView() == nullptr) {
        return;
    }
    // Must come before the next line, because GetSubjectValue() picks its pop-up by this member.
    m_nMode = mode;
    GetReportView()->NotifyReportOnChanged(GetSubjectValue());
}

// None of these calls sends a signal that LoadControls() connected, so clearing does not announce
// a subject. An empty pop-up has no entry 0 and is passed over.
void CDistribReport_ReportOnTab::ClearControls() {
    if (QRadioButton* first = ModeButton(1)) {
        first->setChecked(true);
    }
    for (const int32_t id : {kIdDistribUserField, kIdDistribReporterField, kIdDistribStatusField,
                             kIdDistribRowField, kIdDistribColumnField}) {
        if (CNBDropdownDataMenu* popup = Popup(id); popup != nullptr && popup->count() > 0) {
            popup->setCurrentIndex(0);
        }
    }
}

void CDistribReport_ReportOnTab::ShowReport(CReport* report) {
    const auto* distrib = dynamic_cast<const CDistribReport*>(report);
    if (distrib == nullptr) {
        return;
    }
    // The fields the report uses are listed even for inactive events.
    FillPopups(distrib);
    // The status entry is stored as 16 bits and is widened here so that all five pairs have the
    // same type, which the list needs.
    for (const auto& [id, value] :
         {std::pair{kIdDistribUserField, distrib->GetUserAction()},
          std::pair{kIdDistribReporterField, distrib->GetReportByField()},
          std::pair{kIdDistribStatusField, static_cast<int32_t>(distrib->GetStatsByField())},
          std::pair{kIdDistribRowField, distrib->GetXAxisField()},
          std::pair{kIdDistribColumnField, distrib->GetYAxisField()}}) {
        if (CNBDropdownDataMenu* popup = Popup(id)) {
            popup->SelectId(value);
        }
    }
    const int16_t mode = distrib->GetReportOn();
    if (QRadioButton* radio = ModeButton(mode)) {
        radio->setChecked(true);
    } else {
        // A mode outside 1 to 4 checks none.
        QButtonGroup* group = ModeButton(1) != nullptr ? ModeButton(1)->group() : nullptr;
        if (group != nullptr) {
            // An exclusive group does not let its checked button be unchecked, so the rule is
            // lifted while all are cleared and then set again.
            group->setExclusive(false);
            for (QAbstractButton* button : group->buttons()) {
                button->setChecked(false);
            }
            group->setExclusive(true);
        }
    }
    // Matters for an unknown mode: no button is checked then, UpdateSubject() returns early, and
    // this line alone replaces the mode of the report shown before.
    m_nMode = mode;
    UpdateSubject();
    EnableControls();
}

// All five fields are written whatever the mode, so choices made for the other modes are kept.
// With no button checked SetReportOn() is not called, and the report keeps the mode it had.
int32_t CDistribReport_ReportOnTab::CollectReport(CReport* report) {
    auto* distrib = dynamic_cast<CDistribReport*>(report);
    if (distrib == nullptr) {
        return 0;
    }
    // The last checked button counts, should several be.
    for (int16_t mode = 1; mode <= 4; ++mode) {
        if (QRadioButton* radio = ModeButton(mode); radio != nullptr && radio->isChecked()) {
            distrib->SetReportOn(mode);
        }
    }
    const auto selected = [this](int32_t id) {
        CNBDropdownDataMenu* popup = Popup(id);
        // A missing pop-up is collected as -1, while GetSubjectValue() uses 0 for it.
        return popup != nullptr ? popup->GetSelectedId() : -1;
    };
    distrib->SetUserAction(selected(kIdDistribUserField));
    distrib->SetReportByField(selected(kIdDistribReporterField));
    distrib->SetStatsByField(static_cast<int16_t>(selected(kIdDistribStatusField)));
    distrib->SetXAxisField(selected(kIdDistribRowField));
    distrib->SetYAxisField(selected(kIdDistribColumnField));
    return 0;
}

// Only mode 4 crosses two fields, so only there can they clash. A field that counts hours is fine
// on one side; it is refused when both sides hold one, and open age against open age is refused
// too.
bool CDistribReport_ReportOnTab::Validate() {
    if (CheckedMode() != 4) {
        return true;
    }
    const auto countsHours = [](int32_t field) {
        return field == kDistribOpenAge || field == kDistribHoursAgainstEstimate;
    };
    CNBDropdownDataMenu* rows = Popup(kIdDistribRowField);
    CNBDropdownDataMenu* columns = Popup(kIdDistribColumnField);
    if (rows == nullptr || columns == nullptr || !countsHours(rows->GetSelectedId()) ||
        !countsHours(columns->GetSelectedId())) {
        return true;
    }
    // The page is selected before the message appears, so that the user has the two pop-ups at
    // hand.
    SelectSelf();
    NBMessageBox(kDistribIncompatibleFields, kMbOk | kMbIconExclamation);
    return false;
}

// Only read-only matters here, not the mode: the pop-ups of the three modes not chosen stay
// usable.
void CDistribReport_ReportOnTab::EnableControls() {
    const bool enabled = !IsReadOnly();
    for (const int32_t id : {kIdDistribUserField, kIdDistribReporterField, kIdDistribStatusField,
                             kIdDistribRowField, kIdDistribColumnField, kIdDistribModeUser,
                             kIdDistribModeReporter, kIdDistribModeStatus, kIdDistribModeFields}) {
        if (QWidget* control = NBFindControl(this, id)) {
            control->setEnabled(enabled);
        }
    }
}

// ---------------------------------------------------------------- Options

CDistribReport_OptionTab::CDistribReport_OptionTab()
    : CReport_OptionsTab(kReportDistribOptionsTemplate) {}

CDistribReport_OptionTab::~CDistribReport_OptionTab() = default;

// Finds the page's own controls once, after the base has found its own. m_pFrom doubles as the
// mark that this has been done.
void CDistribReport_OptionTab::LoadControls() {
    CReport_OptionsTab::LoadControls();
    if (m_pFrom != nullptr) {
        return;
    }
    m_pFrom = nb_distrib_report::DistribControl<CHVDateTimeCtrl>(this, kIdDistribFrom);
    m_pThrough = nb_distrib_report::DistribControl<CHVDateTimeCtrl>(this, kIdDistribThrough);
    m_pFilter = nb_distrib_report::DistribControl<CNBDropdownDataMenu>(this, kIdDistribFilter);
    m_pTotals = nb_distrib_report::DistribControl<QCheckBox>(this, kIdDistribIncludeTotals);
    m_pHideColumns = nb_distrib_report::DistribControl<QCheckBox>(this, kIdDistribHideColumns);
    m_pHideRows = nb_distrib_report::DistribControl<QCheckBox>(this, kIdDistribHideRows);
    m_pPerPage = nb_distrib_report::DistribControl<QLineEdit>(this, kIdDistribPerPage);
    if (m_pFrom == nullptr || m_pThrough == nullptr || m_pFilter == nullptr ||
        m_pTotals == nullptr || m_pHideColumns == nullptr || m_pHideRows == nullptr ||
        m_pPerPage == nullptr) {
        // It is all or nothing: if one control is missing, m_pFrom goes back to null, and
        // clearing, showing, collecting and enabling then skip this page's own controls.
        m_pFrom = nullptr;
        return;
    }
    for (CHVDateTimeCtrl* picker : {m_pFrom, m_pThrough}) {
        picker->SetFormatMode(CHVDateTimeCtrl::kModeDate);
        picker->ShowNotSet();
        // Connected after the starting state is set, so the two calls above do not set off the
        // rule. The lambda copies the pointer, because the loop variable is gone by the time a
        // signal arrives.
        connect(picker, &CHVDateTimeCtrl::dateTimeChanged, this,
                [picker] { picker->ApplyChangeRule(CHVDateTimeCtrl::kModeDate); });
    }
    connect(m_pTotals, &QAbstractButton::clicked, this, [this] { TellAllowTotals(); });
}

// The chart page is looked up on each call, and nothing happens if the view has none. It runs on a
// click and when a report is shown.
void CDistribReport_OptionTab::TellAllowTotals() {
    if (auto* chart = nb_distrib_report::FindPage<CReport_ChartTab>(GetReportView());
        chart != nullptr && m_pTotals) {
        chart->SetAllowTotals(m_pTotals->isChecked());
    }
}

// Uses the pointer that LoadControls() sets, so that has to run first.
void CDistribReport_OptionTab::InitControls() {
    NBFillReportFilterPopup(GetDocument(), m_pFilter);
}

void CDistribReport_OptionTab::ClearControls() {
    CReport_OptionsTab::ClearControls();
    if (m_pFrom == nullptr) {
        return;
    }
    m_pFrom->ShowNotSet();
    m_pThrough->ShowNotSet();
    // setChecked() sends no clicked(), so the chart page does not hear of the totals box from
    // here.
    for (QCheckBox* check : {m_pTotals, m_pHideColumns, m_pHideRows}) {
        check->setChecked(true);
    }
    m_pFilter->SelectId(0);
    m_pPerPage->clear();
}

// The base shows its part first, even if the report is of another kind or this page's controls
// were not bound.
void CDistribReport_OptionTab::ShowReport(CReport* report) {
    CReport_OptionsTab::ShowReport(report);
    auto* distrib = dynamic_cast<CDistribReport*>(report);
    if (distrib == nullptr || m_pFrom == nullptr) {
        return;
    }
    for (const auto& [picker, date] : {std::pair{m_pFrom, &distrib->GetDateFrom()},
                                       std::pair{m_pThrough, &distrib->GetDateThru()}}) {
        // A picker left at "<not set>" shows a date again in its own format.
        if (date->IsSet() && picker->IsNotSet()) {
            picker->SetFormatMode(CHVDateTimeCtrl::kModeDate);
        }
        picker->SetDate(*date);
    }
    m_pTotals->setChecked(distrib->GetIncludeTotals());
    // Must follow the line above, since it reads the state from the box. setChecked() would not
    // have told the chart page.
    TellAllowTotals();
    m_pHideColumns->setChecked(distrib->GetHideEmptyColumns());
    m_pHideRows->setChecked(distrib->GetHideEmptyRows());
    // A filter the pop-up does not offer falls back to the first entry. A later collect then
    // stores that entry's id in the report.
    if (!m_pFilter->SelectId(distrib->GetFilterId()) && m_pFilter->count() > 0) {
        m_pFilter->setCurrentIndex(0);
    }
    m_pPerPage->setText(NBToQString(distrib->GetRecordsPerPageText()));
    EnableControls();
}

// Without bound controls the report keeps its own values here, apart from what the base collects.
int32_t CDistribReport_OptionTab::CollectReport(CReport* report) {
    CReport_OptionsTab::CollectReport(report);
    auto* distrib = dynamic_cast<CDistribReport*>(report);
    if (distrib == nullptr || m_pFrom == nullptr) {
        return 0;
    }
    // GetDateFrom() returns a reference, so the assignment changes the date inside the report.
    distrib->GetDateFrom() = m_pFrom->GetDateValue();
    distrib->GetDateThru() = m_pThrough->GetDateValue();
    distrib->SetIncludeTotals(m_pTotals->isChecked());
    distrib->SetHideEmptyColumns(m_pHideColumns->isChecked());
    distrib->SetHideEmptyRows(m_pHideRows->isChecked());
    distrib->SetFilterId(m_pFilter->GetSelectedId());
    // The text is stored as typed and is not turned into a number or tested here.
    distrib->SetRecordsPerPageText(NBFromQString(m_pPerPage->text()).GetText());
    return 0;
}

void CDistribReport_OptionTab::EnableControls() {
    CReport_OptionsTab::EnableControls();
    if (m_pFrom == nullptr) {
        return;
    }
    // The records-per-page box stays enabled.
    const bool enabled = !IsReadOnly();
    for (QWidget* control :
         {static_cast<QWidget*>(m_pFrom), static_cast<QWidget*>(m_pThrough),
          static_cast<QWidget*>(m_pTotals), static_cast<QWidget*>(m_pHideColumns),
          static_cast<QWidget*>(m_pHideRows), static_cast<QWidget*>(m_pFilter)}) {
        control->setEnabled(enabled);
    }
}

// ---------------------------------------------------------------- Sorting

CDistribReport_SortingTab::CDistribReport_SortingTab() = default;

CDistribReport_SortingTab::~CDistribReport_SortingTab() = default;

// Offers the values of one sort field. It returns before RemoveAll() if the first page or the
// lookup is missing, so the list then stays as it was.
void CDistribReport_SortingTab::FillSortValues(int32_t field, CNBDropdownData& data,
                                               int32_t selectedId) {
    const auto* reportOn = nb_distrib_report::FindPage<CDistribReport_ReportOnTab>(GetReportView());
    const CNBLookup* lookup = GetLookup();
    if (reportOn == nullptr || lookup == nullptr) {
        return;
    }
    data.RemoveAll();
    // Sorting is by the values themselves, never by the totals.
    if (field == nb_distrib_report::kStateField) {
        lookup->FillStatusDropdownWithTotals(
            data, selectedId, nb_distrib_report::ShowsInactive(GetDocument()), false, true);
    } else if (reportOn->GetReportMode() == 1) {
        // The last two arguments are the same pair as in FillDataValues(): no totals, but with the
        // "not set" value.
        lookup->FillReportFieldDropdown(data, field, selectedId, false, true);
    } else {
        lookup->FillDistributionFieldDropdown(data, field, selectedId, false, true);
    }
}

// ---------------------------------------------------------------- Charting

CDistribReport_GraphingTab::CDistribReport_GraphingTab() = default;

CDistribReport_GraphingTab::~CDistribReport_GraphingTab() = default;

// The old chart data is dropped in any case, but the list is filled only if the first page exists,
// because FillDataValues() needs its mode.
void CDistribReport_GraphingTab::FillDataDropdown() {
    DropShownChartDataOnChange();
    if (nb_distrib_report::FindPage<CDistribReport_ReportOnTab>(GetReportView()) != nullptr) {
        CReport_ChartTab::FillDataDropdown();
    }
}

// Makes the same choice by field and mode as FillSortValues(), but the caller decides about totals
// and "not set". The list is not emptied here, so new values join whatever it already holds.
void CDistribReport_GraphingTab::FillDataValues(CNBDropdownData& data, int32_t field,
                                                int32_t selectedId, bool withTotals,
                                                bool withNotSet) {
    const auto* reportOn = nb_distrib_report::FindPage<CDistribReport_ReportOnTab>(GetReportView());
    const CNBLookup* lookup = GetLookup();
    if (reportOn == nullptr || lookup == nullptr) {
        return;
    }
    if (field == nb_distrib_report::kStateField) {
        // For the status field the shown chart's own data list is passed in place of selectedId;
        // with no chart shown it is null.
        const CReportChart* chart = GetShownChart();
        lookup->FillDistributionStatusDropdown(
            data, chart != nullptr ? chart->GetDataProviderList() : nullptr,
            nb_distrib_report::ShowsInactive(GetDocument()), withTotals, withNotSet);
    } else if (reportOn->GetReportMode() == 1) {
        lookup->FillReportFieldDropdown(data, field, selectedId, withTotals, withNotSet);
    } else {
        lookup->FillDistributionFieldDropdown(data, field, selectedId, withTotals, withNotSet);
    }
}

// ---------------------------------------------------------------- registration

void NBRegisterDistribReportView() {
    // The template numbers must be those that the page constructors pass to their base, for that
    // is how a page and its builder find each other.
    NBRegisterTemplate(kReportDistribReportOnTemplate,
                       {"", QSize(290, 170), nb_distrib_report::BuildDistribReportOnPage});
    NBRegisterTemplate(kReportDistribOptionsTemplate,
                       {"", QSize(290, 170), nb_distrib_report::BuildDistribOptionsPage});
    // The Sorting and Charting pages build on shared tabs, whose templates must be registered too
    // before this view can open.
    NBRegisterReportSortingTemplates();
    NBRegisterReportChartTemplate();
    // The factory makes a new view on each call, so no two windows share the pages or their state.
    NBRegisterReportKindView(kReportKindDistrib,
                             [] { return std::make_unique<CDistribReportView>(); });
}
