/*
 * Runs two tabs of a report's settings: the choice of its style sheet and the formatting of its
 * sections and columns. Both build their controls on first use, show the report's values, and
 * write the boxes back in CollectReport. The style sheet tab keeps its choice in m_styleSheet,
 * which the drop-down and the Browse button set. The formatting tab edits one format at a time
 * through m_pShownFormat, so the boxes have to be collected before another format is shown. A
 * hidden formatting page is only marked stale and is filled when it is entered.
 */
#include "client/reports/report_options_tabs.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "client/reports/report_missing_stylesheet_dlg.h"
#include "client/reports/report_page_controls.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/db_doc.h"
#include "client/shell/report_style_sheet_fit.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/message_box.h"
#include "client/windows/items/item_tab_ctrl.h"
#include "model/fields/hv_lookup.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/report_column_format.h"

namespace nb_report_options_tabs {

// IsAcceptedNumber tests against this pair and Validate puts the same pair into its message, so
// the text follows the limits.
constexpr int32_t kSmallestFontSize = 4;
constexpr int32_t kLargestFontSize = 96;

// Answers 0 for a kind without a list, which FillStyleSheets takes as the sign to offer only the
// choice at run time.
int32_t StyleSheetCodeOfKind(int16_t kind) {
    switch (kind) {
        case kReportKindDetail:
            return kStyleSheetCodeDetail;
        case kReportKindDistrib:
            return kStyleSheetCodeDistrib;
        case kReportKindList:
            return kStyleSheetCodeList;
        case kReportKindTrend:
            return kStyleSheetCodeTrend;
        default:
            return 0;
    }
}

// The change flag that names the kind's list of sheets.
int32_t StyleSheetChangeOfKind(int16_t kind) {
    switch (kind) {
        case kReportKindDetail:
            return 0x100000;
        case kReportKindTrend:
            return 0x200000;
        case kReportKindDistrib:
            return 0x400000;
        case kReportKindList:
            return 0x800000;
        default:
            // No bit set, so the mask test in OnLookupsChanged fails for an unknown kind and the
            // list is not refilled.
            return 0;
    }
}

// Popup boxes are read by the id of the selected entry, ColorPopup boxes by their text, and Pixels
// boxes are number edits with a unit label behind them.
enum class RowKind { Popup, ColorPopup, Pixels };

// One table of rows serves both AddFormattingRows and EnableRows, so a row added to it is laid out
// and enabled without further code. Showing, collecting and checking its value are written out
// separately in the tab. A unitId of 0 means the row has no unit label.
struct FormattingRow {
    int32_t labelId;
    const char* label;
    int32_t id;
    RowKind kind;
    int32_t unitId;  // the "pixels" after a box
};

// Nine rows from y 15 in steps of 15 put the last box at 135 to 147, just inside the group that
// ends at 150. Another row needs a taller group and moves the table settings down.
constexpr FormattingRow kFieldRows[] = {
    {kIdReportFontLabel, "Font:", kIdReportFont, RowKind::Popup, 0},
    {kIdReportSizeLabel, "Size:", kIdReportSize, RowKind::Pixels, kIdReportSizeUnit},
    {kIdReportWeightLabel, "Weight:", kIdReportWeight, RowKind::Popup, 0},
    {kIdReportColorLabel, "Color:", kIdReportColor, RowKind::ColorPopup, 0},
    {kIdReportBackgroundLabel, "Background Color:", kIdReportBackground, RowKind::ColorPopup, 0},
    {kIdReportHAlignLabel, "Horiz Alignment:", kIdReportHAlign, RowKind::Popup, 0},
    {kIdReportVAlignLabel, "Vert Alignment:", kIdReportVAlign, RowKind::Popup, 0},
    {kIdReportHeightLabel, "Height:", kIdReportHeight, RowKind::Pixels, kIdReportHeightUnit},
    {kIdReportWidthLabel, "Width:", kIdReportWidth, RowKind::Pixels, kIdReportWidthUnit},
};
// Four rows from y 167 end with a box at 212 to 224; the group ends at 227 and the page at 230.
constexpr FormattingRow kTableRows[] = {
    {kIdReportBorderLabel, "Border Size:", kIdReportBorder, RowKind::Pixels, kIdReportBorderUnit},
    {kIdReportTableBackgroundLabel, "Background Color:", kIdReportTableBackground,
     RowKind::ColorPopup, 0},
    {kIdReportPaddingLabel, "Cell Padding:", kIdReportPadding, RowKind::Pixels,
     kIdReportPaddingUnit},
    {kIdReportSpacingLabel, "Cell Spacing:", kIdReportSpacing, RowKind::Pixels,
     kIdReportSpacingUnit},
};

// One row every 15 units from y down; answers the y after the last.
template <size_t N>
int AddFormattingRows(QWidget& page, const CNBDialogUnits& units, const FormattingRow (&rows)[N],
                      int y) {
    constexpr int kLabelX = 140;
    constexpr int kBoxX = 204;
    for (const FormattingRow& row : rows) {
        // The label sits 2 units lower than its box, so the 8 unit text is centered on the 12 unit
        // edit.
        NBAddReportLabel(page, units, row.labelId, row.label, QRect(kLabelX, y + 2, 62, 8));
        if (row.kind == RowKind::Pixels) {
            NBAddReportEdit(page, units, row.id, QRect(kBoxX, y, 46, 12));
            NBAddReportLabel(page, units, row.unitId, "pixels", QRect(kBoxX + 50, y + 2, 30, 8));
        } else {
            NBAddReportDropdown(page, units, row.id, QRect(kBoxX, y, 84, 96),
                                row.kind == RowKind::ColorPopup);
        }
        y += 15;
    }
    return y;
}

void BuildFormattingPage(QWidget& page) {
    const CNBDialogUnits units(page.font());
    NBAddReportListBox(page, units, kIdReportFormatList, QRect(7, 7, 120, 212));
    NBAddReportGroup(page, units, kIdReportFieldSettings, "Field Settings",
                     QRect(134, 3, 160, 147));
    AddFormattingRows(page, units, kFieldRows, 15);
    NBAddReportGroup(page, units, kIdReportTableSettings, "Table Settings",
                     QRect(134, 155, 160, 72));
    AddFormattingRows(page, units, kTableRows, 167);
}

// A group and every control of its rows, labels included.
template <size_t N>
void EnableRows(const CNBControlIndex& controls, int32_t groupId, const FormattingRow (&rows)[N],
                bool enabled) {
    // Skips the 0 of rows without a unit label, and ids the page does not hold.
    auto enable = [&](int32_t id) {
        if (QWidget* control = id != 0 ? controls.Find(id) : nullptr) {
            control->setEnabled(enabled);
        }
    };
    enable(groupId);
    for (const FormattingRow& row : rows) {
        enable(row.labelId);
        enable(row.id);
        enable(row.unitId);
    }
}

// Works for both kinds of box, so Validate and the collecting code read the same text. A null
// control fails both casts and gives an empty string.
CNBString TextOf(const QWidget* control) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
        return NBFromQString(edit->text());
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(control)) {
        return NBFromQString(combo->currentText());
    }
    return {};
}

