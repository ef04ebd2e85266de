/*
 * Edits a list report on four tab pages: subject and columns, options, sort keys and column
 * formats. Column edits go straight into the report and are then announced through the view, while
 * subject, filter and records per page are written when CollectReport runs. The view holds the
 * current subject, which the pages consult to decide what they offer. The sorting page takes its
 * keys from the rows of the first page's shown list, so that list has to be up to date before a
 * change is announced. Each page looks up by id the controls that the registered builder functions
 * create.
 */
#include "client/reports/list_report_view.h"

#include <algorithm>
#include <memory>

#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/reports/report_filter_choice.h"
#include "client/reports/report_page_controls.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/dropdowns/id_text_model.h"
#include "client/widgets/message_box.h"
#include "model/fields/field_security.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/reports/report.h"
#include "model/reports/report_column_format.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"

namespace {

constexpr char kListReportHelp[] = "Create_list.html";

// The event definition that owns a field key; 0 for other fields.
int32_t EventOfFieldKey(int32_t key) {
    // The upper 16 bits hold the event: key 196613 is 3 * 65536 + 5 and gives 3, while key 500
    // gives 0. Shifting as unsigned keeps a negative key from smearing its sign; -2 gives 65535,
    // which the range check turns into 0.
    const int32_t owner = static_cast<int32_t>(static_cast<uint32_t>(key) >> 16);
    return owner >= 1 && owner <= 1000 ? owner : 0;
}

// The bottom-most selected row at or above the row; -1 when none.
int32_t LastSelectedRow(const CNBDropdownDataListBox& list, int32_t from, int32_t to) {
    // From the selection's rows, not a question per row: a click must not
    // cost the length of the list.
    int32_t last = -1;
    // The selection model promises no row order, so the largest row is sought. With rows 2 and 5
    // selected, the range 9 down to 0 gives 5 and the range 4 down to 0 gives 2.
    for (const QModelIndex& index : list.selectionModel()->selectedRows()) {
        if (index.row() <= from && index.row() >= to) {
            last = std::max(last, index.row());
        }
    }
    return last;
}

// Positions are in dialog units and scale with the page font. The ids given here are the ones
// LoadControls looks up, so the two must change together; plain labels take 0 because no code
// looks for them.
void BuildListReportOnPage(QWidget& page) {
    const CNBDialogUnits units(page.font());
    const auto list = [&page, &units](int32_t id, const QRect& rect) {
        auto* box = new CNBDropdownDataListBox(&page);
        NBSetControlId(box, id);
        box->setGeometry(units.ToPixels(rect));
    };
    NBAddReportLabel(page, units, 0, "Report contains:", QRect(7, 9, 60, 8));
    NBAddReportDropdown(page, units, kIdListReportSubject, QRect(70, 7, 120, 80));
    NBAddReportLabel(page, units, 0, "Available Fields:", QRect(7, 27, 110, 8));
    list(kIdListReportAvailable, QRect(7, 37, 110, 140));
    NBAddReportButton(page, units, kIdListReportAdd, ">> Add >>", QRect(123, 80, 60, 14));
    NBAddReportButton(page, units, kIdListReportRemove, "<< Remove <<", QRect(123, 100, 60, 14));
    NBAddReportLabel(page, units, 0, "Fields in Report:", QRect(189, 27, 110, 8));
    list(kIdListReportShown, QRect(189, 37, 110, 140));
    NBAddReportButton(page, units, kIdListReportUp, "Up", QRect(305, 80, 32, 14));
    NBAddReportButton(page, units, kIdListReportDown, "Down", QRect(305, 100, 32, 14));
}

void BuildListOptionsPage(QWidget& page) {
    const CNBDialogUnits units(page.font());
    NBBuildReportStyleSheetControls(page, 7, 7);
    // This label has an id, unlike the others, because the options page hides it together with the
    // dropdown.
    NBAddReportLabel(page, units, kIdListReportFilterLabel, "Filter:", QRect(7, 29, 60, 8));
    NBAddReportDropdown(page, units, kIdListReportFilter, QRect(70, 27, 160, 80));
    NBAddReportLabel(page, units, 0, "Records per printed page:", QRect(7, 49, 90, 8));
    NBAddReportEdit(page, units, kIdListReportRecordsPerPage, QRect(100, 47, 40, 12));
}

}  // namespace

