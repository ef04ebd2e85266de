/*
 * Asks for the final Yes before projects are upgraded or converted, and collects the choices that
 * go with it. The constructor builds every control for the largest layout, because the caller sets
 * the input fields only afterwards. OnInitDialog then reads those fields once, fills in the texts
 * and defaults, hides what does not apply and closes the gap. OnOK checks the visible choices and
 * copies them to the output fields before it ends the dialog with Yes. Inputs must therefore be
 * set before DoModal or the first show, and outputs read only after Yes.
 */
#include "serveradmin/projects/confirm_upgrade_dlg.h"

#include <cstdio>
#include <cstdlib>

#include <QButtonGroup>
#include <QKeyEvent>
#include <QRadioButton>
#include <QStyle>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box.h"
#include "serveradmin/shell/admin_app.h"

namespace {

constexpr char kConvertCaption[] = "Confirm Project Conversion";
constexpr char kUpgradeCaption[] = "Confirm Project Upgrade";
// Used as a printf format with the project count as its one argument, so any rewording must keep
// exactly one %d.
constexpr char kConvertSummary[] =
    "%d Nimbra Pro project(s) are going to be converted.  The conversion process may take several "
    "minutes per project.  As each project is converted its status is updated in the projects "
    "list.";
constexpr char kUpgradeSummary[] =
    "%d Nimbra Pro project(s) are going to be upgraded.  The upgrade process may take several "
    "minutes per project.  As each project is upgraded its status is updated in the projects "
    "list.";
constexpr char kConvertQuestion[] = "Begin the conversion?";
constexpr char kUpgradeQuestion[] = "Begin the upgrade?";

// Template geometry in dialog units.
constexpr int32_t kWidth = 300;
// Height of the full layout; OnInitDialog shortens the dialog when the conflict options are
// hidden.
constexpr int32_t kHeight = 202;

}  // namespace

