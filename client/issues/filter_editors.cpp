/*
 * Panels for editing one condition of an issue filter: number, decimal, text, version, item,
 * yes/no and date editors, each headed by an include and an exclude radio. ShowRestriction loads a
 * panel from a restriction, going through ShowValues and ending in SetReadOnly. On the way back,
 * BuildRestriction of an issue editor has MakeAndFill create a new restriction and copy the
 * controls into it, which yields a code. Finish then either reports that code and returns null, or
 * sets the negate flag and hands the restriction to the caller. CFilterSubView holds what the
 * panels share: the radios, the document and the dialog mode.
 */
#include "client/issues/filter_editors.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dates/date_time_ctrl.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/checkable_item_list.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box.h"
#include "common/compare.h"
#include "common/dropdown_data.h"
#include "model/filters/defect_filter.h"
#include "model/lookup/nb_lookup.h"

namespace {

// The dialog mode IsViewMode compares with; ShowRestriction leaves the editor editable in any
// other mode.
constexpr int16_t kViewMode = 2;
// Every editor's template is this wide, in dialog units.
constexpr int32_t kEditorWidth = 226;

// A radio, label or button caption shown as text: "&" is no mnemonic.
QString CaptionText(const CNBString& text) {
    // Qt draws a doubled ampersand as a single one, so "R&D" is stored as "R&&D" and shown as
    // "R&D".
    return NBToQString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Creates a control as a child of the parent, which then owns it, so the views keep plain pointers
// and delete nothing. The rectangle is in dialog units and is converted here, which lets the
// layout follow the font the units were built from.
template <class T>
T* AddControl(QWidget* parent, int32_t id, const CNBDialogUnits& units, const QRect& rect) {
    auto* control = new T(parent);
    NBSetControlId(control, id);
    control->setGeometry(units.ToPixels(rect));
    return control;
}

QLabel* AddLabel(QWidget* parent, const char* text, const CNBDialogUnits& units,
                 const QRect& rect) {
    auto* label = AddControl<QLabel>(parent, -1, units, rect);
    label->setText(QString::fromLatin1(text));
    return label;
}

CNBEdit* AddEdit(QWidget* parent, int32_t id, const CNBDialogUnits& units, const QRect& rect,
                 int32_t input) {
    auto* edit = AddControl<CNBEdit>(parent, id, units, rect);
    edit->SetInputFormat(input, false, false);
    return edit;
}

// A checked radio among auto-exclusive ones cannot be cleared directly.
void ClearRadios(std::initializer_list<QRadioButton*> radios) {
    for (QRadioButton* radio : radios) {
        // With exclusivity on, Qt ignores setChecked(false) on the group's checked radio. It is
        // lifted for the one call and restored at once, so the next click is exclusive again.
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        radio->setAutoExclusive(true);
    }
}

// A whole number of 32 bits, all digits; false for anything else.
bool ReadWholeNumber(const CNBString& text, int32_t& value) {
    // Empty text is refused here, so callers for whom an empty box means "no bound" test for that
    // first.
    const char* digits = text.GetText();
    if (*digits == '\0') {
        return false;
    }
    int64_t number = 0;
    for (const char* p = digits; *p; ++p) {
        if (*p < '0' || *p > '9') {
            return false;
        }
        number = number * 10 + (*p - '0');
        // Tested after each digit, so the 64-bit number never gets near overflowing: it is at most
        // 2147483647 before a step. "2147483648" passes nine digits, reaches 2147483648 at the
        // tenth and is refused. The output is written only on success, which lets callers preset
        // it with a default.
        if (number > std::numeric_limits<int32_t>::max()) {
            return false;
        }
    }
    value = static_cast<int32_t>(number);
    return true;
}

// The whole text as a finite number in the C locale.
bool ReadDecimal(const CNBString& text, double& value) {
    bool ok = false;
    // The C locale keeps the dot as decimal point on every machine. The parser also takes words
    // such as "inf" and "nan" as numbers, so the finite test below is needed besides ok.
    const double number = QLocale::c().toDouble(NBToQString(text), &ok);
    if (!ok || !std::isfinite(number)) {
        return false;
    }
    value = number;
    return true;
}

// Gives the names ids by position, starting at 1, and selects the first. The date editor passes
// these ids straight to SetNamedPeriod and SetLastPeriod and selects by the model's numbers, so
// the order of the names is part of the stored meaning. "Last Week to Date" stands seventh and is
// therefore period 7; a name inserted before it would shift it to 8.
void FillChoices(CNBDropdownDataMenu* popup, std::initializer_list<const char*> names) {
    CNBDropdownData data;
    int32_t id = 1;
    for (const char* name : names) {
        data.InsertItem(-1, id++, name);
    }
    popup->LoadDropdownData(&data);
    popup->SelectId(1);
}

}  // namespace

// ---- CFilterSubView --------------------------------------------------------

CFilterSubView::CFilterSubView(QWidget* parent) : QWidget(parent) {}

CFilterSubView::~CFilterSubView() = default;

// The base has no kind of restriction to make; the issue editors at the end supply the real
// versions.
std::unique_ptr<CFieldRestriction> CFilterSubView::BuildRestriction() {
    return nullptr;
}

// Needs the two radios, which the base constructor does not create: a derived constructor has to
// call AddIncludeRadios before this, ShowRestriction or Finish can run. Overrides call this one
// first and then treat their own controls.
void CFilterSubView::SetReadOnly(bool readOnly) {
    m_pInclude->setEnabled(!readOnly);
    m_pExclude->setEnabled(!readOnly);
}

void CFilterSubView::SetDocumentAndMode(CDBDoc* document, int16_t mode) {
    m_pDocument = document;
    m_nDialogMode = mode;
}

void CFilterSubView::ClearEditor() {}

bool CFilterSubView::IsViewMode() const {
    return m_nDialogMode == kViewMode;
}

// Loads the editor; a null restriction means a new condition, which starts as "include" and leaves
// the value controls as they are. The order matters. Document and mode come first because
// IsViewMode reads the mode, and SetReadOnly comes last because ShowValues may enable controls, as
// the date editor does through SetDateChoice, and view mode has to win over that.
void CFilterSubView::ShowRestriction(CDBDoc* document, int16_t mode,
                                     const CFieldRestriction* restriction) {
    SetDocumentAndMode(document, mode);
    const bool exclude = restriction != nullptr && restriction->GetNegateFlag();
    // Written by hand because setChecked does not emit clicked, the signal that otherwise keeps
    // m_bInclude in step with the radios.
    m_bInclude = exclude ? 0 : 1;
    m_pInclude->setChecked(!exclude);
    m_pExclude->setChecked(exclude);
    if (restriction != nullptr) {
        ShowValues(*restriction);
    }
    SetReadOnly(IsViewMode());
}

void CFilterSubView::ShowValues(const CFieldRestriction&) {}

// Turns a code into a message box. Codes 1 to 4 share one wording, 5 and kErrorNoRestriction have
// their own, and a code outside these shows nothing, although Finish still returns null for it.
void CFilterSubView::ShowRestrictionError(int32_t code) {
    const char* text = nullptr;
    if (code >= 1 && code <= 4) {
        text = kInvalidText;
    } else if (code == 5) {
        text = kNoItemText;
    } else if (code == kErrorNoRestriction) {
        text = kUnknownText;
    }
    if (text != nullptr) {
        NBMessageBox(text, kMbOk | kMbIconExclamation);
    }
}

// The two radios are direct children of the view. Qt makes radios exclusive among siblings, so a
// view that needs a second, independent set must put it under another parent, as the date editor
// does with its group box.
void CFilterSubView::AddIncludeRadios(const CNBDialogUnits& units, const char* include,
                                      const char* exclude) {
    m_pInclude = AddControl<QRadioButton>(this, kIdInclude, units, QRect(0, 0, kEditorWidth, 10));
    m_pInclude->setText(QString::fromLatin1(include));
    m_pExclude = AddControl<QRadioButton>(this, kIdExclude, units, QRect(0, 12, kEditorWidth, 10));
    m_pExclude->setText(QString::fromLatin1(exclude));
    m_pInclude->setChecked(true);
    connect(m_pInclude, &QRadioButton::clicked, this, [this] { m_bInclude = 1; });
    connect(m_pExclude, &QRadioButton::clicked, this, [this] { m_bInclude = 0; });
}

// Last step of each issue editor's BuildRestriction. A null restriction overrides whatever code
// came with it, and a nonzero code shows its message and lets the half-filled restriction be
// destroyed on return. The caller therefore gets either a complete restriction it owns or null
// after the failure was handled here.
std::unique_ptr<CFieldRestriction> CFilterSubView::Finish(
    std::unique_ptr<CFieldRestriction> restriction, int32_t code) {
    if (restriction == nullptr) {
        code = kErrorNoRestriction;
    }
    if (code != 0) {
        ShowRestrictionError(code);
        return nullptr;
    }
    // Read from the radio rather than from m_bInclude. The flag is set last, so the fill steps
    // need not care about it.
    restriction->SetNegateFlag(m_pExclude->isChecked());
    return restriction;
}

// ---- whole-number and decimal ranges ---------------------------------------

CFilterIntRangeView::CFilterIntRangeView(QWidget* parent, bool digitsOnly)
    : CFilterSubView(parent) {
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(kEditorWidth), units.ToPixelsY(44));
    AddIncludeRadios(units, "Is within the range:", "Is not within the range");
    // The input format only guides typing; FillRange still checks the text itself.
    const int32_t input = digitsOnly ? CNBEdit::kInputWhole : CNBEdit::kInputText;
    AddLabel(this, "From", units, QRect(10, 30, 22, 8));
    m_pFrom = AddEdit(this, kIdFrom, units, QRect(34, 28, 70, 12), input);
    AddLabel(this, "to", units, QRect(112, 30, 12, 8));
    m_pTo = AddEdit(this, kIdTo, units, QRect(126, 28, 70, 12), input);
}