// ---------------------------------------------------------------- the view

void CListReportView::InitializeView() {
    CReportViewBase::InitializeView();
    AddPage(std::make_unique<CListReport_ReportOnTab>(), "Report On");
    AddPage(std::make_unique<CListReport_OptionTab>(), "Options");
    AddPage(std::make_unique<CListReport_SortingTab>(), "Sorting");
    AddPage(std::make_unique<CReport_ColumnFormattingTab>(), "Formatting");
}

void CListReportView::Setup(CDBDoc* document, int16_t mode, bool lockedByOther, int16_t kind) {
    (void)kind;
    // The kind passed in is ignored; this view works on list reports alone.
    CReportViewBase::Setup(document, mode, lockedByOther, kReportKindList);
    SetHelpTopic(kListReportHelp);
}

void CListReportView::ShowReport(CReport* report) {
    // Set before the base class runs, so that the fallback used by GetColumnFormatList already
    // belongs to the new report if a page asks during that call.
    m_pFormats = report != nullptr ? report->GetColumnFormatList() : nullptr;
    CReportViewBase::ShowReport(report);
}

void CListReportView::ReplaceShownReport(CReport* report) {
    m_pFormats = report != nullptr ? report->GetColumnFormatList() : nullptr;
    CReportViewBase::ReplaceShownReport(report);
}

void CListReportView::ClearControls() {
    // The subject returns to issues first, so whatever the base class clears next already finds
    // the reset value.
    SetCurrentSubject(kReportSubjectIssues);
    CReportViewBase::ClearControls();
}

CReportColumnFormatList* CListReportView::GetColumnFormatList() const {
    // The item view replaces its report after an add without showing it.
    const CReport* shown = GetShownReport();
    // m_pFormats points into the report last passed to ShowReport or ReplaceShownReport and is
    // used only while no report is shown. It is not owned here.
    return shown != nullptr ? shown->GetColumnFormatList() : m_pFormats;
}

// ---------------------------------------------------------------- Report On

CListReport_ReportOnTab::CListReport_ReportOnTab() : CReportTab(kReportListReportOnTemplate) {}

CListReport_ReportOnTab::~CListReport_ReportOnTab() = default;

void CListReport_ReportOnTab::LoadControls() {
    CReportTab::LoadControls();
    m_pSubject = qobject_cast<CNBDropdownDataMenu*>(NBFindControl(this, kIdListReportSubject));
    m_pAvailable =
        qobject_cast<CNBDropdownDataListBox*>(NBFindControl(this, kIdListReportAvailable));
    m_pShown = qobject_cast<CNBDropdownDataListBox*>(NBFindControl(this, kIdListReportShown));
    m_pAdd = qobject_cast<QPushButton*>(NBFindControl(this, kIdListReportAdd));
    m_pRemove = qobject_cast<QPushButton*>(NBFindControl(this, kIdListReportRemove));
    m_pUp = qobject_cast<QPushButton*>(NBFindControl(this, kIdListReportUp));
    m_pDown = qobject_cast<QPushButton*>(NBFindControl(this, kIdListReportDown));
    // Signals are connected only when all seven controls were found, since the handlers use the
    // lists and buttons without checking them.
    if (!m_pSubject || !m_pAvailable || !m_pShown || !m_pAdd || !m_pRemove || !m_pUp || !m_pDown) {
        return;
    }
    // The activated signal fires for a choice by the user, not for setCurrentIndex. Selecting the
    // subject in ShowReport therefore does not run the subject change, which would drop the
    // report's columns.
    connect(m_pSubject, &QComboBox::activated, this,
            [this] { HandleCommand(kListReportSubjectChanged, kIdListReportSubject); });
    const std::pair<QPushButton*, int32_t> buttons[] = {
        {m_pAdd, kListReportAddField},
        {m_pRemove, kListReportRemoveField},
        {m_pUp, kListReportFieldUp},
        {m_pDown, kListReportFieldDown},
    };
    for (const auto& [button, command] : buttons) {
        // The command is copied through an initializer because a structured binding cannot be
        // captured by its plain name in C++17. The id is read once here and passed along with each
        // click.
        connect(
            button, &QPushButton::clicked, this,
            [this, command = command, id = NBGetControlId(button)] { HandleCommand(command, id); });
    }
    for (CNBDropdownDataListBox* list : {m_pAvailable, m_pShown}) {
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        connect(
            list, &CNBDropdownDataListBox::SelectionChangedByUser, this,
            [this, id = NBGetControlId(list)] { HandleCommand(kListReportSelectionChanged, id); });
    }
}

