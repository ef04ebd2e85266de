/*
 * Builds the trend report's viewer: three pages that copy a CTrendReport into controls and back.
 * Registration ties page templates and a view factory to their ids, and the view then adds the
 * pages. LoadControls finds the controls by id and InitControls fills captions and lists. After
 * that, ShowReport writes the report into the controls, and CollectReport reads them back. Pages
 * reach one another through the view's page list, matched by type, so the choice on one page can
 * change what the chart page offers. A control or page that isn't found is skipped rather than
 * treated as an error.
 */
#include "client/reports/trend_report_view.h"

#include <memory>
#include <vector>

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "client/reports/report_filter_choice.h"
#include "client/reports/report_page_controls.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dates/date_time_ctrl.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "common/adv_dynamic_array.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"

namespace {

constexpr char kTrendReportHelp[] = "Create_trend.html";
// The order is the mode number less one: index 0 is mode 1, index 3 is mode 4. Since that number
// is what the report stores through SetReportOn, reordering this list would change the meaning of
// saved reports.
constexpr int32_t kTrendModeIds[4] = {kIdTrendReportStatus, kIdTrendReportEvent, kIdTrendReportAge,
                                      kIdTrendReportHours};
// A new report counts events 1 broken down by field 4.
constexpr int32_t kTrendDefaultEvent = 1;
// Both defaults serve twice: InitControls uses them when no trend report is being edited, and
// ClearControls selects them.
constexpr int32_t kTrendDefaultField = 4;

// False when there is no document or it has no options. FillPopups hands the answer to both list
// fills, so events and breakdown fields follow the same option.
bool ShowsEveryEvent(const CDBDoc* document) {
    const CNBDbOptions* options = document ? document->GetProjectOptions() : nullptr;
    return options && options->GetFlag(kOptShowInactiveStates);
}

// Setting a box this way emits no clicked signal, so the handlers connected in LoadControls stay
// quiet. Code that changes a box and wants other pages to know must tell them itself, as
// ShowReport does.
void SetChecked(QCheckBox* check, bool checked) {
    if (check) {
        check->setChecked(checked);
    }
}

// The rectangle is in dialog units and is scaled by the page's font, so the layout grows with the
// font. The control comes back with its own type, which lets AddCheck return it directly.
template <class T>
T* Place(T* control, const CNBDialogUnits& units, int32_t id, const QRect& rect) {
    NBSetControlId(control, id);
    control->setGeometry(units.ToPixels(rect));
    return control;
}

QCheckBox* AddCheck(QWidget& page, const CNBDialogUnits& units, int32_t id, const char* text,
                    const QRect& rect) {
    return Place(new QCheckBox(QString::fromLatin1(text), &page), units, id, rect);
}

// The captions hold label macros as plain text; InitControls replaces them once a lookup is at
// hand. The ids given here are the ones LoadControls searches for, so an id changed on one side
// only leaves that control unused.
void BuildTrendReportOnPage(QWidget& page) {
    const CNBDialogUnits units(page.font());
    // Made a child of the page, so it is deleted with it. One group takes all four mode buttons,
    // although they are added between other controls.
    auto* modes = new QButtonGroup(&page);
    NBAddReportRadio(page, units, kIdTrendReportStatus,
                     "%DFUS_L% %STAT_LL% (Open, Fixed, etc.) in period", QRect(7, 9, 300, 10),
                     *modes);
    AddCheck(page, units, kIdTrendReportIncludeAll,
             "Include all %STAT_LL% events for each %DFUS_L%", QRect(19, 23, 290, 10));
    AddCheck(page, units, kIdTrendReportShowOpen, "Show number of events open in each period",
             QRect(19, 36, 290, 10));
    NBAddReportRadio(page, units, kIdTrendReportEvent, "%DFUP_L%", QRect(7, 55, 60, 10), *modes);
    NBAddReportDropdown(page, units, kIdTrendReportEvents, QRect(70, 53, 110, 80));
    NBAddReportLabel(page, units, 0, "by", QRect(186, 55, 12, 8));
    NBAddReportDropdown(page, units, kIdTrendReportBreakdown, QRect(200, 53, 120, 80));
    NBAddReportRadio(page, units, kIdTrendReportAge, "%DFUS_L% open age in period",
                     QRect(7, 75, 300, 10), *modes);
    NBAddReportRadio(page, units, kIdTrendReportHours, "Actual vs. Estimated hours",
                     QRect(7, 91, 300, 10), *modes);
}

void BuildTrendOptionsPage(QWidget& page) {
    const CNBDialogUnits units(page.font());
    NBAddReportLabel(page, units, 0, "Period:", QRect(7, 9, 40, 8));
    NBAddReportDropdown(page, units, kIdTrendReportPeriod, QRect(50, 7, 60, 80));
    NBAddReportLabel(page, units, 0, "From:", QRect(7, 27, 40, 8));
    Place(new CHVDateTimeCtrl(&page), units, kIdTrendReportFrom, QRect(50, 25, 90, 12));
    NBAddReportLabel(page, units, 0, "through:", QRect(150, 27, 32, 8));
    Place(new CHVDateTimeCtrl(&page), units, kIdTrendReportThrough, QRect(185, 25, 90, 12));
    // The shared style sheet controls start at y 45, between the date row, which ends at 25 + 12 =
    // 37, and the filter row, which starts at 65. Moving either row means checking this gap.
    NBBuildReportStyleSheetControls(page, 7, 45);
    NBAddReportLabel(page, units, 0, "Filter:", QRect(7, 67, 40, 8));
    NBAddReportDropdown(page, units, kIdTrendReportFilter, QRect(50, 65, 160, 80));
    AddCheck(page, units, kIdTrendReportIncludeTotals, "Include totals", QRect(7, 85, 100, 10));
    AddCheck(page, units, kIdTrendReportHideEmpty, "Hide empty columns", QRect(7, 99, 100, 10));
    NBAddReportLabel(page, units, 0, "Records per printed page:", QRect(7, 117, 90, 8));
    NBAddReportEdit(page, units, kIdTrendReportRecordsPerPage, QRect(100, 115, 40, 12));
}

}  // namespace