void CFilterIntRangeView::SetReadOnly(bool readOnly) {
    CFilterSubView::SetReadOnly(readOnly);
    m_pFrom->setEnabled(!readOnly);
    m_pTo->setEnabled(!readOnly);
}

// Leaves the boxes empty and disabled. They stay so until SetReadOnly(false), which
// ShowRestriction calls outside view mode.
void CFilterIntRangeView::ClearEditor() {
    m_pFrom->SetText(CNBString());
    m_pTo->SetText(CNBString());
    m_pFrom->setEnabled(false);
    m_pTo->setEnabled(false);
}

void CFilterIntRangeView::ShowValues(const CFieldRestriction& restriction) {
    // A restriction of another kind is ignored and the boxes keep their contents.
    const auto* range = dynamic_cast<const CIntRangeRestriction*>(&restriction);
    if (range == nullptr) {
        return;
    }
    auto show = [](CNBEdit* edit, int32_t value) {
        CNBString text;
        // A negative bound is shown as an empty box. FillRange reads an empty box back as
        // kNoBound, while 0 is a real bound and is shown as "0".
        if (value >= 0) {
            text.SetInt(value);
        }
        edit->SetText(text);
    };
    show(m_pFrom, range->GetMinimum());
    show(m_pTo, range->GetMaximum());
}

