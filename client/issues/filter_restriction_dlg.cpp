/*
 * Lets the user choose a field and build one condition on it. The base dialog holds the field
 * list, the buttons and the current restriction, while the derived dialog chooses an editor that
 * suits the field's restriction kind. OnInitDialog and OnFieldChanged both lead to
 * ShowEditorForField, which replaces the editor and fills it from the held restriction. OnOK asks
 * the editor for a new restriction, and the caller collects it with TakeRestriction after DoModal.
 */
#include "client/issues/filter_restriction_dlg.h"

#include <iterator>

#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>

#include "client/issues/filter_editors.h"
#include "client/shell/base/app_base.h"
#include "client/shell/base/field_labels.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "model/fields/field_definition.h"
#include "model/filters/defect_filter.h"
#include "model/links/link_definition.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"

namespace {

// The two texts of a yes/no choice. The field member is a field id in kFieldChoices but a link
// sub-field number in kLinkChoices, so an id only has meaning together with its table.
struct SChoiceTexts {
    int32_t field;
    const char* include;
    const char* exclude;
};

constexpr SChoiceTexts kFieldChoices[] = {
    {34, "%DFUS_L% has a workaround", "%DFUS_L% does not have a workaround"},
    {35, "%DFUS_L% has release notes", "%DFUS_L% does not have release notes"},
    {45, "%DFUS_L% has attachments", "%DFUS_L% does not have attachments"},
    {86, "Found by user", "Found by customer"},
    {88, "%DFUS_L% has SCC files", "%DFUS_L% does not have SCC files"},
    {99, "Customer is a Beta Test Site", "Customer is not a Beta Test Site"},
    {100, "Open", "Closed"},
    {107, "%DFUS_L% has links", "%DFUS_L% does not have links"},
    {108, "%DFUS_L% has broken links", "%DFUS_L% does not have broken links"},
    {109, "%DFUS_L% is a link parent", "%DFUS_L% is not a link parent"},
    {110, "%DFUS_L% is a link child", "%DFUS_L% is not a link child"},
};

// Link sub-fields 1 to 4; "%s" takes the link definition's name.
constexpr SChoiceTexts kLinkChoices[] = {
    {1, "%DFUS_L% has %s links", "%DFUS_L% does not have %s link"},
    {2, "%DFUS_L% has broken %s links", "%DFUS_L% does not have broken %s links"},
    {3, "%DFUS_L% is a %s link parent", "%DFUS_L% is not a %s link parent"},
    {4, "%DFUS_L% is a %s link child", "%DFUS_L% is not a %s link child"},
};

// Searches the half-open range from begin to end and returns the first match, or null when the id
// has no texts of its own.
const SChoiceTexts* FindChoices(const SChoiceTexts* begin, const SChoiceTexts* end, int32_t id) {
    for (const SChoiceTexts* entry = begin; entry != end; ++entry) {
        if (entry->field == id) {
            return entry;
        }
    }
    return nullptr;
}

}  // namespace

// ---- CFilterRestrictionDlg -----------------------------------------------------

