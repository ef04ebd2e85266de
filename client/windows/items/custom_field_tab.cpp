/*
 * Builds a row, made of a label and a matching control, for each custom field to be shown, fills
 * the rows from a list of stored values and writes edits back to that list. CreateFieldControls
 * runs the whole sequence, from sorting the definitions to setting up the scroll bar. Each row
 * remembers the text it was loaded with, so collecting can return an untouched value unchanged.
 * When lookup data changes, the rows are first bound to the new definitions and only then
 * refilled. Rows stay at fixed heights in a content widget that moves to scroll, and take their
 * column widths when they come near the view or get the focus.
 */
#include "client/windows/items/custom_field_tab.h"

#include <cstring>
#include <string>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QUrl>
#include <QWheelEvent>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dates/date_time_ctrl.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/hyperlink_edit.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/layout_check.h"
#include "client/widgets/message_box.h"
#include "common/dropdown_data.h"
#include "common/time/date_time.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/fields/field_security.h"
#include "model/fields/relational_field_record.h"
#include "model/items/custom_value.h"
#include "model/lookup/nb_lookup.h"

namespace nb_custom_field_tab {

// Keeps the sign: the bulk id -1 is stored as "-1".
CNBString SignedDecimal(int32_t number) {
    return CNBString(std::to_string(number).c_str());
}

bool IsDateTimeField(const CNBFieldDefinition& definition) {
    return definition.GetFieldOpts() == kFieldValueDateTime;
}

int32_t DateMode(const CNBFieldDefinition& definition) {
    return IsDateTimeField(definition) ? CHVDateTimeCtrl::kModeDateTime
                                       : CHVDateTimeCtrl::kModeDate;
}

// The text of a single-line edit of either kind.
CNBString EditText(const QWidget* control) {
    if (const auto* spell = qobject_cast<const CNBSpellEdit*>(control)) {
        return spell->GetText();
    }
    if (const auto* edit = qobject_cast<const CNBEdit*>(control)) {
        return edit->GetText();
    }
    return CNBString();
}

}  // namespace nb_custom_field_tab

using namespace nb_custom_field_tab;

// Only the exact text "Y" counts as checked; "y", "1", an empty text and null do not.
bool NBIsCheckedText(const char* text) {
    return text != nullptr && std::strcmp(text, "Y") == 0;
}

// ---- CCustomLabel

CCustomLabel::CCustomLabel(QWidget* parent) : QWidget(parent) {}

void CCustomLabel::SetText(const QString& text) {
    m_strText = text;
    update();
}

// Drops characters from the end until the rest fits together with the dots. In a label narrower
// than the dots the loop ends with an empty text, and the dots are returned although they do not
// fit.
QString CCustomLabel::GetShownText() const {
    const QFontMetrics metrics(font());
    if (metrics.horizontalAdvance(m_strText) <= width()) {
        return m_strText;
    }
    QString cut = m_strText;
    const QString dots = QStringLiteral("...");
    while (!cut.isEmpty() && metrics.horizontalAdvance(cut + dots) > width()) {
        cut.chop(1);
    }
    return cut + dots;
}

void CCustomLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, GetShownText());
}

// ---- CCustomFieldEditViewTab

CCustomFieldEditViewTab::CCustomFieldEditViewTab(QWidget* parent) : QWidget(parent) {
    // The parent of the labels and controls. Scrolling moves this one widget, so the rows keep
    // their geometry within it.
    m_pContent = new QWidget(this);
    m_pContent->setAutoFillBackground(false);
    // Rows scrolled away lie above or below this control on purpose.
    setProperty(kNBScrollsItsChildren, true);
    m_pScrollBar = new QScrollBar(Qt::Vertical, this);
    m_pScrollBar->setSingleStep(1);
    m_pScrollBar->hide();
    m_pScrollBar->installEventFilter(this);
    connect(m_pScrollBar, &QScrollBar::valueChanged, this, [this](int value) { ScrollTo(value); });
    // The signal reports focus changes in the whole application, so OnFocusChanged has to pick out
    // those that concern the rows.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
}

// The rows' widgets go while the members still exist. Left to the base class destructor, they
// would go after m_controls is destroyed, and a focus change they cause could still reach
// OnFocusChanged.
CCustomFieldEditViewTab::~CCustomFieldEditViewTab() {
    DeleteAllControls();
}

// Modes 1 and 2 are checked against the edit rights, every other mode against the add rights.
int16_t CCustomFieldEditViewTab::SettingKind() const {
    return (m_nMode == 1 || m_nMode == 2) ? kFieldSecurityEdit : kFieldSecurityAdd;
}

// Gives "" and not null when there is no list or no entry, so callers can compare the result
// directly.
const char* CCustomFieldEditViewTab::ValueText(int32_t fieldKey) const {
    const char* text = m_pValues ? m_pValues->GetValueText(fieldKey) : nullptr;
    return text ? text : "";
}

// The key a field has in the value list, which is stored either by field number or by field key.
// Reads and writes of m_pValues must go through here, while the security and lookup calls take
// GetFieldKey in both cases.
int32_t CCustomFieldEditViewTab::ValueKey(const CNBFieldDefinition& definition) const {
    return m_bValuesByFieldNumber ? definition.GetFieldID() : definition.GetFieldKey();
}