void SetNumberText(QWidget* control, int32_t value) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        CNBString text;
        CReportColumnFormat::GetImportText(value, text);
        edit->setText(NBToQString(text));
    }
}

void SetColorText(QWidget* control, int32_t value) {
    auto* combo = qobject_cast<CNBDropdownDataMenu*>(control);
    if (combo == nullptr) {
        return;
    }
    CNBString text;
    CReportColumnFormat::GetColorEntryText(value, text);
    // A color that is an entry is selected as one; any other color clears the selection and is
    // written into the edit as text. The text goes in after the index, because changing the index
    // rewrites the edit.
    const int index = combo->findText(NBToQString(text), Qt::MatchExactly);
    combo->setCurrentIndex(index);
    if (index < 0) {
        combo->setEditText(NBToQString(text));
    }
}

void SelectIdOf(QWidget* control, int32_t id) {
    if (auto* combo = qobject_cast<CNBDropdownDataMenu*>(control)) {
        combo->SelectId(id);
    }
}

int32_t SelectedIdOf(const QWidget* control) {
    const auto* combo = qobject_cast<const QComboBox*>(control);
    // A missing box answers unset rather than some entry's id.
    return combo != nullptr ? CNBDropdownDataMenu::GetSelectedId(combo) : kReportFormatUnset;
}

enum class NumberRule { FontSize, Positive, NonNegative };

// Unset, or within the rule and the 16 bits the members hold (a larger
// value would wrap when stored).
bool IsAcceptedNumber(int64_t value, NumberRule rule) {
    // Unset comes first, as it passes whatever the rule. Otherwise a font size of 3 is refused and
    // 4 is accepted, a height of 0 is refused while a border of 0 is fine, and 32768 is refused
    // where INT16_MAX, 32767, still passes.
    if (value == kReportFormatUnset) {
        return true;
    }
    switch (rule) {
        case NumberRule::FontSize:
            return value >= kSmallestFontSize && value <= kLargestFontSize;
        case NumberRule::Positive:
            return value >= 1 && value <= INT16_MAX;
        case NumberRule::NonNegative:
            return value >= 0 && value <= INT16_MAX;
    }
    return false;
}

