/*
 * Lets the user pick a report's primary and secondary sort keys with a direction each, and moves
 * them between the page and the report's sorting record. A change of subject fills the two data
 * lists, loads them into the pop-ups, resets the selections and then enables the controls, in that
 * order. ShowReport copies the record to the page, and CollectReport copies it back. The
 * distribution page reuses this flow by overriding the fill steps, and restores selections that
 * the shared code resets. Id 0 stands for no sort key throughout.
 */
#include "client/reports/report_sorting_tabs.h"

#include <QButtonGroup>
#include <QRadioButton>

#include "client/reports/report_page_controls.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/message_box.h"
#include "client/windows/items/item_tab_ctrl.h"
#include "model/fields/field_definition.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/reports/report.h"
#include "model/reports/report_column_format.h"
#include "model/workflow/workflow.h"

namespace nb_report_sorting_tabs {

constexpr char kNotSet[] = "<not set>";
constexpr int16_t kAscending = 1;
constexpr int16_t kDescending = 2;
// Fields numbered from here belong to workflow events or links.
constexpr int32_t kFirstOwnedFieldKey = 65536;
// Without more than these entries ("<not set>" and one field) a secondary
// key means nothing.
constexpr int32_t kFewestSecondaryEntries = 2;

void BuildSortingPage(QWidget& page) {
    const CNBDialogUnits units(page.font());
    // One group per key lets each key have its own checked direction although the four radio
    // buttons share a parent. Both groups are children of the page and go with it.
    auto* primary = new QButtonGroup(&page);
    auto* secondary = new QButtonGroup(&page);
    NBAddReportGroup(page, units, kIdReportPrimaryGroup, "Primary Sort Column",
                     QRect(7, 7, 286, 48));
    NBAddReportDropdown(page, units, kIdReportPrimarySort, QRect(16, 24, 170, 120));
    NBAddReportRadio(page, units, kIdReportPrimaryAscending, "Ascending", QRect(200, 20, 80, 10),
                     *primary);
    NBAddReportRadio(page, units, kIdReportPrimaryDescending, "Descending", QRect(200, 35, 80, 10),
                     *primary);
    NBAddReportGroup(page, units, kIdReportSecondaryGroup, "Secondary Sort Column",
                     QRect(7, 62, 286, 48));
    NBAddReportDropdown(page, units, kIdReportSecondarySort, QRect(16, 79, 170, 120));
    NBAddReportRadio(page, units, kIdReportSecondaryAscending, "Ascending", QRect(200, 75, 80, 10),
                     *secondary);
    NBAddReportRadio(page, units, kIdReportSecondaryDescending, "Descending",
                     QRect(200, 90, 80, 10), *secondary);
}

// A missing document or missing options count as not showing inactive states.
bool ShowsInactive(const CDBDoc* document) {
    const CNBDbOptions* options = document != nullptr ? document->GetProjectOptions() : nullptr;
    return options != nullptr && options->GetFlag(kOptShowInactiveStates);
}

// Any order other than kAscending shows as descending, so a stored 0 checks "Descending" and is
// collected as 2. Both calls are needed: Qt ignores setChecked(false) on the checked button of an
// exclusive group, and it is checking the other one that moves the mark.
void SetOrder(QRadioButton* ascending, QRadioButton* descending, int16_t order) {
    if (ascending != nullptr) {
        ascending->setChecked(order == kAscending);
    }
    if (descending != nullptr) {
        descending->setChecked(order != kAscending);
    }
}

// Looks at the ascending button alone; a missing or unchecked one gives kDescending.
int16_t OrderOf(const QRadioButton* ascending) {
    return ascending != nullptr && ascending->isChecked() ? kAscending : kDescending;
}

// The id when listed, else the first entry.
void SelectOrFirst(CNBDropdownDataMenu* popup, int32_t id) {
    if (popup != nullptr && !popup->SelectId(id) && popup->count() > 0) {
        popup->setCurrentIndex(0);
    }
}

}  // namespace nb_report_sorting_tabs

using namespace nb_report_sorting_tabs;

void NBRegisterReportSortingTemplates() {
    // The size fits the two group boxes with a margin of 7: 7 + 286 + 7 = 300 across and 62 + 48 +
    // 7 = 117 down.
    NBRegisterTemplate(kReportSortingTemplate, {"", QSize(300, 117), BuildSortingPage});
}

