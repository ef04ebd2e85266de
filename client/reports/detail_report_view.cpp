/*
 * Lets a user edit a detail report on three pages: what it covers, its options and its sorting.
 * The subject ties the pages together: the first page stores it in the view and then announces it
 * with NotifyReportOnChanged, and the OnReportOnChanged handlers show or hide what belongs to it.
 * ShowReport carries a report into the controls and CollectReport carries them back; a lookup
 * change on the first page runs both, collecting first. Pages find their controls by id in
 * templates, which NBRegisterDetailReportView registers along with the view.
 */
#include "client/reports/detail_report_view.h"

#include <array>
#include <memory>
#include <string>

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include "client/reports/report_kind_pages.h"
#include "client/reports/report_page_controls.h"
#include "client/reports/report_sorting_tabs.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/checkable_item_list.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/message_box.h"
#include "common/adv_dynamic_array.h"
#include "model/lookup/nb_lookup.h"

namespace nb_detail_report {

// The two radio texts of subjects 1 to 4.
struct SubjectWords {
    // Text of the radio that prints all records of the subject.
    const char* all;
    const char* selected;
};
// The subject's own value is the index, so the rows must stay in the order of the subject
// constants. Row 0 is empty because the two radios are hidden for issues.
constexpr std::array<SubjectWords, 5> kSubjectWords = {{
    {"", ""},
    {"All Users", "Selected Users"},
    {"All Security Groups", "Selected Security Groups"},
    {"All Test Configs", "Selected Test Configs"},
    {"All Customers", "Selected Customers"},
}};

// A range test, so the users, groups, test configs and customers constants must stay consecutive.
// It also guards the index into kSubjectWords.
bool IsRecordSubject(int32_t subject) {
    return subject >= kReportSubjectUsers && subject <= kReportSubjectCustomers;
}

// The lookup change bits that rebuild the list of the subject's records.
int32_t RecordChangeBits(int32_t subject) {
    // A change may carry several bits at once. With 0x6 and groups as the subject, 0x6 & 0x2 is
    // not zero and the list is rebuilt; with test configs, 0x6 & 0x1 is 0 and it is left alone.
    // Issues have no record list, so their mask is 0.
    switch (subject) {
        case kReportSubjectUsers:
        case kReportSubjectCustomers:
            return 0x4 | 0x20000000;
        case kReportSubjectGroups:
            return 0x2;
        case kReportSubjectTestConfigs:
            return 0x1;
        default:
            return 0;
    }
}

// A bit of the same change word, apart from the record bits above, so a change of filters alone
// leaves the record list untouched.
constexpr int32_t kFiltersChanged = 0x8;

// Positions are in dialog units, scaled by the page's font. The ids are what LoadControls searches
// by: one left out here keeps the whole page inactive. The radios start without text because their
// words depend on the subject.
void BuildDetailReportOnPage(QWidget& page) {
    const CNBDialogUnits units(page.font());
    NBAddReportLabel(page, units, kIdDetailContainsLabel, "Report contains:", QRect(7, 9, 56, 8));
    NBAddReportDropdown(page, units, kIdDetailContains, QRect(66, 7, 120, 100));
    // The group is exclusive, Qt's default, and the page owns it. ShowReport and ClearControls
    // check one radio and rely on the other going off.
    auto* printAll = new QButtonGroup(&page);
    NBAddReportRadio(page, units, kIdDetailPrintAll, "", QRect(14, 28, 180, 10), *printAll);
    NBAddReportRadio(page, units, kIdDetailPrintSelected, "", QRect(14, 41, 180, 10), *printAll);
    auto* items = new CCheckableItemList(&page);
    NBSetControlId(items, kIdDetailItems);
    items->setGeometry(units.ToPixels(QRect(14, 55, 200, 92)));
    NBAddReportButton(page, units, kIdDetailAll, "All", QRect(14, 151, 50, 14));
    NBAddReportButton(page, units, kIdDetailNone, "None", QRect(70, 151, 50, 14));
}

// The filter's label and dropdown stand apart from the page-break box, since those two are hidden
// together when the subject is not issues.
void BuildDetailOptionsPage(QWidget& page) {
    const CNBDialogUnits units(page.font());
    NBBuildReportStyleSheetControls(page, 7, 7);
    NBAddReportLabel(page, units, kIdDetailFilterLabel, "Filter:", QRect(7, 30, 40, 8));
    NBAddReportDropdown(page, units, kIdDetailFilter, QRect(50, 28, 140, 100));
    NBAddReportCheckBox(page, units, kIdDetailPageBreak, "Print items on separate pages",
                        QRect(7, 48, 160, 10));
}

// Null both when the id is not on the page and when the control is of another class, so one null
// check covers either case.
template <class T>
T* DetailControl(const QWidget* page, int32_t id) {
    return qobject_cast<T*>(NBFindControl(page, id));
}

}  // namespace nb_detail_report

