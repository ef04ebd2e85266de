/*
 * Edits one workflow event in a dialog with a name, a description and three tabbed pages, working
 * directly on the event object. Init picks or creates the event and takes a snapshot of it,
 * DoModal shows the dialog, and the controls are filled on the first show. Some choices reach the
 * event at once, because they can change its fields and raise notices, while the rest wait for
 * CommitControls. OK and Cancel both commit first and then compare the event with the snapshot,
 * and answering No to saving reads the snapshot back. An added event belongs to the dialog until
 * the workflow accepts it, an existing one stays with the caller.
 */
#include "client/config/workflow/edit_event_definition_dlg.h"

#include <string>

#include <QBitmap>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QPointer>
#include <QRadioButton>
#include <QShortcut>
#include <QStyle>
#include <QTabBar>

#include "client/config/workflow/edit_event_def_custom_fields_dlg.h"
#include "client/config/workflow/edit_event_fields_page.h"
#include "client/config/workflow/event_icon_bitmap.h"
#include "client/issues/defect_event_toolbar.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/dropdowns/multi_select_dropdown_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/files/nb_bitmap.h"
#include "model/workflow/workflow_edit.h"

namespace {

// Dialog-unit geometry: the tab control, and the row of the check box that
// only a new event shows, which the ending buttons take over otherwise.
constexpr int kEventDlgWidth = 300;
constexpr int kEventDlgTabsTop = 41;
constexpr int kEventDlgTabsHeight = 190;
// The rows build on each other: 41 + 190 + 5 puts the check box at 236, the buttons follow at 252
// and the dialog ends at 273. Without the check box the last two become 236 and 257.
constexpr int kEventDlgGroupsTop = kEventDlgTabsTop + kEventDlgTabsHeight + 5;
constexpr int kEventDlgGroupsRow = 16;
constexpr int kEventDlgButtonsTop = kEventDlgGroupsTop + kEventDlgGroupsRow;
constexpr int kEventDlgHeight = kEventDlgButtonsTop + 21;
// The icon well: a 16 x 16 picture inside a sunken frame.
constexpr int kEventIconWellPixels = 26;

// In the order of the effect values: the text at index i belongs to effect i + 1.
constexpr char kEventEffectTexts[3][48] = {
    "Event results in a new assignment",
    "Event does not affect the current assignment",
    "Event clears the current assignment",
};

// Compares two id lists without regard to order. FindValue gives a position counted from 1, and 0
// for a missing value. Both directions are needed because of duplicates: {1, 1} against {1, 2} has
// equal counts and passes the first loop, and the second one finds that 2 is missing.
bool SameEventIds(const CAdvDynamicArray& first, const CAdvDynamicArray& second) {
    if (first.GetCount() != second.GetCount()) {
        return false;
    }
    for (ArrayIndexT i = 1; i <= first.GetCount(); ++i) {
        if (second.FindValue(first.GetValue(i)) == 0) {
            return false;
        }
    }
    for (ArrayIndexT i = 1; i <= second.GetCount(); ++i) {
        if (first.FindValue(second.GetValue(i)) == 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- page base

void CEditEventDefinitionPageBase::Init(int32_t mode, CWorkflowEditObj* workflow, CDBDoc* document,
                                        CEventDefinitionEditObj* event,
                                        CEditEventDefinitionDlg* dialog) {
    // The pointers are borrowed. They must be set before the tab control has the page load its
    // controls, since LoadControls does nothing without an event.
    m_nMode = mode;
    m_pWorkflow = workflow;
    m_pDocument = document;
    m_pEvent = event;
    m_pDialog = dialog;
}

void CEditEventDefinitionPageBase::ShowNotice(const CNBString& notice) const {
    if (!notice.IsEmpty()) {
        NBMessageBox(NBConfigText(m_pDocument, notice.GetText()), kMbOk | kMbIconExclamation);
    }
}

// ---------------------------------------------------------------- Details

CEditEventDefinitionDetailsPage::CEditEventDefinitionDetailsPage(QWidget* parent)
    : CEditEventDefinitionPageBase(kTemplateId, parent) {
    CNBTemplatePlacer t(*this);
    // The text is too long for one line: a wrapped label beside the box,
    // which a click on it toggles.
    m_pInformational = t.Check(kIdInformational, "", QRect(7, 7, 10, 10));
    m_pInformationalText =
        t.Place(new CNBStatic(this), kIdInformationalText, QRect(19, 8, 254, 18));
    m_pInformationalText->setWordWrap(true);
    m_pInformationalText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pInformationalText->setText(QString::fromLatin1(kInformationalText));
    m_pInformationalText->installEventFilter(this);
    // Where a check box's own text would start.
    const int textLeft =
        m_pInformational->x() +
        style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_pInformational) +
        style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, m_pInformational);
    // Moves the left edge and takes the difference off the width, so the right edge stays where
    // the template put it. If the text starts at 25 instead of 30, the label becomes 5 pixels
    // wider.
    m_pInformationalText->setGeometry(
        textLeft, m_pInformationalText->y(),
        m_pInformationalText->x() + m_pInformationalText->width() - textLeft,
        m_pInformationalText->height());
    m_pResultingLabel = t.Place(new CNBStatic(this), kIdResultingLabel, QRect(7, 34, 100, 8));
    m_pResultingLabel->setText(QStringLiteral("Select the resulting state:"));
    m_pResultingStates = t.Place(new CNBMultiSelectDropdownDataMenu(this), kIdResultingStates,
                                 QRect(110, 32, 163, 12));
    // The template height is replaced by the one the control asks for in the current style.
    m_pResultingStates->resize(m_pResultingStates->width(),
                               m_pResultingStates->sizeHint().height());
    // Radio buttons under one parent exclude each other by default. Two groups keep the assignment
    // effects and the time tracking options independent, so that one choice can stand in both.
    m_pEffectGroup = new QButtonGroup(this);
    constexpr int32_t kEffectIds[3] = {kIdAssigns, kIdNoAssignEffect, kIdClearsAssignment};
    for (int i = 0; i < 3; ++i) {
        m_pEffects[i] = t.Place(new QRadioButton(QString::fromLatin1(kEventEffectTexts[i]), this),
                                kEffectIds[i], QRect(7, 52 + 12 * i, 266, 10));
        // The button's id in the group is the effect value itself, which lets Commit store
        // checkedId() without a table.
        m_pEffectGroup->addButton(m_pEffects[i], i + 1);
        const auto effect = static_cast<int16_t>(i + 1);
        connect(m_pEffects[i], &QRadioButton::clicked, this,
                [this, effect] { OnAssignmentEffect(effect); });
    }
    m_pAttachments =
        t.Check(kIdAttachments, "Files can be attached to this event", QRect(7, 94, 266, 10));
    m_pTimeTracking =
        t.Check(kIdTimeTracking, "Display the time tracking field using:", QRect(7, 110, 266, 10));
    m_pTimeGroup = new QButtonGroup(this);
    m_pTimeSum =
        t.Place(new QRadioButton(QStringLiteral("Sum of hours from all events of this type"), this),
                kIdTimeSum, QRect(19, 122, 254, 10));
    m_pTimeLast = t.Place(
        new QRadioButton(QStringLiteral("Hours from last entered event of this type"), this),
        kIdTimeLast, QRect(19, 134, 254, 10));
    m_pTimeGroup->addButton(m_pTimeSum, kTimeTrackingSum);
    m_pTimeGroup->addButton(m_pTimeLast, kTimeTrackingLast);
    m_pReleaseNotes = t.Check(kIdReleaseNotes, "Include event notes with the release notes",
                              QRect(7, 150, 266, 10));

    // The clicked signal comes from the user or from click(), not from setChecked(). LoadControls
    // and the undoing of a refused change can therefore set the boxes without running these
    // handlers.
    connect(m_pInformational, &QCheckBox::clicked, this, [this] { OnInformational(); });
    connect(m_pTimeTracking, &QCheckBox::clicked, this, [this] { OnTimeTracking(); });
    connect(m_pReleaseNotes, &QCheckBox::clicked, this, [this] { OnReleaseNotes(); });
}

CEditEventDefinitionDetailsPage::~CEditEventDefinitionDetailsPage() = default;

bool CEditEventDefinitionDetailsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pInformationalText && event->type() == QEvent::MouseButtonRelease &&
        m_pInformational->isEnabled()) {
        // click() toggles the box and emits clicked, so a click on the text also runs
        // OnInformational. setChecked() would change the mark and leave the event as it was.
        m_pInformational->click();
        return true;
    }
    return CEditEventDefinitionPageBase::eventFilter(watched, event);
}