// ---------------------------------------------------------------- the view

void CTrendReportView::InitializeView() {
    // The base runs before any page is added. Each page is handed over as a unique_ptr, so the tab
    // objects no longer belong to this method. The pages find each other by type, not by their
    // order here.
    CReportViewBase::InitializeView();
    AddPage(std::make_unique<CTrendReport_ReportOnTab>(), "Report On");
    AddPage(std::make_unique<CTrendReport_OptionTab>(), "Options");
    AddPage(std::make_unique<CTrendReport_GraphingTab>(), "Charting");
}

// The kind passed in is ignored: this view serves trend reports only and gives the base the trend
// kind whatever the caller sends.
void CTrendReportView::Setup(CDBDoc* document, int16_t mode, bool lockedByOther, int16_t kind) {
    (void)kind;
    CReportViewBase::Setup(document, mode, lockedByOther, kReportKindTrend);
    SetHelpTopic(kTrendReportHelp);
}

// ---------------------------------------------------------------- Report On

CTrendReport_ReportOnTab::CTrendReport_ReportOnTab() : CReportTab(kReportTrendReportOnTemplate) {}

CTrendReport_ReportOnTab::~CTrendReport_ReportOnTab() = default;

// A control that is missing or of another class becomes null through qobject_cast, and the later
// methods test for that. The signals used here, clicked and activated, come from the user's action
// only, so filling the page from a report doesn't set off UpdateSubject once per control.
void CTrendReport_ReportOnTab::LoadControls() {
    CReportTab::LoadControls();
    const CNBControlIndex controls(this);
    for (int i = 0; i < 4; ++i) {
        m_pModes[i] = qobject_cast<QRadioButton*>(controls.Find(kTrendModeIds[i]));
        if (m_pModes[i]) {
            connect(m_pModes[i], &QRadioButton::clicked, this, [this] { UpdateSubject(); });
        }
    }
    m_pIncludeAll = qobject_cast<QCheckBox*>(controls.Find(kIdTrendReportIncludeAll));
    m_pShowOpen = qobject_cast<QCheckBox*>(controls.Find(kIdTrendReportShowOpen));
    if (m_pShowOpen) {
        // Finds the chart page through the view. With no view the loop runs over an empty vector
        // and does nothing. By the time clicked arrives the box already has its new state, so
        // IsShowingOpenCount agrees with the argument.
        connect(m_pShowOpen, &QCheckBox::clicked, this, [this](bool counted) {
            CReportViewBase* view = GetReportView();
            for (CReportTab* page : view ? view->GetPages() : std::vector<CReportTab*>{}) {
                if (auto* chart = dynamic_cast<CTrendReport_GraphingTab*>(page)) {
                    chart->OnOpenCountChanged(counted);
                }
            }
        });
    }
    m_pEvents = qobject_cast<CNBDropdownDataMenu*>(controls.Find(kIdTrendReportEvents));
    m_pBreakdown = qobject_cast<CNBDropdownDataMenu*>(controls.Find(kIdTrendReportBreakdown));
    if (m_pBreakdown) {
        // Only the breakdown pop-up is connected: in mode 2 its field is the charted subject. The
        // chosen event never enters the subject, so the events pop-up needs no handler.
        connect(m_pBreakdown, &QComboBox::activated, this, [this] { UpdateSubject(); });
    }
}

