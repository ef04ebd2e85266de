// The test configuration window's view: its template, showing and
// collecting the configuration, its enabling and Capture Config.

#include "client/views/test_configs/system_view.h"

#include <algorithm>
#include <memory>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include "client/reports/item_record_print.h"
#include "client/shell/base/field_labels.h"
#include "client/shell/base/local_options.h"
#include "client/shell/base/string_table.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/command_target.h"
#include "client/shell/hv_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "client/windows/items/computer_info.h"
#include "client/windows/items/item_tab_ctrl.h"
#include "client/windows/lists/print_list_dialog.h"
#include "model/items/tracked_item.h"
#include "model/reports/report.h"
#include "model/users/system.h"

namespace {

constexpr int32_t kSystemNameLimit = 32;

// The tab control and the Close button share a right edge at 369 (7 + 362 and 319 + 50), which
// leaves a margin of 7 in the template's width of 376. Keep these in step when a size changes.
void BuildSystemView(QWidget& view) {
    CNBTemplatePlacer t(view);
    t.Label(0, "Name:", QRect(7, 9, 30, 8));
    t.Edit(kIdSystemName, QRect(40, 7, 150, 12));
    t.Place(new CNBTabCtrl(&view), kIdItemTabs, QRect(7, 25, 362, 215));
    t.Button(kIdItemPrevious, "", QRect(7, 246, 14, 14));
    t.Button(kIdItemNext, "", QRect(23, 246, 14, 14));
    t.Button(kIdItemLockedBy, "", QRect(39, 246, 14, 14));
    t.Button(kIdItemSave, "Add", QRect(263, 246, 50, 14))->setDefault(true);
    t.Button(kIdItemCancel, "Close", QRect(319, 246, 50, 14));
}

}  // namespace

void NBRegisterSystemViewTemplates() {
    NBRegisterTemplate(kSystemViewTemplate, {"Test Config", QSize(376, 266), BuildSystemView});
    // CreatePages asks for the CPU and Peripherals templates by id, so they are registered
    // together with the view's own.
    NBRegisterComputerConfigTemplates();
}

// Looks for the button among the page's controls, so an earlier call would find nothing to
// connect. Call it once per page: each call adds another connection, and one click would then
// capture several times.
void CSystemCPUTab::SetOwnerView(CSystemView* owner) {
    m_pOwner = owner;
    if (auto* capture =
            qobject_cast<QAbstractButton*>(NBFindControl(this, kIdComputerCaptureConfig))) {
        // The page is the connection's context, so the connection ends with the page. The owner is
        // read at the click, and its QPointer is null once the view is gone.
        connect(capture, &QAbstractButton::clicked, this, [this] {
            if (m_pOwner != nullptr) {
                m_pOwner->OnPageNotify(kSystemNotifyCaptureConfig, nullptr);
            }
        });
    }
}

CSystemView::CSystemView() {
    SetRecordKind(kItemKindSystem);
}

CSystemView::~CSystemView() = default;

// Null when there is no record or it is of another kind, so callers test the result before use.
CSystem* CSystemView::GetSystem() const {
    return dynamic_cast<CSystem*>(GetRecord());
}

QWidget* CSystemView::GetFirstFocusControl() {
    return m_pName;
}

// ---------------------------------------------------------------- building

void CSystemView::InitializeView() {
    // The base goes first because the tab control and the name field are looked up right after it.
    CItemDlgView::InitializeView();
    CreatePages();
    m_pName = qobject_cast<QLineEdit*>(NBFindControl(this, kIdSystemName));
    if (m_pName != nullptr) {
        NBLimitTextBytes(m_pName, kSystemNameLimit);
    }
    // Binding needs the page pointers that CreatePages fills, and AttachControlAnchors below asks
    // m_config for a bound control. A page that could not be added is passed as null.
    m_config.Bind(m_pCpuPage, m_pPeripheralPage);
    SelectTab(0);
    // The base anchored before the pages were there.
    AttachControlAnchors();
}