// Returns the row's entry in the value list, or null without a list or an entry. nValueAt
// remembers the entry's place, counted from 1, with 0 for unknown. The place is checked against
// the count and the field id before use, so a shortened, reordered or replaced list only costs a
// new search.
CCustomValue* CCustomFieldEditViewTab::FindControlValue(CCustomFieldCtrl& ctrl) const {
    if (m_pValues == nullptr) {
        return nullptr;
    }
    const int32_t key = ValueKey(*ctrl.pDefinition);
    // The list never holds a field twice (adding replaces), so the entry at
    // the old place is the one a search would find.
    if (ctrl.nValueAt >= 1 && ctrl.nValueAt <= m_pValues->GetCount()) {
        CCustomValue* value = m_pValues->GetValueAt(ctrl.nValueAt);
        if (value != nullptr && value->GetFieldId() == key) {
            return value;
        }
    }
    ArrayIndexT at = 0;
    CCustomValue* value = m_pValues->FindValue(key, &at);
    ctrl.nValueAt = value != nullptr ? at : 0;
    return value;
}

// Sets the text only when it differs from the stored one. A field without an entry gets one, even
// for an empty text.
void CCustomFieldEditViewTab::StoreControlValue(CCustomFieldCtrl& ctrl, const char* text) const {
    if (CCustomValue* value = FindControlValue(ctrl)) {
        if (std::strcmp(value->GetValue().GetText(), text) != 0) {
            value->SetValue(text);
        }
    } else if (m_pValues != nullptr) {
        m_pValues->SetValue(ValueKey(*ctrl.pDefinition), text);
    }
}

void CCustomFieldEditViewTab::CreateFieldControls(const CCustomFieldSetup& setup) {
    // The rows keep pointers into the definitions, which must therefore outlive them or be
    // exchanged through RebindDefinitions. These members are set before the loop because
    // ShouldHideField already reads the values, the rights and the mode.
    m_pDefinitions = setup.pDefinitions;
    m_pSecurity = setup.pSecurity;
    m_pValues = setup.pValues;
    m_pLookup = setup.pLookup;
    m_nMode = setup.nMode;
    m_nListContext = setup.nListContext;
    m_nLookupWord1 = setup.nLookupWord1;
    m_nLookupWord2 = setup.nLookupWord2;
    m_nSkipCount = setup.nSkipCount;
    m_bFreeVersionEntry = setup.bFreeVersionEntry;
    m_bValuesByFieldNumber = setup.bValuesByFieldNumber;

    if (m_pDefinitions) {
        // Sorts the caller's own list. The order of the rows and the meaning of the skip count
        // both follow from it, so this must come before the walk.
        CNBLookup::SortFieldDefinitions(*m_pDefinitions, true);
        int16_t skip = m_nSkipCount;
        for (ArrayIndexT i = 1; i <= m_pDefinitions->GetCount(); ++i) {
            const CNBFieldDefinition* definition = m_pDefinitions->GetDefinitionAt(i);
            // Fields numbered 300 or lower get no row and do not use up the skip count.
            if (!definition || definition->GetFieldID() <= 300) {
                continue;
            }
            // Counted before the test for hidden fields, so a hidden field uses up a skip too.
            // With a count of 2 and fields 301, 302 (hidden) and 303, the first row is 303.
            if (skip > 0) {
                --skip;
                continue;
            }
            if (!ShouldHideField(definition)) {
                AddFieldControl(definition);
            }
        }
    }
    // Security comes before the layout because hidden rows must not widen the label column. Until
    // m_bControlsCreated is set, a resize only adjusts the content widget and leaves the layout
    // alone.
    LoadFieldValues(m_pValues, m_nListContext, setup.bBulk);
    ApplyFieldSecurity(setup.bReadOnly);
    LayOutControls();
    m_bControlsCreated = 1;
    UpdateScrollBar();
}

// Besides an empty text, "N" in a check box and the id 0 in a pop-up count as no value.
bool CCustomFieldEditViewTab::FieldHasValue(const CNBFieldDefinition* definition) const {
    if (!definition) {
        return false;
    }
    const char* text = ValueText(ValueKey(*definition));
    switch (definition->GetFieldType()) {
        case kFieldControlCheckBox:
            if (std::strcmp(text, "N") == 0) {
                return false;
            }
            break;
        case kFieldControlPopup:
            if (CustomValueTextToInt32(text) == 0) {
                return false;
            }
            break;
        default:
            break;
    }
    return *text != '\0';
}

// An inactive field stays visible as long as it holds a value, so existing data does not vanish
// from the page. Hidden access removes a field whether it has a value or not.
bool CCustomFieldEditViewTab::ShouldHideField(const CNBFieldDefinition* definition) const {
    if (!definition->IsActive() && !FieldHasValue(definition)) {
        return true;
    }
    return m_pSecurity && m_pSecurity->GetAccessLevel(definition->GetFieldKey(), SettingKind()) ==
                              kFieldAccessHidden;
}