void CListReport_ReportOnTab::InitControls() {
    if (!m_pSubject) {
        return;
    }
    m_subjects.RemoveAll();
    CDBDoc* document = GetDocument();
    if (CNBLookup* lookup = GetLookup()) {
        lookup->FillRecordKindDropdownByRights(document ? document->GetSecurity() : nullptr,
                                               m_subjects, -2);
    }
    m_pSubject->LoadDropdownData(&m_subjects);
    for (QPushButton* button : {m_pAdd, m_pRemove, m_pUp, m_pDown}) {
        button->setEnabled(false);
    }
}

void CListReport_ReportOnTab::ClearControls() {
    if (m_pSubject && m_pSubject->count() > 0) {
        m_pSubject->setCurrentIndex(0);
    }
}

void CListReport_ReportOnTab::OnReportOnChanged(int32_t value) {
    (void)value;
    // Keeps the cached pointer on the report now being edited. For no report, or one of another
    // type, it becomes null and HandleCommand then ignores every command.
    m_pReport = dynamic_cast<CListReport*>(GetEditedReport());
}

void CListReport_ReportOnTab::ShowReport(CReport* report) {
    auto* list = dynamic_cast<CListReport*>(report);
    CReportViewBase* view = GetReportView();
    if (!list || !view || !m_pSubject) {
        return;
    }
    // The order matters: BuildAvailableFields reads m_pReport and the view's current subject,
    // FillLists reads what it built, and the notification comes after both because the sorting
    // page reads the shown list.
    m_pReport = list;
    int32_t subject = list->GetTypeToShow();
    // A subject missing from the dropdown, for instance one left out by rights, is replaced by the
    // first entry. The report keeps its own subject until CollectReport. With an empty dropdown
    // the report's subject is used as it is.
    if (!m_pSubject->SelectId(subject) && m_pSubject->count() > 0) {
        m_pSubject->setCurrentIndex(0);
        subject = m_pSubject->GetSelectedId();
    }
    view->SetCurrentSubject(subject);
    BuildAvailableFields();
    FillLists();
    view->NotifyReportOnChanged(subject);
    EnableControls();
}

void CListReport_ReportOnTab::EnableControls() {
    if (!m_pSubject) {
        return;
    }
    const bool readOnly = IsReadOnly();
    m_pSubject->setEnabled(!readOnly);
    const auto mode = readOnly ? QAbstractItemView::NoSelection : QAbstractItemView::MultiSelection;
    for (CNBDropdownDataListBox* list : {m_pAvailable, m_pShown}) {
        // Switching to NoSelection only stops new selections, so rows already selected have to be
        // cleared separately.
        if (readOnly) {
            list->ClearSelection();
        }
        list->setSelectionMode(mode);
    }
    // Buttons are only switched off here. Switching them on is left to UpdateButtons, which knows
    // whether a row is selected.
    if (readOnly) {
        for (QPushButton* button : {m_pAdd, m_pRemove, m_pUp, m_pDown}) {
            button->setEnabled(false);
        }
    }
}

