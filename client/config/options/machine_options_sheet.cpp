/*
 * Edits a CLocalOptions object through a sheet of up to two pages and puts it back when the sheet
 * is cancelled. PrepareOptions writes a snapshot of the options before any page can change them,
 * then adds the pages. The General page moves two flags straight to and from the options; the
 * Stylesheets page works on its own copies in m_entries, with m_pCurrent pointing at the one on
 * display, and copies them all back on save. Cancelling compares the options with the snapshot to
 * decide whether to ask, and DoModal restores from that snapshot.
 */
#include "client/config/options/machine_options_sheet.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "client/config/config_dialog.h"
#include "client/reports/report_missing_stylesheet_dlg.h"
#include "client/shell/db_doc.h"
#include "client/shell/report_style_sheet_fit.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "model/lookup/nb_lookup.h"

namespace {

constexpr int32_t kMachineGeneralTemplate = 1300;
constexpr int32_t kMachineStyleSheetsTemplate = 1310;
// Both pages share the sheet's size, in dialog units.
constexpr QSize kMachinePageSize(300, 120);

// The text is not shown as it stands but first goes through NBConfigText with the document. Keys
// must not be negative, because GetSelectedKey uses -1 for no selection.
struct MachineReportType {
    const char* text;
    int32_t key;
};

// The list's order; a detail type's key is its sheets' data provider.
constexpr MachineReportType kMachineReportTypes[] = {
    {"View List Report", CReportFontPrefsPage::kListReportKey},
    {"Customer View Detail Report", kStyleProviderCustomers},
    {"%DFUS_L% View Detail Report", kStyleProviderDefects},
    {"Filter View Detail Report", kStyleProviderFilters},
    {"Report View Detail Report", kStyleProviderReports},
    {"User View Detail Report", kStyleProviderUsers},
    {"Security Group View Detail Report", kStyleProviderUserGroups},
    {"%TCFG_L% View Detail Report", kStyleProviderTestConfigs},
    {"Workbook View Detail Report", kStyleProviderTasks},
};

// The snapshot and the later comparison both write through this function, so a difference between
// them means changed options and not another format.
void MachineOptionsWriteTo(const CLocalOptions& options, CNBReqBuffer& buffer) {
    options.WriteToReqBuffer(buffer);
}

}  // namespace

// ---- CGeneralMachineOptionsPage -----------------------------------------------

CGeneralMachineOptionsPage::CGeneralMachineOptionsPage()
    : CNBConfigPage(kMachineGeneralTemplate, "General", kMachinePageSize) {}

void CGeneralMachineOptionsPage::OnInitDialog() {
    CNBTemplatePlacer t(*this);
    t.Place(new QGroupBox(Text("When starting Nimbra Pro..."), this), 0, QRect(7, 7, 286, 48));
    m_pAutoLogin =
        t.Check(kIdAutoLogin, "Always login to this project with this username and password",
                QRect(17, 21, 266, 10));
    m_pMultipleInstances =
        t.Check(kIdMultipleInstances, "Allow multiple instances of this application",
                QRect(17, 36, 266, 10));
}

// Any nonzero stored value shows as ticked, and saving writes exactly 1 or 0.
void CGeneralMachineOptionsPage::DoDataExchange(bool saveAndValidate) {
    if (m_pOptions == nullptr) {
        return;
    }
    if (saveAndValidate) {
        m_pOptions->m_nAutoLogin = m_pAutoLogin->isChecked() ? 1 : 0;
        m_pOptions->m_nMultipleInstances = m_pMultipleInstances->isChecked() ? 1 : 0;
    } else {
        m_pAutoLogin->setChecked(m_pOptions->m_nAutoLogin != 0);
        m_pMultipleInstances->setChecked(m_pOptions->m_nMultipleInstances != 0);
    }
}

// ---- CReportFontPrefsPage -----------------------------------------------------

CReportFontPrefsPage::CReportFontPrefsPage()
    : CNBConfigPage(kMachineStyleSheetsTemplate, "Stylesheets", kMachinePageSize) {}

// Maps a report type's key to its place in the options. The default takes the defect key and also
// any unknown one, -1 included, so OnReportTypeChanged rejects a negative key before asking.
CLocalOptions::EStyleSheet CReportFontPrefsPage::EntryOfKey(int32_t key) {
    switch (key) {
        case kListReportKey:
            return CLocalOptions::kList;
        case kStyleProviderCustomers:
            return CLocalOptions::kCustomer;
        case kStyleProviderFilters:
            return CLocalOptions::kFilter;
        case kStyleProviderReports:
            return CLocalOptions::kReport;
        case kStyleProviderUsers:
            return CLocalOptions::kUser;
        case kStyleProviderUserGroups:
            return CLocalOptions::kUserGroup;
        case kStyleProviderTestConfigs:
            return CLocalOptions::kTestConfig;
        case kStyleProviderTasks:
            return CLocalOptions::kWorkbook;
        default:
            return CLocalOptions::kDefect;
    }
}