// ---------------------------------------------------------------- fields

CReport_SortingTab::CReport_SortingTab() : CReportTab(kReportSortingTemplate) {}

CReport_SortingTab::~CReport_SortingTab() = default;

// Called first by the other methods that touch the controls, so the page works whichever of them
// runs first. Once bound, further calls return at once.
void CReport_SortingTab::LoadControls() {
    if (m_bBound) {
        return;
    }
    CNBTabCtrl::CreatePage(*this, kReportSortingTemplate);
    const CNBControlIndex controls(this);
    m_pPrimary = qobject_cast<CNBDropdownDataMenu*>(controls.Find(kIdReportPrimarySort));
    m_pSecondary = qobject_cast<CNBDropdownDataMenu*>(controls.Find(kIdReportSecondarySort));
    m_pPrimaryAscending = qobject_cast<QRadioButton*>(controls.Find(kIdReportPrimaryAscending));
    m_pPrimaryDescending = qobject_cast<QRadioButton*>(controls.Find(kIdReportPrimaryDescending));
    m_pSecondaryAscending = qobject_cast<QRadioButton*>(controls.Find(kIdReportSecondaryAscending));
    m_pSecondaryDescending =
        qobject_cast<QRadioButton*>(controls.Find(kIdReportSecondaryDescending));
    // Stays false when the primary list is not found, so the next call tries again. The other
    // pointers may be null even when this is true, hence the checks at each use.
    m_bBound = m_pPrimary != nullptr;
}

// Has to follow each refill, since the fill methods change the data objects and not the pop-ups.
void CReport_SortingTab::LoadPopups() {
    LoadControls();
    if (m_pPrimary != nullptr) {
        m_pPrimary->LoadDropdownData(&m_primaryData);
    }
    if (m_pSecondary != nullptr) {
        m_pSecondary->LoadDropdownData(&m_secondaryData);
    }
}

void CReport_SortingTab::FillSortLists(int32_t subject) {
    const int32_t kind = NBItemKindOfReportContents(subject);
    // Contents without a record kind leave both lists as they were.
    if (kind == 0) {
        return;
    }
    const CReport* report = GetEditedReport();
    const CReportSorting* sorting = report != nullptr ? report->GetSorting() : nullptr;
    // The id comes from the report, not the pop-up: it is the field that must stay listed even if
    // its event is inactive.
    FillSortValues(kind, m_primaryData, sorting != nullptr ? sorting->GetPrimaryField() : 0);
    FillSortValues(kind, m_secondaryData, sorting != nullptr ? sorting->GetSecondaryField() : 0);
}

void CReport_SortingTab::FillSortValues(int32_t kind, CNBDropdownData& data, int32_t selectedId) {
    data.RemoveAll();
    // Inserted before the lookup is checked, so the list has its "no key" entry even without a
    // lookup.
    data.InsertItem(-1, 0, kNotSet);
    const CNBLookup* lookup = GetLookup();
    if (lookup == nullptr) {
        return;
    }
    const bool inactive = ShowsInactive(GetDocument());
    const CWorkflow* workflow = lookup->GetWorkflow();
    const int32_t count = lookup->GetFieldCount(kind);
    // Field indexes run from 1 to count inclusive. An index without a field, or one with key -1,
    // is skipped.
    for (int32_t i = 1; i <= count; ++i) {
        CNBString text;
        int32_t key = 0;
        if (!lookup->GetFieldByIndex(lookup->GetFieldDefinitions(), kind, i, text, key) ||
            key == -1) {
            continue;
        }
        // Key 65535 is listed without further checks, while 65536 and up must pass the event check
        // when inactive states are hidden.
        if (key >= kFirstOwnedFieldKey && !inactive) {
            const int32_t owner = FieldKeyOwner(key);
            const CEventDefinition* event = IsEventOwner(owner) && workflow != nullptr
                                                ? workflow->FindEventDefinition(owner)
                                                : nullptr;
            // An inactive event's field stays while the report sorts by it.
            if (event == nullptr || (!event->IsActive() && key != selectedId)) {
                continue;
            }
        }
        data.InsertItem(-1, key, text.GetText());
    }
}

