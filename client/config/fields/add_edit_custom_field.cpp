#include "client/config/fields/add_edit_custom_field.h"

#include <QPointer>

#include "client/config/fields/custom_fields_dialog.h"
#include "client/config/fields/setup_custom_drop_down_items.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "common/dropdown_data.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"

namespace {

struct CustomFieldChoice {
    const char* pText;
    int32_t nValue;
};

constexpr CustomFieldChoice kCustomFieldTypes[] = {
    {"Edit Box", kFieldControlEdit},
    {"Date/Time", kFieldControlDate},
    {"Check Box", kFieldControlCheckBox},
    {"Pop-Up Menu", kFieldControlPopup},
    {"Version Pop-Up Menu", kFieldControlVersionPopup},
};
constexpr CustomFieldChoice kCustomFieldFormats[] = {
    {"String", kFieldValueText},
    {"Integer", kFieldValueInteger},
    {"Decimal Number", kFieldValueDecimal},
    {"Hyperlink", kFieldValueHyperlink},
};

}  // namespace

CAddEditCustomField::CAddEditCustomField(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(262), units.ToPixelsY(166));
    CNBTemplatePlacer t(*this);
    t.Label(kIdNameLabel, "Field name:", QRect(7, 9, 62, 8));
    m_pName = t.NBEdit(kIdName, QRect(72, 7, 183, 12));
    t.Label(kIdLongLabelLabel, "Long label:", QRect(7, 25, 62, 8));
    m_pLongLabel = t.NBEdit(kIdLongLabel, QRect(72, 23, 183, 12));
    t.Label(kIdCodeLabel, "Field code:", QRect(7, 41, 62, 8));
    t.Label(kIdCodePrefix, "%Z_", QRect(72, 41, 14, 8));
    m_pCode = t.NBEdit(kIdCode, QRect(87, 39, 160, 12));
    t.Label(kIdCodeSuffix, "%", QRect(250, 41, 6, 8));
    t.Label(kIdTypeLabel, "Field type:", QRect(7, 57, 62, 8));
    m_pType = t.Place(new CNBComboBox(this), kIdType, QRect(72, 55, 110, 14));
    m_pProperties = t.Place(new CNBGroupBox(this), kIdProperties, QRect(7, 74, 248, 62));
    m_pProperties->setTitle(QStringLiteral("Properties"));
    m_pFormatLabel = t.Place(new CNBStatic(this), kIdFormatLabel, QRect(15, 91, 72, 8));
    m_pFormatLabel->setText(QStringLiteral("Field format:"));
    // The template's height, not the closed box's own.
    m_pFormat = t.Place(new CNBDropdownDataMenu(this), kIdFormat, QRect(90, 89, 100, 14));
    m_pSizeLabel = t.Place(new CNBStatic(this), kIdSizeLabel, QRect(15, 111, 72, 8));
    m_pSizeLabel->setText(QStringLiteral("Maximum field size:"));
    m_pSize = t.NBEdit(kIdSize, QRect(90, 109, 30, 12));
    m_pIncludeTime = t.Place(new CNBButton(this, CNBButton::Kind::kCheckBox), kIdIncludeTime,
                             QRect(15, 91, 120, 10));
    m_pIncludeTime->setText(QStringLiteral("Include time"));
    m_pSetupItems = t.Button(kIdSetupItems, "Setup Pop-up Menu Items", QRect(15, 89, 110, 14));
    m_pOk = t.Button(kIdOk, "OK", QRect(148, 145, 50, 14));
    m_pOk->setDefault(true);
    m_pCancel = t.Button(kIdCancel, "Cancel", QRect(205, 145, 50, 14));

    setTabOrder(m_pName, m_pLongLabel);
    setTabOrder(m_pLongLabel, m_pCode);
    setTabOrder(m_pCode, m_pType);
    setTabOrder(m_pType, m_pFormat);
    setTabOrder(m_pFormat, m_pSize);
    setTabOrder(m_pSize, m_pIncludeTime);
    setTabOrder(m_pIncludeTime, m_pSetupItems);
    setTabOrder(m_pSetupItems, m_pOk);
    setTabOrder(m_pOk, m_pCancel);

    connect(m_pOk, &QPushButton::clicked, this, &CAddEditCustomField::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CAddEditCustomField::reject);
    connect(m_pSetupItems, &QPushButton::clicked, this, &CAddEditCustomField::OnSetupItems);
    connect(m_pType, QOverload<int>::of(&QComboBox::activated), this,
            &CAddEditCustomField::OnTypeChanged);
}