// Fills the page from the event. The resulting states must be loaded into the drop-down before
// ShowResultingStatesAndEffect can check them by id.
void CEditEventDefinitionDetailsPage::LoadControls() {
    if (m_pEvent == nullptr) {
        return;
    }
    CNBDropdownData states;
    if (m_pWorkflow != nullptr) {
        m_pWorkflow->FillActiveStateDropdown(states, true);
    }
    m_pResultingStates->LoadDropdownData(&states);
    // Remembers which ids the user can see. CommitResultingStates needs this to tell a state that
    // was unchecked from one that was never offered.
    m_offeredStates.RemoveAllItems();
    for (int32_t i = 1; i <= states.GetCount(); ++i) {
        m_offeredStates.AppendItem(static_cast<ListValue>(states.GetItemId(i)));
    }
    m_pInformational->setChecked(m_pEvent->IsInformational());
    m_pAttachments->setChecked(m_pEvent->IsAllowAttachments());
    m_pTimeTracking->setChecked(m_pEvent->IsTimeTracking());
    (m_pEvent->GetTimeTrackingOption() == kTimeTrackingLast ? m_pTimeLast : m_pTimeSum)
        ->setChecked(true);
    m_pReleaseNotes->setChecked(m_pEvent->IsIncludeInReleaseNotes());
    ShowResultingStatesAndEffect();
    EnableControls();
}