// The order matters: selecting needs loaded entries, and EnableControls counts them. The fill call
// is virtual, so the distribution page runs its own fill from here.
void CReport_SortingTab::OnReportOnChanged(int32_t value) {
    FillSortLists(value);
    LoadPopups();
    m_nSubject = value;
    ClearControls();
    EnableControls();
}

void CReport_SortingTab::ClearControls() {
    LoadControls();
    SelectOrFirst(m_pPrimary, 0);
    SelectOrFirst(m_pSecondary, 0);
    SetOrder(m_pPrimaryAscending, m_pPrimaryDescending, kAscending);
    SetOrder(m_pSecondaryAscending, m_pSecondaryDescending, kAscending);
}

// Without a sorting record the page stays as it is. A sort field that is no longer listed shows as
// the first entry, and a later CollectReport would store that entry's id.
void CReport_SortingTab::ShowReport(CReport* report) {
    LoadControls();
    const CReportSorting* sorting = report != nullptr ? report->GetSorting() : nullptr;
    if (sorting == nullptr) {
        return;
    }
    SelectOrFirst(m_pPrimary, sorting->GetPrimaryField());
    SelectOrFirst(m_pSecondary, sorting->GetSecondaryField());
    SetOrder(m_pPrimaryAscending, m_pPrimaryDescending, sorting->GetPrimaryOrder());
    SetOrder(m_pSecondaryAscending, m_pSecondaryDescending, sorting->GetSecondaryOrder());
    EnableControls();
}

// Writes nothing unless the record and both pop-ups exist, so a page that was not built cannot
// overwrite the report's keys. The result is 0 in either case.
int32_t CReport_SortingTab::CollectReport(CReport* report) {
    LoadControls();
    CReportSorting* sorting = report != nullptr ? report->GetSorting() : nullptr;
    if (sorting == nullptr || m_pPrimary == nullptr || m_pSecondary == nullptr) {
        return 0;
    }
    sorting->SetPrimaryField(m_pPrimary->GetSelectedId());
    sorting->SetPrimaryOrder(OrderOf(m_pPrimaryAscending));
    sorting->SetSecondaryField(m_pSecondary->GetSelectedId());
    sorting->SetSecondaryOrder(OrderOf(m_pSecondaryAscending));
    return 0;
}

void CReport_SortingTab::EnableControls() {
    LoadControls();
    const bool editable = !IsReadOnly();
    for (QWidget* control :
         {static_cast<QWidget*>(m_pPrimary), static_cast<QWidget*>(m_pPrimaryAscending),
          static_cast<QWidget*>(m_pPrimaryDescending)}) {
        if (control != nullptr) {
            control->setEnabled(editable);
        }
    }
    // Two entries leave the secondary key disabled, three enable it.
    const bool secondaryOffered =
        m_pSecondary != nullptr && m_pSecondary->count() > kFewestSecondaryEntries;
    if (m_pSecondary != nullptr && !secondaryOffered) {
        // CollectReport reads the pop-up even when it is disabled, so a leftover key has to be
        // reset here.
        SelectOrFirst(m_pSecondary, 0);
    }
    for (QWidget* control :
         {static_cast<QWidget*>(m_pSecondary), static_cast<QWidget*>(m_pSecondaryAscending),
          static_cast<QWidget*>(m_pSecondaryDescending)}) {
        if (control != nullptr) {
            control->setEnabled(editable && secondaryOffered);
        }
    }
}