// Copies both boxes into the restriction and returns its verdict. An empty box skips the parser
// and keeps kNoBound, so "From 10" with an empty "to" box yields the range 10 to kNoBound. An
// unreadable box returns before SetRange, leaving the restriction as it was created.
int32_t CFilterIntRangeView::FillRange(CIntRangeRestriction& restriction) const {
    int32_t bounds[2] = {CIntRangeRestriction::kNoBound, CIntRangeRestriction::kNoBound};
    const CNBEdit* edits[2] = {m_pFrom, m_pTo};
    for (int32_t i = 0; i < 2; ++i) {
        const CNBString text = edits[i]->GetText();
        // A number past 32 bits or a pasted non-digit is refused, not wrapped or read as 0.
        if (!text.IsEmpty() && !ReadWholeNumber(text, bounds[i])) {
            return kRestrictionBadNumberRange;
        }
    }
    restriction.SetRange(bounds[0], bounds[1]);
    return restriction.Validate();
}

// Shares the whole-number editor's layout, SetReadOnly and ClearEditor. False selects the text
// input format, since a decimal needs its point; ReadDecimal judges the result later.
CFilterDoubleRangeView::CFilterDoubleRangeView(QWidget* parent)
    : CFilterIntRangeView(parent, false) {}

void CFilterDoubleRangeView::ShowValues(const CFieldRestriction& restriction) {
    const auto* range = dynamic_cast<const CDoubleRangeRestriction*>(&restriction);
    if (range == nullptr) {
        return;
    }
    CNBString text;
    CNBLookup::FormatDecimal(range->GetMinimum(), text);
    m_pFrom->SetText(text);
    text.Empty();
    CNBLookup::FormatDecimal(range->GetMaximum(), text);
    m_pTo->SetText(text);
    // Remembers the exact bounds together with the text shown for them, for FillDoubleRange to
    // compare with. The texts are read back from the boxes instead of taken from the formatter, so
    // a box that altered the text on SetText would not look edited.
    m_shownFrom = range->GetMinimum();
    m_shownTo = range->GetMaximum();
    m_shownFromText = m_pFrom->GetText();
    m_shownToText = m_pTo->GetText();
    m_bShown = true;
}

// Like FillRange, but protects precision. If a bound of 0.125 was shown and its box still holds
// the same text, 0.125 is stored again rather than the two-decimal number on screen. The test
// compares text, so typing the shown digits anew also keeps the exact value. A box with different
// text is parsed, and an emptied one becomes kNoBound.
int32_t CFilterDoubleRangeView::FillDoubleRange(CDoubleRangeRestriction& restriction) const {
    double bounds[2] = {CDoubleRangeRestriction::kNoBound, CDoubleRangeRestriction::kNoBound};
    const CNBEdit* edits[2] = {m_pFrom, m_pTo};
    const CNBString* shownTexts[2] = {&m_shownFromText, &m_shownToText};
    const double shown[2] = {m_shownFrom, m_shownTo};
    for (int32_t i = 0; i < 2; ++i) {
        const CNBString text = edits[i]->GetText();
        // An untouched bound keeps its value: the shown text has two decimals only.
        if (m_bShown && text == *shownTexts[i]) {
            bounds[i] = shown[i];
        } else if (!text.IsEmpty() && !ReadDecimal(text, bounds[i])) {
            return kRestrictionBadNumberRange;
        }
    }
    restriction.SetRange(bounds[0], bounds[1]);
    return restriction.Validate();
}

// ---- texts -------------------------------------------------------------------