int32_t CListReport_ReportOnTab::CollectReport(CReport* report) {
    auto* list = dynamic_cast<CListReport*>(report);
    // A negative id means no subject is selected, and the report then keeps the one it has.
    // Columns need no collecting, because adding, removing and moving write them to the report at
    // once.
    if (list && m_pSubject && m_pSubject->GetSelectedId() >= 0) {
        list->SetTypeToShow(static_cast<int16_t>(m_pSubject->GetSelectedId()));
    }
    return 0;
}

bool CListReport_ReportOnTab::Validate() {
    // Counts the report's columns, not the rows on screen; a missing report counts as 0. Both 1
    // and kListReportMaxFields pass. On failure this page comes to the front before the message,
    // so the user sees what it refers to.
    const int32_t count = m_pReport ? m_pReport->GetColumns().GetCount() : 0;
    if (count >= 1 && count <= kListReportMaxFields) {
        return true;
    }
    SelectSelf();
    if (count == 0) {
        NBMessageBox(kListReportNoFields, kMbOk | kMbIconExclamation);
    } else {
        CNBString text;
        text.Format(sizeof(kListReportTooManyFields) + 16, kListReportTooManyFields,
                    kListReportMaxFields);
        NBMessageBox(text, kMbOk | kMbIconExclamation);
    }
    return false;
}

void CListReport_ReportOnTab::HandleCommand(int32_t command, int32_t control) {
    if (!m_pSubject || !m_pReport) {
        return;
    }
    switch (command) {
        case kListReportSubjectChanged: {
            CReportViewBase* view = GetReportView();
            const int32_t subject = m_pSubject->GetSelectedId();
            // Picking the subject that is already current must stop here, because the next step
            // empties the columns.
            if (!view || subject < 0 || subject == view->GetCurrentSubject()) {
                return;
            }
            // The standard formats of a list report, without columns.
            m_pReport->SetShowList(nullptr);
            // The new subject has to be set before the fields are built from it, and the lists
            // filled before the other pages are told.
            view->SetCurrentSubject(subject);
            BuildAvailableFields();
            FillLists();
            NotifySubject();
            return;
        }
        case kListReportAddField:
            AddField();
            return;
        case kListReportRemoveField:
            RemoveField();
            return;
        case kListReportFieldUp:
            MoveField(true);
            return;
        case kListReportFieldDown:
            MoveField(false);
            return;
        case kListReportSelectionChanged:
            UpdateButtons(control);
            return;
        default:
            return;
    }
}

void CListReport_ReportOnTab::BuildAvailableFields() {
    // Cleared before the checks, so that without a lookup, view or report no fields of an earlier
    // subject remain.
    m_available.RemoveAll();
    m_hidden.clear();
    CNBLookup* lookup = GetLookup();
    CReportViewBase* view = GetReportView();
    if (!lookup || !view || !m_pReport) {
        return;
    }
    const int32_t kind = NBItemKindOfReportContents(view->GetCurrentSubject());
    CDBDoc* document = GetDocument();
    const CNBDbOptions* options = document ? document->GetProjectOptions() : nullptr;
    const bool everyEvent = options && options->GetFlag(kOptShowInactiveStates);
    // Field security is consulted only for defects and only when there is a document; for other
    // kinds m_hidden stays empty. The setting depends on whether the report is being added or
    // edited.
    const CFieldSecurityList* security =
        document && kind == kItemKindDefect ? document->GetFieldSecurity() : nullptr;
    const int16_t settingKind = GetMode() == kItemModeAdd || GetMode() == kItemModeAddOnce
                                    ? kFieldSecurityAdd
                                    : kFieldSecurityEdit;
    const CWorkflow* workflow = lookup->GetWorkflow();
    // The columns already in the report, kept as a set for the check below. The report's array
    // counts from 1.
    std::unordered_set<int32_t> columns;
    const CAdvDynamicArray& shown = m_pReport->GetColumns();
    for (ArrayIndexT i = 1; i <= shown.GetCount(); ++i) {
        columns.insert(shown.GetValue(i));
    }
    const int32_t count = lookup->GetFieldCount(kind);
    for (int32_t i = 1; i <= count; ++i) {
        CNBString text;
        int32_t key = 0;
        if (!lookup->GetFieldByIndex(lookup->GetFieldDefinitions(), kind, i, text, key) ||
            key == -1) {
            continue;
        }
        // Fields of inactive or unknown events are left out unless the project option shows them
        // or they are already columns. If event 3 is inactive, key 196613 is skipped, but it stays
        // when the report has it as a column, since the shown list is loaded from m_available too.
        if (const int32_t event = EventOfFieldKey(key); event != 0 && !everyEvent) {
            const CEventDefinition* definition =
                workflow ? workflow->FindEventDefinition(event) : nullptr;
            if (!(definition && definition->IsActive()) && columns.count(key) == 0) {
                continue;
            }
        }
        m_available.InsertItem(-1, key, text.GetText());
        // A hidden field stays in m_available, so a report that already has it can still show it
        // on the right. FillLists uses m_hidden to keep it off the left.
        if (security && security->GetAccessLevel(key, settingKind) == kFieldAccessHidden) {
            m_hidden.insert(key);
        }
    }
}