// Turns a subject into the code the lookup lists its records under. Issues and unknown values give
// 0; FillItems turns those away with IsRecordSubject before it asks.
int32_t NBReportSubjectListCode(int32_t subject) {
    switch (subject) {
        case kReportSubjectUsers:
            return NBKindCode("user");
        case kReportSubjectGroups:
            return NBKindCode("ugrp");
        case kReportSubjectTestConfigs:
            return NBKindCode("scfg");
        case kReportSubjectCustomers:
            return NBKindCode("cust");
        default:
            return 0;
    }
}

// ---------------------------------------------------------------- the view

CDetailReportView::CDetailReportView() = default;

CDetailReportView::~CDetailReportView() = default;

void CDetailReportView::InitializeView() {
    CReportViewBase::InitializeView();
    AddPage(std::make_unique<CDetailReport_ReportOnTab>(), "Report On");
    AddPage(std::make_unique<CDetailReport_OptionTab>(), "Options");
    AddPage(std::make_unique<CReport_SortingTab>(), "Sorting");
}

// The kind passed in is ignored: this view is set up as a detail report whatever the caller names.
void CDetailReportView::Setup(CDBDoc* document, int16_t mode, bool lockedByOther, int16_t kind) {
    (void)kind;
    CReportViewBase::Setup(document, mode, lockedByOther, kReportKindDetail);
    SetHelpTopic(kDetailReportHelp);
}

// The subject goes back to issues first, so anything that asks the view for it during the base
// class's clearing already sees issues.
void CDetailReportView::ClearControls() {
    SetCurrentSubject(kReportSubjectIssues);
    CReportViewBase::ClearControls();
}

// ---------------------------------------------------------------- Report On

CDetailReport_ReportOnTab::CDetailReport_ReportOnTab()
    : CReportTab(kReportDetailReportOnTemplate) {}

CDetailReport_ReportOnTab::~CDetailReport_ReportOnTab() {
    // The list reads nothing of ours, but goes before the carrier anyway.
    if (m_pItems != nullptr) {
        // The list is a child widget, deleted by the QWidget destructor after this body, so the
        // pointer still holds here.
        m_pItems->DeleteAllItems();
    }
}

// m_pSubject doubles as the sign that the page is loaded. A second call returns at once; otherwise
// the signals would be connected twice and a click handled twice.
void CDetailReport_ReportOnTab::LoadControls() {
    if (m_pSubject != nullptr) {
        return;
    }
    m_pSubject = nb_detail_report::DetailControl<CNBDropdownDataMenu>(this, kIdDetailContains);
    m_pPrintAll = nb_detail_report::DetailControl<QRadioButton>(this, kIdDetailPrintAll);
    m_pPrintSelected = nb_detail_report::DetailControl<QRadioButton>(this, kIdDetailPrintSelected);
    m_pItems = nb_detail_report::DetailControl<CCheckableItemList>(this, kIdDetailItems);
    m_pAll = nb_detail_report::DetailControl<QAbstractButton>(this, kIdDetailAll);
    m_pNone = nb_detail_report::DetailControl<QAbstractButton>(this, kIdDetailNone);
    if (m_pSubject == nullptr || m_pPrintAll == nullptr || m_pPrintSelected == nullptr ||
        m_pItems == nullptr || m_pAll == nullptr || m_pNone == nullptr) {
        // One missing control makes the page count as not loaded: the other methods test this one
        // pointer before they touch any of the six.
        m_pSubject = nullptr;
        return;
    }
    // QComboBox::activated and QAbstractButton::clicked come from the user, not from
    // setCurrentIndex or setChecked. Code that sets these controls therefore starts no command and
    // has to update the list and the subject itself.
    connect(m_pSubject, &QComboBox::activated, this,
            [this] { HandleCommand(kDetailCommandSubject); });
    connect(m_pAll, &QAbstractButton::clicked, this, [this] { HandleCommand(kDetailCommandAll); });
    connect(m_pNone, &QAbstractButton::clicked, this,
            [this] { HandleCommand(kDetailCommandNone); });
    connect(m_pPrintAll, &QAbstractButton::clicked, this,
            [this] { HandleCommand(kDetailCommandPrintAll); });
    connect(m_pPrintSelected, &QAbstractButton::clicked, this,
            [this] { HandleCommand(kDetailCommandPrintSelected); });
    // Hidden until a subject other than issues is chosen.
    m_pPrintAll->hide();
    m_pPrintSelected->hide();
    ShowItemList(false);
}