CFilterTextContainsView::CFilterTextContainsView(QWidget* parent) : CFilterSubView(parent) {
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(kEditorWidth), units.ToPixelsY(44));
    AddIncludeRadios(units, "Contains the following:", "Does not contain the following:");
    m_pText = AddEdit(this, kIdText, units, QRect(10, 28, 212, 12), CNBEdit::kInputText);
}

void CFilterTextContainsView::SetReadOnly(bool readOnly) {
    CFilterSubView::SetReadOnly(readOnly);
    m_pText->setEnabled(!readOnly);
}

void CFilterTextContainsView::ClearEditor() {
    m_pText->SetText(CNBString());
    m_pText->setEnabled(false);
}

void CFilterTextContainsView::ShowValues(const CFieldRestriction& restriction) {
    if (const auto* contains = dynamic_cast<const CStringContainsRestriction*>(&restriction)) {
        m_pText->SetText(contains->GetSearchText());
    }
}

// Has no failing input, unlike the other fill methods that read a text box, so Finish can fail
// here only when no restriction was made.
int32_t CFilterTextContainsView::FillContains(CStringContainsRestriction& restriction) const {
    // As typed: the server compares it as data, and an empty text is a condition too.
    restriction.SetSearchText(m_pText->GetText());
    return kRestrictionValid;
}

CFilterStringRangeView::CFilterStringRangeView(QWidget* parent) : CFilterSubView(parent) {
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(kEditorWidth), units.ToPixelsY(44));
    AddIncludeRadios(units, "Is within the version range", "Is not within the version range:");
    AddLabel(this, "From", units, QRect(10, 30, 22, 8));
    m_pFrom = AddEdit(this, kIdFrom, units, QRect(34, 28, 76, 12), CNBEdit::kInputText);
    AddLabel(this, "through", units, QRect(114, 30, 30, 8));
    m_pThrough = AddEdit(this, kIdThrough, units, QRect(146, 28, 76, 12), CNBEdit::kInputText);
}

void CFilterStringRangeView::SetReadOnly(bool readOnly) {
    CFilterSubView::SetReadOnly(readOnly);
    m_pFrom->setEnabled(!readOnly);
    m_pThrough->setEnabled(!readOnly);
}

void CFilterStringRangeView::ClearEditor() {
    m_pFrom->SetText(CNBString());
    m_pThrough->SetText(CNBString());
    m_pFrom->setEnabled(false);
    m_pThrough->setEnabled(false);
    // This editor also goes back to "include" when cleared; the number and contains editors keep
    // the radio as it was.
    m_pInclude->setChecked(true);
    m_bInclude = 1;
}

void CFilterStringRangeView::ShowValues(const CFieldRestriction& restriction) {
    if (const auto* range = dynamic_cast<const CStringRangeRestriction*>(&restriction)) {
        m_pFrom->SetText(range->GetFromText());
        m_pThrough->SetText(range->GetThroughText());
    }
}

// Stores both texts, then checks them in the order the project uses for versions. Without a
// document or lookup, or without natural order, the restriction's own Validate decides. With
// natural order the checks below replace Validate instead of adding to it.
int32_t CFilterStringRangeView::FillStringRange(CStringRangeRestriction& restriction) const {
    restriction.SetRange(m_pFrom->GetText(), m_pThrough->GetText());
    const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    if (lookup == nullptr || !lookup->UsesNaturalVersionOrder()) {
        return restriction.Validate();
    }
    const CNBString& from = restriction.GetFromText();
    const CNBString& through = restriction.GetThroughText();
    // At least one end must be given. From "3" with an empty "through" passes without a
    // comparison, as an open range, and two equal ends pass as well; a "from" that sorts after
    // "through" is refused.
    if (from.IsEmpty() && through.IsEmpty()) {
        return kRestrictionBadTextRange;
    }
    if (!from.IsEmpty() && !through.IsEmpty() &&
        CompareNatural(from.GetText(), through.GetText()) > 0) {
        return kRestrictionBadTextRange;
    }
    return kRestrictionValid;
}

// ---- items -------------------------------------------------------------------

CFilterItemsView::CFilterItemsView(QWidget* parent) : CFilterSubView(parent) {
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(kEditorWidth), units.ToPixelsY(112));
    AddIncludeRadios(units,
                     "Contains the following items:", "Does not contain the following items:");
    m_pList = AddControl<CCheckableItemList>(this, kIdList, units, QRect(10, 26, 160, 84));
    m_pAll = AddControl<QPushButton>(this, kIdAll, units, QRect(176, 26, 46, 14));
    m_pAll->setText(QStringLiteral("All"));
    m_pNone = AddControl<QPushButton>(this, kIdNone, units, QRect(176, 44, 46, 14));
    m_pNone->setText(QStringLiteral("None"));
    // The list is the context object, so Qt drops the connection when the list is destroyed.
    connect(m_pAll, &QPushButton::clicked, m_pList, [this] { m_pList->CheckAll(); });
    connect(m_pNone, &QPushButton::clicked, m_pList, [this] { m_pList->UncheckAll(); });
}