// The order of the AddPage calls is the order of the tabs, with CPU first. A page that AddPage
// turns down is deleted here and its member stays null, which later code checks for.
void CSystemView::CreatePages() {
    auto* tabs = qobject_cast<CNBTabCtrl*>(GetTabCtrl());
    if (tabs == nullptr) {
        return;
    }
    auto* cpu = new CSystemCPUTab;
    if (CNBTabCtrl::AddPage(tabs, kComputerCpuTemplate, "CPU", cpu) == nullptr) {
        delete cpu;
    } else {
        // Only now, after AddPage succeeded, can the page be searched for its capture button.
        cpu->SetOwnerView(this);
        m_pCpuPage = cpu;
    }
    auto* peripherals = new CSystemPeripheralTab;
    if (CNBTabCtrl::AddPage(tabs, kComputerPeripheralTemplate, "Peripherals", peripherals) ==
        nullptr) {
        delete peripherals;
    } else {
        peripherals->SetOwnerView(this);
        m_pPeripheralPage = peripherals;
    }
}

// Takes the baseline for resizeEvent. The page's size and the view's size must be read in the same
// call, since later growth of the one is added to the other.
void CSystemView::AttachControlAnchors() {
    m_otherHardwareAnchor.AttachControl(m_config.GetOtherHardware());
    if (m_pPeripheralPage != nullptr) {
        m_pPeripheralPage->AttachControl(m_pPeripheralPage);
        m_peripheralSize = m_pPeripheralPage->size();
    }
    m_nLaidOutWidth = width();
    m_nLaidOutHeight = height();
}

void CSystemView::resizeEvent(QResizeEvent* event) {
    CItemDlgView::resizeEvent(event);
    // A width of 0 means that no baseline has been taken yet.
    if (m_nLaidOutWidth == 0 || m_pPeripheralPage == nullptr) {
        return;
    }
    // Growth is measured from the baseline and not from the last size, so repeated resizes do not
    // add up on the page. A view laid out at 600 by 400 and now 700 by 380 gives dw 100 and dh 0:
    // the page widens but never drops below its first size.
    const int32_t dw = std::max(0, width() - m_nLaidOutWidth);
    const int32_t dh = std::max(0, height() - m_nLaidOutHeight);
    // The tab control keeps a page at its size, so the size is fixed on the
    // page itself.
    m_pPeripheralPage->setFixedSize(m_peripheralSize.width() + dw, m_peripheralSize.height() + dh);
    m_otherHardwareAnchor.ResizeBy(dw, dh, true, true);
}

// ---------------------------------------------------------------- opening

void CSystemView::Setup(CHVDoc* document, int16_t mode, const LList* navigation, uint32_t position,
                        bool ownsNavigation, const CItemToZaziz* record) {
    // The document is set before the label below is expanded, because the expansion reads
    // GetDocument().
    if (document != nullptr) {
        SetDocument(document);
    }
    // ClearControls further down reads the mode, so it cannot wait for the base's Setup.
    SetMode(mode);
    if (auto* label = qobject_cast<QLabel*>(
            NBFindControl(m_pPeripheralPage, kIdComputerOtherHardwareLabel))) {
        CNBString text(kComputerOtherHardwareLabel);
        ExpandDocFieldLabels(GetDocument(), text);
        label->setText(NBToQString(text));
    }
    const bool adding = mode == kItemModeAdd || mode == kItemModeAddOnce;
    if (adding) {
        // In both add modes the record argument is ignored and an empty configuration is used.
        CreateNewRecord();
    } else if (const auto* system = dynamic_cast<const CSystem*>(record)) {
        // The view edits a copy, so the caller's object stays as it was. A null record or one of
        // another kind leaves the view's present record in place.
        SetRecord(system->CreateCopy());
    }
    // Any mode other than the two add modes and view gets the edit topic.
    m_strHelpTopic =
        adding ? kSystemHelpAdd : (mode == kItemModeView ? kSystemHelpView : kSystemHelpEdit);
    if (GetHost() != nullptr && GetHost()->GetHostFrame() != nullptr) {
        GetHost()->GetHostFrame()->SetHelpTopic(m_strHelpTopic.GetText());
    }
    ClearControls();
    // The record was already set above, so null goes to the base in its place.
    CItemDlgView::Setup(document, mode, navigation, position, ownsNavigation, nullptr);
    if (GetMode() != kItemModeView && m_pName != nullptr) {
        m_pName->setFocus();
    }
}

// The base writes the mode's word first and the title is appended to it, so the order of the two
// steps is the order of the words.
void CSystemView::GetModeText(int16_t mode, CNBString& text) const {
    CItemDlgView::GetModeText(mode, text);
    CNBString word;
    NBLoadStringResource(kStringTestConfigTitle, word);
    text.Append(word.GetText());
}

void CSystemView::CreateNewRecord() {
    auto system = std::make_unique<CSystem>();
    system->SetRecordID(-1);
    SetRecord(std::move(system));
}