// Shows what the event holds now. It runs at loading and again after the informational option
// changes, so old checks are cleared before the event's own are set.
void CEditEventDefinitionDetailsPage::ShowResultingStatesAndEffect() {
    m_pResultingStates->SetAllChecks(false);
    const CResultingStatesList& resulting = m_pEvent->GetResultingStates();
    for (ArrayIndexT i = 1; i <= resulting.GetCount(); ++i) {
        m_pResultingStates->SetCheckById(resulting.GetValue(i), true);
    }
    const int16_t effect = m_pEvent->GetAssignmentEffect();
    if (effect >= kAssignEffectAssigns && effect <= kAssignEffectClears) {
        m_pEffects[effect - 1]->setChecked(true);
    } else {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted while an event without a valid effect clears all three.
        m_pEffectGroup->setExclusive(false);
        for (QRadioButton* radio : m_pEffects) {
            radio->setChecked(false);
        }
        m_pEffectGroup->setExclusive(true);
    }
}

// Works from the check boxes and not from the event, so it must run after they are set. An
// informational event offers neither resulting states nor an assignment effect, and the two time
// options follow the time tracking box.
void CEditEventDefinitionDetailsPage::EnableControls() {
    const bool editable = m_nMode != kConfigModeView;
    const bool choosesStates = editable && !m_pInformational->isChecked();
    m_pInformational->setEnabled(editable);
    m_pInformationalText->setEnabled(editable);
    m_pResultingLabel->setEnabled(choosesStates);
    m_pResultingStates->setEnabled(choosesStates);
    for (QRadioButton* radio : m_pEffects) {
        radio->setEnabled(choosesStates);
    }
    m_pAttachments->setEnabled(editable);
    m_pTimeTracking->setEnabled(editable);
    m_pTimeSum->setEnabled(editable && m_pTimeTracking->isChecked());
    m_pTimeLast->setEnabled(editable && m_pTimeTracking->isChecked());
    m_pReleaseNotes->setEnabled(editable);
}

void CEditEventDefinitionDetailsPage::OnInformational() {
    if (m_pEvent == nullptr || m_nMode == kConfigModeView) {
        return;
    }
    // The box has already changed when the signal arrives, so a refusal has to set it back by
    // hand.
    const bool on = m_pInformational->isChecked();
    CNBString notice;
    if (!m_pEvent->SetInformational(on, &notice)) {
        m_pInformational->setChecked(!on);
        NBMessageBox(NBConfigText(m_pDocument, notice.GetText()), kMbOk | kMbIconStop);
        return;
    }
    // States and effect are read back from the event, so that anything SetInformational did to
    // them is seen before the notice about it appears.
    ShowResultingStatesAndEffect();
    EnableControls();
    ShowNotice(notice);
    m_pDialog->RefreshFields();
}

void CEditEventDefinitionDetailsPage::OnTimeTracking() {
    if (m_pEvent == nullptr || m_nMode == kConfigModeView) {
        return;
    }
    CNBString notice;
    // The change goes to the event at once and not at Commit, so that the notice comes while the
    // user looks at the option and the Fields page can be refreshed.
    m_pEvent->SetTimeTracking(m_pTimeTracking->isChecked(), &notice);
    EnableControls();
    ShowNotice(notice);
    m_pDialog->RefreshFields();
}

void CEditEventDefinitionDetailsPage::OnReleaseNotes() {
    if (m_pEvent == nullptr || m_nMode == kConfigModeView) {
        return;
    }
    CNBString notice;
    m_pEvent->SetIncludeInReleaseNotes(m_pReleaseNotes->isChecked(), &notice);
    ShowNotice(notice);
    m_pDialog->RefreshFields();
}

void CEditEventDefinitionDetailsPage::OnAssignmentEffect(int16_t effect) {
    // A click on a radio button that is already checked still emits clicked. Comparing with the
    // event first avoids a repeated change and its notice.
    if (m_pEvent == nullptr || m_nMode == kConfigModeView ||
        m_pEvent->GetAssignmentEffect() == effect) {
        return;
    }
    CNBString notice;
    m_pEvent->SetAssignmentEffect(effect, &notice);
    ShowNotice(notice);
    m_pDialog->RefreshFields();
}