void CFilterItemsView::SetReadOnly(bool readOnly) {
    CFilterSubView::SetReadOnly(readOnly);
    m_pAll->setEnabled(!readOnly);
    m_pNone->setEnabled(!readOnly);
    // Still scrolls, never toggles.
    m_pList->SetToggleOnClick(readOnly ? 0 : 1);
}

// Hides the list and its buttons instead of disabling them; ShowRestriction is what brings them
// back.
void CFilterItemsView::ClearEditor() {
    m_pList->UncheckAll();
    m_pList->hide();
    m_pAll->hide();
    m_pNone->hide();
}

// Rebuilds the rows from m_pListData on each showing, so the data has to be in place before the
// call. Rows of an earlier showing are dropped first. The base runs last and its SetReadOnly then
// sets the click behaviour of the filled list.
void CFilterItemsView::ShowRestriction(CDBDoc* document, int16_t mode,
                                       const CFieldRestriction* restriction) {
    m_pList->DeleteAllItems();
    m_pList->ShowListboxDataInPlace(m_pListData);
    m_pList->show();
    m_pAll->show();
    m_pNone->show();
    CFilterSubView::ShowRestriction(document, mode, restriction);
}

// Moves the checked items into a new array that the restriction takes over. With nothing checked
// it returns before touching the restriction, and Finish reports the code.
int32_t CFilterItemsView::FillItems(CItemsRestriction& restriction) const {
    LList checked;
    m_pList->GetCheckedItems(checked);
    if (checked.GetCount() == 0) {
        return kRestrictionNoItemSelected;
    }
    auto items = std::make_unique<CAdvDynamicArray>(4);
    // The list counts from 1, hence the start at 1 and the inclusive end.
    for (ArrayIndexT i = 1; i <= static_cast<ArrayIndexT>(checked.GetCount()); ++i) {
        items->AppendItem(checked.ValueAt(i));
    }
    restriction.SetItemList(std::move(items));
    return kRestrictionValid;
}

// ---- yes/no ------------------------------------------------------------------

CFilterBistateRadioView::CFilterBistateRadioView(QWidget* parent) : CFilterSubView(parent) {
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(kEditorWidth), units.ToPixelsY(24));
    // The captions stay blank until SetChoiceTexts supplies the two state names. The radios are
    // the whole editor here: "include" stands for one state and "exclude" for the other.
    AddIncludeRadios(units, "", "");
}

void CFilterBistateRadioView::SetChoiceTexts(const CNBString& include, const CNBString& exclude) {
    m_pInclude->setText(CaptionText(include));
    m_pExclude->setText(CaptionText(exclude));
}

// Keeps an existing choice and falls back to "include" only when neither radio is checked, so the
// editor does not end up without a state.
void CFilterBistateRadioView::ClearEditor() {
    if (!m_pInclude->isChecked() && !m_pExclude->isChecked()) {
        m_pInclude->setChecked(true);
        m_bInclude = 1;
    }
}

// ---- dates -------------------------------------------------------------------

CFilterDateRangeView::CFilterDateRangeView(QWidget* parent) : CFilterSubView(parent) {
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(kEditorWidth), units.ToPixelsY(112));
    AddIncludeRadios(units, "Meets the following dates:", "Does not meet the following dates:");
    // The group box is the parent of the three date choices, which keeps their exclusivity apart
    // from the include and exclude radios. Without it, picking "From" would uncheck "Include".
    m_pGroup = AddControl<QGroupBox>(this, -1, units, QRect(0, 26, kEditorWidth, 84));
    QGroupBox* group = m_pGroup;
    m_pRange = AddControl<QRadioButton>(group, kIdChoiceRange, units, QRect(6, 12, 30, 10));
    m_pRange->setText(QStringLiteral("From"));
    m_pFromDate = AddControl<CHVDateTimeCtrl>(group, kIdFromDate, units, QRect(38, 10, 82, 14));
    AddLabel(group, "through", units, QRect(124, 13, 28, 8));
    m_pThroughDate =
        AddControl<CHVDateTimeCtrl>(group, kIdThroughDate, units, QRect(154, 10, 68, 14));
    m_pPeriodChoice = AddControl<QRadioButton>(group, kIdChoicePeriod, units, QRect(6, 32, 12, 10));
    m_pPeriod = AddControl<CNBDropdownDataMenu>(group, kIdPeriod, units, QRect(38, 30, 100, 12));
    m_pPeriodExample = AddControl<QLabel>(group, kIdPeriodExample, units, QRect(38, 44, 184, 8));
    m_pLast = AddControl<QRadioButton>(group, kIdChoiceLast, units, QRect(6, 58, 50, 10));
    m_pLast->setText(QStringLiteral("in the last"));
    m_pCount = AddEdit(group, kIdCount, units, QRect(58, 57, 30, 12), CNBEdit::kInputWhole);
    m_pUnit = AddControl<CNBDropdownDataMenu>(group, kIdUnit, units, QRect(92, 57, 60, 12));
    m_pLastExample = AddControl<QLabel>(group, kIdLastExample, units, QRect(38, 72, 184, 8));
    // The examples are dates this program writes, never outside text; plain anyway.
    m_pPeriodExample->setTextFormat(Qt::PlainText);
    m_pLastExample->setTextFormat(Qt::PlainText);
    // These names and the units below must stay in the order of the model's numbers, because
    // FillChoices numbers them by position.
    FillChoices(m_pPeriod, {"Today", "This Week", "This Month", "This Year", "Yesterday",
                            "Last Week", "Last Week to Date", "Last Month", "Last Month to Date",
                            "Last Year", "Last Year to Date"});
    FillChoices(m_pUnit, {"Days", "Weeks", "Months", "Years"});
    m_pCount->SetText(CNBString("1"));
    for (CHVDateTimeCtrl* picker : {m_pFromDate, m_pThroughDate}) {
        picker->SetFormatMode(CHVDateTimeCtrl::kModeDate);
        picker->ShowNotSet();
        connect(picker, &CHVDateTimeCtrl::dateTimeChanged, picker,
                [picker] { picker->ApplyChangeRule(CHVDateTimeCtrl::kModeDate); });
    }
    // clicked, activated and editingFinished report what a person does, not changes made by
    // setChecked, SelectId or SetText. Methods that change these controls in code therefore call
    // UpdateDateExamples themselves.
    connect(m_pRange, &QRadioButton::clicked, this, [this] { SetDateChoice(kChoiceRange); });
    connect(m_pPeriodChoice, &QRadioButton::clicked, this,
            [this] { SetDateChoice(kChoicePeriod); });
    connect(m_pLast, &QRadioButton::clicked, this, [this] { SetDateChoice(kChoiceLast); });
    connect(m_pPeriod, &QComboBox::activated, this, [this] { UpdateDateExamples(); });
    connect(m_pUnit, &QComboBox::activated, this, [this] { UpdateDateExamples(); });
    connect(m_pCount, &QLineEdit::editingFinished, this, [this] { UpdateDateExamples(); });
    ShowNoChoice();
}