CFilterRestrictionDlg::CFilterRestrictionDlg(CDBDoc& document, const CRestriction* initial,
                                             bool readOnly, QWidget* parent, const CFilter* filter,
                                             int16_t mode)
    : QDialog(parent), m_document(document), m_pFilter(filter) {
    // Read-only overrides whatever mode was passed. Otherwise only kModeFromArguments is worked
    // out here: with no initial restriction it becomes kModeAdd, with one kModeEdit. An explicit
    // mode is kept as given.
    if (readOnly) {
        mode = kModeView;
    } else if (mode == kModeFromArguments) {
        mode = initial != nullptr ? kModeEdit : kModeAdd;
    }
    m_nMode = mode;
    // The dialog works on a copy, so the caller's restriction stays unchanged whatever the user
    // does. A null or an initial restriction that is no field restriction leaves m_pRestriction
    // empty, and OnInitDialog then starts from the first field in the list.
    if (const auto* field = dynamic_cast<const CFieldRestriction*>(initial)) {
        m_pRestriction = field->Clone();
    }
    setWindowTitle(QStringLiteral("Restriction"));
    // Positions and sizes below are dialog units, converted with the dialog's font, so they scale
    // with it.
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(252), units.ToPixelsY(186));
    m_pFrame = new QGroupBox(this);
    NBSetControlId(m_pFrame, kIdFrame);
    m_pFrame->setGeometry(units.ToPixels(QRect(7, 4, 238, 156)));
    auto* label = new QLabel(QStringLiteral("Restrict by:"), this);
    label->setGeometry(units.ToPixels(QRect(14, 18, 44, 8)));
    m_pField = new CNBDropdownDataMenu(this);
    NBSetControlId(m_pField, kIdField);
    m_pField->setGeometry(units.ToPixels(QRect(60, 16, 178, 12)));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    NBSetControlId(ok, kIdOk);
    ok->setGeometry(units.ToPixels(QRect(141, 166, 50, 14)));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    NBSetControlId(cancel, kIdCancel);
    cancel->setGeometry(units.ToPixels(QRect(195, 166, 50, 14)));
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pField, &QComboBox::currentIndexChanged, this, [this] { OnFieldChanged(); });
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { NBWinHelp(GetHelpTopic()); });
}

CFilterRestrictionDlg::~CFilterRestrictionDlg() = default;

int32_t CFilterRestrictionDlg::DoModal() {
    return NBRunModal(*this);
}

// Hands over ownership, so a second call returns null. Cancel does not clear the held copy, so the
// result of DoModal has to be checked before taking it.
std::unique_ptr<CRestriction> CFilterRestrictionDlg::TakeRestriction() {
    return std::move(m_pRestriction);
}

const char* CFilterRestrictionDlg::GetHelpTopic() const {
    switch (m_nMode) {
        case kModeView:
            return "View_restrictions.html";
        case kModeEdit:
            return "Edit_restrictions.html";
        case kModeAdd:
            return "Add_restrictions.html";
        // Covers inserting as well as any mode not named above.
        default:
            return "Insert_restrictions.html";
    }
}

// Must run after the constructor has made the controls and copied the initial restriction, because
// it reads both. Without a filter the list of used keys stays empty, and without a lookup the
// field list does too.
void CFilterRestrictionDlg::OnInitDialog() {
    const CNBDbOptions* options = m_document.GetProjectOptions();
    m_bInactive = options != nullptr && options->GetFlag(kOptShowInactiveStates);
    CAdvDynamicArray used(4);
    if (m_pFilter != nullptr) {
        m_pFilter->CollectFieldKeys(used);
    }
    CNBDropdownData fields;
    if (const CNBLookup* lookup = m_document.GetLookup()) {
        lookup->FillIssueFieldDropdown(fields, m_document.GetFieldSecurity(), -1, m_bInactive,
                                       &used);
    }
    {
        // Filling the list can change its current index. Unblocked, that signal would run
        // OnFieldChanged, which discards the restriction just copied from the caller.
        const QSignalBlocker quiet(m_pField);
        m_pField->LoadDropdownData(&fields);
    }
    // Editing or viewing: the restriction's field; adding: the list's first.
    int32_t first = m_pRestriction != nullptr ? m_pRestriction->GetFieldKey() : -1;
    // With nothing to edit, the first entry becomes the field. If the list is empty too, first
    // stays -1 and is passed on as such.
    if (m_pRestriction == nullptr && m_pField->count() > 0) {
        const QSignalBlocker quiet(m_pField);
        m_pField->setCurrentIndex(0);
        first = m_pField->GetSelectedId();
    }
    ShowEditorForField(first, m_bInactive);
    m_pField->setEnabled(m_nMode != kModeView);
}

// Runs for changes the user makes; the dialog's own changes of the selection are made with signals
// blocked.
void CFilterRestrictionDlg::OnFieldChanged() {
    // The earlier field's condition does not carry over, not even on the way back.
    m_pRestriction.reset();
    ShowEditorForField(m_pField->GetSelectedId(), m_bInactive);
}

void CFilterRestrictionDlg::DestroyEditor() {
    m_pEditor.reset();
    m_nEditorField = -1;
    m_nEditorKind = 0;
}