CAddEditCustomField::~CAddEditCustomField() = default;

void CAddEditCustomField::Init(int32_t recordType, int32_t owner, int32_t mode,
                               CNBFieldDefinitionEditObj* definition, CCustomFieldsDialog* caller,
                               uint8_t allowVersionPopup) {
    m_nRecordType = recordType;
    m_nOwner = owner;
    m_nMode = mode;
    m_pCaller = caller;
    m_nAllowVersionPopup = allowVersionPopup;
    m_pOwned.reset();
    m_pDefinition = definition;
    if (mode == kConfigModeAdd) {
        m_pOwned = std::make_unique<CNBFieldDefinitionEditObj>();
        m_pOwned->SetEntityType(recordType);
        m_pOwned->SetEntityRID(owner);
        m_pOwned->SetFieldType(kFieldControlEdit);
        m_pOwned->SetFieldOpts(kFieldValueText);
        m_pOwned->SetMaxSize(kNewFieldMaxSize);
        m_pOwned->CreateItemList();
        m_pDefinition = m_pOwned.get();
    }
    m_snapshot.Reset();
    if (m_pDefinition != nullptr) {
        NBTakeConfigSnapshot(m_snapshot,
                             [&](CNBReqBuffer& b) { m_pDefinition->WriteMembersToReqBuffer(b); });
        m_strOpeningName = m_pDefinition->GetShortName();
    }
}

int32_t CAddEditCustomField::DoModal() {
    if (m_pList == nullptr ||
        (m_nMode == kConfigModeEdit && (m_pDefinition == nullptr || m_pDocument == nullptr))) {
        return kConfigNotShown;
    }
    if (m_pDefinition == nullptr) {
        NBMessageBox(kOutOfMemory, kMbOk | kMbIconExclamation);
        return kIdCancel;
    }
    if (m_pHelpTopic != nullptr) {
        NBBindConfigHelp(*this, m_pHelpTopic);
    }
    m_bInitialised = false;
    QPointer<CAddEditCustomField> self(this);
    const int32_t result = NBRunModal(*this);
    if (self == nullptr) {
        return kIdCancel;
    }
    return result == kIdOk ? kIdOk : kIdCancel;
}

std::unique_ptr<CNBFieldDefinitionEditObj> CAddEditCustomField::TakeDefinition() {
    return std::move(m_pOwned);
}

void CAddEditCustomField::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CAddEditCustomField::OnInitDialog() {
    setWindowTitle(QString::fromLatin1(m_nMode == kConfigModeAdd    ? kCaptionAdd
                                       : m_nMode == kConfigModeEdit ? kCaptionEdit
                                                                    : kCaptionView));
    NBLimitTextBytes(m_pName, kMaxFieldNameLength);
    NBLimitTextBytes(m_pLongLabel, kMaxFieldLongLabelLength);
    NBLimitTextBytes(m_pCode, kMaxCodeLength);
    // Digits only, so the characters are the bytes.
    m_pSize->SetInputFormat(CNBEdit::kInputWhole, false, false);
    m_pSize->setMaxLength(kMaxSizeDigits);

    m_pType->clear();
    for (const CustomFieldChoice& type : kCustomFieldTypes) {
        if (type.nValue != kFieldControlVersionPopup || m_nAllowVersionPopup != 0) {
            m_pType->addItem(QString::fromLatin1(type.pText), type.nValue);
        }
    }
    CNBDropdownData formats;
    for (const CustomFieldChoice& format : kCustomFieldFormats) {
        formats.InsertItem(-1, format.nValue, format.pText);
    }
    m_pFormat->LoadDropdownData(&formats);

    const int16_t kind = m_pDefinition->GetFieldType();
    const int typeRow = m_pType->findData(static_cast<int32_t>(kind));
    m_pType->setCurrentIndex(typeRow < 0 ? 0 : typeRow);
    m_pName->SetText(m_pDefinition->GetShortName());
    m_pLongLabel->SetText(m_pDefinition->GetLongName());
    CNBString code(m_pDefinition->GetFieldCode());
    m_pCode->SetText(StripGeneratedNamePrefix(code));
    m_strFieldName = m_pDefinition->GetShortName();
    ShowMembers();
    ArrangeFor(SelectedKind());

    if (m_nMode == kConfigModeView) {
        for (QWidget* input : std::initializer_list<QWidget*>{
                 m_pFormat, m_pType, m_pName, m_pLongLabel, m_pCode, m_pSize, m_pIncludeTime}) {
            input->setEnabled(false);
        }
        m_pSetupItems->setText(QStringLiteral("View Pop-up Menu Items"));
        NBShowConfigViewButtons(m_pOk, m_pCancel);
        m_pCancel->setDefault(true);
    }
}