// Writes the checked states into the event and leaves its list untouched when the choice is the
// same. The list's order then stays as it was, and a mere reordering does not make the event look
// changed against the snapshot.
void CEditEventDefinitionDetailsPage::CommitResultingStates() {
    CAdvDynamicArray checked(4);
    m_pResultingStates->GetCheckedIds(checked);
    // A resulting state the list does not offer (not active) cannot have
    // been unchecked: it stays.
    CResultingStatesList& resulting = m_pEvent->GetResultingStates();
    CAdvDynamicArray offered(4);
    CAdvDynamicArray kept(4);
    // Splits the event's present states. With 2, 5 and 9 in the event and 9 not offered, offered
    // is {2, 5} and kept is {9}. Checking 2 and 7 then gives 2, 7, 9, while checking 5 and 2
    // changes nothing.
    for (ArrayIndexT i = 1; i <= resulting.GetCount(); ++i) {
        const int32_t id = resulting.GetValue(i);
        (m_offeredStates.FindValue(id) != 0 ? offered : kept)
            .AppendItem(static_cast<ListValue>(id));
    }
    if (SameEventIds(checked, offered)) {
        return;
    }
    // The references and copies were read above, so emptying the event's list here loses nothing:
    // the kept ids are in their own array.
    resulting.RemoveAllItems();
    resulting.AppendAll(checked);
    resulting.AppendAll(kept);
}

void CEditEventDefinitionDetailsPage::Commit() {
    if (m_pEvent == nullptr || m_nMode == kConfigModeView) {
        return;
    }
    // The options went through the event as they were chosen; these are
    // the plain bytes again.
    m_pEvent->CEventDefinition::SetInformational(m_pInformational->isChecked());
    m_pEvent->SetAllowAttachments(m_pAttachments->isChecked());
    m_pEvent->CEventDefinition::SetTimeTracking(m_pTimeTracking->isChecked());
    m_pEvent->CEventDefinition::SetIncludeInReleaseNotes(m_pReleaseNotes->isChecked());
    CommitResultingStates();
    // checkedId() is -1 when no effect is chosen. The range test then leaves the event's value
    // alone, so an event without an effect is not given one by opening and closing the dialog.
    const int effect = m_pEffectGroup->checkedId();
    if (effect >= kAssignEffectAssigns && effect <= kAssignEffectClears) {
        m_pEvent->CEventDefinition::SetAssignmentEffect(static_cast<int16_t>(effect));
    }
    m_pEvent->SetTimeTrackingOption(m_pTimeSum->isChecked() ? kTimeTrackingSum : kTimeTrackingLast);
}

// ---------------------------------------------------------------- Custom

CEditEventDefinitionCustomPage::CEditEventDefinitionCustomPage(QWidget* parent)
    : CEditEventDefinitionPageBase(kTemplateId, parent) {
    CNBTemplatePlacer t(*this);
    m_pCustomFields = t.Button(kIdCustomFields, "Custom Fields...", QRect(7, 7, 70, 14));
    m_pToolbarIcon = t.Check(kIdToolbarIcon, kToolbarIconText, QRect(7, 30, 266, 10));
    m_pIcon = t.Place(new CNBStatic(this), kIdIcon, QRect(7, 45, 14, 12));
    // The well is sized in pixels and not in dialog units, because the picture in it does not grow
    // with the font.
    m_pIcon->resize(kEventIconWellPixels, kEventIconWellPixels);
    m_pIcon->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_pIcon->setAlignment(Qt::AlignCenter);
    m_pChooseIcon = t.Button(kIdChooseIcon, "Choose Icon...", QRect(30, 45, 60, 14));
    m_pRemoveIcon = t.Button(kIdRemoveIcon, "Remove", QRect(95, 45, 50, 14));
    auto* label = t.Place(new CNBStatic(this), kIdGraphicLabel, QRect(7, 76, 45, 8));
    label->setText(QStringLiteral("Graphic file:"));
    m_pGraphicFile = t.NBEdit(kIdGraphicFile, QRect(55, 74, 218, 12));
    // The limit counts bytes and not characters, so text outside ASCII reaches it sooner.
    NBLimitTextBytes(m_pGraphicFile, kGraphicChars);
    auto* note = t.Place(new CNBStatic(this), kIdGraphicNote, QRect(7, 92, 266, 34));
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    note->setText(QString::fromLatin1(kGraphicNoteText));

    connect(m_pCustomFields, &QPushButton::clicked, this, [this] { OnCustomFields(); });
    connect(m_pChooseIcon, &QPushButton::clicked, this, [this] { OnChooseIcon(); });
    connect(m_pRemoveIcon, &QPushButton::clicked, this, [this] { OnRemoveIcon(); });
}

CEditEventDefinitionCustomPage::~CEditEventDefinitionCustomPage() = default;

void CEditEventDefinitionCustomPage::LoadControls() {
    if (m_pEvent == nullptr) {
        return;
    }
    m_pToolbarIcon->setChecked(m_pEvent->IsIncludeEventIcon());
    m_pGraphicFile->SetText(m_pEvent->GetQuickLinkIconPath());
    ShowIcon();
    const bool editable = m_nMode != kConfigModeView;
    m_pToolbarIcon->setEnabled(editable);
    m_pIcon->setEnabled(editable);
    m_pChooseIcon->setEnabled(editable);
    m_pRemoveIcon->setEnabled(editable);
    m_pGraphicFile->setEnabled(editable);
}