// What the box holds when the rule accepts it; otherwise the member stays,
// so that a collect before the check never narrows a refused value.
int16_t NumberOf(const QWidget* control, NumberRule rule, int16_t kept) {
    // Read as 64 bits and narrowed only after the rule has accepted it. With a size of 12 stored
    // and 200 in the box, the answer is 12.
    const int64_t value = CReportColumnFormat::ReadNumberText(TextOf(control));
    return IsAcceptedNumber(value, rule) ? static_cast<int16_t>(value) : kept;
}

int32_t ColorOf(const QWidget* control, int32_t kept) {
    // Starts from the kept color, so a text from which ReadColorText stores nothing leaves the
    // color unchanged. The result is ignored here because Validate is the one that reports a bad
    // color.
    int32_t value = kept;
    CReportColumnFormat::ReadColorText(TextOf(control), value);
    return value;
}

}  // namespace nb_report_options_tabs

using namespace nb_report_options_tabs;

// ---------------------------------------------------------------- style sheet

void NBBuildReportStyleSheetControls(QWidget& page, int x, int y) {
    // x and y are the corner of the row in dialog units, so each page that has a style sheet row
    // can place it where it likes.
    const CNBDialogUnits units(page.font());
    NBAddReportLabel(page, units, kIdReportStyleSheetLabel, "Stylesheet:", QRect(x, y + 2, 40, 8));
    NBAddReportDropdown(page, units, kIdReportStyleSheet, QRect(x + 42, y, 150, 96), true);
    NBAddReportButton(page, units, kIdReportStyleSheetBrowse, "Browse...",
                      QRect(x + 198, y - 1, 50, 14));
}

CReport_OptionsTab::CReport_OptionsTab(int32_t templateId) : CReportTab(templateId) {}

CReport_OptionsTab::~CReport_OptionsTab() = default;

void CReport_OptionsTab::LoadControls() {
    // The other methods call this first, so it has to be cheap and safe to repeat. The flag is set
    // only once the drop-down has been found, and it keeps the signals from being connected twice.
    if (m_bBound) {
        return;
    }
    CNBTabCtrl::CreatePage(*this, GetTemplateId());
    m_pStyleSheet = qobject_cast<CNBDropdownDataMenu*>(NBFindControl(this, kIdReportStyleSheet));
    m_pBrowse = qobject_cast<QPushButton*>(NBFindControl(this, kIdReportStyleSheetBrowse));
    if (m_pStyleSheet == nullptr) {
        return;
    }
    m_bBound = true;
    connect(m_pStyleSheet, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { OnStyleSheetChosen(index); });
    // Only entries of the list or a browsed file can be chosen.
    if (QLineEdit* edit = m_pStyleSheet->lineEdit()) {
        // Typing is undone at once from m_styleSheet. setEditText does not send textEdited, so
        // this does not loop.
        connect(edit, &QLineEdit::textEdited, this, [this] { ShowChosenStyleSheet(); });
        // The edit inside the combo box receives the keys while it has the focus, so the filter is
        // needed on both objects.
        edit->installEventFilter(this);
    }
    m_pStyleSheet->installEventFilter(this);
    if (m_pBrowse != nullptr) {
        connect(m_pBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    }
}

bool CReport_OptionsTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && m_pStyleSheet != nullptr &&
        (watched == m_pStyleSheet || watched == m_pStyleSheet->lineEdit())) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // A plain Down in a combo box would step to the next entry and choose it. Opening the list
        // and answering true stops that; Down with a modifier goes on to the usual handling.
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
            m_pStyleSheet->showPopup();
            return true;
        }
    }
    return CReportTab::eventFilter(watched, event);
}

int16_t CReport_OptionsTab::GetReportKind() const {
    // The view's kind wins over the edited report's, unless it is 0. With neither a view kind nor
    // a report the answer is 0, which stands for no kind in the switches above.
    if (const CReportViewBase* view = GetReportView(); view != nullptr && view->GetKind() != 0) {
        return view->GetKind();
    }
    const CReport* report = GetEditedReport();
    return report != nullptr ? report->GetReportKind() : 0;
}

int32_t CReport_OptionsTab::GetSubjectOfView() const {
    const CReportViewBase* view = GetReportView();
    return view != nullptr ? view->GetCurrentSubject() : 0;
}

const CStyleSheetList* CReport_OptionsTab::SheetsOfKind() const {
    const CNBLookup* lookup = GetLookup();
    return lookup != nullptr
               ? dynamic_cast<const CStyleSheetList*>(lookup->GetStyleSheetList(GetReportKind()))
               : nullptr;
}