void CListReport_ReportOnTab::FillLists() {
    if (!m_pReport) {
        return;
    }
    // Splits the offered fields over the two lists. With 10, 20 and 30 offered, column 20 and
    // hidden field 30, the left list shows 10 and the right one 20. The right list follows the
    // report's column order, not the offered order.
    const CAdvDynamicArray& columns = m_pReport->GetColumns();
    m_excluded.RemoveAllItems();
    m_excluded.AppendAll(columns);
    for (const int32_t hidden : m_hidden) {
        m_excluded.AppendItem(static_cast<ListValue>(hidden));
    }
    // Both loads leave the rows alone for an empty source.
    m_pAvailable->GetItemModel()->Clear();
    m_pAvailable->SetDropdownData(&m_available, &m_excluded, true);
    m_pShown->GetItemModel()->Clear();
    m_pShown->LoadIdList(&m_available, &columns);
}

void CListReport_ReportOnTab::NotifySubject() {
    if (CReportViewBase* view = GetReportView()) {
        view->NotifyReportOnChanged(view->GetCurrentSubject());
    }
}

void CListReport_ReportOnTab::AddField() {
    if (IsReadOnly()) {
        return;
    }
    // One press moves one field, the bottom-most selected, even when several rows are selected.
    const int32_t row = LastSelectedRow(*m_pAvailable, m_pAvailable->GetCount() - 1, 0);
    if (row < 0) {
        return;
    }
    // The id and text are read before the row is removed, because afterwards the same index names
    // the next row.
    const int32_t id = m_pAvailable->GetItemId(row);
    const CNBString text = m_pAvailable->GetItemText(row);
    m_pAvailable->GetItemModel()->RemoveRowAt(row);
    m_pReport->AddColumn(id);
    m_pShown->AddItem(id, text);
    // Sent only after the report and the shown list both have the field, because the sorting page
    // fills its keys from that list.
    NotifySubject();
    // Stays off until the next selection change reaches UpdateButtons.
    m_pAdd->setEnabled(false);
}

void CListReport_ReportOnTab::RemoveField() {
    if (IsReadOnly()) {
        return;
    }
    const int32_t row = LastSelectedRow(*m_pShown, m_pShown->GetCount() - 1, 0);
    if (row < 0) {
        return;
    }
    const int32_t id = m_pShown->GetItemId(row);
    const CNBString text = m_pShown->GetItemText(row);
    m_pReport->RemoveColumn(id);
    m_pShown->GetItemModel()->RemoveRowAt(row);
    // Back to its place among the available fields: they are the offered
    // ones in the offered order, less the shown and hidden ones.
    // A column no longer offered does not come back.
    int32_t place = 0;
    bool offeredToo = false;
    const int32_t count = m_pAvailable->GetCount();
    // Walks the offered fields, which count from 1, beside the list rows, which count from 0, and
    // advances place for each field still on the left. With 10, 20, 30 and 40 offered and 10 and
    // 40 on the left, removing 30 passes 10, skips 20 and stops with place 1, giving 10, 30, 40.
    // The walk starts at 2 when the list leaves out the first source entry.
    for (int32_t at = m_pAvailable->GetSkipFirst() ? 2 : 1;
         at <= m_available.GetCount() && !offeredToo; ++at) {
        const int32_t offered = m_available.GetItemId(at);
        offeredToo = offered == id;
        if (!offeredToo && place < count && m_pAvailable->GetItemId(place) == offered) {
            ++place;
        }
    }
    if (offeredToo) {
        m_pAvailable->InsertItem(place, id, text);
    }
    m_pRemove->setEnabled(false);
    NotifySubject();
}