// Offers the subjects the user's rights allow, and selects the wanted one or else the first.
// Without a document or lookup the dropdown is empty. The selection raises no command, so a caller
// that needs the new subject to take effect must call ChangeSubject.
void CDetailReport_ReportOnTab::FillSubjects(int32_t current) {
    m_subjects.RemoveAll();
    CDBDoc* document = GetDocument();
    if (const CNBLookup* lookup = GetLookup(); lookup != nullptr && document != nullptr) {
        lookup->FillRecordKindDropdownByRights(document->GetSecurity(), m_subjects, current);
    }
    if (m_pSubject != nullptr) {
        m_pSubject->LoadDropdownData(&m_subjects);
        if (!m_pSubject->SelectId(current) && m_pSubject->count() > 0) {
            m_pSubject->setCurrentIndex(0);
        }
    }
}

void CDetailReport_ReportOnTab::InitControls() {
    FillSubjects(kReportSubjectIssues);
}

// Acts on new reports alone; in the other modes it returns before the subjects are refilled.
void CDetailReport_ReportOnTab::OnViewReady() {
    const int16_t mode = GetMode();
    if (mode != kItemModeAdd && mode != kItemModeAddOnce) {
        return;
    }
    FillSubjects(kReportSubjectIssues);
    if (m_pSubject == nullptr || m_pSubject->count() == 0 ||
        m_pSubject->GetSelectedId() == kReportSubjectIssues) {
        return;
    }
    // Without the right to view issues the report starts on the first
    // subject the user may view.
    if (auto* report = dynamic_cast<CDetailReport*>(GetEditedReport())) {
        // The report gets the new type before ChangeSubject announces it, so a handler that reads
        // the report finds the two in agreement.
        report->SetTypeToShow(static_cast<int16_t>(m_pSubject->GetSelectedId()));
    }
    ChangeSubject();
}

// The list is emptied before any check, so issues or a missing lookup leave it empty rather than
// with the last subject's rows. Callers make sure the page is loaded.
void CDetailReport_ReportOnTab::FillItems(int32_t subject) {
    m_pItems->DeleteAllItems();
    const CNBLookup* lookup = GetLookup();
    if (!nb_detail_report::IsRecordSubject(subject) || lookup == nullptr) {
        return;
    }
    CNBListboxData records;
    lookup->FillListboxDataWithRecords(NBReportSubjectListCode(subject), records);
    m_pItems->FillFromListboxData(&records, false, false, nullptr);
}

// True when the subject was announced and the list refilled. The same subject with rows in the
// list is left alone, which keeps its ticks. The same subject with an empty list goes through
// again, and so issues, which have no rows, are announced on each call.
bool CDetailReport_ReportOnTab::ChangeSubject() {
    CReportViewBase* view = GetReportView();
    if (m_pSubject == nullptr || view == nullptr) {
        return false;
    }
    const int32_t subject = m_pSubject->GetSelectedId();
    if (subject == view->GetCurrentSubject() && m_pItems->GetItemCount() > 0) {
        return false;
    }
    // The order matters: old rows go before the new subject is set, and the view holds the new
    // subject before the handlers are told, so none of them meets one subject's rows under
    // another.
    m_pItems->DeleteAllItems();
    view->SetCurrentSubject(subject);
    view->NotifyReportOnChanged(subject);
    FillItems(subject);
    return true;
}