void CReport_OptionsTab::FillStyleSheets() {
    LoadControls();
    m_styleSheetData.RemoveAll();
    const int16_t kind = GetReportKind();
    const CNBLookup* lookup = GetLookup();
    const int32_t code = StyleSheetCodeOfKind(kind);
    if (lookup != nullptr && code != 0) {
        lookup->FillItemDropdown(code, m_styleSheetData, -2, true, false, -1);
    } else {
        // Without a lookup or a known kind the list still gets this one entry, so
        // ShowChosenStyleSheet has a row 0 to select for an empty choice.
        m_styleSheetData.InsertItem(-1, 0, kReportChooseAtRunTime);
    }
    if (kind == kReportKindDetail) {
        const CStyleSheetList* sheets = SheetsOfKind();
        const int32_t subject = GetSubjectOfView();
        // Goes backwards because RemoveItem moves the later entries down. If entries 2 and 3 have
        // to go, 3 is removed first and 2 is still in its place; going forwards, the old 3 would
        // become 2 and be skipped.
        for (int32_t i = m_styleSheetData.GetCount(); i >= 1; --i) {
            const int32_t id = m_styleSheetData.GetItemId(i);
            const CStyleSheet* sheet =
                sheets != nullptr && id > 0 ? sheets->FindByPosition(id) : nullptr;
            // Positive ids are sheets, looked up by position; the entries with other ids stay for
            // every subject. A sheet that cannot be found is removed along with those for other
            // records.
            if (id > 0 && (sheet == nullptr || sheet->GetDataProvider() != subject)) {
                m_styleSheetData.RemoveItem(i);
            }
        }
    }
    if (m_pStyleSheet != nullptr) {
        m_pStyleSheet->setEditText(QString());
        m_pStyleSheet->LoadDropdownData(&m_styleSheetData);
    }
}

void CReport_OptionsTab::ShowChosenStyleSheet() {
    LoadControls();
    if (m_pStyleSheet == nullptr) {
        return;
    }
    const QString name = NBToQString(m_styleSheet.GetStyleName());
    // A browsed file is no entry of the list, so its path is shown as text with nothing selected.
    // The index is cleared first, as changing it would overwrite the text.
    if (m_styleSheet.GetScope() == kStyleScopeWithData) {
        m_pStyleSheet->setCurrentIndex(-1);
        m_pStyleSheet->setEditText(name);
        return;
    }
    if (m_styleSheet.GetStyleName().IsEmpty()) {
        // An empty name means the sheet is chosen when the report runs, which is the first entry.
        m_pStyleSheet->setCurrentIndex(m_pStyleSheet->count() > 0 ? 0 : -1);
        return;
    }
    const int index = m_pStyleSheet->findText(name, Qt::MatchStartsWith | Qt::MatchCaseSensitive);
    m_pStyleSheet->setCurrentIndex(index);
    if (index < 0) {
        // A sheet the list no longer holds still names itself.
        m_pStyleSheet->setEditText(name);
    }
}

void CReport_OptionsTab::OnStyleSheetChosen(int index) {
    if (m_pStyleSheet == nullptr || index < 0) {
        return;
    }
    const int32_t id = CNBDropdownDataMenu::GetSelectedId(m_pStyleSheet);
    const CStyleSheetList* sheets = SheetsOfKind();
    const CStyleSheet* sheet =
        id > 0 && sheets != nullptr
            ? sheets->FindByName(NBFromQString(m_pStyleSheet->itemText(index)).GetText())
            : nullptr;
    // Holds a copy, so a later change of the lookup's lists does not reach the choice. Entries
    // that are not sheets have no positive id and lead to an empty sheet.
    m_styleSheet = sheet != nullptr ? *sheet : CStyleSheet();
}

void CReport_OptionsTab::OnBrowse() {
    LoadControls();
    QString path;
    if (!NBBrowseLocalStyleSheet(this, m_styleSheet, path)) {
        return;
    }
    if (m_pStyleSheet != nullptr) {
        m_pStyleSheet->setCurrentIndex(-1);
        m_pStyleSheet->setEditText(path);
    }
    CNBString refusal;
    // The file is checked against the report after it is already shown. When it does not fit, the
    // tab goes back to the choice at run time, not to the sheet that was chosen before, because
    // Browse has replaced that one.
    if (NBStyleSheetMisfitText(GetDocument(), m_styleSheet, GetReportKind() == kReportKindDetail,
                               GetSubjectOfView(), refusal)) {
        // The message box runs its own event loop, and the tab may be destroyed before it returns.
        // No member may be touched until the pointer has been tested.
        QPointer<CReport_OptionsTab> alive(this);
        NBMessageBox(refusal, kMbOk | kMbIconExclamation);
        if (alive.isNull()) {
            return;
        }
        m_styleSheet = CStyleSheet();
        ShowChosenStyleSheet();
    }
}

void CReport_OptionsTab::ClearControls() {
    LoadControls();
    m_styleSheet = CStyleSheet();
    if (m_pStyleSheet != nullptr) {
        m_pStyleSheet->setCurrentIndex(m_pStyleSheet->count() > 0 ? 0 : -1);
    }
}