// Draws the event's present icon. An icon that does not decode leaves the well empty, which also
// covers an event that has none.
void CEditEventDefinitionCustomPage::ShowIcon() {
    const std::optional<QImage> image =
        m_pEvent != nullptr ? NBDecodeEventIcon(m_pEvent->GetIcon()) : std::nullopt;
    if (!image) {
        m_pIcon->clear();
        return;
    }
    QPixmap picture = QPixmap::fromImage(*image);
    // As the events toolbar draws it: the top-left pixel's colour is clear.
    picture.setMask(
        QBitmap::fromImage(image->createMaskFromColor(image->pixel(0, 0), Qt::MaskInColor)));
    // Pixels of the colour at (0, 0) are masked out wherever they appear in the picture, not just
    // around its edge.
    m_pIcon->setPixmap(picture);
}

void CEditEventDefinitionCustomPage::OnCustomFields() {
    if (m_pEvent == nullptr) {
        return;
    }
    // Opens in view mode too, since the mode is passed on. The field dialog works on the event
    // itself, so its changes are already there when it returns.
    CEditEventDefCustomFieldsDlg dialog(this);
    dialog.Init(m_nMode, m_pWorkflow, m_pDocument, m_pEvent);
    if (dialog.DoModal() == kIdOk) {
        m_pDialog->RefreshFields();
    }
}

// Checks the file in two steps and replaces the icon after both have passed. A cancelled choice or
// a refused file leaves the old icon in place.
void CEditEventDefinitionCustomPage::OnChooseIcon() {
    if (m_pEvent == nullptr || m_nMode == kConfigModeView) {
        return;
    }
    const QString path = NBDesktop().GetOpenFileName(this, QString::fromLatin1(kChooseTitle), {},
                                                     QString::fromLatin1(kChooseFilter),
                                                     QString::fromLatin1(kChooseSuffix));
    // An empty path means that the file dialog was cancelled.
    if (path.isEmpty()) {
        return;
    }
    const QByteArray file = path.toUtf8();
    CNBString message;
    if (!ValidateEventIconBitmap(file.constData(), message)) {
        NBMessageBox(NBConfigText(m_pDocument, message.GetText()), kMbOk | kMbIconStop);
        return;
    }
    // A file that passed the header check but whose pixels do not follow
    // could not be drawn on the toolbar either.
    CNBBitmap loaded;
    if (!LoadEventIconBitmap(file.constData(), loaded) || !NBDecodeEventIcon(loaded)) {
        NBMessageBox(NBConfigText(m_pDocument, kEventIconLoadFailedText), kMbOk | kMbIconStop);
        return;
    }
    // Copied out of the local bitmap, which goes away at the end of this method. The icon is thus
    // in the event before OK, and it takes RestoreEvent to bring the old one back.
    m_pEvent->GetIcon().CopyFrom(loaded);
    ShowIcon();
}

void CEditEventDefinitionCustomPage::OnRemoveIcon() {
    if (m_pEvent == nullptr || m_nMode == kConfigModeView) {
        return;
    }
    m_pEvent->ClearIcon();
    ShowIcon();
}

// Writes the two values that have no handler of their own. The icon went into the event when it
// was chosen or removed.
void CEditEventDefinitionCustomPage::Commit() {
    if (m_pEvent == nullptr || m_nMode == kConfigModeView) {
        return;
    }
    m_pEvent->SetQuickLinkIconPath(m_pGraphicFile->GetText().GetText());
    m_pEvent->SetIncludeEventIcon(m_pToolbarIcon->isChecked());
}

// ---------------------------------------------------------------- dialog