// Turns mode 1 to 4 into array index 0 to 3. Any other mode gives null, as does a button that
// wasn't found, so callers test the result.
QRadioButton* CTrendReport_ReportOnTab::ModeButton(int32_t mode) const {
    return mode >= 1 && mode <= 4 ? m_pModes[mode - 1] : nullptr;
}

// Expands the captions, then fills both pop-ups for the edited report. Without a lookup the
// captions keep their macros and FillPopups returns at once.
void CTrendReport_ReportOnTab::InitControls() {
    CNBLookup* lookup = GetLookup();
    if (lookup) {
        // "%STAT_LL%" is the state label in lower case.
        CNBString state("%STAT_L%");
        lookup->ReplaceLabelMacros(state);
        const QString stateLower = NBToQString(state).toLower();
        QList<QAbstractButton*> buttons;
        for (QRadioButton* mode : m_pModes) {
            buttons.append(mode);
        }
        buttons.append({m_pIncludeAll, m_pShowOpen});
        for (QAbstractButton* button : buttons) {
            if (!button) {
                continue;
            }
            QString text = button->text();
            // The lower-case macro is replaced by hand first, and the lookup expands the rest.
            // With a state label of "Status", "%DFUS_L% %STAT_LL% (Open, Fixed, etc.) in period"
            // becomes "%DFUS_L% status (Open, Fixed, etc.) in period" before the lookup sees it.
            text.replace(QStringLiteral("%STAT_LL%"), stateLower);
            CNBString expanded = NBFromQString(text);
            lookup->ReplaceLabelMacros(expanded);
            button->setText(NBToQString(expanded));
        }
    }
    const auto* trend = dynamic_cast<const CTrendReport*>(GetEditedReport());
    const int32_t eventId = trend ? trend->GetDefiningState() : kTrendDefaultEvent;
    const int32_t fieldId = trend ? trend->GetSecondField() : kTrendDefaultField;
    FillPopups(eventId, fieldId);
    // Remembers the pair just filled for, so that the first ShowReport can skip an identical fill.
    m_initialFill.emplace(eventId, fieldId);
}

// Each list is emptied before it is filled, since this runs again for later reports and would
// otherwise add to the old entries. The ids are passed along so that the report's own event and
// field can be listed even when the general rules leave them out.
void CTrendReport_ReportOnTab::FillPopups(int32_t eventId, int32_t fieldId) {
    CNBLookup* lookup = GetLookup();
    if (!lookup || !m_pEvents || !m_pBreakdown) {
        return;
    }
    const bool everyEvent = ShowsEveryEvent(GetDocument());
    m_events.RemoveAll();
    lookup->FillWorkflowEventDropdown(m_events, eventId, everyEvent);
    m_pEvents->LoadDropdownData(&m_events);
    m_fields.RemoveAll();
    lookup->FillTrendBreakdownFieldDropdown(m_fields, fieldId, everyEvent);
    m_pBreakdown->LoadDropdownData(&m_fields);
}

// With one button checked both directions agree. They differ only if several are: with 1 and 3
// checked, false gives 1 and true gives 3.
int32_t CTrendReport_ReportOnTab::CheckedMode(bool last) const {
    int32_t found = 0;
    for (int32_t mode = 1; mode <= 4; ++mode) {
        if (m_pModes[mode - 1] && m_pModes[mode - 1]->isChecked()) {
            found = mode;
            if (!last) {
                break;
            }
        }
    }
    return found;
}

// Read by the chart page to decide whether to offer "Open at Start", and by CollectReport. A
// missing box counts as unchecked.
bool CTrendReport_ReportOnTab::IsShowingOpenCount() const {
    return m_pShowOpen && m_pShowOpen->isChecked();
}