bool CReport_SortingTab::Validate() {
    LoadControls();
    if (m_pPrimary == nullptr || m_pSecondary == nullptr) {
        return true;
    }
    // Primary 0 with secondary 12 is refused; both 0, or primary 12 with secondary 0, pass.
    if (m_pPrimary->GetSelectedId() == 0 && m_pSecondary->GetSelectedId() != 0) {
        SelectSelf();
        NBMessageBox(kReportSecondaryWithoutPrimary, kMbOk | kMbIconExclamation);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- distribution values

CReport_DefectFieldSortingTab::CReport_DefectFieldSortingTab() {
    // No distribution field is known until the "Report On" page tells.
    SetSubject(-1);
}

CReport_DefectFieldSortingTab::~CReport_DefectFieldSortingTab() = default;

void CReport_DefectFieldSortingTab::OnReportOnChanged(int32_t value) {
    LoadControls();
    // Read before the base class call below, which overwrites the subject with the new value.
    const int32_t previous = GetSubject();
    // What the page shows now survives the refill unless the field changed;
    // before any field was known, that is what the report holds.
    int32_t primaryId = PrimaryPopup() != nullptr ? PrimaryPopup()->GetSelectedId() : 0;
    int32_t secondaryId = SecondaryPopup() != nullptr ? SecondaryPopup()->GetSelectedId() : 0;
    int16_t primaryOrder = OrderOf(m_pPrimaryAscending);
    int16_t secondaryOrder = OrderOf(m_pSecondaryAscending);
    const CReport* report = GetEditedReport();
    const CReportSorting* sorting = report != nullptr ? report->GetSorting() : nullptr;
    if (previous == -1 && sorting != nullptr) {
        primaryId = sorting->GetPrimaryField();
        secondaryId = sorting->GetSecondaryField();
        primaryOrder = sorting->GetPrimaryOrder();
        secondaryOrder = sorting->GetSecondaryOrder();
    }
    // Refills through this class's overrides, but also resets both keys and sets both directions
    // to ascending, which is why the values were saved above.
    CReport_SortingTab::OnReportOnChanged(value);
    // From -1 to field 5 the report's keys are put back, and from 5 to 5 the page's own. From 5 to
    // 7 the reset stands, because the old ids name values of another field.
    if (value == previous || previous == -1) {
        SelectOrFirst(PrimaryPopup(), primaryId);
        SelectOrFirst(SecondaryPopup(), secondaryId);
        SetOrder(m_pPrimaryAscending, m_pPrimaryDescending, primaryOrder);
        SetOrder(m_pSecondaryAscending, m_pSecondaryDescending, secondaryOrder);
    }
    // Needed again after the restore, which may have put a secondary key back into a list too
    // short to offer one.
    EnableControls();
}

// Takes the value as a field id directly, with no translation to a record kind as in the base
// class.
void CReport_DefectFieldSortingTab::FillSortLists(int32_t field) {
    PrimaryData().RemoveAll();
    SecondaryData().RemoveAll();
    const CReport* report = GetEditedReport();
    const CReportSorting* sorting = report != nullptr ? report->GetSorting() : nullptr;
    FillSortValues(field, PrimaryData(), sorting != nullptr ? sorting->GetPrimaryField() : 0);
    FillSortValues(field, SecondaryData(), sorting != nullptr ? sorting->GetSecondaryField() : 0);
}

void CReport_DefectFieldSortingTab::FillSortValues(int32_t field, CNBDropdownData& data,
                                                   int32_t selectedId) {
    data.RemoveAll();
    const CNBLookup* lookup = GetLookup();
    if (lookup == nullptr) {
        data.InsertItem(-1, 0, kNotSet);
        return;
    }
    // Status has its own fill call, which also takes the inactive states setting; other fields go
    // through the general one.
    if (field == kReportStatusField) {
        lookup->FillStatusDropdownWithTotals(data, selectedId, ShowsInactive(GetDocument()), false,
                                             true);
    } else {
        lookup->FillDistributionFieldDropdown(data, field, selectedId, false, true);
    }
}

// Reads both selections before the refill and looks them up again after it. The directions are not
// touched, since ClearControls is not called here.
void CReport_DefectFieldSortingTab::RefillSortValues() {
    LoadControls();
    CNBDropdownDataMenu* primary = PrimaryPopup();
    CNBDropdownDataMenu* secondary = SecondaryPopup();
    const int32_t primaryId = primary != nullptr ? primary->GetSelectedId() : 0;
    const int32_t secondaryId = secondary != nullptr ? secondary->GetSelectedId() : 0;
    FillSortLists(GetSubject());
    LoadPopups();
    SelectOrFirst(primary, primaryId);
    // A secondary value that has gone from the list, or a list with a single entry, falls back to
    // id 0 or the first entry.
    if (secondary != nullptr && (secondary->count() <= 1 || !secondary->SelectId(secondaryId))) {
        SelectOrFirst(secondary, 0);
    }
    // The refill may have moved the entry count across the limit for offering a secondary key.
    EnableControls();
}

void CReport_DefectFieldSortingTab::OnLookupsChanged(int32_t change, CReport* report) {
    (void)report;
    // Changes to other lists leave the page alone. The report argument is not needed, as
    // FillSortLists gets the edited report itself.
    if (NBReportFieldListChanged(GetSubject(), change)) {
        RefillSortValues();
    }
}