CEditEventDefinitionDlg::CEditEventDefinitionDlg(QWidget* parent)
    : QDialog(parent),
      m_pDetailsPage(std::make_unique<CEditEventDefinitionDetailsPage>()),
      m_pCustomPage(std::make_unique<CEditEventDefinitionCustomPage>()),
      m_pFieldsPage(std::make_unique<CEditEventDefinitionFieldsPage>()) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    // The size is fixed, so hiding the check box later has to set a new fixed size and not merely
    // resize.
    setFixedSize(units.ToPixelsX(kEventDlgWidth), units.ToPixelsY(kEventDlgHeight));
    CNBTemplatePlacer t(*this);
    m_pNameLabel = t.Place(new CNBStatic(this), 0, QRect(7, 9, 42, 8));
    m_pNameLabel->setText(QStringLiteral("Name:"));
    m_pName = t.NBEdit(kIdName, QRect(52, 7, 241, 12));
    NBLimitTextBytes(m_pName, kNameChars);
    m_pDescriptionLabel = t.Place(new CNBStatic(this), 0, QRect(7, 25, 42, 8));
    m_pDescriptionLabel->setText(QStringLiteral("Description:"));
    m_pDescription = t.NBEdit(kIdDescription, QRect(52, 23, 241, 12));
    NBLimitTextBytes(m_pDescription, kDescriptionChars);
    // The dialog's own controls before the tab control, so that a search by
    // id finds them ahead of any page's control of the same id.
    m_pEnableGroups =
        t.Check(kIdEnableGroups, kEnableGroupsText, QRect(7, kEventDlgGroupsTop, 200, 10));
    m_pOk = t.Button(kIdOk, "OK", QRect(kEventDlgWidth - 113, kEventDlgButtonsTop, 50, 14));
    m_pOk->setDefault(true);
    m_pCancel =
        t.Button(kIdCancel, "Cancel", QRect(kEventDlgWidth - 57, kEventDlgButtonsTop, 50, 14));
    m_pTabs = t.Place(new CCustomTabCtrl(this), kIdTabs,
                      QRect(7, kEventDlgTabsTop, kEventDlgWidth - 14, kEventDlgTabsHeight));

    setTabOrder(m_pName, m_pDescription);
    setTabOrder(m_pDescription, m_pTabs);
    setTabOrder(m_pTabs, m_pEnableGroups);
    setTabOrder(m_pEnableGroups, m_pOk);
    setTabOrder(m_pOk, m_pCancel);

    connect(m_pOk, &QPushButton::clicked, this, &CEditEventDefinitionDlg::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CEditEventDefinitionDlg::reject);
    // editingFinished comes on Enter or when the edit loses focus, so the name is not committed at
    // each key press.
    connect(m_pName, &QLineEdit::editingFinished, this, [this] { CommitName(); });
    // After the tab control has shown the page: the standard fields carry
    // the name as it stands.
    connect(m_pTabs->GetTabBar(), &QTabBar::currentChanged, this, [this](int index) {
        // While the pages are being added the name edit is still unfilled, and committing then
        // would write its empty text over the event's name. m_bInitialised holds this back until
        // OnInitDialog is done.
        if (m_bInitialised && m_pTabs->GetPage(index) == m_pFieldsPage.get()) {
            CommitName();
        }
    });
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, [this] { OnHelp(); });
}

// The pages go before the event they point at. The edits report their
// end of editing while they are taken down, too late for this dialog.
CEditEventDefinitionDlg::~CEditEventDefinitionDlg() {
    // Cuts the connections first, because their handlers reach into the pages that are deleted
    // next. Deleting a page also takes it out of its Qt parent, so the parent does not delete it a
    // second time.
    m_pName->disconnect(this);
    m_pTabs->GetTabBar()->disconnect(this);
    m_pFieldsPage.reset();
    m_pCustomPage.reset();
    m_pDetailsPage.reset();
}

// Prepares the dialog for one event and must come before DoModal. A null event means adding one,
// whatever mode was passed. With an event, a mode other than view counts as edit.
void CEditEventDefinitionDlg::Init(int32_t mode, CWorkflowEditObj* workflow, CDBDoc* document,
                                   CEventDefinitionEditObj* event) {
    m_pWorkflow = workflow;
    m_pDocument = document;
    m_pOwnedEvent.reset();
    m_pEvent = nullptr;
    m_bWasAllowedSomewhere = false;
    if (event == nullptr) {
        m_nMode = kConfigModeAdd;
        CEventDefinitionList* events = workflow != nullptr ? workflow->GetEventList() : nullptr;
        std::unique_ptr<CWorkflowDefinition> made =
            events != nullptr ? events->CreateDefinition() : nullptr;
        // Ownership moves over only if the cast succeeds. Otherwise made deletes the definition,
        // m_pEvent stays null and DoModal reports that nothing was shown.
        if (auto* created = dynamic_cast<CEventDefinitionEditObj*>(made.get())) {
            made.release();
            m_pOwnedEvent.reset(created);
            created->CreateEventFields();
            created->ResetBasicFieldTexts();
            m_pEvent = created;
        }
    } else {
        m_nMode = mode == kConfigModeView ? kConfigModeView : kConfigModeEdit;
        m_pEvent = event;
        // Asked now, while the event still has its old settings. accept() uses the answer to ask
        // for confirmation if the event was allowed in a transition and has become informational
        // since.
        m_bWasAllowedSomewhere = m_nMode == kConfigModeEdit && workflow != nullptr &&
                                 !event->IsInformational() &&
                                 workflow->IsEventInAnyTransition(event);
    }
    if (m_pEvent != nullptr) {
        // Must be taken before a control can write to the event. It serves both to detect changes
        // and to undo them, and for a new event it holds the freshly created fields.
        NBTakeConfigSnapshot(m_snapshot,
                             [&](CNBReqBuffer& b) { m_pEvent->WriteMembersToReqBuffer(b); });
    }
    m_pDetailsPage->Init(m_nMode, workflow, document, m_pEvent, this);
    m_pCustomPage->Init(m_nMode, workflow, document, m_pEvent, this);
    m_pFieldsPage->Init(m_nMode, workflow, document, m_pEvent, this);
}