void CReport_OptionsTab::ShowReport(CReport* report) {
    // The entries have to be there before ShowChosenStyleSheet looks for the report's sheet among
    // them.
    FillStyleSheets();
    if (report == nullptr || report->GetStyleSheet().GetStyleName().IsEmpty()) {
        m_styleSheet = CStyleSheet();
    } else {
        m_styleSheet = report->GetStyleSheet();
    }
    ShowChosenStyleSheet();
}

void CReport_OptionsTab::DropSheetOfOtherRecords() {
    // An empty choice fits any subject and stays. Both callers come here only for detail reports.
    // A browsed file is dropped as well if the records read from it differ from the new subject.
    if (!m_styleSheet.GetStyleName().IsEmpty() &&
        m_styleSheet.GetDataProvider() != GetSubjectOfView()) {
        m_styleSheet = CStyleSheet();
    }
}

void CReport_OptionsTab::OnReportOnChanged(int32_t value) {
    (void)value;
    if (GetReportKind() != kReportKindDetail) {
        return;
    }
    // The order matters: the list is refilled for the new subject, then a sheet for the old
    // records is dropped, and only then is the result shown. Showing it earlier would leave the
    // dropped name in the edit.
    FillStyleSheets();
    DropSheetOfOtherRecords();
    ShowChosenStyleSheet();
}

void CReport_OptionsTab::OnLookupsChanged(int32_t change, CReport* report) {
    (void)report;
    const int16_t kind = GetReportKind();
    // Refills only if the change names this kind's own list: for a detail report 0x100000 does,
    // 0x200000 does not.
    if ((change & StyleSheetChangeOfKind(kind)) != 0) {
        FillStyleSheets();
        if (kind == kReportKindDetail) {
            DropSheetOfOtherRecords();
        }
    }
    ShowChosenStyleSheet();
}

void CReport_OptionsTab::EnableControls() {
    LoadControls();
    const bool editable = !IsReadOnly();
    if (m_pStyleSheet != nullptr) {
        m_pStyleSheet->setEnabled(editable);
    }
    if (m_pBrowse != nullptr) {
        m_pBrowse->setEnabled(editable);
    }
}

int32_t CReport_OptionsTab::CollectReport(CReport* report) {
    if (report != nullptr) {
        // Copied even when empty, so that going back to the choice at run time clears the sheet
        // the report had.
        report->GetStyleSheet().CopyFrom(m_styleSheet);
    }
    return 0;
}

// ---------------------------------------------------------------- formatting

void NBRegisterReportFormattingTemplate() {
    NBRegisterTemplate(kReportFormattingTemplate, {"", QSize(300, 230), BuildFormattingPage});
}

CReport_ColumnFormattingTab::CReport_ColumnFormattingTab()
    : CReportTab(kReportFormattingTemplate) {}

CReport_ColumnFormattingTab::~CReport_ColumnFormattingTab() = default;

void CReport_ColumnFormattingTab::LoadControls() {
    if (m_bBound) {
        return;
    }
    CNBTabCtrl::CreatePage(*this, kReportFormattingTemplate);
    // The index is made after CreatePage, when there are controls for it to find.
    m_controls.emplace(this);
    m_pFormats = qobject_cast<QListWidget*>(m_controls->Find(kIdReportFormatList));
    if (m_pFormats == nullptr) {
        return;
    }
    m_bBound = true;
    connect(m_pFormats, &QListWidget::currentRowChanged, this, [this] {
        // Code that clears the list or moves its selection sets m_bSelecting first. Without the
        // guard those changes would count as a person's click and would check and collect the
        // boxes halfway through a refill.
        if (!m_bSelecting) {
            OnFormatRowChanged();
        }
    });
}

QWidget* CReport_ColumnFormattingTab::Control(int32_t id) const {
    // Null until LoadControls has made the index; the helpers that read and write boxes accept a
    // null control.
    return m_controls.has_value() ? m_controls->Find(id) : nullptr;
}

CReportColumnFormatList* CReport_ColumnFormattingTab::GetFormats() const {
    const CReportViewBase* view = GetReportView();
    return view != nullptr ? view->GetColumnFormatList() : nullptr;
}

void CReport_ColumnFormattingTab::InitControls() {
    LoadControls();
    // The fill functions share one signature, so a single loader serves them all. The three color
    // boxes get the same entries.
    auto load = [this](int32_t id, void (*fill)(CNBDropdownData&, int32_t)) {
        if (auto* combo = qobject_cast<CNBDropdownDataMenu*>(Control(id))) {
            CNBDropdownData data;
            fill(data, kLookupNoSelection);
            combo->LoadDropdownData(&data);
        }
    };
    load(kIdReportFont, CHVLookup::FillFontFamilyDropdown);
    load(kIdReportWeight, CHVLookup::FillFontWeightDropdown);
    load(kIdReportColor, CHVLookup::FillStyleColorDropdown);
    load(kIdReportBackground, CHVLookup::FillStyleColorDropdown);
    load(kIdReportTableBackground, CHVLookup::FillStyleColorDropdown);
    load(kIdReportHAlign, CHVLookup::FillAlignmentDropdown);
    load(kIdReportVAlign, CHVLookup::FillVerticalAlignmentDropdown);
}