// Hiding does not change the ticks: going to the first radio and back shows the same selection.
void CDetailReport_ReportOnTab::ShowItemList(bool show) {
    m_pItems->setVisible(show);
    m_pAll->setVisible(show);
    m_pNone->setVisible(show);
}

// Works on the controls alone; the report learns of the result when CollectReport reads them.
void CDetailReport_ReportOnTab::HandleCommand(int32_t command) {
    if (m_pSubject == nullptr) {
        return;
    }
    switch (command) {
        case kDetailCommandAll:
            m_pItems->CheckAll();
            break;
        case kDetailCommandNone:
            m_pItems->UncheckAll();
            break;
        case kDetailCommandSubject:
            ChangeSubject();
            break;
        case kDetailCommandPrintAll:
            ShowItemList(false);
            break;
        case kDetailCommandPrintSelected:
            ShowItemList(true);
            break;
        default:
            break;
    }
}

void CDetailReport_ReportOnTab::OnReportOnChanged(int32_t value) {
    if (m_pSubject == nullptr) {
        return;
    }
    if (!nb_detail_report::IsRecordSubject(value)) {
        m_pPrintAll->hide();
        m_pPrintSelected->hide();
        ShowItemList(false);
        return;
    }
    // The value is 1 to 4 here, so it fits the five rows: customers, 4, gives "All Customers" and
    // "Selected Customers".
    const nb_detail_report::SubjectWords& words =
        nb_detail_report::kSubjectWords[static_cast<size_t>(value)];
    m_pPrintAll->setText(NBToQString(words.all));
    m_pPrintSelected->setText(NBToQString(words.selected));
    m_pPrintAll->show();
    m_pPrintSelected->show();
    // The list follows the radio, so a caller must set the radio before it announces the subject,
    // as ShowReport and ClearControls do.
    ShowItemList(!m_pPrintAll->isChecked());
}

void CDetailReport_ReportOnTab::ClearControls() {
    if (m_pSubject == nullptr) {
        return;
    }
    m_pPrintAll->setChecked(true);
    ShowItemList(false);
    if (m_pSubject->count() > 0) {
        m_pSubject->setCurrentIndex(0);
    }
    // ChangeSubject announces nothing when the subject stayed the same and has rows. The handlers
    // still have to hear of it after a clear, so it is announced here in that case.
    if (!ChangeSubject() && GetReportView() != nullptr) {
        GetReportView()->NotifyReportOnChanged(m_pSubject->GetSelectedId());
    }
}

void CDetailReport_ReportOnTab::ShowReport(CReport* report) {
    auto* detail = dynamic_cast<CDetailReport*>(report);
    CReportViewBase* view = GetReportView();
    if (detail == nullptr || m_pSubject == nullptr || view == nullptr) {
        return;
    }
    int32_t subject = detail->GetTypeToShow();
    // A subject the user may no longer view gives way to the first one left.
    const bool listed = m_pSubject->SelectId(subject);
    if (!listed && m_pSubject->count() > 0) {
        m_pSubject->setCurrentIndex(0);
    }
    if (!listed) {
        // With no subject left to choose, the page falls back to issues, which needs no record
        // list.
        subject = m_pSubject->count() > 0 ? m_pSubject->GetSelectedId() : kReportSubjectIssues;
    }
    // Issues have no records to pick, so they count as all, whatever the report stored.
    const bool printAll = subject == kReportSubjectIssues || detail->GetPrintAll();
    (printAll ? m_pPrintAll : m_pPrintSelected)->setChecked(true);
    // Filled directly, not through ChangeSubject, which would keep the old rows and their ticks
    // when the subject is the same. The rows must also exist before the ids are ticked below.
    FillItems(subject);
    view->SetCurrentSubject(subject);
    view->NotifyReportOnChanged(subject);
    // The ids of another subject's records would tick unrelated rows.
    if (listed && nb_detail_report::IsRecordSubject(subject) && !printAll) {
        m_pItems->CheckListedItems(detail->GetRecordIds());
    }
    EnableControls();
}