// Mode 1 sends 6, mode 3 sends 89, mode 4 sends 90, and mode 2 sends the breakdown field's id,
// such as 4 for the default. With no mode checked nothing is sent, but both boxes are still
// cleared and disabled.
void CTrendReport_ReportOnTab::UpdateSubject() {
    const int32_t mode = CheckedMode(false);
    int32_t subject = 0;
    switch (mode) {
        case 1:
            subject = kTrendSubjectState;
            break;
        case 2:
            subject = m_pBreakdown ? m_pBreakdown->GetSelectedId() : 0;
            break;
        case 3:
            subject = kTrendSubjectOpenAge;
            break;
        case 4:
            subject = kTrendSubjectHours;
            break;
        default:
            break;
    }
    // The boxes are settled before the view is told, so a page that asks IsShowingOpenCount in
    // response gets the answer for the new mode. Read-only disables the boxes in mode 1 but leaves
    // their checks as the report set them.
    const bool counting = mode == 1 && !IsReadOnly();
    for (QCheckBox* check : {m_pIncludeAll, m_pShowOpen}) {
        if (!check) {
            continue;
        }
        if (mode != 1) {
            check->setChecked(false);
        }
        check->setEnabled(counting);
    }
    if (CReportViewBase* view = GetReportView(); view && mode != 0) {
        view->NotifyReportOnChanged(subject);
    }
}

void CTrendReport_ReportOnTab::ClearControls() {
    for (int32_t mode = 1; mode <= 4; ++mode) {
        if (QRadioButton* button = ModeButton(mode)) {
            button->setChecked(mode == 1);
        }
    }
    SetChecked(m_pIncludeAll, true);
    SetChecked(m_pShowOpen, false);
    if (m_pEvents) {
        m_pEvents->SelectId(kTrendDefaultEvent);
    }
    if (m_pBreakdown) {
        m_pBreakdown->SelectId(kTrendDefaultField);
    }
}

// Does nothing for a report of another kind or when a pop-up is missing. The lists must be filled
// before an id is selected in them, and the mode and breakdown must be set before UpdateSubject
// reads them.
void CTrendReport_ReportOnTab::ShowReport(CReport* report) {
    auto* trend = dynamic_cast<CTrendReport*>(report);
    if (!trend || !m_pEvents || !m_pBreakdown) {
        return;
    }
    // Another report of the kind may hold values the lists left out.
    const std::pair<int32_t, int32_t> wanted(trend->GetDefiningState(), trend->GetSecondField());
    // An empty optional compares unequal to any pair. After a set-up for (1, 4), a first report
    // with (1, 4) skips the fill and one with (2, 4) refills. The reset below makes every later
    // report refill.
    if (m_initialFill != wanted) {
        FillPopups(wanted.first, wanted.second);
    }
    m_initialFill.reset();
    m_pEvents->SelectId(trend->GetDefiningState());
    m_pBreakdown->SelectId(trend->GetSecondField());
    // In an exclusive group Qt ignores unchecking the checked button; the old choice is released
    // when the new one is checked. The order of the loop therefore doesn't matter.
    for (int32_t mode = 1; mode <= 4; ++mode) {
        if (QRadioButton* button = ModeButton(mode)) {
            button->setChecked(mode == trend->GetReportOn());
        }
    }
    // In the other modes the boxes aren't loaded, because UpdateSubject unchecks them just below.
    if (trend->GetReportOn() == 1) {
        SetChecked(m_pIncludeAll, trend->GetIncludeAllStates());
        SetChecked(m_pShowOpen, trend->GetIncludeOpenAtStart());
    }
    UpdateSubject();
    EnableControls();
}

// Always returns 0, and leaves a report of another kind untouched. For both pop-ups only a
// negative id counts as no choice; id 0 is stored.
int32_t CTrendReport_ReportOnTab::CollectReport(CReport* report) {
    auto* trend = dynamic_cast<CTrendReport*>(report);
    if (!trend) {
        return 0;
    }
    // An empty pop-up keeps the report's value.
    if (m_pEvents && m_pEvents->GetSelectedId() >= 0) {
        trend->SetDefiningState(m_pEvents->GetSelectedId());
    }
    if (m_pBreakdown && m_pBreakdown->GetSelectedId() >= 0) {
        trend->SetSecondField(m_pBreakdown->GetSelectedId());
    }
    // With no button checked the report keeps its stored mode.
    const int32_t mode = CheckedMode(true);
    if (mode != 0) {
        trend->SetReportOn(static_cast<int16_t>(mode));
    }
    // The boxes count only in the first mode; read-only leaves them as shown.
    const bool counting = CheckedMode(false) == 1;
    // Both flags are written in every case, so collecting in mode 2, 3 or 4 stores false for them
    // even if the report held true.
    trend->SetIncludeAllStates(counting && m_pIncludeAll && m_pIncludeAll->isChecked());
    trend->SetIncludeOpenAtStart(counting && IsShowingOpenCount());
    return 0;
}