void CCustomFieldEditViewTab::AddFieldControl(const CNBFieldDefinition* definition) {
    // The row's index sets both its place and its control id. The width of 100 is provisional
    // until PlaceRow sets the real columns.
    const int32_t n = GetControlCount();
    const QRect place(0, n * kRowHeight, 100, kControlHeight);
    auto ctrl = std::make_unique<CCustomFieldCtrl>();
    ctrl->pDefinition = definition;
    ctrl->nFieldKind = definition->GetEntityType();
    ctrl->nFieldKey = definition->GetFieldKey();
    // Handlers hold the row itself: a row erased by a lookup merge moves
    // the later ones up.
    CCustomFieldCtrl* row = ctrl.get();

    ctrl->pLabel = new CCustomLabel(m_pContent);
    ctrl->pLabel->setGeometry(place);
    const int16_t kind = definition->GetFieldType();
    const QString shortName = NBToQString(definition->GetShortName());
    // A check box shows the name itself. Its label stays empty but is still created, since later
    // code uses pLabel without a null test.
    if (kind != kFieldControlCheckBox) {
        ctrl->pLabel->SetText(shortName.left(kMaxLabelChars) + QStringLiteral(":  "));
    }
    ctrl->pLabel->show();

    QWidget* control = nullptr;
    switch (kind) {
        case kFieldControlPopup: {
            auto* menu = new CNBDropdownDataMenu(m_pContent);
            // Keeps the chosen id in the row, because RefillPopup needs it at a time when the
            // items may no longer be readable.
            connect(menu, &QComboBox::currentIndexChanged, this,
                    [row, menu] { row->nShownId = menu->GetSelectedId(); });
            control = menu;
            break;
        }
        case kFieldControlEdit: {
            const int32_t options = definition->GetFieldOpts();
            if (options == kFieldValueText || options == kFieldValueMultiLine) {
                control = new CNBSpellEdit(m_pContent, true);
            } else if (options == kFieldValueHyperlink && m_bHyperlink) {
                auto* link = new CNBHyperlinkEdit(m_pContent);
                connect(link, &CNBHyperlinkEdit::Notify, this, [row](int32_t, int32_t code) {
                    if (code == CNBHyperlinkEdit::kNotifyOpen) {
                        OnHyperlinkClick(*row);
                    }
                });
                control = link;
            } else {
                // Also serves hyperlink fields while m_bHyperlink is off. Only whole and decimal
                // numbers get an input format.
                auto* edit = new CNBEdit(m_pContent);
                if (options == kFieldValueInteger) {
                    edit->SetInputFormat(CNBEdit::kInputWhole, true, false);
                } else if (options == kFieldValueDecimal) {
                    edit->SetInputFormat(CNBEdit::kInputDecimal, true, false);
                }
                control = edit;
            }
            break;
        }
        case kFieldControlCheckBox: {
            auto* box = new CNBButton(m_pContent, CNBButton::Kind::kCheckBox);
            // The label is outside text: no mnemonic.
            box->setText(QString(shortName).replace(QLatin1Char('&'), QStringLiteral("&&")));
            connect(box, &QPushButton::clicked, this, [row] { row->bTouched = true; });
            control = box;
            break;
        }
        case kFieldControlDate: {
            auto* date = new CHVCustDateTimeCtrl(m_pContent);
            // Shown as not set before the signal is connected, so this first display cannot count
            // as a change by the user.
            date->m_bNotSet = true;
            date->ShowNotSet();
            connect(date, &CHVDateTimeCtrl::dateTimeChanged, this, [row] { OnDateChange(*row); });
            control = date;
            break;
        }
        case kFieldControlVersionPopup: {
            auto* versions = new CNBDropdownDataMenu(m_pContent);
            if (m_bFreeVersionEntry) {
                // Must precede the next line: a QComboBox has a line edit only once it is
                // editable.
                versions->setEditable(true);
                NBLimitTextBytes(versions->lineEdit(), kVersionTextLimit);
            }
            control = versions;
            break;
        }
        default:
            control = new CNBEdit(m_pContent);
            break;
    }
    // Ids are given in order of creation and are not renumbered when RebindDefinitions removes a
    // row.
    NBSetControlId(control, kFirstControlId + n);
    control->setGeometry(place);
    control->setFocusPolicy(Qt::StrongFocus);
    control->show();
    ctrl->pControl = control;
    m_controls.push_back(std::move(ctrl));
}

// May be called again with another list. The places remembered in the rows need no reset, since
// FindControlValue checks them before use.
void CCustomFieldEditViewTab::LoadFieldValues(CCustomValueList* values, int32_t listContext,
                                              bool bulk) {
    m_pValues = values;
    m_nListContext = listContext;
    m_bBulk = bulk;
    for (auto& ctrl : m_controls) {
        LoadControl(*ctrl);
    }
}