void CReport_ColumnFormattingTab::FillFormatList() {
    LoadControls();
    if (m_pFormats == nullptr) {
        return;
    }
    m_bSelecting = true;
    m_pFormats->clear();
    m_bSelecting = false;
    // The rows are gone and the formats may have been replaced, so the pointer is dropped before
    // anything could collect into it.
    m_pShownFormat = nullptr;
    const CReportColumnFormatList* formats = GetFormats();
    if (formats == nullptr) {
        return;
    }
    const CNBLookup* lookup = GetLookup();
    const int32_t subject = GetReportView() != nullptr ? GetReportView()->GetCurrentSubject() : 0;
    const int32_t kind = NBItemKindOfReportContents(subject);
    auto addRow = [this](const CNBString& text, int32_t key) {
        auto* item = new QListWidgetItem(NBToQString(text));
        item->setData(Qt::UserRole, key);
        m_bSelecting = true;
        m_pFormats->addItem(item);
        m_bSelecting = false;
    };
    // Groups columns under their sections with a second pass over the same list. For formats
    // stored as header, column A of the detail section, detail, the rows become header, detail, A.
    // Types -1 and 0 get no section row.
    for (ArrayIndexT i = 1; i <= formats->GetCount(); ++i) {
        const CReportColumnFormat* section = formats->GetFormatAt(i);
        if (section == nullptr || section->GetFormatType() == -1 || section->GetFormatType() == 0) {
            continue;
        }
        CNBString name(CReportColumnFormat::GetSectionName(section->GetFormatType()));
        addRow(name, section->GetFormatKey());
        for (ArrayIndexT j = 1; j <= formats->GetCount(); ++j) {
            const CReportColumnFormat* column = formats->GetFormatAt(j);
            // Deleted columns are still in the list, so they have to be left out here.
            if (column == nullptr || !column->IsColumnFormat() || column->IsDeleted() ||
                column->GetParentType() != section->GetFormatType()) {
                continue;
            }
            CNBString field;
            if (lookup != nullptr) {
                lookup->GetFieldName(kind, column->GetFieldID(), field, false);
            }
            // The tab sets a column off from the section row above it.
            CNBString text("\t");
            text += field;
            addRow(text, column->GetFormatKey());
        }
    }
}

void CReport_ColumnFormattingTab::SelectRowOfKey(int32_t key) {
    if (m_pFormats == nullptr) {
        return;
    }
    // A key that is no longer in the list leaves the selection alone, and FillAndShowRow then
    // falls back to the first row.
    for (int row = 0; row < m_pFormats->count(); ++row) {
        if (m_pFormats->item(row)->data(Qt::UserRole).toInt() == key) {
            m_bSelecting = true;
            m_pFormats->setCurrentRow(row);
            m_bSelecting = false;
            return;
        }
    }
}

void CReport_ColumnFormattingTab::ShowSelectedFormat() {
    LoadControls();
    const CReportColumnFormatList* formats = GetFormats();
    const QListWidgetItem* item = m_pFormats != nullptr ? m_pFormats->currentItem() : nullptr;
    // Looked up by the row's key, so rows hold no pointers to formats. With no format the boxes
    // keep their old contents, which does no harm: collecting skips a null format and
    // EnableControls turns the boxes off.
    m_pShownFormat = formats != nullptr && item != nullptr
                         ? formats->FindFormat(item->data(Qt::UserRole).toInt())
                         : nullptr;
    const CReportColumnFormat* format = m_pShownFormat;
    if (format == nullptr) {
        return;
    }
    SelectIdOf(Control(kIdReportFont), format->GetFontFamily());
    SelectIdOf(Control(kIdReportWeight), format->GetFontWeight());
    SelectIdOf(Control(kIdReportHAlign), format->GetHAlign());
    SelectIdOf(Control(kIdReportVAlign), format->GetVAlign());
    SetNumberText(Control(kIdReportSize), format->GetFontSize());
    SetColorText(Control(kIdReportColor), format->GetFontColor());
    SetColorText(Control(kIdReportBackground), format->GetBackgroundColor());
    SetNumberText(Control(kIdReportHeight), format->GetHeight());
    SetNumberText(Control(kIdReportWidth), format->GetWidth());
    SetNumberText(Control(kIdReportBorder), format->GetBorderSize());
    SetColorText(Control(kIdReportTableBackground), format->GetTableBackgroundColor());
    SetNumberText(Control(kIdReportPadding), format->GetPadding());
    SetNumberText(Control(kIdReportSpacing), format->GetSpacing());
}