void CListReport_ReportOnTab::MoveField(bool up) {
    if (IsReadOnly()) {
        return;
    }
    const int32_t last = m_pShown->GetCount() - 1;
    int32_t row = -1;
    if (up) {
        // The top-most selected entry below the top.
        for (int32_t r = 1; r <= last && row < 0; ++r) {
            // IsItemSelected counts from 1 and r from 0, hence the r + 1. The loop starts at row 1
            // because the top entry cannot go higher.
            row = m_pShown->IsItemSelected(r + 1) ? r : -1;
        }
    } else {
        // The bottom row is left out because it cannot go lower. With four rows and rows 0 and 2
        // selected, Up takes row 2 to row 1, and Down takes row 2 to row 3.
        row = LastSelectedRow(*m_pShown, last - 1, 0);
    }
    if (row < 0 || !m_pReport->MoveColumn(m_pShown->GetItemId(row), up)) {
        return;
    }
    // The refill rebuilds the rows and loses the selection. The moved field is selected again at
    // its new row, so that another press carries it further.
    FillLists();
    const int32_t moved = up ? row - 1 : row + 1;
    m_pShown->selectionModel()->select(m_pShown->model()->index(moved, 0),
                                       QItemSelectionModel::Select);
    NotifySubject();
}

void CListReport_ReportOnTab::UpdateButtons(int32_t control) {
    const bool input = !IsReadOnly();
    // The list whose selection changed last decides. Its own transfer button follows its
    // selection, and the one for the opposite direction goes off even if rows remain selected in
    // the other list.
    if (control == kIdListReportShown) {
        const bool enable = input && m_pShown->HasSelection();
        m_pUp->setEnabled(enable);
        m_pDown->setEnabled(enable);
        m_pRemove->setEnabled(enable);
        m_pAdd->setEnabled(false);
    } else if (control == kIdListReportAvailable) {
        m_pAdd->setEnabled(input && m_pAvailable->HasSelection());
        m_pRemove->setEnabled(false);
    }
}

// ---------------------------------------------------------------- Options

CListReport_OptionTab::CListReport_OptionTab() : CReport_OptionsTab(kReportListOptionsTemplate) {}

CListReport_OptionTab::~CListReport_OptionTab() = default;

void CListReport_OptionTab::LoadControls() {
    CReport_OptionsTab::LoadControls();
    // The shared part asks again whenever it needs its controls.
    if (m_pFilter) {
        return;
    }
    m_pFilterLabel = qobject_cast<QLabel*>(NBFindControl(this, kIdListReportFilterLabel));
    m_pFilter = qobject_cast<CNBDropdownDataMenu*>(NBFindControl(this, kIdListReportFilter));
    m_pRecordsPerPage = qobject_cast<QLineEdit*>(NBFindControl(this, kIdListReportRecordsPerPage));
}

void CListReport_OptionTab::InitControls() {
    CReport_OptionsTab::InitControls();
    FillFilters();
}

void CListReport_OptionTab::FillFilters() {
    if (!m_pFilter) {
        return;
    }
    m_filters.RemoveAll();
    NBFillReportFilterDropdown(GetDocument(), m_filters, m_idFilter);
    m_pFilter->LoadDropdownData(&m_filters);
    // A filter that is not in the list falls back to the first entry on screen. m_idFilter keeps
    // the old id until CollectReport reads the dropdown.
    if (!m_pFilter->SelectId(m_idFilter) && m_pFilter->count() > 0) {
        m_pFilter->setCurrentIndex(0);
    }
}