// Starting state with no date choice made: no radio checked and the value controls disabled until
// one is picked.
void CFilterDateRangeView::ShowNoChoice() {
    ClearRadios({m_pRange, m_pPeriodChoice, m_pLast});
    m_pFromDate->setEnabled(false);
    m_pThroughDate->setEnabled(false);
    m_pPeriod->setEnabled(false);
    m_pCount->setEnabled(false);
    m_pUnit->setEnabled(false);
    UpdateDateExamples();
}

// Falls back to the range mode when no radio is checked. Callers that must tell "no choice" from
// "range" have to look at the radios first, as SetReadOnly does.
int16_t CFilterDateRangeView::GetChoice() const {
    if (m_pPeriodChoice->isChecked()) {
        return CDateRangeRestriction::kModeNamedPeriod;
    }
    if (m_pLast->isChecked()) {
        return CDateRangeRestriction::kModeLast;
    }
    return CDateRangeRestriction::kModeRange;
}

// Switches to one choice, enables its controls alone and puts period, count and unit back to their
// defaults, even when the same radio is clicked again. Values must therefore be loaded after this
// call, as ShowValues does. Dates are cleared only when leaving the range.
void CFilterDateRangeView::SetDateChoice(int32_t choice) {
    const bool range = choice == kChoiceRange;
    const bool period = choice == kChoicePeriod;
    const bool last = choice == kChoiceLast;
    // Going from range to last, the first call is ignored because Qt will not uncheck the group's
    // checked radio; checking m_pLast then unchecks it. The three calls end in the right state
    // from any starting choice.
    m_pRange->setChecked(range);
    m_pPeriodChoice->setChecked(period);
    m_pLast->setChecked(last);
    if (!range) {
        m_pFromDate->ShowNotSet();
        m_pThroughDate->ShowNotSet();
    }
    m_pFromDate->setEnabled(range);
    m_pThroughDate->setEnabled(range);
    m_pPeriod->setEnabled(period);
    m_pCount->setEnabled(last);
    m_pUnit->setEnabled(last);
    m_pPeriod->SelectId(CDateRangeRestriction::kPeriodToday);
    m_pCount->SetText(CNBString("1"));
    m_pUnit->SelectId(CDateRangeRestriction::kUnitDays);
    UpdateDateExamples();
}

void CFilterDateRangeView::SetReadOnly(bool readOnly) {
    CFilterSubView::SetReadOnly(readOnly);
    for (QRadioButton* radio : {m_pRange, m_pPeriodChoice, m_pLast}) {
        radio->setEnabled(!readOnly);
    }
    // Leaving view mode gives back the choice's own enabling, not all at once.
    const bool anyChoice =
        m_pRange->isChecked() || m_pPeriodChoice->isChecked() || m_pLast->isChecked();
    // 0 stands for "nothing chosen". GetChoice alone would answer range and enable the two date
    // pickers without a checked radio.
    const int16_t choice = anyChoice ? GetChoice() : 0;
    m_pFromDate->setEnabled(!readOnly && choice == CDateRangeRestriction::kModeRange);
    m_pThroughDate->setEnabled(!readOnly && choice == CDateRangeRestriction::kModeRange);
    m_pPeriod->setEnabled(!readOnly && choice == CDateRangeRestriction::kModeNamedPeriod);
    m_pCount->setEnabled(!readOnly && choice == CDateRangeRestriction::kModeLast);
    m_pUnit->setEnabled(!readOnly && choice == CDateRangeRestriction::kModeLast);
}