// The boxes need mode 1 as well as write access, the same rule UpdateSubject applies. Change the
// two together, or the boxes' state will depend on which ran last.
void CTrendReport_ReportOnTab::EnableControls() {
    const bool readOnly = IsReadOnly();
    // The casts give the list one element type, as the braces can't mix pointers to different
    // classes.
    for (QWidget* control :
         {static_cast<QWidget*>(m_pEvents), static_cast<QWidget*>(m_pBreakdown)}) {
        if (control) {
            control->setEnabled(!readOnly);
        }
    }
    for (QRadioButton* mode : m_pModes) {
        if (mode) {
            mode->setEnabled(!readOnly);
        }
    }
    const bool counting = !readOnly && CheckedMode(false) == 1;
    for (QCheckBox* check : {m_pIncludeAll, m_pShowOpen}) {
        if (check) {
            check->setEnabled(counting);
        }
    }
}

// ---------------------------------------------------------------- Options

CTrendReport_OptionTab::CTrendReport_OptionTab()
    : CReport_OptionsTab(kReportTrendOptionsTemplate) {}

CTrendReport_OptionTab::~CTrendReport_OptionTab() = default;

void CTrendReport_OptionTab::LoadControls() {
    CReport_OptionsTab::LoadControls();
    // The shared part asks again whenever it needs its controls.
    if (m_pPeriod) {
        // Going on would connect the date and totals signals a second time, and their handlers
        // would then run twice for one change.
        return;
    }
    const CNBControlIndex controls(this);
    m_pPeriod = qobject_cast<CNBDropdownDataMenu*>(controls.Find(kIdTrendReportPeriod));
    m_pFrom = qobject_cast<CHVDateTimeCtrl*>(controls.Find(kIdTrendReportFrom));
    m_pThrough = qobject_cast<CHVDateTimeCtrl*>(controls.Find(kIdTrendReportThrough));
    m_pFilter = qobject_cast<CNBDropdownDataMenu*>(controls.Find(kIdTrendReportFilter));
    m_pIncludeTotals = qobject_cast<QCheckBox*>(controls.Find(kIdTrendReportIncludeTotals));
    m_pHideEmpty = qobject_cast<QCheckBox*>(controls.Find(kIdTrendReportHideEmpty));
    m_pRecordsPerPage = qobject_cast<QLineEdit*>(controls.Find(kIdTrendReportRecordsPerPage));
    for (CHVDateTimeCtrl* date : {m_pFrom, m_pThrough}) {
        if (date) {
            date->SetFormatMode(CHVDateTimeCtrl::kModeDate);
            // The pointer is captured by value, so each picker applies the rule to itself and not
            // to the other one.
            connect(date, &CHVDateTimeCtrl::dateTimeChanged, this,
                    [date] { date->ApplyChangeRule(CHVDateTimeCtrl::kModeDate); });
        }
    }
    if (m_pIncludeTotals) {
        connect(m_pIncludeTotals, &QCheckBox::clicked, this, [this] { TellAllowTotals(); });
    }
}

void CTrendReport_OptionTab::InitControls() {
    CReport_OptionsTab::InitControls();
    if (m_pPeriod) {
        m_periods.RemoveAll();
        CNBLookup::FillReportPeriodDropdown(m_periods);
        m_pPeriod->LoadDropdownData(&m_periods);
    }
    if (m_pFilter) {
        m_filters.RemoveAll();
        // No report's filter is known yet, so 0 is passed; ShowReport fills the list again with
        // the report's own filter id.
        NBFillReportFilterDropdown(GetDocument(), m_filters, 0);
        m_pFilter->LoadDropdownData(&m_filters);
    }
}