// True when the choices of this field depend on the value of a parent field. In bulk mode, and
// without a record or a lookup, a child is handled like an ordinary pop-up.
bool CCustomFieldEditViewTab::IsRelationalChild(int32_t fieldKey) const {
    if (m_pRelationalRecord == nullptr || m_pLookup == nullptr || m_bBulk) {
        return false;
    }
    const CRelationalFieldRecordList* relations = m_pLookup->GetRelationalFieldRecords();
    return relations != nullptr && relations->GetParentField(fieldKey) != 0;
}

// Fills the pop-up if needed, selects id and returns the id that now applies, which for a
// relational child is the one in the record after filling. The caller stores the returned id, not
// the one it passed in.
int32_t CCustomFieldEditViewTab::LoadPopup(CCustomFieldCtrl& ctrl, int32_t id) {
    auto* menu = static_cast<CNBDropdownDataMenu*>(ctrl.pControl);
    const int32_t key = ctrl.pDefinition->GetFieldKey();
    if (IsRelationalChild(key)) {
        // Filled at every load: the parent's value may differ each time. The
        // filler reads the child's value from the record, so it gets the
        // one to show first.
        m_pRelationalRecord->SetValueId(key, 0, id);
        CNBDropdownData data;
        m_pLookup->FillRelationalFieldDropdown(data, key, *m_pRelationalRecord, m_bKeepChildValue,
                                               0);
        menu->LoadDropdownData(&data);
        // The items hold for this parent value only. If the row is later loaded as an ordinary
        // pop-up, it has to be filled afresh.
        ctrl.bFilled = false;
        id = m_pRelationalRecord->GetValueId(key, 0);
    } else if (!ctrl.bFilled || ctrl.bFilledBulk != m_bBulk) {
        // An earlier fill is reused until bFilled is cleared or bulk mode changes, since only bulk
        // mode has the extra row with id -1.
        const CFieldItemNameList* shared =
            m_pLookup ? m_pLookup->FindFieldValueItems(key) : nullptr;
        if (shared != nullptr) {
            // Read where the lookup keeps them: a user list runs to tens of
            // thousands of names.
            std::vector<CNBIdTextModel::Row> lead;
            // The extra row is handed over separately, so the shared list itself stays unchanged.
            if (m_bBulk) {
                lead.push_back({-1, QString::fromLatin1(kDoNotChangeText)});
            }
            menu->LoadBorrowedItems(std::move(lead), shared);
        } else {
            CNBDropdownData data;
            if (m_pLookup) {
                m_pLookup->FillFieldValueDropdown(data, key, false);
            }
            if (m_bBulk) {
                // Positions count from 1, so this row comes first, as it does ahead of a borrowed
                // list.
                data.InsertItem(1, -1, kDoNotChangeText);
            }
            menu->LoadDropdownData(&data);
        }
        ctrl.bFilled = true;
        ctrl.bFilledBulk = m_bBulk;
    }
    // An id not among the items shows nothing and keeps its stored text.
    if (!menu->SelectId(id)) {
        menu->setCurrentIndex(-1);
    }
    return id;
}

// Shows text in the version pop-up and adds it as an extra item when the list lacks it. At most
// one such item exists at a time, marked by bAddedVersion.
void CCustomFieldEditViewTab::LoadVersionPopup(CCustomFieldCtrl& ctrl, const CNBString& text) {
    auto* menu = static_cast<CNBDropdownDataMenu*>(ctrl.pControl);
    if (!ctrl.bFilled) {
        CNBDropdownData data;
        if (m_pLookup) {
            m_pLookup->FillVersionDefaultDropdown(data, false);
        }
        menu->LoadDropdownData(&data);
        ctrl.bFilled = true;
        ctrl.bAddedVersion = false;
    } else if (ctrl.bAddedVersion) {
        // The extra version was appended, so it is the last item. Without its removal, the unknown
        // versions of records loaded one after another would pile up.
        menu->removeItem(menu->count() - 1);
        ctrl.bAddedVersion = false;
    }
    int index = -1;
    if (!text.IsEmpty()) {
        // MatchFixedString ignores case, so a stored "1.0 beta" selects an item "1.0 Beta". The
        // stored spelling survives in strLoaded as long as the shown text does not change.
        index = menu->findText(NBToQString(text), Qt::MatchFixedString);
        if (index < 0) {
            // Kept whatever the entry flags say, so a save never writes
            // another version over it.
            menu->addItem(NBToQString(text), 0);
            index = menu->count() - 1;
            ctrl.bAddedVersion = true;
        }
    }
    menu->setCurrentIndex(index);
    if (index < 0 && menu->isEditable()) {
        menu->setEditText(QString());
    }
}

