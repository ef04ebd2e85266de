/*
 * Builds and runs the controls two dialogs have in common, working directly on one configuration
 * held in m_config. A derived dialog calls BuildSharedControls once, then ShowField for each field
 * it turns to; m_nField remembers which field the controls stand for, and the value handlers act
 * on that field's list. The table's rows and the list must stay equal in number and order, because
 * a selected row is turned into a list position by adding 1. The three texts move only through
 * PutTexts and TakeTexts, while values change in m_config at once.
 */
#include "client/config/fenlark/fenlark_dlg_base.h"

#include <cstring>

#include <QComboBox>
#include <QGroupBox>

#include "client/config/config_dialog.h"
#include "client/config/fields/add_edit_name_dialog.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_text.h"
#include "client/widgets/lists/draggable_string_table.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "model/fields/field_definition.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"

namespace {

constexpr char kFenlarkFieldsText[] =
    "Each pop-up menu field can be customized individually.  Please configure the options for "
    "each field in the \"Field to Customize\" list.";

// The project's label goes in unchanged between the two pieces: "The ", "Severity" and " field is
// visible" give "The Severity field is visible".
QString FenlarkFieldText(const char* before, const CNBString& name, const char* after) {
    CNBString text(before);
    text += name;
    text += after;
    return NBToQString(text);
}

}  // namespace

// Only the pointer to the help topic is kept, so the string must outlive the dialog; the derived
// dialogs have constants for it.
CNBFenlarkDlgBase::CNBFenlarkDlgBase(QWidget* parent, const char* helpTopic)
    : QDialog(parent), m_pHelpTopic(helpTopic) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    NBBindConfigHelp(*this, helpTopic);
}

CNBFenlarkDlgBase::~CNBFenlarkDlgBase() = default;

// Works before or after the controls are built. Before, the labels just wait in m_displayNames for
// BuildSharedControls to list them; after, the combo box entries are renamed in place, which keeps
// the chosen index, and the current field is shown again because its captions contain the label.
void CNBFenlarkDlgBase::SetDocument(CDBDoc* document) {
    m_pDocument = document;
    for (int32_t field = 0; field < kFenlarkFieldCount; ++field) {
        m_displayNames[field] = NBConfigText(document, kFenlarkFields[field].m_pLabelMacro);
        if (m_pField != nullptr) {
            m_pField->setItemText(field, NBToQString(m_displayNames[field]));
        }
    }
    if (m_pField != nullptr) {
        ShowField(m_nField);
    }
}