int16_t CAddEditCustomField::SelectedKind() const {
    return static_cast<int16_t>(CNBDropdownDataMenu::GetSelectedId(m_pType));
}

void CAddEditCustomField::ShowMembers() {
    const int16_t kind = m_pDefinition->GetFieldType();
    if (kind == kFieldControlEdit) {
        m_pFormat->SelectId(m_pDefinition->GetFieldOpts());
        CNBString size;
        size.AppendShort(m_pDefinition->GetMaxSize());
        m_pSize->SetText(size);
    } else if (kind == kFieldControlDate) {
        m_pIncludeTime->setChecked(m_pDefinition->GetFieldOpts() == kFieldValueDateTime);
    }
}

void CAddEditCustomField::ArrangeFor(int16_t kind) {
    const bool structure = StructureMayChange();
    const bool view = m_nMode == kConfigModeView;
    const char* group = kind == kFieldControlPopup  ? "Pop-Up Menu properties"
                        : kind == kFieldControlEdit ? "Edit Box properties"
                        : kind == kFieldControlDate ? "Date/Time properties"
                                                    : nullptr;
    m_pProperties->setVisible(group != nullptr);
    if (group != nullptr) {
        m_pProperties->setTitle(QString::fromLatin1(group));
    }
    m_pSetupItems->setVisible(kind == kFieldControlPopup);
    for (QWidget* edit :
         std::initializer_list<QWidget*>{m_pFormatLabel, m_pFormat, m_pSizeLabel, m_pSize}) {
        edit->setVisible(kind == kFieldControlEdit);
    }
    m_pFormat->setEnabled(kind == kFieldControlEdit && structure && !view);
    m_pSize->setEnabled(kind == kFieldControlEdit && structure && !view);
    m_pIncludeTime->setVisible(kind == kFieldControlDate);
    m_pIncludeTime->setEnabled(kind == kFieldControlDate && structure && !view);
    // Outside an exclusive session only the pop-up items may change.
    for (QWidget* input : std::initializer_list<QWidget*>{m_pName, m_pLongLabel, m_pCode}) {
        input->setEnabled(structure && !view);
    }
    m_pType->setEnabled(structure && !view && m_pDefinition->IsNew());
}

void CAddEditCustomField::OnTypeChanged() {
    m_strFieldName = m_pName->GetText();
    const int16_t kind = SelectedKind();
    ArrangeFor(kind);
    if (kind != kFieldControlEdit) {
        return;
    }
    const int16_t stored = m_pDefinition->GetFieldType();
    const bool fresh = stored == kFieldControlPopup || stored == kFieldControlCheckBox ||
                       stored == kFieldControlDate || stored == kFieldControlVersionPopup;
    m_pFormat->SelectId(fresh ? kFieldValueText : m_pDefinition->GetFieldOpts());
    CNBString size;
    size.AppendShort(fresh ? kNewFieldMaxSize : m_pDefinition->GetMaxSize());
    m_pSize->SetText(size);
}