// Matches the base chart page class, so it reaches any chart page in the view. It reads the box's
// current state, so the box must be set before the call.
void CTrendReport_OptionTab::TellAllowTotals() {
    CReportViewBase* view = GetReportView();
    if (!view || !m_pIncludeTotals) {
        return;
    }
    for (CReportTab* page : view->GetPages()) {
        if (auto* chart = dynamic_cast<CReport_ChartTab*>(page)) {
            chart->SetAllowTotals(m_pIncludeTotals->isChecked());
        }
    }
}

// Defaults for a blank page: dates not set, both boxes checked, period id 1, the first filter and
// no page limit text. The count is tested because an empty filter list has no first entry.
void CTrendReport_OptionTab::ClearControls() {
    CReport_OptionsTab::ClearControls();
    for (CHVDateTimeCtrl* date : {m_pFrom, m_pThrough}) {
        if (date) {
            date->ShowNotSet();
        }
    }
    SetChecked(m_pIncludeTotals, true);
    SetChecked(m_pHideEmpty, true);
    if (m_pPeriod) {
        m_pPeriod->SelectId(1);
    }
    if (m_pFilter && m_pFilter->count() > 0) {
        m_pFilter->setCurrentIndex(0);
    }
    if (m_pRecordsPerPage) {
        m_pRecordsPerPage->clear();
    }
}

void CTrendReport_OptionTab::ShowReport(CReport* report) {
    CReport_OptionsTab::ShowReport(report);
    auto* trend = dynamic_cast<CTrendReport*>(report);
    if (!trend) {
        return;
    }
    // The two dates are handled as a pair, here and in CollectReport: if either picker is missing,
    // neither date is touched.
    if (m_pFrom && m_pThrough) {
        m_pFrom->SetDate(trend->GetDateFrom());
        m_pThrough->SetDate(trend->GetDateThru());
    }
    if (m_pPeriod) {
        m_pPeriod->SelectId(trend->GetPeriodUnits());
    }
    SetChecked(m_pIncludeTotals, trend->GetIncludeTotals());
    SetChecked(m_pHideEmpty, trend->GetHideEmptyColumns());
    if (m_pFilter) {
        // The report's filter stays listed even when its sharing changed.
        m_filters.RemoveAll();
        NBFillReportFilterDropdown(GetDocument(), m_filters, trend->GetFilterId());
        m_pFilter->LoadDropdownData(&m_filters);
        // When the id can't be selected even after the refill, the first entry is shown instead.
        // CollectReport then stores that entry's id if it isn't negative.
        if (!m_pFilter->SelectId(trend->GetFilterId()) && m_pFilter->count() > 0) {
            m_pFilter->setCurrentIndex(0);
        }
    }
    // Setting the box above emitted no clicked signal, so the chart pages have to be told here.
    TellAllowTotals();
    if (m_pRecordsPerPage) {
        m_pRecordsPerPage->setText(NBToQString(trend->GetRecordsPerPageText()));
    }
    EnableControls();
}

int32_t CTrendReport_OptionTab::CollectReport(CReport* report) {
    CReport_OptionsTab::CollectReport(report);
    auto* trend = dynamic_cast<CTrendReport*>(report);
    if (!trend) {
        return 0;
    }
    if (m_pFrom && m_pThrough) {
        // The getters return references that are assigned through. A picker showing "not set"
        // stores a default CHVDate instead of the picker's own value.
        trend->GetDateFrom() = m_pFrom->IsNotSet() ? CHVDate() : m_pFrom->GetDateValue();
        trend->GetDateThru() = m_pThrough->IsNotSet() ? CHVDate() : m_pThrough->GetDateValue();
    }
    if (m_pIncludeTotals) {
        trend->SetIncludeTotals(m_pIncludeTotals->isChecked());
    }
    if (m_pHideEmpty) {
        trend->SetHideEmptyColumns(m_pHideEmpty->isChecked());
    }
    // The period needs an id above 0, so 0 keeps the stored units. The filter below accepts 0 as a
    // real choice and skips only negative ids.
    if (m_pPeriod && m_pPeriod->GetSelectedId() > 0) {
        trend->SetPeriodUnits(static_cast<int16_t>(m_pPeriod->GetSelectedId()));
    }
    if (m_pFilter && m_pFilter->GetSelectedId() >= 0) {
        trend->SetFilterId(m_pFilter->GetSelectedId());
    }
    if (m_pRecordsPerPage) {
        // The value travels as text in both directions; nothing on this page turns it into a
        // number.
        trend->SetRecordsPerPageText(NBFromQString(m_pRecordsPerPage->text()).GetText());
    }
    return 0;
}