// Leaves the report as it is when no subject is selected. For issues it sets the type and stops.
// With all records printed, it does not touch the stored ids.
int32_t CDetailReport_ReportOnTab::CollectReport(CReport* report) {
    auto* detail = dynamic_cast<CDetailReport*>(report);
    if (detail == nullptr || m_pSubject == nullptr || m_pSubject->GetSelectedId() < 0) {
        return 0;
    }
    const int32_t subject = m_pSubject->GetSelectedId();
    detail->SetTypeToShow(static_cast<int16_t>(subject));
    if (!nb_detail_report::IsRecordSubject(subject)) {
        return 0;
    }
    detail->SetPrintAll(m_pPrintAll->isChecked());
    if (!detail->GetPrintAll()) {
        // The report takes over this new array, so ids from an earlier selection do not linger
        // among the ticked ones.
        auto ids = std::make_unique<CAdvDynamicArray>(4);
        m_pItems->GetCheckedItems(*ids);
        detail->SetShowList(std::move(ids));
    }
    return 0;
}

// Counts the ids in the edited report, not the ticks on screen, so CollectReport must have run
// before. A count equal to the limit still passes.
bool CDetailReport_ReportOnTab::Validate() {
    const auto* detail = dynamic_cast<const CDetailReport*>(GetEditedReport());
    if (detail == nullptr ||
        detail->GetRecordIds().GetCount() <= static_cast<uint32_t>(kDetailReportMaxItems)) {
        return true;
    }
    SelectSelf();
    std::string text(kDetailReportTooManyItems);
    // The message must contain %d: without it find gives npos and replace throws
    // std::out_of_range.
    text.replace(text.find("%d"), 2, std::to_string(kDetailReportMaxItems));
    NBMessageBox(text.c_str(), kMbOk | kMbIconExclamation);
    return false;
}

void CDetailReport_ReportOnTab::EnableControls() {
    if (m_pSubject == nullptr) {
        return;
    }
    const bool enabled = !IsReadOnly();
    // The casts give the braced list a single element type, without which the loop does not
    // compile.
    for (QWidget* control : {static_cast<QWidget*>(m_pSubject), static_cast<QWidget*>(m_pPrintAll),
                             static_cast<QWidget*>(m_pPrintSelected), static_cast<QWidget*>(m_pAll),
                             static_cast<QWidget*>(m_pNone)}) {
        control->setEnabled(enabled);
    }
    // Read-only, the list still scrolls but its checks stay.
    m_pItems->SetToggleOnClick(enabled ? 1 : 0);
}

void CDetailReport_ReportOnTab::OnLookupsChanged(int32_t change, CReport* report) {
    CReportViewBase* view = GetReportView();
    if (report == nullptr || view == nullptr ||
        (change & nb_detail_report::RecordChangeBits(view->GetCurrentSubject())) == 0) {
        return;
    }
    // The rebuilt list keeps the checks through the report.
    CollectReport(report);
    ShowReport(report);
}

// ---------------------------------------------------------------- Options

CDetailReport_OptionTab::CDetailReport_OptionTab()
    : CReport_OptionsTab(kReportDetailOptionsTemplate) {}

CDetailReport_OptionTab::~CDetailReport_OptionTab() = default;

// Connects nothing, so a repeated call merely looks the controls up again. Any of the three may
// stay null; the methods below test the ones they use.
void CDetailReport_OptionTab::LoadControls() {
    CReport_OptionsTab::LoadControls();
    m_pFilterLabel = nb_detail_report::DetailControl<QLabel>(this, kIdDetailFilterLabel);
    m_pFilter = nb_detail_report::DetailControl<CNBDropdownDataMenu>(this, kIdDetailFilter);
    m_pPageBreak = nb_detail_report::DetailControl<QCheckBox>(this, kIdDetailPageBreak);
}

CDetailReportView* CDetailReport_OptionTab::GetDetailView() const {
    return dynamic_cast<CDetailReportView*>(GetReportView());
}

// Passes the dropdown on without a check; both callers have already tested it for null.
void CDetailReport_OptionTab::FillFilters() {
    NBFillReportFilterPopup(GetDocument(), m_pFilter);
}

void CDetailReport_OptionTab::ClearControls() {
    CReport_OptionsTab::ClearControls();
    if (m_pFilter == nullptr || m_pPageBreak == nullptr) {
        return;
    }
    m_pPageBreak->setChecked(true);
    m_pFilter->SelectId(0);
}