void CAddEditCustomField::Gather() {
    CNBString text = m_pName->GetText();
    m_pDefinition->GetShortName() = text.Trim();
    text = m_pLongLabel->GetText();
    m_pDefinition->GetLongName() = text.Trim();
    text = m_pCode->GetText();
    m_pDefinition->GetFieldCode() = text.Trim();
    const int16_t kind = SelectedKind();
    m_pDefinition->SetFieldType(kind);
    if (kind == kFieldControlEdit) {
        CNBString size = m_pSize->GetText();
        m_pDefinition->SetMaxSize(static_cast<int16_t>(size.Trim().ToInt()));
        m_pDefinition->SetFieldOpts(m_pFormat->GetSelectedId());
    } else if (kind == kFieldControlDate) {
        m_pDefinition->SetFieldOpts(m_pIncludeTime->isChecked() ? kFieldValueDateTime : 0);
    }
}

bool CAddEditCustomField::IsChanged() const {
    return NBConfigDiffers(m_snapshot,
                           [&](CNBReqBuffer& b) { m_pDefinition->WriteMembersToReqBuffer(b); });
}

void CAddEditCustomField::accept() {
    if (m_nMode == kConfigModeView) {
        QDialog::accept();
        return;
    }
    const int16_t kind = SelectedKind();
    if (m_pType->currentIndex() < 0 ||
        (kind == kFieldControlEdit && m_pFormat->GetSelectedId() < 0)) {
        NBMessageBox(kInternalError, kMbOk | kMbIconExclamation);
        return;
    }
    Gather();
    if (kind == kFieldControlEdit &&
        (m_pDefinition->GetMaxSize() <= 0 || m_pDefinition->GetMaxSize() >= 256)) {
        NBMessageBox(kSizeRefused, kMbOk | kMbIconExclamation);
        m_pSize->selectAll();
        m_pSize->setFocus();
        return;
    }
    CNBString problem;
    bool valid = m_pDefinition->ValidateLengths(problem, false, kMaxFieldNameLength);
    if (valid) {
        AddGeneratedNamePrefix(m_pDefinition->GetFieldCode());
        valid = m_pCaller == nullptr || m_pCaller->ValidateField(m_pDefinition, problem);
    }
    if (!valid) {
        NBMessageBox(problem, kMbOk | kMbIconExclamation);
        return;
    }
    if (IsChanged()) {
        QDialog::accept();
    } else {
        QDialog::reject();
    }
}

void CAddEditCustomField::reject() {
    if (m_nMode == kConfigModeView) {
        QDialog::reject();
        return;
    }
    if (m_nMode == kConfigModeEdit) {
        Gather();
        AddGeneratedNamePrefix(m_pDefinition->GetFieldCode());
        if (IsChanged() && !NBConfirmDiscardConfigChanges(kCancelQuestion, kMbYesNo)) {
            return;
        }
        m_snapshot.RewindToBody();
        m_pDefinition->ReadMembersFromReqBuffer(m_snapshot);
    } else {
        m_pDefinition = nullptr;
        m_pOwned.reset();
    }
    QDialog::reject();
}

void CAddEditCustomField::OnSetupItems() {
    m_pWorkingItems = std::make_unique<CFieldItemNameEditObjList>(0, 0);
    m_pDefinition->CopyItemsInto(*m_pWorkingItems);
    CSetupCustomDropDownItems dialog(this);
    dialog.Init(m_nMode, m_nRecordType, nullptr);
    dialog.m_pList = m_pWorkingItems.get();
    dialog.m_bMayRestructure = m_bMayRestructure;
    dialog.m_nWindowsOpen = m_nWindowsOpen;
    dialog.m_pDocument = m_pDocument;
    dialog.m_nFieldKey = m_nFieldKey;
    if (dialog.DoModal() == kIdOk) {
        m_pDefinition->TakeItemsFrom(*m_pWorkingItems);
    }
    m_pWorkingItems->RemoveAll();
}