// Fills the control and brings the stored text into its normal form, which goes into strLoaded and
// back into the value list. Loading can therefore change the list: a pop-up field without an
// entry, outside bulk mode, gets the text "0" unless it is a relational child whose record holds
// another id.
void CCustomFieldEditViewTab::LoadControl(CCustomFieldCtrl& ctrl) {
    const CNBFieldDefinition& definition = *ctrl.pDefinition;
    const CCustomValue* held = FindControlValue(ctrl);
    const char* stored = held != nullptr ? held->GetValue().GetText() : nullptr;
    CNBString text(stored ? stored : "");
    ctrl.bTouched = false;
    switch (definition.GetFieldType()) {
        case kFieldControlVersionPopup:
            LoadVersionPopup(ctrl, text);
            break;
        case kFieldControlPopup: {
            int32_t id = 0;
            if (m_bBulk) {
                // An empty stored text is no value, not the id 0.
                id = stored != nullptr && *stored != '\0' ? CustomValueTextToInt32(stored) : -1;
            } else {
                id = CustomValueTextToInt32(text.GetText());
                // The row with id -1 exists only in bulk mode; elsewhere -1 is loaded as 0.
                if (id == -1) {
                    id = 0;
                }
            }
            id = LoadPopup(ctrl, id);
            text = SignedDecimal(id);
            break;
        }
        case kFieldControlCheckBox: {
            auto* box = static_cast<CNBButton*>(ctrl.pControl);
            if (m_bBulk) {
                // State 2, partly checked, stands for leaving the field alone. The early return
                // keeps the stored value untouched, and CollectControl skips the field while the
                // box is still in this state.
                box->SetCheck(2);
                ctrl.strLoaded.Empty();
                ctrl.strShown.clear();
                return;
            }
            box->SetCheck(NBIsCheckedText(text.GetText()) ? 1 : 0);
            // Replaces the stored text by the one that matches the box, so an empty or unknown
            // text takes the normal form for unchecked.
            text = NBCheckedText(box->GetCheck() == 1);
            break;
        }
        case kFieldControlDate: {
            auto* date = static_cast<CHVCustDateTimeCtrl*>(ctrl.pControl);
            bool shown = false;
            if (!text.IsEmpty()) {
                if (IsDateTimeField(definition)) {
                    CHVDateTime value;
                    if (value.SetFromStorageText(text.GetText(), true) && value.IsSet()) {
                        date->m_bNotSet = false;
                        date->SetFormatMode(CHVDateTimeCtrl::kModeDateTime);
                        // The control can refuse the value. In that case shown stays false and the
                        // field ends up as not set, although m_bNotSet was just cleared.
                        shown = date->SetCustomDateTime(value);
                    }
                } else {
                    CHVDate value;
                    if (value.SetFromStorageText(text.GetText(), false) && value.IsSet()) {
                        date->m_bNotSet = false;
                        date->SetFormatMode(CHVDateTimeCtrl::kModeDate);
                        date->SetCustomDate(value);
                        shown = true;
                    }
                }
                if (!shown) {
                    // A text that gives no date is dropped here, and the store at the end then
                    // empties the list entry as well.
                    text.Empty();
                }
            }
            if (!shown) {
                date->m_bNotSet = true;
                date->ShowNotSet();
            }
            break;
        }
        default:
            if (auto* spell = qobject_cast<CNBSpellEdit*>(ctrl.pControl)) {
                spell->SetText(text);
            } else if (auto* edit = qobject_cast<CNBEdit*>(ctrl.pControl)) {
                edit->SetText(text);
            }
            break;
    }
    // The normalized text and not the raw one: CollectControl compares with it and falls back to
    // it.
    ctrl.strLoaded = text;
    // Filling the control is not an edit.
    ctrl.bTouched = false;
    if (auto* combo = qobject_cast<QComboBox*>(ctrl.pControl)) {
        ctrl.strShown = combo->currentText();
    }
    StoreControlValue(ctrl, text.GetText());
}

void CCustomFieldEditViewTab::CollectFieldValues() {
    for (auto& ctrl : m_controls) {
        CollectControl(*ctrl);
    }
}

// Writes the row's current value to the list. Where the user changed nothing, strLoaded goes back
// instead of a text rebuilt from the control, so opening and saving does not alter a value.
void CCustomFieldEditViewTab::CollectControl(CCustomFieldCtrl& ctrl) {
    if (!m_pValues) {
        return;
    }
    const CNBFieldDefinition& definition = *ctrl.pDefinition;
    CNBString text;
    switch (definition.GetFieldType()) {
        case kFieldControlVersionPopup: {
            const auto* combo = static_cast<const QComboBox*>(ctrl.pControl);
            // Compared with what was shown after loading, not with the stored text, since the two
            // may differ in case. Only a changed entry is read from the control and trimmed.
            if (combo->currentText() == ctrl.strShown) {
                text = ctrl.strLoaded;
            } else {
                text = NBFromQString(combo->currentText());
                text.Trim();
            }
            break;
        }
        case kFieldControlPopup: {
            const auto* combo = static_cast<const QComboBox*>(ctrl.pControl);
            // Nothing is selected when the loaded id is not among the items. If 57 was stored and
            // the list lacks it, "57" is written back and not 0.
            text = combo->currentIndex() < 0
                       ? ctrl.strLoaded
                       : SignedDecimal(CNBDropdownDataMenu::GetSelectedId(combo));
            break;
        }
        case kFieldControlCheckBox: {
            const int32_t check = static_cast<const CNBButton*>(ctrl.pControl)->GetCheck();
            if (check == 2) {
                // Partly checked: the field stays as it is.
                return;
            }
            text = NBCheckedText(check == 1);
            break;
        }
        case kFieldControlDate: {
            // An untouched date keeps its loaded text and does not pass through the control's own
            // conversion.
            if (!ctrl.bTouched) {
                text = ctrl.strLoaded;
                break;
            }
            const auto* date = static_cast<const CHVCustDateTimeCtrl*>(ctrl.pControl);
            if (IsDateTimeField(definition)) {
                CHVDateTime value;
                // A changed date that the control reports as not set, or that has no storage form,
                // is stored as an empty text.
                if (!date->GetCustomDateTime(value) || !value.GetStorageText(text)) {
                    text.Empty();
                }
            } else {
                CHVDate value;
                if (!date->GetCustomDate(value) || !value.GetStorageText(text)) {
                    text.Empty();
                }
            }
            break;
        }
        default:
            text = EditText(ctrl.pControl);
            // Trims edited text only. A loaded " A " goes back with its spaces, while the same
            // field edited to " B " is stored as "B".
            if (!(text == ctrl.strLoaded)) {
                text.Trim();
            }
            break;
    }
    StoreControlValue(ctrl, text.GetText());
}

