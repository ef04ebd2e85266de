#include "client/widgets/dialogs/scrollable_message_dlg.h"

#include <QKeySequence>
#include <QResizeEvent>
#include <QSaveFile>
#include <QShortcut>
#include <QShowEvent>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/message_box.h"

CScrollableMessageEdit::CScrollableMessageEdit(bool horizontal, bool vertical, QWidget* parent)
    : QPlainTextEdit(parent), m_bHorizontal(horizontal), m_bVertical(vertical) {
    setReadOnly(true);
    // Read-only, yet the keys still move through the text.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::StrongFocus);
    SetScrollBars(horizontal, vertical);
}

void CScrollableMessageEdit::SetScrollBars(bool horizontal, bool vertical) {
    m_bHorizontal = horizontal;
    m_bVertical = vertical;
    setLineWrapMode(horizontal ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

bool CScrollableMessageEdit::CreateFromPlaceholder(int32_t id, QWidget* parent) {
    QWidget* placeholder = parent != nullptr ? NBFindControl(parent, id) : nullptr;
    if (placeholder == nullptr) {
        return false;
    }
    QRect place = placeholder->geometry();
    if (placeholder->parentWidget() != parent) {
        place.moveTopLeft(placeholder->parentWidget()->mapTo(parent, place.topLeft()));
    }
    const QFont font = placeholder->font();
    delete placeholder;
    setParent(parent);
    NBSetControlId(this, id);
    setGeometry(place);
    setFont(font);
    show();
    return true;
}

CScrollableMessageDlg::CScrollableMessageDlg(QWidget* parent, bool horizontal, bool vertical,
                                             bool adminTemplate)
    : QDialog(parent),
      m_ids(adminTemplate ? kAdminIds : kClientIds),
      m_strSaveTitle("Save Text As"),
      m_strFileName("output.txt"),
      m_strCaptions{"OK", "Cancel", "Save As...", "Help"} {
    for (int role = 0; role < kRoleCount; ++role) {
        m_nRoleIds[role] = kClientIds.m_nButtons[role];
    }
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (!adminTemplate) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    setWindowFlags(flags);
    setWindowTitle(QStringLiteral("Dialog"));

    const CNBDialogUnits units(font());
    resize(units.ToPixelsX(288), units.ToPixelsY(126));
    static const char* const kCaptions[4] = {"OK", "Cancel", "Save As...", "Help"};
    for (int i = 0; i < 4; ++i) {
        m_pButtons[i] = new CNBButton(this);
        m_pButtons[i]->setText(QString::fromLatin1(kCaptions[i]));
        NBSetControlId(m_pButtons[i], m_ids.m_nButtons[i]);
        m_pButtons[i]->setGeometry(units.ToPixels(QRect(75 + 52 * i, 104, 50, 14)));
        const int32_t id = m_ids.m_nButtons[i];
        connect(m_pButtons[i], &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    }
    // The template marks the text area's place with a hidden control.
    auto* placeholder = new QWidget(this);
    NBSetControlId(placeholder, m_ids.m_nText);
    placeholder->setGeometry(units.ToPixels(QRect(6, 7, 275, 83)));
    placeholder->hide();
    m_pText = new CScrollableMessageEdit(horizontal, vertical);
    if (!m_pText->CreateFromPlaceholder(m_ids.m_nText, this)) {
        delete m_pText;
        m_pText = nullptr;
    }

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &CScrollableMessageDlg::ShowHelp);
}

void CScrollableMessageDlg::SetMessage(const char* text, bool showOk, bool showCancel,
                                       bool showSaveAs, bool showHelp, const char* title,
                                       const char* helpTopic) {
    m_strMessage = text != nullptr ? text : "";
    m_bShow[kRoleOk] = showOk;
    m_bShow[kRoleCancel] = showCancel;
    m_bShow[kRoleSaveAs] = showSaveAs;
    m_bShow[kRoleHelp] = showHelp;
    m_strTitle = title != nullptr ? title : "";
    m_strHelpTopic = helpTopic != nullptr ? helpTopic : "";
}

void CScrollableMessageDlg::SetButtonTexts(const char* ok, const char* cancel, const char* saveAs,
                                           const char* help) {
    const char* const captions[kRoleCount] = {ok, cancel, saveAs, help};
    for (int role = 0; role < kRoleCount; ++role) {
        if (captions[role] != nullptr) {
            m_strCaptions[role] = captions[role];
        }
    }
}

void CScrollableMessageDlg::SetSaveDefaults(const char* title, const char* fileName) {
    if (title != nullptr) {
        m_strSaveTitle = title;
    }
    if (fileName != nullptr) {
        m_strFileName = fileName;
    }
}

void CScrollableMessageDlg::InitDialog() {
    if (m_pText != nullptr) {
        m_pText->setPlainText(NBToQString(m_strMessage));
        m_pText->show();
    }
    // The shown roles take the buttons at the right end, in role order.
    int shown = 0;
    for (bool show : m_bShow) {
        shown += show ? 1 : 0;
    }
    int next = 4 - shown;
    for (int i = 0; i < next; ++i) {
        m_pButtons[i]->hide();
    }
    QWidget* previous = nullptr;
    for (int role = 0; role < kRoleCount; ++role) {
        if (!m_bShow[role]) {
            continue;
        }
        CNBButton* button = m_pButtons[next++];
        m_nRoleIds[role] = NBGetControlId(button);
        button->setText(NBToQString(m_strCaptions[role]));
        button->setDefault(role == kRoleOk);
        if (previous != nullptr) {
            setTabOrder(previous, button);
        }
        previous = button;
    }
    // The text area was made last, so it comes after the buttons.
    if (previous != nullptr && m_pText != nullptr) {
        setTabOrder(previous, m_pText);
    }
    if (shown > 0) {
        m_pButtons[4 - shown]->setFocus(Qt::OtherFocusReason);
    } else if (m_pText != nullptr) {
        m_pText->setFocus(Qt::OtherFocusReason);
    }
    setWindowTitle(NBToQString(m_strTitle));
    m_initialSize = size();
    setMinimumSize(m_initialSize);
    for (CNBButton* button : m_pButtons) {
        button->AttachControl(button);
    }
    m_bInitialised = true;
    Relayout();
}

void CScrollableMessageDlg::Relayout() {
    if (!m_bInitialised) {
        return;
    }
    const int width = this->width();
    const int height = this->height();
    if (m_pText != nullptr) {
        const int left = m_pText->x();
        const int top = m_pText->y();
        const int buttonHeight = m_pButtons[3]->height();
        m_pText->setGeometry(left, top, width - 2 * left, height - buttonHeight - 3 * top);
    }
    for (CNBButton* button : m_pButtons) {
        button->MoveBy(width - m_initialSize.width(), height - m_initialSize.height(), true, true);
    }
}

void CScrollableMessageDlg::showEvent(QShowEvent* event) {
    if (!m_bInitialised) {
        InitDialog();
    }
    QDialog::showEvent(event);
}

void CScrollableMessageDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Relayout();
}

void CScrollableMessageDlg::OnCommand(int32_t id) {
    if (id == m_nRoleIds[kRoleOk]) {
        done(kIdOk);
    } else if (id == m_nRoleIds[kRoleCancel]) {
        done(kIdCancel);
    } else if (id == m_nRoleIds[kRoleSaveAs]) {
        SaveAs();
    } else {
        ShowHelp();
    }
}

void CScrollableMessageDlg::reject() {
    done(kIdCancel);
}

bool CScrollableMessageDlg::SaveAs() {
    const QString path =
        NBDesktop().GetSaveFileName(this, NBToQString(m_strSaveTitle), NBToQString(m_strFileName),
                                    QStringLiteral("Text Files (*.txt);;All Files (*)"));
    if (path.isEmpty()) {
        return false;
    }
    // The text area is read-only, so the message is what it shows; its
    // bytes go out as they are.
    QSaveFile file(path);
    const qint64 length = m_strMessage.GetLength();
    if (file.open(QIODevice::WriteOnly) && file.write(m_strMessage.GetText(), length) == length &&
        file.commit()) {
        return true;
    }
    const QString error = file.errorString();
    file.cancelWriting();
    NBMessageBox(NBFromQString(path + QStringLiteral("\n") + error), kMbOk | kMbIconExclamation);
    return false;
}

void CScrollableMessageDlg::ShowHelp() {
    if (!m_strHelpTopic.IsEmpty()) {
        NBShowHelpTopic(NBToQString(m_strHelpTopic));
    }
}