// Resets and disables the value controls but leaves the radios alone, so a later
// SetReadOnly(false) enables the controls of the choice that is still checked.
void CFilterDateRangeView::ClearEditor() {
    m_pFromDate->ShowNotSet();
    m_pThroughDate->ShowNotSet();
    m_pPeriod->SelectId(CDateRangeRestriction::kPeriodToday);
    m_pCount->SetText(CNBString("1"));
    m_pUnit->SelectId(CDateRangeRestriction::kUnitDays);
    for (QWidget* control : std::initializer_list<QWidget*>{m_pFromDate, m_pThroughDate, m_pPeriod,
                                                            m_pCount, m_pUnit}) {
        control->setEnabled(false);
    }
    UpdateDateExamples();
}

void CFilterDateRangeView::ShowValues(const CFieldRestriction& restriction) {
    const auto* date = dynamic_cast<const CDateRangeRestriction*>(&restriction);
    if (date == nullptr) {
        return;
    }
    const int16_t mode = date->GetMode();
    // First the choice, then the values: SetDateChoice resets period, count and unit, and would
    // wipe them if called afterwards. A mode that is neither named period nor last is shown as a
    // range.
    SetDateChoice(mode == CDateRangeRestriction::kModeNamedPeriod ? kChoicePeriod
                  : mode == CDateRangeRestriction::kModeLast      ? kChoiceLast
                                                                  : kChoiceRange);
    if (mode == CDateRangeRestriction::kModeNamedPeriod) {
        m_pPeriod->SelectId(date->GetNamedPeriod());
    } else if (mode == CDateRangeRestriction::kModeLast) {
        CNBString count;
        count.SetInt(date->GetLastCount());
        m_pCount->SetText(count);
        m_pUnit->SelectId(date->GetLastUnit());
    } else {
        m_pFromDate->SetDate(date->GetFromDate());
        m_pThroughDate->SetDate(date->GetThroughDate());
    }
    // SetDateChoice drew its example from the defaults, so it is drawn again from the loaded
    // values.
    UpdateDateExamples();
}

// Reads the count for "in the last". An empty box and "0" both give 1, a non-digit or a value
// above kLargestCount gives false, and count is then left unchanged. kLargestCount has to fit into
// 16 bits for the cast at the end to keep the value.
bool CFilterDateRangeView::ReadCount(int16_t& count) const {
    const CNBString text = m_pCount->GetText();
    const char* digits = text.GetText();
    int64_t value = 0;
    // At most 32 characters are read, into 64 bits, so no count wraps.
    for (int32_t i = 0; i < kMaxCountDigits && digits[i] != '\0'; ++i) {
        if (digits[i] < '0' || digits[i] > '9') {
            return false;
        }
        value = value * 10 + (digits[i] - '0');
        // Checked at each digit, so a long run of digits is refused as soon as it passes the
        // limit.
        if (value > kLargestCount) {
            return false;
        }
    }
    count = static_cast<int16_t>(value < 1 ? 1 : value);
    return true;
}

// Shows the span the current period or count stands for, next to the choice it belongs to. Both
// labels are cleared first, so switching choices leaves no stale example, and the range choice, an
// unreadable count or a failed computation leaves both empty.
void CFilterDateRangeView::UpdateDateExamples() {
    m_pPeriodExample->clear();
    m_pLastExample->clear();
    const bool period = m_pPeriodChoice->isChecked();
    const bool last = m_pLast->isChecked();
    int16_t count = 1;
    if ((!period && !last) || (last && !ReadCount(count))) {
        return;
    }
    // The sample is the same restriction type BuildRestriction creates, so the example comes from
    // the model's own date arithmetic and not from a second copy of it here.
    CDefectFilterDateRangeRestriction sample;
    if (period) {
        sample.SetNamedPeriod(static_cast<int16_t>(m_pPeriod->GetSelectedId()));
    } else {
        sample.SetLastPeriod(count, static_cast<int16_t>(m_pUnit->GetSelectedId()));
    }
    CHVDate first;
    CHVDate lastDay;
    CNBString firstText;
    CNBString lastText;
    // The span's days are local already: shown without a time-zone change.
    if (!sample.ComputeLocalSpan(NBFilterNow(), first, lastDay) ||
        !first.FormatForDisplay(firstText, true, false, false, false, false) ||
        !lastDay.FormatForDisplay(lastText, true, false, false, false, false)) {
        return;
    }
    const QString example =
        QStringLiteral("(example: %1 - %2)").arg(NBToQString(firstText), NBToQString(lastText));
    (period ? m_pPeriodExample : m_pLastExample)->setText(example);
}