void CReport_ColumnFormattingTab::CollectSelectedFormat() {
    // Writes to the format whose values are in the boxes, not to the list's current row, which has
    // already moved on when a row change arrives.
    CReportColumnFormat* format = m_pShownFormat;
    if (format == nullptr) {
        return;
    }
    format->SetFontFamily(static_cast<int16_t>(SelectedIdOf(Control(kIdReportFont))));
    // A number that breaks its rule keeps the stored one, so collecting without a check before it
    // changes only what is acceptable.
    format->SetFontSize(
        NumberOf(Control(kIdReportSize), NumberRule::FontSize, format->GetFontSize()));
    format->SetFontWeight(static_cast<int16_t>(SelectedIdOf(Control(kIdReportWeight))));
    format->SetFontColor(ColorOf(Control(kIdReportColor), format->GetFontColor()));
    format->SetBackgroundColor(ColorOf(Control(kIdReportBackground), format->GetBackgroundColor()));
    format->SetHAlign(static_cast<int16_t>(SelectedIdOf(Control(kIdReportHAlign))));
    format->SetVAlign(static_cast<int16_t>(SelectedIdOf(Control(kIdReportVAlign))));
    format->SetHeight(
        NumberOf(Control(kIdReportHeight), NumberRule::Positive, format->GetHeight()));
    format->SetWidth(NumberOf(Control(kIdReportWidth), NumberRule::Positive, format->GetWidth()));
    format->SetBorderSize(
        NumberOf(Control(kIdReportBorder), NumberRule::NonNegative, format->GetBorderSize()));
    format->SetTableBackgroundColor(
        ColorOf(Control(kIdReportTableBackground), format->GetTableBackgroundColor()));
    format->SetPadding(
        NumberOf(Control(kIdReportPadding), NumberRule::NonNegative, format->GetPadding()));
    format->SetSpacing(
        NumberOf(Control(kIdReportSpacing), NumberRule::NonNegative, format->GetSpacing()));
}

void CReport_ColumnFormattingTab::ShowReport(CReport* report) {
    (void)report;
    // Hidden behind another page, it fills with the report's first row
    // when entered: a list report's hundreds of columns cost the opening
    // nothing.
    const CReportViewBase* view = GetReportView();
    // A view without a current page is still opening, so the page is filled at once. The shown
    // format belonged to the previous report and is forgotten, which keeps a collect on the hidden
    // page from writing to it.
    if (view != nullptr && view->GetCurrentPage() != nullptr && view->GetCurrentPage() != this) {
        m_pShownFormat = nullptr;
        m_bStale = true;
        m_bShowFirstRow = true;
        return;
    }
    FillAndShowRow(std::nullopt);
}

void CReport_ColumnFormattingTab::FillAndShowRow(std::optional<int32_t> key) {
    m_bStale = false;
    m_bShowFirstRow = false;
    // Order is fixed: filling clears the selection, the key or else row 0 sets it again, and the
    // boxes and their enabling then follow from the selected format. The selection is set under
    // the guard, so nothing is collected on the way.
    FillFormatList();
    if (key.has_value()) {
        SelectRowOfKey(*key);
    }
    if (m_pFormats != nullptr && m_pFormats->currentItem() == nullptr && m_pFormats->count() > 0) {
        m_bSelecting = true;
        m_pFormats->setCurrentRow(0);
        m_bSelecting = false;
    }
    ShowSelectedFormat();
    EnableControls();
}

void CReport_ColumnFormattingTab::OnReportOnChanged(int32_t value) {
    (void)value;
    // The row's key, not the shown format: a change of subject has deleted
    // the formats, so nothing is collected here (OnLeavePage did). Each Add
    // or Remove on "Report On" changes the formats; a hidden page refills
    // once, when it is entered.
    const CReportViewBase* view = GetReportView();
    if (view != nullptr && view->GetCurrentPage() != this) {
        // Dropped without collecting, and the old rows stay until the page is entered, so that
        // CurrentRowKey can still tell which row to return to. m_bShowFirstRow is left alone, so a
        // first row still owed to a new report is not lost.
        m_pShownFormat = nullptr;
        m_bStale = true;
        return;
    }
    // The key is read as the argument, before FillAndShowRow clears the rows.
    FillAndShowRow(CurrentRowKey());
}

void CReport_ColumnFormattingTab::OnEnterPage() {
    if (m_bStale) {
        // The rows left are another report's after a deferred show.
        FillAndShowRow(m_bShowFirstRow ? std::nullopt : CurrentRowKey());
    }
}