// Hides or disables the rows by access level. Hidden rows are still loaded and collected, and they
// keep their place, so the rows below do not move up.
void CCustomFieldEditViewTab::ApplyFieldSecurity(bool readOnly) {
    const int16_t kind = SettingKind();
    for (auto& ctrl : m_controls) {
        if (!ctrl->pDefinition) {
            continue;
        }
        // Without a security object the level is read-write, and only readOnly can then disable a
        // control.
        const int16_t level =
            m_pSecurity ? m_pSecurity->GetAccessLevel(ctrl->pDefinition->GetFieldKey(), kind)
                        : static_cast<int16_t>(kFieldAccessReadWrite);
        if (level == kFieldAccessHidden) {
            ctrl->pLabel->hide();
            ctrl->pControl->hide();
            ctrl->bHidden = true;
        } else {
            ctrl->pControl->setEnabled(level != kFieldAccessReadOnly && !readOnly);
        }
    }
}

// Must run before anything else reads pDefinition after a lookup change, since the old definitions
// may be gone. The new ones are found through the kind and key kept in the row, without touching
// the old pointer.
void CCustomFieldEditViewTab::RebindDefinitions() {
    if (m_pLookup == nullptr) {
        return;
    }
    // A field the lookup no longer defines loses its control: there is
    // nothing left to show or save it by.
    std::erase_if(m_controls, [this](const std::unique_ptr<CCustomFieldCtrl>& ctrl) {
        ctrl->pDefinition = m_pLookup->FindFieldDefinitionByKey(ctrl->nFieldKind, ctrl->nFieldKey);
        if (ctrl->pDefinition != nullptr) {
            return false;
        }
        // The widgets are hidden and remain children of the content widget, which deletes them in
        // the end. Their handlers hold the address of the row, so they have to be disconnected
        // before the row is freed.
        ctrl->pLabel->hide();
        ctrl->pControl->hide();
        // Its pop-up may read a list the merge freed; the row goes.
        ctrl->pControl->disconnect(this);
        if (auto* menu = qobject_cast<CNBDropdownDataMenu*>(ctrl->pControl)) {
            menu->GetItemModel()->Clear();
        }
        return true;
    });
    // A pop-up reading a list the lookup no longer holds reads the new one.
    for (auto& ctrl : m_controls) {
        if (ctrl->bFilled && ctrl->pDefinition->GetFieldType() == kFieldControlPopup) {
            const auto* menu = static_cast<const CNBDropdownDataMenu*>(ctrl->pControl);
            // Only the address is compared, because the list behind it may already be freed. A
            // pop-up with items of its own has no borrowed list and is left as it is.
            const CFieldItemNameList* borrowed = menu->GetItemModel()->GetBorrowed();
            if (borrowed != nullptr &&
                borrowed != m_pLookup->FindFieldValueItems(ctrl->pDefinition->GetFieldKey())) {
                RefillPopup(*ctrl);
            }
        }
    }
}

void CCustomFieldEditViewTab::RefillPopup(CCustomFieldCtrl& ctrl) {
    // Not read from the items: they may lie in a list the merge freed.
    const auto* combo = static_cast<const QComboBox*>(ctrl.pControl);
    // With nothing selected the loaded id is tried again, so a value missing from the old list
    // appears once the new list contains it.
    const int32_t id = combo->currentIndex() < 0 ? CustomValueTextToInt32(ctrl.strLoaded.GetText())
                                                 : ctrl.nShownId;
    ctrl.bFilled = false;
    LoadPopup(ctrl, id);
}