int32_t CEditEventDefinitionDlg::DoModal() {
    if (m_pWorkflow == nullptr || m_pDocument == nullptr || m_pEvent == nullptr) {
        return kConfigNotShown;
    }
    // Cleared for each run, so that the next show fills the controls again and CommitName works
    // once more after an earlier End.
    m_bInitialised = false;
    m_bEnded = false;
    // The dialog can be deleted while its nested event loop runs. The guarded pointer turns null
    // then, and no member may be touched after that.
    QPointer<CEditEventDefinitionDlg> self(this);
    const int32_t result = NBRunModal(*this);
    if (self == nullptr) {
        return kIdCancel;
    }
    return result == kIdOk ? kIdOk : kIdCancel;
}

// A show event can come more than once in a run. The flag keeps a later one from overwriting what
// the user has typed.
void CEditEventDefinitionDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_bInitialised) {
        OnInitDialog();
        m_bInitialised = true;
    }
}

void CEditEventDefinitionDlg::OnInitDialog() {
    // The pages are added once, and a dialog shown again keeps them.
    if (m_pTabs->GetItemCount() == 0) {
        m_pTabs->AddPage(CEditEventDefinitionDetailsPage::kTemplateId, "Details",
                         m_pDetailsPage.get());
        m_pTabs->AddPage(CEditEventDefinitionCustomPage::kTemplateId, "Custom",
                         m_pCustomPage.get());
        m_pTabs->AddPage(m_pFieldsPage->GetTemplateId(), "Fields", m_pFieldsPage.get());
        // The pages' controls joined the focus chain last: the check box and
        // the ending buttons go after them again.
        QWidget* last = nullptr;
        // The focus chain is a ring, so the walk ends when it comes back to the dialog. Widgets
        // that do not take the Tab key are passed over, which leaves the last real stop in last.
        for (QWidget* next = nextInFocusChain(); next != nullptr && next != this;
             next = next->nextInFocusChain()) {
            if ((next->focusPolicy() & Qt::TabFocus) != 0) {
                last = next;
            }
        }
        if (last != nullptr && last != m_pCancel) {
            setTabOrder(last, m_pEnableGroups);
            setTabOrder(m_pEnableGroups, m_pOk);
            setTabOrder(m_pOk, m_pCancel);
        }
    }
    setWindowTitle(QString::fromLatin1(m_nMode == kConfigModeAdd    ? kCaptionAdd
                                       : m_nMode == kConfigModeEdit ? kCaptionEdit
                                                                    : kCaptionView));
    m_pName->SetText(m_pEvent->GetName());
    m_pDescription->SetText(m_pEvent->GetDescription());
    m_pEnableGroups->setChecked(m_pEvent->IsEnableForAllGroups());
    // The hidden state doubles as a mark that the dialog was already shrunk, so a second show does
    // not move the buttons and cut the height again.
    if (!m_pEvent->IsNew() && !m_pEnableGroups->isHidden()) {
        // The option exists only while the event is not stored yet.
        m_pEnableGroups->hide();
        const int shift = CNBDialogUnits(font()).ToPixelsY(kEventDlgGroupsRow);
        m_pOk->move(m_pOk->x(), m_pOk->y() - shift);
        m_pCancel->move(m_pCancel->x(), m_pCancel->y() - shift);
        setFixedSize(width(), height() - shift);
    }
    if (m_nMode == kConfigModeView) {
        // Two buttons reading "OK" would puzzle: the dead one goes, as in
        // the other configuration dialogs.
        m_pOk->setEnabled(false);
        m_pOk->setDefault(false);
        // Cancel becomes the default button because OK, disabled above, could not answer the Enter
        // key.
        NBShowConfigViewButtons(m_pOk, m_pCancel);
        m_pCancel->setDefault(true);
        m_pName->setEnabled(false);
        m_pDescription->setEnabled(false);
        m_pEnableGroups->setEnabled(false);
        m_pCancel->setFocus();
    } else {
        m_pName->setFocus();
    }
}

void CEditEventDefinitionDlg::CommitName() {
    if (m_pEvent == nullptr || m_nMode == kConfigModeView || m_bEnded) {
        return;
    }
    CNBString name = m_pName->GetText();
    // The name is set when it differs, but the Fields page is refreshed either way, as the tab
    // handler relies on this call to bring that page up to date.
    if (name != m_pEvent->GetName()) {
        m_pEvent->SetName(name);
    }
    RefreshFields();
}

void CEditEventDefinitionDlg::RefreshFields() {
    m_pFieldsPage->Refresh();
}

// Brings the event level with the controls. The callers have made sure that there is an event and
// that the mode is not view. OK and Cancel both need this, since the comparison looks at the event
// and not at the controls.
void CEditEventDefinitionDlg::CommitControls() {
    CommitName();
    m_pEvent->SetDescription(m_pDescription->GetText().GetText());
    m_pEvent->SetEnableForAllGroups(m_pEnableGroups->isChecked());
    m_pDetailsPage->Commit();
    m_pCustomPage->Commit();
}