// Takes ownership of the editor. The field and kind are recorded even when the editor is null, so
// m_pEditor is what tells whether there is something to build from.
void CFilterRestrictionDlg::PlaceEditor(std::unique_ptr<CFilterSubView> editor, int32_t fieldKey,
                                        int32_t kind) {
    m_nEditorField = fieldKey;
    m_nEditorKind = kind;
    m_pEditor = std::move(editor);
    if (m_pEditor == nullptr) {
        return;
    }
    // The editor is a child of the frame while the field list is a child of the dialog, so the
    // point is converted first. QRect's bottom is the last row inside, hence the 1 before the gap
    // of 5. With the frame at y 8 and the list ending at row 49, the editor goes to 49 - 8 + 6 =
    // 47 in the frame, row 55 of the dialog.
    const QPoint under = m_pFrame->mapFrom(this, m_pField->geometry().bottomLeft());
    m_pEditor->move(5, under.y() + 1 + 5);
    // Keeps the field list above the frame and the editor in it where they overlap.
    m_pField->raise();
}

// Viewing closes without building anything, so the held copy stays as it was. In the other modes
// the dialog closes only once the editor has delivered a restriction; with no editor or a null
// result it stays open.
void CFilterRestrictionDlg::OnOK() {
    if (m_nMode == kModeView) {
        accept();
        return;
    }
    // No half-built condition survives a refused OK.
    m_pRestriction.reset();
    if (m_pEditor == nullptr) {
        return;
    }
    std::unique_ptr<CFieldRestriction> built = m_pEditor->BuildRestriction();
    if (built == nullptr) {
        return;
    }
    // The editor's result gets its field here, from the key recorded when the editor was placed.
    built->SetFieldKey(m_nEditorField);
    m_pRestriction = std::move(built);
    accept();
}

// ---- CDefectFilterRestrictionDlg -----------------------------------------------

CDefectFilterRestrictionDlg::CDefectFilterRestrictionDlg(CDBDoc& document,
                                                         const CRestriction* initial, bool readOnly,
                                                         QWidget* parent, const CFilter* filter,
                                                         int16_t mode)
    : CFilterRestrictionDlg(document, initial, readOnly, parent, filter, mode) {
    // Called here and not in the base constructor because it reaches the virtual
    // ShowEditorForField, and during base construction a virtual call does not get to this class.
    OnInitDialog();
}

CDefectFilterRestrictionDlg::~CDefectFilterRestrictionDlg() {
    // The editor goes before the list data it shows.
    DestroyEditor();
}

// Each editor gets the frame as Qt parent but is owned by m_pEditor. Deleting an editor removes it
// from the frame's children, so it must go before the frame does, or it would be deleted twice. A
// kind with no case gives null, which the callers accept.
std::unique_ptr<CFilterSubView> CDefectFilterRestrictionDlg::CreateEditor(int32_t kind) {
    switch (kind) {
        case kRestrictionStringContains:
            return std::make_unique<CDefectFilterTextContainsView>(m_pFrame);
        case kRestrictionStringRange:
            return std::make_unique<CDefectFilterStringRangeView>(m_pFrame);
        case kRestrictionDateRange:
            return std::make_unique<CDefectFilterDateRangeView>(m_pFrame);
        case kRestrictionIntRange:
            return std::make_unique<CDefectFilterIntRangeView>(m_pFrame);
        case kRestrictionDoubleRange:
            return std::make_unique<CDefectFilterDoubleRangeView>(m_pFrame);
        case kRestrictionItems:
            return std::make_unique<CDefectFilterItemsView>(m_pFrame);
        case kRestrictionBistate:
            return std::make_unique<CDefectFilterBistateRadioView>(m_pFrame);
        default:
            return nullptr;
    }
}