// Rebinding comes first because both branches read the definitions. The flags are bits, so one
// call can refill the pop-ups and reload the versions.
void CCustomFieldEditViewTab::OnLookupsChanged(int32_t flags) {
    RebindDefinitions();
    if (flags & kLookupPopups) {
        for (auto& ctrl : m_controls) {
            if (ctrl->pDefinition->GetFieldType() == kFieldControlPopup) {
                RefillPopup(*ctrl);
            }
        }
    }
    if (flags & kLookupVersions) {
        for (auto& ctrl : m_controls) {
            const int16_t kind = ctrl->pDefinition->GetFieldType();
            if (kind == kFieldControlPopup || kind == kFieldControlVersionPopup) {
                // Collecting and reloading are separate passes, so every pop-up choice is in the
                // value list before the first row is loaded again. Without this pass, LoadControl
                // would put the old stored values over choices not yet saved.
                CollectControl(*ctrl);
            }
        }
        for (auto& ctrl : m_controls) {
            const int16_t kind = ctrl->pDefinition->GetFieldType();
            if (kind == kFieldControlPopup || kind == kFieldControlVersionPopup) {
                auto* combo = static_cast<QComboBox*>(ctrl->pControl);
                combo->view()->setMinimumWidth(kDroppedWidth);
                ctrl->bFilled = false;
                LoadControl(*ctrl);
            }
        }
    }
}

// Finds pop-ups and version pop-ups only. A field with another kind of control gives null even
// when it has a row.
QWidget* CCustomFieldEditViewTab::FindFieldControl(int32_t fieldKey) const {
    for (const auto& ctrl : m_controls) {
        const int16_t kind = ctrl->pDefinition->GetFieldType();
        if (ctrl->pDefinition->GetFieldKey() == fieldKey &&
            (kind == kFieldControlPopup || kind == kFieldControlVersionPopup)) {
            return ctrl->pControl;
        }
    }
    return nullptr;
}

void CCustomFieldEditViewTab::DeleteAllControls() {
    // Taken out first: a control that goes with the focus moves it, and the
    // focus handler must not find the rows already freed.
    std::vector<std::unique_ptr<CCustomFieldCtrl>> rows;
    rows.swap(m_controls);
    // The widgets are deleted while their rows still live, since the signal handlers hold pointers
    // to the rows. The rows themselves go with the local vector when the function ends.
    for (auto& ctrl : rows) {
        delete ctrl->pLabel;
        delete ctrl->pControl;
    }
    m_bControlsCreated = 0;
}

// Sets the two column widths. The label column is as wide as the widest visible label, but at most
// a quarter of the usable width. With 400 usable pixels, a widest label of 130 gives columns of
// 100 and 300, and one of 80 gives 80 and 320.
void CCustomFieldEditViewTab::LayOutControls() {
    const QFontMetrics metrics(m_pContent->font());
    for (const auto& ctrl : m_controls) {
        if (!ctrl->bHidden) {
            // A negative width means not measured yet. Each label is measured once, so repeated
            // resizing does not measure the texts again.
            if (ctrl->nLabelWidth < 0) {
                ctrl->nLabelWidth =
                    metrics.horizontalAdvance(ctrl->pLabel->GetText() + QStringLiteral(": "));
            }
            m_nWidestLabel = std::max(m_nWidestLabel, ctrl->nLabelWidth);
        }
    }
    // Clamped at 0 so a narrow page gives no negative column.
    const int32_t quarter = std::max(0, (width() - kRightMargin) / 4);
    const int32_t labelWidth = std::min(m_nWidestLabel, quarter);
    const int32_t valueWidth = std::max(0, width() - kRightMargin - labelWidth);
    // m_nColumns numbers the layouts, with 0 for none yet. Raising it makes the nPlaced of every
    // row out of date at once, without touching the rows here.
    if (m_nColumns == 0 || labelWidth != m_nLabelWidth || valueWidth != m_nValueWidth) {
        m_nLabelWidth = labelWidth;
        m_nValueWidth = valueWidth;
        ++m_nColumns;
    }
    PlaceRowsInView();
}

// Gives the row the current column widths, once per layout. Only the horizontal geometry changes;
// top and height stay as AddFieldControl set them.
void CCustomFieldEditViewTab::PlaceRow(CCustomFieldCtrl& ctrl) const {
    if (m_nColumns == 0 || ctrl.bHidden || ctrl.nPlaced == m_nColumns) {
        return;
    }
    ctrl.nPlaced = m_nColumns;
    const QRect label = ctrl.pLabel->geometry();
    ctrl.pLabel->setGeometry(label.left(), label.top(), std::max(0, m_nLabelWidth - label.left()),
                             label.height());
    const QRect value = ctrl.pControl->geometry();
    ctrl.pControl->setGeometry(m_nLabelWidth, value.top(), m_nValueWidth, value.height());
}

// Places the rows in view plus a margin of one row on each side. If rows were 20 high and a view
// of 100 were scrolled by 200, the limits would be 180 and 320, so the rows with tops from 180 to
// 300 would be placed.
void CCustomFieldEditViewTab::PlaceRowsInView() const {
    // A row's place in the content never changes; a row beyond either edge
    // is placed too, so the next step of a scroll finds it ready.
    const int32_t top = m_nScrollPos * kScrollUnit - kRowHeight;
    const int32_t bottom = m_nScrollPos * kScrollUnit + height() + kRowHeight;
    for (const auto& ctrl : m_controls) {
        const int32_t row = ctrl->pControl->geometry().top();
        if (row + kRowHeight > top && row < bottom) {
            PlaceRow(*ctrl);
        }
    }
}