std::optional<int32_t> CReport_ColumnFormattingTab::CurrentRowKey() const {
    const QListWidgetItem* item = m_pFormats != nullptr ? m_pFormats->currentItem() : nullptr;
    return item != nullptr ? std::optional<int32_t>(item->data(Qt::UserRole).toInt())
                           : std::nullopt;
}

void CReport_ColumnFormattingTab::OnLeavePage() {
    // Saves the boxes while the shown format still exists; a change made on another page may
    // delete it.
    CollectSelectedFormat();
}

int32_t CReport_ColumnFormattingTab::CollectReport(CReport* report) {
    (void)report;
    CollectSelectedFormat();
    return 0;
}

void CReport_ColumnFormattingTab::OnFormatRowChanged() {
    // The list has already moved to the new row, but the boxes still hold the old format. If one
    // of them is refused the selection goes back, so the row and the boxes agree again.
    if (m_pShownFormat != nullptr && !Validate()) {
        // Back to the row of the format still shown.
        SelectRowOfKey(m_pShownFormat->GetFormatKey());
        return;
    }
    // Collect before show: the next call overwrites the boxes with the new format's values and
    // moves m_pShownFormat on.
    CollectSelectedFormat();
    ShowSelectedFormat();
    EnableControls();
}

void CReport_ColumnFormattingTab::EnableControls() {
    LoadControls();
    const bool editable = !IsReadOnly();
    const int16_t type = m_pShownFormat != nullptr ? m_pShownFormat->GetFormatType() : -1;
    // Header and footer have both groups, the detail table only the table settings, and any other
    // format only the field settings. Without a shown format, or when read only, both are off.
    const bool fieldSettings =
        editable && m_pShownFormat != nullptr && type != kReportSectionDetailTable;
    const bool tableSettings = editable && m_pShownFormat != nullptr &&
                               (type == kReportSectionHeader || type == kReportSectionDetailTable ||
                                type == kReportSectionFooter);
    if (!m_controls.has_value()) {
        return;
    }
    EnableRows(*m_controls, kIdReportFieldSettings, kFieldRows, fieldSettings);
    EnableRows(*m_controls, kIdReportTableSettings, kTableRows, tableSettings);
}

bool CReport_ColumnFormattingTab::Refuse(QWidget* box, const CNBString& text) {
    // The tab is brought to the front first, since the check may run while another page is showing
    // and the box could not take the focus there.
    SelectSelf();
    // The box may be destroyed while the message is open, hence the guarded pointer. The fixed
    // answer of false lets Validate return this call directly.
    QPointer<QWidget> focus(box);
    NBMessageBox(text, kMbOk | kMbIconExclamation);
    if (focus != nullptr) {
        focus->setFocus(Qt::OtherFocusReason);
    }
    return false;
}

bool CReport_ColumnFormattingTab::Validate() {
    LoadControls();
    // With no format in the boxes there is nothing that could be refused.
    if (m_pShownFormat == nullptr) {
        return true;
    }
    struct Check {
        int32_t id;
        bool color;
        NumberRule rule;
    };
    // Checked in this order, and the first refusal ends the check, so a person sees one message at
    // a time. Font, weight and alignments are missing because they are read by entry id, not by
    // text. For a color the rule is not looked at.
    static constexpr Check kChecks[] = {
        {kIdReportSize, false, NumberRule::FontSize},
        {kIdReportColor, true, NumberRule::NonNegative},
        {kIdReportBackground, true, NumberRule::NonNegative},
        {kIdReportHeight, false, NumberRule::Positive},
        {kIdReportWidth, false, NumberRule::Positive},
        {kIdReportBorder, false, NumberRule::NonNegative},
        {kIdReportTableBackground, true, NumberRule::NonNegative},
        {kIdReportPadding, false, NumberRule::NonNegative},
        {kIdReportSpacing, false, NumberRule::NonNegative},
    };
    for (const Check& check : kChecks) {
        QWidget* box = Control(check.id);
        const CNBString text = TextOf(box);
        CNBString refusal;
        if (check.color) {
            int32_t value = 0;
            if (CReportColumnFormat::ReadColorText(text, value)) {
                continue;
            }
            refusal = kReportColorRefused;
            // The typed text is put in by replacement and not as a format, so percent signs in it
            // are shown as they are.
            refusal.Replace("%s", text.GetText());
            return Refuse(box, refusal);
        }
        if (IsAcceptedNumber(CReportColumnFormat::ReadNumberText(text), check.rule)) {
            continue;
        }
        if (check.rule == NumberRule::FontSize) {
            refusal.Format(96, kReportFontSizeRefused, kSmallestFontSize, kLargestFontSize);
        } else {
            refusal = kReportValueRefused;
            refusal.Replace("%s", text.GetText());
        }
        return Refuse(box, refusal);
    }
    return true;
}