void CReportFontPrefsPage::OnInitDialog() {
    CNBTemplatePlacer t(*this);
    t.Place(new QGroupBox(
                Text("Select the default stylesheet to be used when printing from list windows."),
                this),
            0, QRect(7, 7, 286, 106));
    t.Label(0, "Report Type:", QRect(15, 22, 120, 8));
    m_pReportTypes =
        t.Place(new CNBDropdownDataListBox(this), kIdReportType, QRect(15, 32, 135, 74));
    t.Label(0, "Default Stylesheet:", QRect(160, 22, 120, 8));
    m_pStyleSheets = t.Menu(kIdStyleSheet, QRect(160, 32, 125, 12));
    m_pStyleSheets->setEditable(true);
    // The combo is editable so that it can show a browsed file's path, which is no list item;
    // NoInsert keeps typed text from becoming one.
    m_pStyleSheets->setInsertPolicy(QComboBox::NoInsert);
    m_pBrowse = t.Button(kIdBrowse, "Browse...", QRect(235, 50, 50, 14));

    CDBDoc* document = GetDocument();
    // Without a lookup there are no sheets to offer. Returning here leaves the report type list
    // empty and the signals unconnected, so no entry is ever put on display, while DoDataExchange
    // still carries the entries through unchanged.
    if (document == nullptr || document->GetLookup() == nullptr) {
        m_pBrowse->setEnabled(false);
        return;
    }
    for (const MachineReportType& type : kMachineReportTypes) {
        m_reportTypeData.InsertItem(-1, type.key, NBConfigText(document, type.text).GetText());
    }
    m_pReportTypes->LoadDropdownData(&m_reportTypeData);
    connect(m_pReportTypes, &CNBDropdownDataListBox::SelectionChangedByUser, this,
            [this] { OnReportTypeChanged(); });
    connect(m_pStyleSheets, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { OnStyleSheetChosen(index); });
    // A path comes only from Browse: typing goes back to the chosen sheet.
    connect(m_pStyleSheets->lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (m_pCurrent != nullptr && !m_pCurrent->GetStyleName().IsEmpty()) {
            ShowCurrentEntry();
        }
    });
    connect(m_pBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

void CReportFontPrefsPage::DoDataExchange(bool saveAndValidate) {
    if (m_pOptions == nullptr) {
        return;
    }
    // Every entry is copied, not just the one on display, because the user may have changed
    // several report types before saving. m_pCurrent stays valid on a reload, since the entries
    // are overwritten where they are.
    for (int32_t i = 0; i < CLocalOptions::kStyleSheetCount; ++i) {
        const auto which = static_cast<CLocalOptions::EStyleSheet>(i);
        if (saveAndValidate) {
            m_pOptions->GetStyleSheet(which).CopyFrom(m_entries[static_cast<size_t>(i)]);
        } else {
            m_entries[static_cast<size_t>(i)].CopyFrom(m_pOptions->GetStyleSheet(which));
        }
    }
    // The first load selects the first report type, which also fills the sheet list. Later loads
    // keep the user's selection and only show the entry again. Both need the entries loaded above.
    if (!saveAndValidate && m_pReportTypes != nullptr && m_pReportTypes->GetCount() > 0 &&
        GetSelectedKey() < 0) {
        SelectReportType(m_pReportTypes->GetItemId(0));
    } else if (!saveAndValidate && m_pCurrent != nullptr) {
        ShowCurrentEntry();
    }
}

// Returns -1 when the page has no controls yet or no row is selected.
int32_t CReportFontPrefsPage::GetSelectedKey() const {
    if (m_pReportTypes == nullptr) {
        return -1;
    }
    for (int32_t row = 0; row < m_pReportTypes->GetCount(); ++row) {
        // The list box counts rows from 1 in IsItemSelected but from 0 in GetItemId, so row 0 is
        // asked for as item 1.
        if (m_pReportTypes->IsItemSelected(row + 1)) {
            return m_pReportTypes->GetItemId(row);
        }
    }
    return -1;
}

void CReportFontPrefsPage::SelectReportType(int32_t key) {
    for (int32_t row = 0; row < m_pReportTypes->GetCount(); ++row) {
        if (m_pReportTypes->GetItemId(row) == key) {
            m_pReportTypes->setCurrentIndex(m_pReportTypes->model()->index(row, 0));
            break;
        }
    }
    // Called directly because the signal connected in OnInitDialog reports changes by the user,
    // not a selection set in code.
    OnReportTypeChanged();
}

// Returns null without a document or lookup, or when the lookup's list is of another type, so
// callers test the result.
const CStyleSheetList* CReportFontPrefsPage::ServerSheetsOfKey(int32_t key) const {
    const CDBDoc* document = GetDocument();
    const CNBLookup* lookup = document != nullptr ? document->GetLookup() : nullptr;
    if (lookup == nullptr) {
        return nullptr;
    }
    const int32_t kind = key == kListReportKey ? kStyleReportList : kStyleReportDetail;
    return dynamic_cast<const CStyleSheetList*>(lookup->GetStyleSheetList(kind));
}

void CReportFontPrefsPage::FillStyleSheets(int32_t key) {
    // The data is rebuilt for each report type, because the list report and the detail reports
    // draw on different sheets.
    m_styleSheetData.RemoveAll();
    const CDBDoc* document = GetDocument();
    const CNBLookup* lookup = document != nullptr ? document->GetLookup() : nullptr;
    if (lookup != nullptr) {
        const bool list = key == kListReportKey;
        lookup->FillItemDropdown(list ? kStyleSheetCodeList : kStyleSheetCodeDetail,
                                 m_styleSheetData, -2, true, false, -1);
        const CStyleSheetList* sheets = ServerSheetsOfKey(key);
        // Detail sheets of other records are not offered; the first item
        // stands for none.
        for (int32_t i = m_styleSheetData.GetCount(); !list && i >= 2; --i) {
            const int32_t id = m_styleSheetData.GetItemId(i);
            const CStyleSheet* sheet = sheets != nullptr ? sheets->FindByPosition(id) : nullptr;
            // A sheet that cannot be found is dropped like one for other records, so without a
            // server list only the first item remains.
            if (sheet == nullptr || sheet->GetDataProvider() != key) {
                m_styleSheetData.RemoveItem(i);
            }
        }
        CNBString texts;
        for (int32_t i = 1; i <= m_styleSheetData.GetCount(); ++i) {
            texts = NBConfigText(document, m_styleSheetData.GetItemTextPtr(i)->GetText());
            m_styleSheetData.SetItemText(i, texts.GetText());
        }
    }
    // Clears a file path left by the previous report type before the new items come in.
    m_pStyleSheets->setEditText(QString());
    m_pStyleSheets->LoadDropdownData(&m_styleSheetData);
}

void CReportFontPrefsPage::OnReportTypeChanged() {
    const int32_t key = GetSelectedKey();
    if (key < 0) {
        return;
    }
    // The list is filled before the entry is shown, because ShowCurrentEntry looks the sheet's
    // name up among the combo's items.
    FillStyleSheets(key);
    m_pCurrent = &m_entries[static_cast<size_t>(EntryOfKey(key))];
    ShowCurrentEntry();
}

// Shows an entry in one of three ways: no name selects the first item, a sheet with the scope
// kStyleScopeWithData appears as free text, and any other name is looked up in the list. The entry
// itself is not changed.
void CReportFontPrefsPage::ShowCurrentEntry() {
    const int first = m_pStyleSheets->count() > 0 ? 0 : -1;
    if (m_pCurrent == nullptr || m_pCurrent->GetStyleName().IsEmpty()) {
        m_pStyleSheets->setCurrentIndex(first);
        return;
    }
    const QString name = NBToQString(m_pCurrent->GetStyleName());
    if (m_pCurrent->GetScope() == kStyleScopeWithData) {
        // The index is cleared first, because changing it rewrites the edit text; the other way
        // round the name would be wiped.
        m_pStyleSheets->setCurrentIndex(-1);
        m_pStyleSheets->setEditText(name);
        return;
    }
    const int index = m_pStyleSheets->findText(name, Qt::MatchStartsWith | Qt::MatchCaseSensitive);
    // A name that is not in the list shows as the first item, or as no item when the list is
    // empty.
    m_pStyleSheets->setCurrentIndex(index >= 0 ? index : first);
}

// Changes the entry, not the options, which get it at the next save. An index below 0 is no choice
// and is ignored.
void CReportFontPrefsPage::OnStyleSheetChosen(int index) {
    if (m_pCurrent == nullptr || index < 0) {
        return;
    }
    // The first item stands for no sheet, so the entry goes back to an empty one, whose missing
    // name ShowCurrentEntry shows as this same item.
    if (index == 0) {
        *m_pCurrent = CStyleSheet();
        return;
    }
    const CStyleSheetList* sheets = ServerSheetsOfKey(GetSelectedKey());
    const CStyleSheet* sheet =
        sheets != nullptr
            ? sheets->FindByName(NBFromQString(m_pStyleSheets->itemText(index)).GetText())
            : nullptr;
    // Without a matching server sheet the entry keeps its former value.
    if (sheet != nullptr) {
        m_pCurrent->CopyFrom(*sheet);
    }
}

void CReportFontPrefsPage::OnBrowse() {
    const CDBDoc* document = GetDocument();
    if (m_pCurrent == nullptr || document == nullptr || document->GetLookup() == nullptr) {
        return;
    }
    QString path;
    // The file is read into a local sheet, so backing out of the browse leaves the current entry
    // as it was.
    CStyleSheet chosen;
    if (!NBBrowseLocalStyleSheet(this, chosen, path)) {
        return;
    }
    m_pCurrent->CopyFrom(chosen);
    // The path is shown as free text with no item selected; the index again comes before the text.
    m_pStyleSheets->setCurrentIndex(-1);
    m_pStyleSheets->setEditText(path);
    const int32_t key = GetSelectedKey();
    CNBString refusal;
    // Any sheet that is not a detail sheet does for the list report, also
    // one whose kind the file does not tell.
    if (NBStyleSheetMisfitText(document, *m_pCurrent, key != kListReportKey, key, refusal)) {
        // The page may be gone by the time the box closes. m_pCurrent points into the page's own
        // entries, so nothing of it may be touched before the test.
        QPointer<CReportFontPrefsPage> alive(this);
        NBMessageBox(refusal, kMbOk | kMbIconExclamation);
        if (alive.isNull()) {
            return;
        }
        *m_pCurrent = CStyleSheet();
        // A refused sheet leaves no trace: the entry was emptied above, and selecting the first
        // item replaces the path in the edit field.
        m_pStyleSheets->setCurrentIndex(m_pStyleSheets->count() > 0 ? 0 : -1);
    }
}

// ---- CMachineOptionsSheet -----------------------------------------------------

CMachineOptionsSheet::CMachineOptionsSheet(CDBDoc* document, CLocalOptions* options,
                                           QWidget* parent)
    : CNBConfigSheet(kCaption, parent), m_pDocument(document), m_pOptions(options) {
    SetHelpTopic(kHelpTopic);
}

CMachineOptionsSheet::~CMachineOptionsSheet() = default;

// Can be called more than once: a later call returns true without adding the pages again or
// replacing the snapshot. Without options it returns false, and DoModal then does not show the
// sheet.
bool CMachineOptionsSheet::PrepareOptions() {
    if (m_pOptions == nullptr) {
        return false;
    }
    if (m_bPrepared) {
        return true;
    }
    m_bPrepared = true;
    // Taken before the pages exist, so it holds the options as the caller passed them in.
    NBTakeConfigSnapshot(m_snapshot,
                         [&](CNBReqBuffer& b) { MachineOptionsWriteTo(*m_pOptions, b); });
    // A page gets its document, mode and options before it is added, so they are in place when its
    // controls are built and loaded.
    m_general.SetConfigContext(m_pDocument, kConfigModeEdit);
    m_general.SetLocalOptions(m_pOptions);
    AddPage(&m_general);
    // Without a document the Stylesheets page is left out and the sheet has the General page
    // alone.
    if (m_pDocument != nullptr) {
        m_styleSheets.SetConfigContext(m_pDocument, kConfigModeEdit);
        m_styleSheets.SetLocalOptions(m_pOptions);
        AddPage(&m_styleSheets);
    }
    Prepare();
    return true;
}

int32_t CMachineOptionsSheet::DoModal() {
    if (!PrepareOptions()) {
        return kConfigNotShown;
    }
    const int32_t result = CNBPropertySheet::DoModal();
    // Pages may have written to the options while the sheet was open, so leaving without OK has to
    // read the snapshot back. After kIdOk the changed options stay.
    if (result == kIdCancel || result == kConfigNotShown) {
        m_snapshot.RewindToBody();
        m_pOptions->ReadFromReqBuffer(m_snapshot);
    }
    return result;
}

void CMachineOptionsSheet::OnCancel() {
    // Choices on the visible page may still be only in its controls. They are written to the
    // options first so that the comparison below sees them; a page without controls has nothing to
    // write.
    if (CNBPropertyPage* active = GetActivePage(); active != nullptr && active->IsCreated()) {
        active->DoDataExchange(true);
    }
    if (!NBConfigDiffers(m_snapshot,
                         [&](CNBReqBuffer& b) { MachineOptionsWriteTo(*m_pOptions, b); })) {
        done(kIdCancel);
        return;
    }
    // Yes closes as OK, with the active page already written above. No closes as Cancel, which
    // makes DoModal undo that write from the snapshot. Any other answer keeps the sheet open with
    // the edits in place.
    switch (NBAskSaveConfigChanges()) {
        case kIdYes:
            done(kIdOk);
            break;
        case kIdNo:
            done(kIdCancel);
            break;
        default:
            break;
    }
}