void CListReport_OptionTab::ClearControls() {
    CReport_OptionsTab::ClearControls();
    if (m_pFilter && m_pFilter->count() > 0) {
        m_pFilter->setCurrentIndex(0);
    }
    if (m_pRecordsPerPage) {
        m_pRecordsPerPage->clear();
    }
}

void CListReport_OptionTab::ShowReport(CReport* report) {
    CReport_OptionsTab::ShowReport(report);
    auto* list = dynamic_cast<CListReport*>(report);
    if (!list) {
        return;
    }
    // Only issue reports carry a filter; other subjects use 0. The id is set before FillFilters,
    // which both passes it on and selects it.
    m_idFilter = list->GetTypeToShow() == kReportSubjectIssues ? list->GetFilterId() : 0;
    FillFilters();
    if (m_pRecordsPerPage) {
        m_pRecordsPerPage->setText(NBToQString(list->GetRecordsPerPageText()));
    }
    EnableControls();
}

int32_t CListReport_OptionTab::CollectReport(CReport* report) {
    CReport_OptionsTab::CollectReport(report);
    auto* list = dynamic_cast<CListReport*>(report);
    if (!list) {
        return 0;
    }
    CReportViewBase* view = GetReportView();
    // Asks the view, not the report, for the subject. The report's own subject is written by
    // another page's CollectReport, so this result does not depend on which page collects first.
    const bool issues = view && view->GetCurrentSubject() == kReportSubjectIssues;
    m_idFilter = issues && m_pFilter ? m_pFilter->GetSelectedId() : 0;
    list->SetFilterId(m_idFilter);
    if (m_pRecordsPerPage) {
        list->SetRecordsPerPageText(NBFromQString(m_pRecordsPerPage->text()).GetText());
    }
    return 0;
}

void CListReport_OptionTab::OnReportOnChanged(int32_t value) {
    CReport_OptionsTab::OnReportOnChanged(value);
    const bool issues = value == kReportSubjectIssues;
    // The casts give both entries one type, which a braced list in a range loop needs.
    for (QWidget* control :
         {static_cast<QWidget*>(m_pFilterLabel), static_cast<QWidget*>(m_pFilter)}) {
        if (control) {
            control->setVisible(issues);
        }
    }
    // Forgets the id, so that a later FillFilters does not select the filter of the former
    // subject.
    if (!issues) {
        m_idFilter = 0;
    }
}

void CListReport_OptionTab::EnableControls() {
    CReport_OptionsTab::EnableControls();
    if (m_pFilter) {
        m_pFilter->setEnabled(!IsReadOnly());
    }
}

// ---------------------------------------------------------------- Sorting

CListReport_SortingTab::CListReport_SortingTab() = default;

CListReport_SortingTab::~CListReport_SortingTab() = default;

void CListReport_SortingTab::OnReportOnChanged(int32_t value) {
    // Each Add or Remove on "Report On" changes the columns; a hidden page
    // offers them again once, when it is next used.
    const CReportViewBase* view = GetReportView();
    // Postponed only if the lists were filled before, another page is in front and the subject is
    // unchanged. Adding three fields on the first page thus marks this page three times and
    // refills it once. A new subject refills at once, because the old keys no longer apply.
    if (m_bFilled && view != nullptr && view->GetCurrentPage() != this && value == GetSubject()) {
        m_bStale = true;
        return;
    }
    RefillKeys(value);
}

void CListReport_SortingTab::ShowReport(CReport* report) {
    m_bStale = false;
    CReport_SortingTab::ShowReport(report);
}

void CListReport_SortingTab::OnEnterPage() {
    // A postponed refill is made up for here, before the base class deals with the page.
    if (m_bStale) {
        RefillKeys(GetSubject());
    }
    CReport_SortingTab::OnEnterPage();
}

int32_t CListReport_SortingTab::CollectReport(CReport* report) {
    // The page may never have been opened since the columns changed. Without this refill, the key
    // of a removed column could still be collected.
    if (m_bStale) {
        RefillKeys(GetSubject());
    }
    return CReport_SortingTab::CollectReport(report);
}