// After an add, a fresh record replaces the one just added, so the next entry does not write into
// it. Only the record is swapped here; the controls are left alone.
void CSystemView::OnRecordAdded() {
    if (GetMode() == kItemModeAdd || GetMode() == kItemModeAddOnce) {
        CreateNewRecord();
    }
}

// ---------------------------------------------------------------- record and controls

void CSystemView::DisplayRecord() {
    CSystem* system = GetSystem();
    if (system == nullptr) {
        return;
    }
    if (m_pName != nullptr) {
        m_pName->setText(NBToQString(system->GetName()));
    }
    m_config.Show(*system);
    // Selecting the whole name lets typing replace it at once.
    if (GetMode() != kItemModeView && m_pName != nullptr) {
        m_pName->setFocus();
        m_pName->selectAll();
    }
    UpdateControlStates();
    // The snapshot holds what the controls give back (limits applied), so
    // a record only shown never counts as changed.
    CollectRecord(system);
    TakeSnapshot();
    NoteShownTexts();
}

// Returns the pointer it was given in every case. A record of another kind, or null, comes back
// untouched, and a missing name field leaves the name as it was.
CItemToZaziz* CSystemView::CollectRecord(CItemToZaziz* record) {
    auto* system = dynamic_cast<CSystem*>(record);
    if (system == nullptr) {
        return record;
    }
    if (m_pName != nullptr) {
        system->SetName(NBFromQString(m_pName->text()).GetText());
    }
    m_config.Collect(*system);
    return record;
}

void CSystemView::ClearControls() {
    if (m_pName != nullptr) {
        m_pName->clear();
    }
    m_config.Clear();
    // Covers view mode only; Setup and DisplayRecord set the focus in the other modes.
    if (GetMode() == kItemModeView && m_pName != nullptr) {
        m_pName->setFocus();
    }
}

// Checks the record and not the controls, so CollectRecord must have run for newly typed text to
// count. Without a record it fails with no message.
bool CSystemView::ValidateRecord() {
    const CSystem* system = GetSystem();
    if (system == nullptr) {
        return false;
    }
    CNBString message;
    if (system->Validate(message, 0, GetMode(), 0)) {
        return true;
    }
    NBMessageBox(message, kMbOk | kMbIconExclamation);
    // The focus goes to the name whichever check failed.
    if (m_pName != nullptr) {
        m_pName->setFocus();
        m_pName->selectAll();
    }
    return false;
}

void CSystemView::UpdateControlStates() {
    const bool readOnly = IsReadOnly();
    if (m_pName != nullptr) {
        // A read-only field, unlike a disabled one, still lets the user select and copy the name.
        m_pName->setReadOnly(readOnly);
    }
    m_config.SetReadOnly(readOnly, CComputerConfigControls::EReadOnlyEdits::kReadOnly);
}

// ---------------------------------------------------------------- pages

void CSystemView::OnPageNotify(int32_t code, int32_t* result) {
    (void)result;
    // Other codes are ignored, and result is never written.
    if (code == kSystemNotifyCaptureConfig) {
        CaptureConfig();
    }
}

void CSystemView::CaptureConfig() {
    CaptureConfig(CComputerFacts::ReadThisComputer());
}

// Works on the bound controls and not on the record; CollectRecord carries the values over later.
void CSystemView::CaptureConfig(const CComputerFacts& facts) {
    m_config.Capture(facts);
}

// ---------------------------------------------------------------- printing

bool CSystemView::OnUpdateCommand(int32_t id, CNBCommandRule& rule) {
    if (id == kIdItemPrint) {
        // Printing is offered only in view mode. Returning true tells the caller that the rule was
        // settled here; other ids go on to the base.
        rule.bEnabled = GetMode() == kItemModeView;
        return true;
    }
    return CItemDlgView::OnUpdateCommand(id, rule);
}

namespace {

// Printing and preview both take their description from here, so they agree on report, options and
// title.
SItemRecordPrint SystemPrint(int32_t id) {
    return {kItemKindSystem,   id,  kReportShowTestConfigs, CLocalOptions::kTestConfig,
            kSystemPrintTitle, true};
}

}  // namespace

void CSystemView::PrintRecord() {
    NBPrintItemRecord(*this, GetDocument(), SystemPrint(GetRecordId()),
                      CPrintListWindowDlg::kDetail);
}

void CSystemView::PrintPreviewRecord() {
    NBPreviewItemRecord(*this, GetDocument(), SystemPrint(GetRecordId()));
}