// Positions are in dialog units and hang on top, so a dialog can put controls of its own above.
// With top 7 the field group starts at 101, the buttons at 287, and the dialog is 308 units high.
// Nothing here fills in a field; that is left to ShowField.
void CNBFenlarkDlgBase::BuildSharedControls(CNBTemplatePlacer& t, int32_t top, const char* okText,
                                            int32_t okWidth) {
    m_pGeneralGroup = t.Place(new QGroupBox(QStringLiteral("General Fenlark Settings"), this), 0,
                              QRect(7, top, 316, 88));
    t.Label(0, "Title:", QRect(14, top + 13, 62, 8));
    m_pTitle = t.NBEdit(kIdTitle, QRect(80, top + 11, 236, 12));
    t.Label(0, "File Name Prefix:", QRect(14, top + 28, 62, 8));
    m_pPrefix = t.NBEdit(kIdPrefix, QRect(80, top + 26, 100, 12));
    t.Label(0, "Instructions:", QRect(14, top + 43, 62, 8));
    m_pInstructions = t.MultiLine(kIdInstructions, QRect(80, top + 41, 236, 40));

    const int32_t g = top + 94;
    t.Place(new QGroupBox(QStringLiteral("Field Names"), this), 0, QRect(7, g, 316, 180));
    QLabel* intro = t.Label(0, kFenlarkFieldsText, QRect(14, g + 11, 302, 18));
    intro->setWordWrap(true);
    t.Label(0, "Field to Customize:", QRect(14, g + 35, 70, 8));
    m_pField = t.Place(new QComboBox(this), kIdField, QRect(86, g + 33, 130, 12));
    m_pUseProject = t.Button(kIdUseProject, "Use Project Settings", QRect(222, g + 32, 94, 14));
    m_pVisible = t.Check(kIdVisible, "", QRect(14, g + 51, 302, 10));
    m_pRequired = t.Check(kIdRequired, "", QRect(14, g + 63, 302, 10));
    m_pFreeForm = t.Check(kIdFreeForm, "", QRect(14, g + 75, 302, 10));
    m_pNameLabel = t.Label(kIdNameLabel, "", QRect(14, g + 91, 178, 8));
    m_pName = t.NBEdit(kIdName, QRect(196, g + 89, 120, 12));
    m_pValuesLabel = t.Label(kIdValuesLabel, "", QRect(14, g + 106, 302, 8));
    m_pValues = t.Place(new CDraggableStringTable(this), kIdValues, QRect(14, g + 116, 240, 58));
    m_pAdd = t.Button(kIdAdd, "Add", QRect(262, g + 116, 54, 14));
    m_pEdit = t.Button(kIdEdit, "Edit", QRect(262, g + 133, 54, 14));
    m_pDelete = t.Button(kIdDelete, "Delete", QRect(262, g + 150, 54, 14));
    // Project labels can hold characters such as < that Qt would otherwise take for rich text.
    for (QLabel* label : {m_pNameLabel, m_pValuesLabel}) {
        label->setTextFormat(Qt::PlainText);
    }
    for (QCheckBox* check : {m_pVisible, m_pRequired, m_pFreeForm}) {
        check->setText(QString());
    }

    const int32_t b = g + 186;
    // The button grows to the left: its right edge stays at 269, 4 units before Cancel. A width of
    // 50 puts it at 219.
    m_pOk = t.Button(kIdOk, okText, QRect(269 - okWidth, b, okWidth, 14));
    m_pOk->setDefault(true);
    m_pCancel = t.Button(kIdCancel, "Cancel", QRect(273, b, 50, 14));
    const CNBDialogUnits units(font());
    // The last 21 units are the 14 of the button and a margin of 7.
    setFixedSize(units.ToPixelsX(330), units.ToPixelsY(b + 21));

    // The column takes the width the grip leaves free, so it can be measured only once the table
    // has its place.
    m_pValues->InsertColumn(0, "", kListFormatLeft,
                            m_pValues->viewport()->width() - CDraggableStringTable::kGripWidth);
    m_pValues->setHeaderHidden(true);
    for (int32_t field = 0; field < kFenlarkFieldCount; ++field) {
        m_pField->addItem(NBToQString(m_displayNames[field]));
    }
    connect(m_pAdd, &QPushButton::clicked, this, &CNBFenlarkDlgBase::OnAddValue);
    connect(m_pEdit, &QPushButton::clicked, this, &CNBFenlarkDlgBase::OnEditValue);
    connect(m_pDelete, &QPushButton::clicked, this, &CNBFenlarkDlgBase::OnDeleteValue);
    // This ties the buttons to the selection model the table has now. Giving the table another
    // model would bring a new selection model, and the connection would have to be made again.
    connect(m_pValues->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CNBFenlarkDlgBase::OnValueSelected);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Overwrites the controls from m_config without storing what they held, so edits to the field
// being left must be taken before this call. m_nField is set first because FillValueList picks its
// list by it.
void CNBFenlarkDlgBase::ShowField(int32_t field) {
    m_nField = field;
    const CNBString& shown = m_displayNames[field];
    m_pVisible->setText(FenlarkFieldText("The ", shown, " field is visible"));
    m_pRequired->setText(
        FenlarkFieldText("User is required to select a value for the ", shown, " field"));
    m_pFreeForm->setText(
        FenlarkFieldText("User can enter a free form text entry in the ", shown, " field"));
    m_pNameLabel->setText(FenlarkFieldText("In Fenlark, the ", shown, " field is named:"));
    m_pValuesLabel->setText(FenlarkFieldText("Field Values for the ", shown, " field:"));
    const bool visible = m_config.m_visible[field] != 0;
    m_pVisible->setChecked(visible);
    // A hidden field shows as not required even when its stored flag is set; the flag itself is
    // not touched here.
    m_pRequired->setChecked(visible && m_config.m_required[field] != 0);
    m_pFreeForm->setChecked(m_config.m_freeForm[field] != 0);
    m_pName->SetText(m_config.m_names[field]);
    if (m_pField->currentIndex() != field) {
        // Without the blocker, moving the combo box from code would signal a field change as if
        // the user had made it, and come back in here.
        const QSignalBlocker quiet(m_pField);
        m_pField->setCurrentIndex(field);
    }
    FillValueList();
}

// The table is given a pointer to the list inside m_config, and one blank row is inserted for each
// value. The list therefore has to live as long as the table uses it.
void CNBFenlarkDlgBase::FillValueList() {
    CNBFenlarkValueList& values = m_config.m_values[m_nField];
    m_pValues->DeleteAllItems();
    m_pValues->SetTextList(&values);
    // List positions count from 1, table rows from 0.
    for (ArrayIndexT i = 1; i <= values.GetCount(); ++i) {
        m_pValues->InsertItem(m_pValues->GetItemCount(), "");
    }
    if (values.GetCount() > 0) {
        SelectValue(0);
    }
    // Called outright, since an empty list selects nothing and Edit and Delete must still be
    // turned off.
    OnValueSelected();
}

// The visible box depends on settings alone; if it followed visible, a field once hidden could not
// be shown again. Hiding also clears the required box, but not the flag in m_config.
void CNBFenlarkDlgBase::EnableFieldControls(bool visible, bool settings) {
    m_pVisible->setEnabled(settings);
    if (!visible) {
        m_pRequired->setChecked(false);
    }
    m_pRequired->setEnabled(visible && settings);
    m_pName->setEnabled(visible && settings);
    m_pFreeForm->setEnabled(visible);
    m_pValues->setEnabled(visible);
    m_pAdd->setEnabled(visible);
    m_pEdit->setEnabled(visible);
    m_pDelete->setEnabled(visible);
    // Has to come last: it reads whether Add is enabled and narrows Edit and Delete, just enabled
    // above, to the case where a row is selected.
    OnValueSelected();
}

void CNBFenlarkDlgBase::EnableGeneralControls(bool on) {
    // The controls have different classes, so the list's element type must be spelled out.
    for (QWidget* control : std::initializer_list<QWidget*>{m_pTitle, m_pPrefix, m_pInstructions,
                                                            m_pField, m_pUseProject}) {
        control->setEnabled(on);
    }
}

void CNBFenlarkDlgBase::PutTexts() {
    m_pTitle->SetText(m_config.m_strTitle);
    m_pPrefix->SetText(m_config.m_strPrefix);
    m_pInstructions->SetText(m_config.m_strInstructions);
}

void CNBFenlarkDlgBase::TakeTexts() {
    m_config.m_strTitle = m_pTitle->GetText();
    m_config.m_strPrefix = m_pPrefix->GetText();
    m_config.m_strInstructions = m_pInstructions->GetText();
}

// Clears every flag first, so fields other than the version, and all of them when there is no
// document or no options, end up restricted to their lists.
void CNBFenlarkDlgBase::TakeProjectFreeForm() {
    const CNBDbOptions* options =
        m_pDocument != nullptr ? m_pDocument->GetProjectOptions() : nullptr;
    for (uint16_t& flag : m_config.m_freeForm) {
        flag = 0;
    }
    // Option 0 lets version fields take free text; 1 keeps them to the list.
    if (options != nullptr && options->GetNumber(kOptVersionFormat) == 0) {
        m_config.m_freeForm[kFenlarkFieldVersion] = 1;
    }
}

// A missing document, lookup or field definition counts as not required.
bool CNBFenlarkDlgBase::IsRequiredInProject(int32_t field) const {
    const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    const CNBFieldDefinition* definition =
        lookup != nullptr ? lookup->FindFieldDefinitionByKey(kItemKindDefect,
                                                             kFenlarkFields[field].m_nIssueFieldId)
                          : nullptr;
    return definition != nullptr && definition->IsRequired();
}

// Adds to what the field already has, without looking for duplicates. Two calls in a row would
// list each project value twice, so the caller must empty the list when it wants a replacement.
// Without a lookup or a list of that code nothing is added.
void CNBFenlarkDlgBase::AppendProjectValues(int32_t field) {
    const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    // The fifth byte stays zero and ends the string after the four copied characters.
    char code[5] = {};
    std::memcpy(code, kFenlarkFields[field].m_pListCode, 4);
    const CItemToZazizList* items =
        lookup != nullptr ? lookup->GetItemListByCode(NBKindCode(code)) : nullptr;
    if (items == nullptr) {
        return;
    }
    CNBString name;
    for (ArrayIndexT i = 1; i <= items->GetCount(); ++i) {
        if (const CItemToZaziz* item = items->GetPtrAt<CItemToZaziz>(i)) {
            m_config.m_values[field].AppendText(item->GetDisplayName(name));
        }
    }
}

// Qt promises no order for the selected rows, so the smallest is looked for: rows 3 and 1 give 1.
// Returns -1 when nothing is selected.
int32_t CNBFenlarkDlgBase::FirstSelectedValue() const {
    const QModelIndexList rows = m_pValues->selectionModel()->selectedRows();
    int32_t first = -1;
    for (const QModelIndex& row : rows) {
        first = first < 0 || row.row() < first ? row.row() : first;
    }
    return first;
}

void CNBFenlarkDlgBase::SelectValue(int32_t row) {
    const QModelIndex index = m_pValues->model()->index(row, 0);
    m_pValues->selectionModel()->select(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_pValues->setCurrentIndex(index);
    m_pValues->scrollTo(index);
}

// Add is enabled just when the field is visible, so its state stands for that here and no separate
// flag is needed.
void CNBFenlarkDlgBase::OnValueSelected() {
    const bool chosen = m_pAdd->isEnabled() && FirstSelectedValue() >= 0;
    m_pEdit->setEnabled(chosen);
    m_pDelete->setEnabled(chosen);
}

void CNBFenlarkDlgBase::OnAddValue() {
    CAddEditNameDialog dialog(this);
    dialog.m_strCaption = "Add ";
    dialog.m_strCaption += ValueDialogName();
    dialog.m_strPrompt = kValuePrompt;
    dialog.m_strHelpTopic = m_pHelpTopic;
    dialog.m_nMaxLength = ValueMaxLength();
    if (dialog.DoModal() != kIdOk) {
        return;
    }
    CNBFenlarkValueList& values = m_config.m_values[m_nField];
    // A name already in the list, in whatever case, ends the call with a message; the name dialog
    // does not come back.
    if (values.ContainsNoCase(dialog.m_strName.GetText())) {
        NBMessageBox(kDuplicateText, kMbOk | kMbIconExclamation);
        return;
    }
    // Value and row are both added at the end, which keeps them in step. With two values before,
    // the new one is position 3 in the list and row 2 in the table.
    values.AppendText(dialog.m_strName.GetText());
    m_pValues->InsertItem(m_pValues->GetItemCount(), "");
    SelectValue(m_pValues->GetItemCount() - 1);
}

void CNBFenlarkDlgBase::OnEditValue() {
    const int32_t row = FirstSelectedValue();
    CNBFenlarkValueList& values = m_config.m_values[m_nField];
    // Covers no selection, which is -1, and a row beyond the list; the sign is tested before the
    // cast to the index type.
    if (row < 0 || static_cast<ArrayIndexT>(row) >= values.GetCount()) {
        return;
    }
    CAddEditNameDialog dialog(this);
    dialog.m_strCaption = "Edit ";
    dialog.m_strCaption += ValueDialogName();
    dialog.m_strPrompt = kValuePrompt;
    dialog.m_strHelpTopic = m_pHelpTopic;
    dialog.m_nMaxLength = ValueMaxLength();
    dialog.m_strName = values.TextAt(static_cast<ArrayIndexT>(row) + 1);
    if (dialog.DoModal() == kIdOk) {
        values.ReplaceText(static_cast<ArrayIndexT>(row) + 1, dialog.m_strName.GetText());
        // The row itself is unchanged and blank, so a repaint is enough to bring up the new text
        // from the list.
        m_pValues->viewport()->update();
    }
}

void CNBFenlarkDlgBase::OnDeleteValue() {
    const int32_t row = FirstSelectedValue();
    CNBFenlarkValueList& values = m_config.m_values[m_nField];
    // The question comes last in the condition, so it is not asked when there is no value to
    // delete. The second button, Cancel, is the default, so a stray Enter keeps the value.
    if (row < 0 || static_cast<ArrayIndexT>(row) >= values.GetCount() ||
        NBMessageBox(DeleteQuestion(), kMbOkCancel | kMbIconQuestion | kMbDefButton2) != kIdOk) {
        return;
    }
    values.RemoveText(static_cast<ArrayIndexT>(row) + 1);
    m_pValues->DeleteItem(row);
    OnValueSelected();
}