// The Tab key can move the focus to a row that was never near the view and still has its
// provisional width, so that row is placed here. A null widget means that the application has no
// focus now.
void CCustomFieldEditViewTab::OnFocusChanged(QWidget* now) const {
    if (now == nullptr || !m_pContent->isAncestorOf(now)) {
        return;
    }
    for (const auto& ctrl : m_controls) {
        // The focus may lie in an inner widget, such as the line edit of an editable combo box.
        if (ctrl->pControl == now || ctrl->pControl->isAncestorOf(now)) {
            PlaceRow(*ctrl);
            return;
        }
    }
}

void CCustomFieldEditViewTab::UpdateScrollBar() {
    const int32_t total = GetControlCount() * kRowHeight;
    const int32_t client = height();
    // Changing the range and value would emit valueChanged and run ScrollTo with half-updated
    // limits. The call at the end does that work once.
    const QSignalBlocker quiet(m_pScrollBar);
    if (total > client) {
        // Positions count steps of kScrollUnit pixels, not pixels. With a unit of 10, an overflow
        // of 250 pixels would give a maximum of 25.
        m_nScrollMax = (total - client) / kScrollUnit;
        m_nScrollPage = m_nScrollMax;
        // Fewer rows or a taller view can leave the old position beyond the new end.
        m_nScrollPos = std::min(m_nScrollPos, m_nScrollMax);
        m_pScrollBar->setRange(0, m_nScrollMax);
        m_pScrollBar->setPageStep(std::max(1, m_nScrollPage));
        m_pScrollBar->setValue(m_nScrollPos);
        const int32_t barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        m_pScrollBar->setGeometry(width() - barWidth, 0, barWidth, client);
        m_pScrollBar->raise();
        m_pScrollBar->show();
    } else {
        // A maximum of 0 also makes the ScrollTo below return the content to the top.
        m_nScrollMax = 0;
        m_nScrollPage = 0;
        m_pScrollBar->hide();
    }
    ScrollTo(m_nScrollPos);
}

// Every change of position ends here: it is clamped, the content is moved up by that many units,
// and the rows now in view are placed. The content is never lower than the view.
void CCustomFieldEditViewTab::ScrollTo(int32_t position) {
    m_nScrollPos = std::clamp(position, 0, m_nScrollMax);
    const int32_t total = GetControlCount() * kRowHeight;
    m_pContent->setGeometry(0, -m_nScrollPos * kScrollUnit, width(), std::max(height(), total));
    // Differs when the call did not come from the bar. The bar then follows silently, so its
    // signal does not call this method again.
    if (m_pScrollBar->value() != m_nScrollPos) {
        const QSignalBlocker quiet(m_pScrollBar);
        m_pScrollBar->setValue(m_nScrollPos);
    }
    PlaceRowsInView();
}

void CCustomFieldEditViewTab::ResetScroll() {
    ScrollTo(0);
}

void CCustomFieldEditViewTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_bControlsCreated) {
        // A new size returns to the top before the limits are worked out again. LayOutControls
        // follows because the column widths depend on the new width.
        ResetScroll();
        UpdateScrollBar();
        LayOutControls();
    } else {
        ScrollTo(m_nScrollPos);
    }
}

void CCustomFieldEditViewTab::wheelEvent(QWheelEvent* event) {
    // Consumed without scrolling.
    event->accept();
}

// The scroll bar gets wheel events over itself before this widget does, so wheelEvent alone would
// not stop it from scrolling.
bool CCustomFieldEditViewTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pScrollBar && event->type() == QEvent::Wheel) {
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CCustomFieldEditViewTab::OnDateChange(CCustomFieldCtrl& ctrl) {
    auto* date = static_cast<CHVCustDateTimeCtrl*>(ctrl.pControl);
    // From now on CollectControl reads the control and no longer returns the loaded text.
    ctrl.bTouched = true;
    date->m_bNotSet = false;
    date->ApplyChangeRule(DateMode(*ctrl.pDefinition));
}

void CCustomFieldEditViewTab::OnHyperlinkClick(const CCustomFieldCtrl& ctrl) {
    // Takes the text as it stands in the control, including edits not yet collected.
    OpenHyperlink(EditText(ctrl.pControl));
}

void CCustomFieldEditViewTab::OpenHyperlink(const CNBString& link) {
    QString text = NBToQString(link).trimmed();
    if (text.isEmpty()) {
        return;
    }
    // A bare address is taken as a web address; any scheme but http and
    // https (file:, javascript:, mailto:) is refused.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+-]*:"));
    if (!text.contains(QStringLiteral("://")) && !scheme.match(text).hasMatch()) {
        text.prepend(QStringLiteral("http://"));
    }
    const QUrl url(text, QUrl::StrictMode);
    // The desktop is asked only after both checks pass. Its own failure to open the link leads to
    // the same message as a refused address.
    if (!url.isValid() || !NBIsBrowserUrl(url) || !NBDesktop().OpenUrl(url)) {
        NBMessageBox(kOnlyWebAddressesText, kMbOk | kMbIconExclamation);
    }
}