// The input flags still have their initial values here, so nothing in the constructor may depend
// on them. The upgrade caption is a placeholder until OnInitDialog picks the right one.
CConfirmUpgradeDlg::CConfirmUpgradeDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(kUpgradeCaption));
    const CNBDialogUnits units(font());
    resize(units.ToPixelsX(kWidth), units.ToPixelsY(kHeight));
    // Gives the control the id by which NBFindControl finds it later, and converts its rectangle
    // from dialog units to pixels for the dialog's font.
    auto place = [&](QWidget* control, int32_t id, const QRect& rect) {
        NBSetControlId(control, id);
        control->setGeometry(units.ToPixels(rect));
    };
    auto text = [&](int32_t id, const char* caption, const QRect& rect) {
        auto* label = new CNBStatic(this);
        label->setText(QString::fromLatin1(caption));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        place(label, id, rect);
        return label;
    };
    auto* icon = new CNBStatic(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    place(icon, kIdIcon, QRect(7, 7, 21, 20));
    // Created empty; the wording needs the count and the convert flag, which OnInitDialog reads.
    text(kIdSummary, "", QRect(36, 7, 257, 32));
    text(kIdConflictText,
         "For conflicts involving username, first name, last name, or email addresses:",
         QRect(36, 44, 257, 8));
    m_pConflictGroup = new QButtonGroup(this);
    m_pPolicyGroup = new QButtonGroup(this);
    auto radio = [&](QButtonGroup* group, int32_t id, const char* caption, int32_t top) {
        auto* button = new QRadioButton(QString::fromLatin1(caption), this);
        place(button, id, QRect(46, top, 240, 10));
        // The control id doubles as the group id, so checkedId() returns one of the kId constants
        // directly, or -1 when nothing is checked.
        group->addButton(button, id);
    };
    radio(m_pConflictGroup, kIdResolveAutomatically, "Automatically resolve issues and log changes",
          56);
    radio(m_pConflictGroup, kIdPrompt, "Find all issues and prompt for resolutions", 68);
    text(kIdOtherConflictText,
         "For other conflicts when moving Nimbra Pro project user demographic data to the "
         "keyholm:",
         QRect(36, 84, 257, 16));
    // OnOK derives the policy number from these ids by subtraction, so the three ids must stay
    // consecutive and in this order.
    radio(m_pPolicyGroup, kIdDoNotChange, "Do not change any keyholm user records", 104);
    radio(m_pPolicyGroup, kIdFillEmpty, "Only add data to empty keyholm user record fields", 116);
    radio(m_pPolicyGroup, kIdAlwaysReplace, "Always replace keyholm user record fields", 128);
    auto* store = new CNBButton(this, CNBButton::Kind::kCheckBox);
    store->setText(QStringLiteral("Store file attachments in the database when size < "));
    place(store, kIdStoreAttachments, QRect(36, 146, 202, 10));
    m_pLimit = new CNBEdit(this);
    m_pLimit->SetInputFormat(CNBEdit::kInputWhole, false, false);
    place(m_pLimit, kIdAttachmentLimit, QRect(240, 145, 28, 12));
    text(kIdMegabytes, "MB", QRect(272, 147, 20, 8));
    text(kIdQuestion, "", QRect(36, 164, 257, 8));
    auto button = [&](int32_t id, const char* caption, int32_t left) {
        auto* push = new CNBButton(this);
        push->setText(QString::fromLatin1(caption));
        place(push, id, QRect(left, 181, 50, 14));
        // With autoDefault off, a button that gains the focus does not take over the default mark,
        // which stays on Yes.
        push->setAutoDefault(false);
        return push;
    };
    CNBButton* yes = button(kIdYesButton, "Yes", 133);
    yes->setDefault(true);
    connect(yes, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(button(kIdNoButton, "No", 188), &QPushButton::clicked, this,
            [this] { done(kIdNoButton); });
    connect(button(kIdHelp, "Help", 243), &QPushButton::clicked, this,
            [this] { NBAdminApp().WinHelp(GetHelpPage()); });
}

// Initialises before the modal run, so the size and texts are settled by the time the window
// appears; the call from showEvent then does nothing.
int32_t CConfirmUpgradeDlg::DoModal() {
    OnInitDialog();
    return NBRunModal(*this);
}

// Reads the flags at each call, so F1 and the Help button need no prepared state. The
// native-source flag has no influence on the page.
const char* CConfirmUpgradeDlg::GetHelpPage() const {
    if (m_bConvert) {
        return m_bUserData ? "ConvertEarlyProject.html" : "ConvertLateProject.html";
    }
    return m_bUserData ? "UpgradeEarlyProject.html" : "UpgradeLateProject.html";
}

void CConfirmUpgradeDlg::showEvent(QShowEvent* event) {
    // Covers a dialog that is shown without DoModal, as the tests do. It runs before the base
    // class so that the layout is final first.
    OnInitDialog();
    QDialog::showEvent(event);
}

// Turns the full layout into the one the flags ask for. The steps that move controls are relative
// to their current place, so a second run would shift them again; m_bInitialised prevents that.
// Flags changed after the first run no longer alter the layout.
void CConfirmUpgradeDlg::OnInitDialog() {
    if (m_bInitialised) {
        return;
    }
    m_bInitialised = true;
    auto find = [this](int32_t id) { return NBFindControl(this, id); };
    setWindowTitle(QString::fromLatin1(m_bConvert ? kConvertCaption : kUpgradeCaption));
    char summary[400];
    std::snprintf(summary, sizeof summary, m_bConvert ? kConvertSummary : kUpgradeSummary,
                  m_nProjectCount);
    qobject_cast<CNBStatic*>(find(kIdSummary))->setText(QString::fromLatin1(summary));
    qobject_cast<CNBStatic*>(find(kIdQuestion))
        ->setText(QString::fromLatin1(m_bConvert ? kConvertQuestion : kUpgradeQuestion));
    const int32_t attachmentRow[] = {kIdStoreAttachments, kIdAttachmentLimit, kIdMegabytes};
    for (const int32_t id : attachmentRow) {
        // The box, the number and its unit belong together and are shown or hidden as one row.
        find(id)->setVisible(m_bNativeSource);
    }
    m_pLimit->SetText(CNBString("10"));
    if (m_bUserData) {
        // Both groups start with a choice, so Yes works at once: it gives prompt choice 0 and
        // record policy 2.
        m_pConflictGroup->button(kIdResolveAutomatically)->setChecked(true);
        m_pPolicyGroup->button(kIdFillEmpty)->setChecked(true);
    } else {
        const int32_t conflictRows[] = {
            kIdConflictText, kIdOtherConflictText, kIdResolveAutomatically, kIdPrompt,
            kIdDoNotChange,  kIdFillEmpty,         kIdAlwaysReplace};
        for (const int32_t id : conflictRows) {
            find(id)->hide();
        }
        // What stays moves up into the place the conflict options took.
        const int32_t firstKept = m_bNativeSource ? kIdStoreAttachments : kIdQuestion;
        // Measured between real control positions, before anything moves. In template units a
        // native source gives 146 - 44 = 102, and otherwise the question moves up by 164 - 44 =
        // 120.
        const int32_t distance = find(firstKept)->y() - find(kIdConflictText)->y();
        const int32_t moved[] = {kIdStoreAttachments, kIdAttachmentLimit, kIdMegabytes, kIdQuestion,
                                 kIdYesButton,        kIdNoButton,        kIdHelp};
        // Hidden attachment controls are moved too, which does no harm and keeps one list for both
        // cases.
        for (const int32_t id : moved) {
            QWidget* control = find(id);
            control->move(control->x(), control->y() - distance);
        }
        resize(width(), height() - distance);
    }
    // Must follow the resize above, because a fixed size would hold the dialog at its old height.
    setFixedSize(size());
}

// Checks from top to bottom and stops at the first problem, with one message and the dialog still
// open. Choices accepted before that are already in the output fields, and the next Yes writes
// them again. Without user data the two groups are skipped and their outputs keep their initial
// values 0 and 1.
void CConfirmUpgradeDlg::OnOK() {
    if (m_bUserData) {
        const int32_t conflict = m_pConflictGroup->checkedId();
        if (conflict != kIdResolveAutomatically && conflict != kIdPrompt) {
            NBMessageBox(kSelectConflictOption, kMbOk | kMbIconExclamation);
            return;
        }
        m_nPromptChoice = conflict == kIdPrompt ? 1 : 0;
        const int32_t policy = m_pPolicyGroup->checkedId();
        // An empty group reports -1, which lies below the first id and is refused here as well.
        if (policy < kIdDoNotChange || policy > kIdAlwaysReplace) {
            NBMessageBox(kSelectDemographicOption, kMbOk | kMbIconExclamation);
            return;
        }
        // Maps the ids to 1, 2 and 3: kIdFillEmpty gives 1276 - 1275 + 1 = 2.
        m_nRecordPolicy = policy - kIdDoNotChange + 1;
    }
    auto* store = qobject_cast<CNBButton*>(NBFindControl(this, kIdStoreAttachments));
    // The number counts only while the box is checked; otherwise its text is not looked at and
    // cannot block Yes.
    if (store->GetCheck() == 1) {
        const CNBString limit = m_pLimit->GetText();
        // Range-checked before it is narrowed, so a huge number never wraps into the range.
        const long long value = std::strtoll(limit.GetText(), nullptr, 10);
        if (value < kMinAttachmentLimit || value > kMaxAttachmentLimit) {
            char text[120];
            std::snprintf(text, sizeof text, kLimitRange, kMinAttachmentLimit, kMaxAttachmentLimit);
            NBMessageBox(text, kMbOk | kMbIconExclamation);
            return;
        }
        m_nAttachmentLimit = static_cast<int32_t>(value);
        m_bStoreAttachments = true;
    }
    done(kIdYesButton);
}

void CConfirmUpgradeDlg::keyPressEvent(QKeyEvent* event) {
    // F1 is handled before QDialog sees the key; other keys keep their usual dialog meaning.
    if (event->key() == Qt::Key_F1) {
        NBAdminApp().WinHelp(GetHelpPage());
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