// The default branch serves the range and also the case of no checked radio, where both dates are
// whatever the pickers hold; Validate decides on them. The named period needs no check because its
// value comes from the list.
int32_t CFilterDateRangeView::FillDateRange(CDateRangeRestriction& restriction) const {
    switch (GetChoice()) {
        case CDateRangeRestriction::kModeNamedPeriod:
            restriction.SetNamedPeriod(static_cast<int16_t>(m_pPeriod->GetSelectedId()));
            return kRestrictionValid;
        case CDateRangeRestriction::kModeLast: {
            int16_t count = 1;
            // Above the largest count the model would store 0, a filter that never matches.
            if (!ReadCount(count)) {
                return kRestrictionBadNumberRange;
            }
            restriction.SetLastPeriod(count, static_cast<int16_t>(m_pUnit->GetSelectedId()));
            return kRestrictionValid;
        }
        default:
            restriction.SetRange(m_pFromDate->GetDateValue(), m_pThroughDate->GetDateValue());
            return restriction.Validate();
    }
}

// ---- the issue editors -------------------------------------------------------

namespace {

// A new issue restriction of the kind, filled by the editor's fill.
template <class TRestriction, class TFill>
std::unique_ptr<CFieldRestriction> MakeAndFill(int16_t kind, int32_t& code, TFill&& fill) {
    // The kind and TRestriction must agree. If the factory returns null or another type, the cast
    // gives null, the code stays at the caller's 0, and Finish turns the null result into
    // kErrorNoRestriction. A failing fill still returns the object, since Finish discards it on a
    // nonzero code.
    std::unique_ptr<CFieldRestriction> made = NBCreateDefectRestriction(kind);
    auto* typed = dynamic_cast<TRestriction*>(made.get());
    if (typed == nullptr) {
        return nullptr;
    }
    code = fill(*typed);
    return made;
}

}  // namespace

// The pattern of the issue editors: the fill method lives in the general view and takes the
// general restriction type, while this class names the issue type to create.
std::unique_ptr<CFieldRestriction> CDefectFilterIntRangeView::BuildRestriction() {
    int32_t code = 0;
    // Kept as a statement of its own: Finish takes the code by value, so the fill has to be done
    // before that argument is read.
    auto made = MakeAndFill<CDefectIntRangeRestriction>(
        kRestrictionIntRange, code, [this](CIntRangeRestriction& r) { return FillRange(r); });
    return Finish(std::move(made), code);
}

std::unique_ptr<CFieldRestriction> CDefectFilterDoubleRangeView::BuildRestriction() {
    int32_t code = 0;
    auto made = MakeAndFill<CDefectDoubleRangeRestriction>(
        kRestrictionDoubleRange, code,
        [this](CDoubleRangeRestriction& r) { return FillDoubleRange(r); });
    return Finish(std::move(made), code);
}

std::unique_ptr<CFieldRestriction> CDefectFilterTextContainsView::BuildRestriction() {
    int32_t code = 0;
    auto made = MakeAndFill<CDefectStringContainsRestriction>(
        kRestrictionStringContains, code,
        [this](CStringContainsRestriction& r) { return FillContains(r); });
    return Finish(std::move(made), code);
}

// FillStringRange picks its ordering from the document, so ShowRestriction or SetDocumentAndMode
// should have run before this for the project's version order to apply.
std::unique_ptr<CFieldRestriction> CDefectFilterStringRangeView::BuildRestriction() {
    int32_t code = 0;
    auto made = MakeAndFill<CDefectStringRangeRestriction>(
        kRestrictionStringRange, code,
        [this](CStringRangeRestriction& r) { return FillStringRange(r); });
    return Finish(std::move(made), code);
}

std::unique_ptr<CFieldRestriction> CDefectFilterItemsView::BuildRestriction() {
    int32_t code = 0;
    auto made = MakeAndFill<CDefectItemsRestriction>(
        kRestrictionItems, code, [this](CItemsRestriction& r) { return FillItems(r); });
    return Finish(std::move(made), code);
}

std::unique_ptr<CFieldRestriction> CDefectFilterBistateRadioView::BuildRestriction() {
    int32_t code = 0;
    // The exclude radio is the state; Finish sets it.
    auto made = MakeAndFill<CDefectBistateRestriction>(kRestrictionBistate, code,
                                                       [](CBistateRestriction&) { return 0; });
    return Finish(std::move(made), code);
}

// An "in the last" count that cannot be read ends here as an error message and a null result,
// while an empty count box is stored as 1.
std::unique_ptr<CFieldRestriction> CDefectFilterDateRangeView::BuildRestriction() {
    int32_t code = 0;
    auto made = MakeAndFill<CDefectFilterDateRangeRestriction>(
        kRestrictionDateRange, code, [this](CDateRangeRestriction& r) { return FillDateRange(r); });
    return Finish(std::move(made), code);
}