// Writes the event out again and compares the result with the snapshot, so a value changed and
// then changed back does not count as a change.
bool CEditEventDefinitionDlg::IsEventChanged() const {
    return NBConfigDiffers(m_snapshot,
                           [&](CNBReqBuffer& b) { m_pEvent->WriteMembersToReqBuffer(b); });
}

void CEditEventDefinitionDlg::RestoreEvent() {
    // The lists read back into emptied ones, not onto what is there.
    m_pEvent->GetFieldDefinitions().RemoveAll();
    m_pEvent->GetResultingStates().RemoveAllItems();
    // The snapshot may already have been read, so it is set back to the start of its body before
    // the members are taken from it.
    m_snapshot.RewindToBody();
    m_pEvent->ReadMembersFromReqBuffer(m_snapshot);
}

void CEditEventDefinitionDlg::End(bool ok) {
    // The name edit reports its end of editing as the dialog hides: after
    // No that would write the discarded name back.
    m_bEnded = true;
    if (ok) {
        // The qualified calls go to the base class. A plain accept() or reject() would enter this
        // class's overrides again and commit once more.
        QDialog::accept();
    } else {
        QDialog::reject();
    }
}

void CEditEventDefinitionDlg::ShowError(const CNBString& message) const {
    NBMessageBox(NBConfigText(m_pDocument, message.GetText()), kMbOk | kMbIconStop);
}

// Handles OK. Each refusal returns without calling End, so the dialog stays open with the user's
// input and the event keeps the values committed so far. The next OK or Cancel commits the
// controls again.
void CEditEventDefinitionDlg::accept() {
    if (m_pEvent == nullptr || m_nMode == kConfigModeView) {
        End(false);
        return;
    }
    CommitControls();
    // Checked after the commit, because the count includes the states that were kept without being
    // offered in the drop-down.
    if (m_pEvent->GetResultingStates().GetCount() > kMaxResultingStates) {
        std::string text(kTooManyStatesText);
        text.replace(text.find("%d"), 2, std::to_string(kMaxResultingStates));
        ShowError(CNBString(text.c_str()));
        return;
    }
    CNBString message;
    if (m_nMode == kConfigModeAdd) {
        // On refusal the event stays with the dialog, which deletes it.
        if (!m_pWorkflow->AddEvent(m_pOwnedEvent, true, &message, false)) {
            ShowError(message);
            return;
        }
        End(true);
        return;
    }
    // An unchanged event ends as a cancel, so the caller does not get kIdOk when there is nothing
    // to update.
    if (!IsEventChanged()) {
        End(false);
        return;
    }
    // Asks when an event that transitions allowed has turned informational in this session. The
    // default button is Cancel, so pressing Enter by habit does not confirm it.
    if (m_bWasAllowedSomewhere && m_pEvent->IsInformational() &&
        NBMessageBox(GetInformationalEventNotice(),
                     kMbOkCancel | kMbIconQuestion | kMbDefButton2) != kIdOk) {
        return;
    }
    if (!m_pWorkflow->UpdateEvent(m_pEvent, &message)) {
        ShowError(message);
        return;
    }
    // Runs after the update has succeeded, so the priorities are matched to resulting states that
    // the workflow has accepted.
    m_pWorkflow->SyncPrioritiesForEvent(m_pEvent);
    End(true);
}

// Handles Cancel, and also Esc and the window's close button, which Qt sends here. The controls
// are committed first, so that text still being edited counts as a change.
void CEditEventDefinitionDlg::reject() {
    if (m_pEvent == nullptr || m_nMode == kConfigModeView) {
        End(false);
        return;
    }
    CommitControls();
    if (!IsEventChanged()) {
        End(false);
        return;
    }
    switch (NBAskSaveConfigChanges(kMbIconExclamation)) {
        case kIdYes:
            // accept() may still refuse, for instance because of too many resulting states, and
            // the dialog then stays open.
            accept();
            return;
        case kIdNo:
            // The event has to be put back before the dialog ends, because the commit above has
            // already written the unwanted values into it.
            RestoreEvent();
            End(false);
            return;
        // Any other answer returns to the dialog. The event keeps the committed values, and a
        // later No can still undo them from the snapshot.
        default:
            return;
    }
}

// Inside the tab control there is one topic for all modes. Outside it the topic depends on whether
// an event is being added, and viewing shares the topic of editing.
const char* CEditEventDefinitionDlg::GetHelpTopic(bool inPage) const {
    if (inPage) {
        return kPageHelpTopic;
    }
    return m_nMode == kConfigModeAdd ? kAddHelpTopic : kEditHelpTopic;
}

void CEditEventDefinitionDlg::OnHelp() {
    const QWidget* focus = focusWidget();
    // Without a focused widget the dialog's own topic is shown. Focus on anything below the tab
    // control counts as being in a page.
    const bool inPage = focus != nullptr && m_pTabs->isAncestorOf(focus);
    NBShowConfigHelp(GetHelpTopic(inPage));
}
