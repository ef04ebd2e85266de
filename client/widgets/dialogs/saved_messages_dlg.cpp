#include "client/widgets/dialogs/saved_messages_dlg.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSaveFile>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/message_box.h"

CNBSavedMessagesDlg::CNBSavedMessagesDlg(QWidget* parent, const char* title, const char* saveTitle,
                                         const char* saveName)
    : QDialog(parent), m_pSaveTitle(saveTitle), m_pSaveName(saveName) {
    setWindowTitle(QString::fromLatin1(title));
    setSizeGripEnabled(true);
    const CNBDialogUnits units(font());
    resize(units.ToPixelsX(300), units.ToPixelsY(180));
    m_pEdit = new QPlainTextEdit(this);
    NBSetControlId(m_pEdit, kIdText);
    m_pEdit->setReadOnly(true);
    m_pEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pEdit->setGeometry(units.ToPixels(QRect(7, 7, 286, 145)));
    m_pSaveAs = new QPushButton(QStringLiteral("Save As..."), this);
    NBSetControlId(m_pSaveAs, kIdSaveAs);
    m_pSaveAs->setGeometry(units.ToPixels(QRect(94, 159, 50, 14)));
    m_pClose = new QPushButton(QStringLiteral("Close"), this);
    NBSetControlId(m_pClose, kIdClose);
    m_pClose->setGeometry(units.ToPixels(QRect(156, 159, 50, 14)));
    m_pClose->setDefault(true);
    setTabOrder(m_pEdit, m_pSaveAs);
    setTabOrder(m_pSaveAs, m_pClose);
    connect(m_pSaveAs, &QPushButton::clicked, this, &CNBSavedMessagesDlg::OnSaveAs);
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::accept);
}

CNBSavedMessagesDlg::~CNBSavedMessagesDlg() = default;

void CNBSavedMessagesDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CNBSavedMessagesDlg::OnInitDialog() {
    m_pEdit->setPlainText(NBToQString(m_strText));
    m_initialSize = size();
    m_nSaveAsX = m_pSaveAs->x();
    m_nCloseX = m_pClose->x();
    setMinimumSize(m_initialSize);
    m_pClose->setFocus(Qt::OtherFocusReason);
}

void CNBSavedMessagesDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const QSize old = event->oldSize();
    if (!old.isValid()) {
        return;
    }
    // The edit fills the width less its margins and stops a button row and
    // two top margins above the bottom; the buttons keep their distance to
    // the bottom and stay centred.
    const QRect edit = m_pEdit->geometry();
    const int32_t left = edit.left();
    const int32_t top = edit.top();
    const int32_t buttonHeight = m_pClose->height();
    const QSize now = event->size();
    m_pEdit->setGeometry(left, top, now.width() - 2 * left,
                         now.height() - buttonHeight - 2 * top - top);
    const int32_t dy = now.height() - old.height();
    if (!m_initialSize.isValid()) {
        const int32_t dx = (now.width() - old.width()) / 2;
        for (QPushButton* button : {m_pSaveAs, m_pClose}) {
            button->move(button->x() + dx, button->y() + dy);
        }
        return;
    }
    const int32_t dx = (now.width() - m_initialSize.width()) / 2;
    m_pSaveAs->move(m_nSaveAsX + dx, m_pSaveAs->y() + dy);
    m_pClose->move(m_nCloseX + dx, m_pClose->y() + dy);
}

bool CNBSavedMessagesDlg::OnSaveAs() {
    return NBSaveMessagesAs(this, m_pSaveTitle, m_pSaveName, m_strText.GetText(),
                            m_strText.GetLength());
}

bool NBSaveMessagesAs(QWidget* parent, const char* title, const char* name, const char* bytes,
                      int64_t length) {
    const QString path = NBDesktop().GetSaveFileName(
        parent, QString::fromLatin1(title), QString::fromLatin1(name),
        QString::fromLatin1(CNBSavedMessagesDlg::kSaveFilters), QStringLiteral("txt"));
    if (path.isEmpty()) {
        return false;
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && (length == 0 || file.write(bytes, length) == length) &&
        file.commit()) {
        return true;
    }
    const QString reason = file.errorString();
    file.cancelWriting();
    // Filled in one pass, so a "%s" in the path stays as it is.
    const QString format = QString::fromLatin1(CNBSavedMessagesDlg::kWriteFailed);
    const qsizetype first = format.indexOf(QStringLiteral("%s"));
    const qsizetype second = format.indexOf(QStringLiteral("%s"), first + 2);
    const QString shown = format.left(first) + path + format.mid(first + 2, second - first - 2) +
                          reason + format.mid(second + 2);
    NBMessageBox(NBFromQString(shown), kMbOk | kMbIconExclamation);
    return false;
}