void CTrendReport_OptionTab::EnableControls() {
    CReport_OptionsTab::EnableControls();
    const bool enable = !IsReadOnly();
    for (QWidget* control :
         {static_cast<QWidget*>(m_pFrom), static_cast<QWidget*>(m_pThrough),
          static_cast<QWidget*>(m_pPeriod), static_cast<QWidget*>(m_pIncludeTotals),
          static_cast<QWidget*>(m_pHideEmpty), static_cast<QWidget*>(m_pFilter)}) {
        if (control) {
            control->setEnabled(enable);
        }
    }
}

// ---------------------------------------------------------------- Charting

CTrendReport_GraphingTab::CTrendReport_GraphingTab() = default;

CTrendReport_GraphingTab::~CTrendReport_GraphingTab() = default;

// Null when the page has no view or the view holds no "Report On" page; both callers handle that.
CTrendReport_ReportOnTab* CTrendReport_GraphingTab::FindReportOnPage() const {
    CReportViewBase* view = GetReportView();
    if (!view) {
        return nullptr;
    }
    for (CReportTab* page : view->GetPages()) {
        if (auto* reportOn = dynamic_cast<CTrendReport_ReportOnTab*>(page)) {
            return reportOn;
        }
    }
    return nullptr;
}

// The call to drop shown data comes before the page check, so it is made even when the method
// returns early. The base fill waits for the "Report On" page because the values offered depend on
// its box.
void CTrendReport_GraphingTab::FillDataDropdown() {
    DropShownChartDataOnChange();
    if (!FindReportOnPage()) {
        return;
    }
    CReport_ChartTab::FillDataDropdown();
}

void CTrendReport_GraphingTab::OnOpenCountChanged(bool counted) {
    // A value no longer offered must not stay saved unseen.
    if (auto* trend = dynamic_cast<CTrendReport*>(GetEditedReport()); trend && !counted) {
        // Lists count from 1, and FindValue gives 0 when the value is absent. With data ids 5, 91,
        // 7 the value is found at 2 and that one entry is removed, leaving 5, 7. Charts of another
        // field are left alone, as 91 is offered here for the charted field only.
        const CReportChartList& charts = trend->GetChartList();
        for (ArrayIndexT i = 1; i <= charts.GetCount(); ++i) {
            CReportChart* chart = charts.GetAt(i);
            CAdvDynamicArray* ids = chart ? chart->GetDataProviderList() : nullptr;
            const ArrayIndexT at = ids && chart->GetDataFieldID() == GetReportDataField()
                                       ? ids->FindValue(kTrendOpenAtStart)
                                       : 0;
            if (at != 0) {
                ids->RemoveItems(1, at);
            }
        }
    }
    // Runs for both states of the box, and after the removal, so the list is rebuilt from the
    // charts' remaining data.
    FillDataDropdown();
}

// The base fills the list first, because the steps below rename and insert among its entries.
void CTrendReport_GraphingTab::FillDataValues(CNBDropdownData& data, int32_t field,
                                              int32_t selectedId, bool withTotals,
                                              bool withNotSet) {
    CReport_ChartTab::FillDataValues(data, field, selectedId, withTotals, withNotSet);
    // A trend counts an issue as found in the period it was opened.
    if (const int32_t open = data.FindIndexByCText("Open"); open != 0) {
        data.SetItemText(open, "Found");
    }
    const CTrendReport_ReportOnTab* reportOn = FindReportOnPage();
    // With totals the entry goes in at place 3, so the first two entries stay ahead of it; without
    // totals it becomes the first.
    if (reportOn && reportOn->IsShowingOpenCount()) {
        data.InsertItem(withTotals ? 3 : 1, kTrendOpenAtStart, "Open at Start");
    }
}

// ---------------------------------------------------------------- templates

void NBRegisterTrendReportView() {
    // The template ids must be the ones the page classes pass to their base constructors, since
    // that is how a page and its builder are matched. The factory creates a new view on each call
    // and gives it to the caller.
    NBRegisterTemplate(kReportTrendReportOnTemplate, {"", QSize(340, 190), BuildTrendReportOnPage});
    NBRegisterTemplate(kReportTrendOptionsTemplate, {"", QSize(340, 190), BuildTrendOptionsPage});
    NBRegisterReportChartTemplate();
    NBRegisterReportKindView(kReportKindTrend, [] { return std::make_unique<CTrendReportView>(); });
}