bool CListReport_SortingTab::Validate() {
    // Checks must run on the present columns too, as validation can come before the page is
    // entered or collected.
    if (m_bStale) {
        RefillKeys(GetSubject());
    }
    return CReport_SortingTab::Validate();
}

void CListReport_SortingTab::RefillKeys(int32_t value) {
    m_bStale = false;
    m_bFilled = true;
    CNBDropdownDataMenu* primary = PrimaryPopup();
    CNBDropdownDataMenu* secondary = SecondaryPopup();
    if (!primary || !secondary) {
        return;
    }
    // The chosen ids are read before loading, which replaces the entries. If the primary key was
    // 20 and column 20 is gone, SelectId fails and the key becomes 0; if 20 is still a column, it
    // stays chosen, whatever its new position.
    const int32_t primaryId = primary->GetSelectedId();
    const int32_t secondaryId = secondary->GetSelectedId();
    FillSortLists(value);
    primary->LoadDropdownData(&PrimaryData());
    secondary->LoadDropdownData(&SecondaryData());
    if (value == GetSubject()) {
        // A key that is no column any more shows "<not set>".
        if (!primary->SelectId(primaryId)) {
            primary->SelectId(0);
        }
        if (!secondary->SelectId(secondaryId)) {
            secondary->SelectId(0);
        }
    } else {
        // The keys of another subject are not carried over: the new subject is recorded and the
        // page cleared.
        SetSubject(value);
        ClearControls();
    }
    EnableControls();
}

void CListReport_SortingTab::FillSortLists(int32_t subject) {
    // Both keys offer the same columns; a column chosen as primary is not taken out of the
    // secondary list.
    FillSortValues(subject, PrimaryData(), 0);
    FillSortValues(subject, SecondaryData(), 0);
}

void CListReport_SortingTab::FillSortValues(int32_t kindOrField, CNBDropdownData& data,
                                            int32_t selectedId) {
    (void)kindOrField;
    // The subject passed in is not needed, because the shown list already holds the columns of the
    // current one.
    data.RemoveAll();
    // Id 0 is put in first, so RefillKeys can fall back to it even when the report has no columns.
    data.InsertItem(-1, 0, "<not set>");
    // The columns, in column order, with the texts "Fields in Report:" shows.
    CReportViewBase* view = GetReportView();
    const CListReport_ReportOnTab* reportOn = nullptr;
    // Without a view the loop runs over an empty vector. A failed cast sets reportOn back to null,
    // so it is non-null after the loop only if the page was found.
    for (CReportTab* page : view ? view->GetPages() : std::vector<CReportTab*>{}) {
        if ((reportOn = dynamic_cast<const CListReport_ReportOnTab*>(page)) != nullptr) {
            break;
        }
    }
    const CNBDropdownDataListBox* shown = reportOn ? reportOn->ShownList() : nullptr;
    // With 20 and 30 shown, the entries are 0, 20 and 30. When the page or its list is missing,
    // "<not set>" is the only one.
    for (int32_t row = 0; shown && row < shown->GetCount(); ++row) {
        const CNBString text = shown->GetItemText(row);
        data.InsertItem(-1, shown->GetItemId(row), text.GetText());
    }
    data.SetSelection(data.FindIndexById(selectedId));
}

// ---------------------------------------------------------------- templates

void NBRegisterListReportView() {
    // The builders registered here create the controls that the pages look up, so this has to run
    // before a list report view is opened.
    NBRegisterTemplate(kReportListReportOnTemplate, {"", QSize(340, 190), BuildListReportOnPage});
    NBRegisterTemplate(kReportListOptionsTemplate, {"", QSize(340, 190), BuildListOptionsPage});
    NBRegisterReportSortingTemplates();
    NBRegisterReportFormattingTemplate();
    // Each call makes a new view, which the caller owns.
    NBRegisterReportKindView(kReportKindList, [] { return std::make_unique<CListReportView>(); });
}