void CDefectFilterRestrictionDlg::ShowEditorForField(int32_t fieldKey, bool) {
    // The old editor goes first because it may still point at m_listData, which is emptied next.
    DestroyEditor();
    m_listData.RemoveAll();
    CNBLookup* lookup = m_document.GetLookup();
    // A filter decides the kind for its own fields; without one the general defect rule applies.
    const int16_t kind = m_pFilter != nullptr
                             ? m_pFilter->GetRestrictionKindForField(fieldKey, lookup)
                             : NBDefectRestrictionKindForField(fieldKey, lookup);
    PlaceEditor(CreateEditor(kind), fieldKey, kind);
    if (m_pEditor == nullptr) {
        return;
    }
    {
        // Selecting the field would otherwise signal OnFieldChanged, which drops the held
        // restriction and calls back into this method.
        const QSignalBlocker quiet(m_pField);
        m_pField->SelectId(fieldKey);
    }
    const CFieldRestriction* held = m_pRestriction.get();
    // A condition of another kind cannot fill this editor, so the editor is shown as if there were
    // none.
    if (held != nullptr && held->GetRestrictionKind() != kind) {
        held = nullptr;
    }
    // List data and choice texts are set before ShowRestriction, so the editor has its entries
    // when the condition is shown. Other editors need no such preparation.
    if (auto* items = dynamic_cast<CFilterItemsView*>(m_pEditor.get())) {
        const auto* chosen = dynamic_cast<const CItemsRestriction*>(held);
        const CAdvDynamicArray none(4);
        NBFillRestrictionValueListbox(m_listData, fieldKey,
                                      chosen != nullptr ? chosen->GetItemList() : none, lookup);
        items->SetListData(&m_listData);
    } else if (auto* yesNo = dynamic_cast<CFilterBistateRadioView*>(m_pEditor.get())) {
        CNBString include;
        CNBString exclude;
        GetChoiceTexts(m_document, fieldKey, include, exclude);
        yesNo->SetChoiceTexts(include, exclude);
    }
    m_pEditor->ShowRestriction(&m_document, m_nMode, held);
    m_pEditor->show();
    m_pEditor->setEnabled(true);
}

// Leaves both texts empty when nothing fits: an unlisted id, an unknown link definition or a
// custom field that is not a check box.
void CDefectFilterRestrictionDlg::GetChoiceTexts(CDBDoc& document, int32_t fieldKey,
                                                 CNBString& include, CNBString& exclude) {
    include.Empty();
    exclude.Empty();
    const CNBLookup* lookup = document.GetLookup();
    const int32_t owner = FieldKeyOwner(fieldKey);
    const int32_t id = FieldKeyFieldId(fieldKey);
    const SChoiceTexts* texts = nullptr;
    const CLinkDefinition* link = nullptr;
    // Owner 0 with an id up to 300 uses the fixed table: 45 gives the attachment texts, 34 the
    // workaround ones. Id 301 falls through to the field definitions instead.
    if (owner == 0 && id <= 300) {
        texts = FindChoices(std::begin(kFieldChoices), std::end(kFieldChoices), id);
    } else if (IsLinkOwner(owner) && lookup != nullptr) {
        link = lookup->FindLinkDefinition(owner);
        texts = link != nullptr ? FindChoices(std::begin(kLinkChoices), std::end(kLinkChoices), id)
                                : nullptr;
    } else if (lookup != nullptr && lookup->GetFieldDefinitions() != nullptr) {
        // A custom check box: its short name as it is.
        const CNBFieldDefinition* definition =
            lookup->GetFieldDefinitions()->FindFieldByKey(kRecordKindDefect, fieldKey);
        if (definition != nullptr && definition->GetFieldType() == kFieldControlCheckBox) {
            include = definition->GetShortName();
            include += " is checked";
            exclude = definition->GetShortName();
            exclude += " is not checked";
        }
        return;
    }
    if (texts == nullptr) {
        return;
    }
    include = texts->include;
    exclude = texts->exclude;
    ExpandFieldLabelsWith(lookup, include);
    ExpandFieldLabelsWith(lookup, exclude);
    // The link name goes in after the labels are expanded, so a label marker inside a name is left
    // alone. For sub-field 1 and a link named Related, "has %s links" becomes "has Related links".
    if (link != nullptr) {
        NBPutInLinkName(include, link->GetName());
        NBPutInLinkName(exclude, link->GetName());
    }
}