void CDetailReport_OptionTab::ShowReport(CReport* report) {
    CReport_OptionsTab::ShowReport(report);
    const auto* detail = dynamic_cast<const CDetailReport*>(report);
    if (detail == nullptr || m_pFilter == nullptr || m_pPageBreak == nullptr) {
        return;
    }
    m_pPageBreak->setChecked(detail->GetBreakAfterItem());
    FillFilters();
    CDetailReportView* view = GetDetailView();
    // The view's subject comes before the report's, because the first page may have replaced a
    // subject the user may not view. That page has to be shown first for this to hold.
    const int32_t subject = view != nullptr ? view->GetCurrentSubject() : detail->GetTypeToShow();
    if (subject == kReportSubjectIssues) {
        if (view != nullptr) {
            // The view keeps the report's own filter id even if the dropdown does not list it and
            // falls back to its first row.
            view->SetKeptFilterId(detail->GetFilterId());
        }
        if (!m_pFilter->SelectId(detail->GetFilterId()) && m_pFilter->count() > 0) {
            m_pFilter->setCurrentIndex(0);
        }
    } else {
        m_pFilter->SelectId(0);
    }
    EnableControls();
}

int32_t CDetailReport_OptionTab::CollectReport(CReport* report) {
    CReport_OptionsTab::CollectReport(report);
    auto* detail = dynamic_cast<CDetailReport*>(report);
    if (detail == nullptr || m_pFilter == nullptr || m_pPageBreak == nullptr) {
        return 0;
    }
    detail->SetBreakAfterItem(m_pPageBreak->isChecked());
    // For other subjects the dropdown is hidden and ShowReport has set it to 0; collecting it then
    // would overwrite the filter the report holds.
    if (m_nSubject == kReportSubjectIssues) {
        const int32_t filter = m_pFilter->GetSelectedId();
        if (CDetailReportView* view = GetDetailView()) {
            view->SetKeptFilterId(filter);
        }
        detail->SetFilterId(filter);
    }
    return 0;
}

void CDetailReport_OptionTab::OnReportOnChanged(int32_t value) {
    // Stored before the null check, as CollectReport and OnLookupsChanged depend on it.
    m_nSubject = value;
    CReport_OptionsTab::OnReportOnChanged(value);
    if (m_pFilter == nullptr || m_pFilterLabel == nullptr) {
        return;
    }
    const bool issues = value == kReportSubjectIssues;
    m_pFilterLabel->setVisible(issues);
    m_pFilter->setVisible(issues);
}

void CDetailReport_OptionTab::OnLookupsChanged(int32_t change, CReport* report) {
    CReport_OptionsTab::OnLookupsChanged(change, report);
    if (m_pFilter == nullptr || m_nSubject != kReportSubjectIssues ||
        (change & nb_detail_report::kFiltersChanged) == 0) {
        return;
    }
    // The id is read before the refill and selected again after it. If that filter is no longer
    // listed, the first row takes its place.
    const int32_t selected = m_pFilter->GetSelectedId();
    FillFilters();
    if (!m_pFilter->SelectId(selected) && m_pFilter->count() > 0) {
        m_pFilter->setCurrentIndex(0);
    }
}

void CDetailReport_OptionTab::EnableControls() {
    CReport_OptionsTab::EnableControls();
    if (m_pFilter == nullptr || m_pPageBreak == nullptr) {
        return;
    }
    const bool enabled = !IsReadOnly();
    m_pPageBreak->setEnabled(enabled);
    m_pFilter->setEnabled(enabled);
}

// ---------------------------------------------------------------- registration

void NBRegisterDetailReportView() {
    // The page constructors name these template ids, so registration has to come before the first
    // view is made. The sorting templates are included because this view has a sorting page too.
    NBRegisterTemplate(kReportDetailReportOnTemplate,
                       {"", QSize(290, 170), nb_detail_report::BuildDetailReportOnPage});
    NBRegisterTemplate(kReportDetailOptionsTemplate,
                       {"", QSize(290, 170), nb_detail_report::BuildDetailOptionsPage});
    NBRegisterReportSortingTemplates();
    NBRegisterReportKindView(kReportKindDetail,
                             [] { return std::make_unique<CDetailReportView>(); });
}
