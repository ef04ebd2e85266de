#include "accountserver/admin/kh_scrollable_message_dlg.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTextEdit>

#include "accountserver/admin/kh_admin_doc.h"
#include "client/widgets/dialogs/modal_run.h"

CKHScrollableMessageDlg::CKHScrollableMessageDlg(QWidget* parent)
    : KHScrollableMessage(parent, nullptr, false) {
    connect(m_pOKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pHelpBtn, &QPushButton::clicked, this, &CKHScrollableMessageDlg::slotHelpBtn);
}

void CKHScrollableMessageDlg::Setup(CKHAdminDoc* doc, const QString& message,
                                    const QString& caption, const char* helpPage) {
    m_pDoc = doc;
    m_strHelpPage = helpPage != nullptr ? helpPage : "";
    // What the server said, never markup. A null text or caption keeps what
    // is there.
    if (!message.isNull()) {
        m_pEdit->setPlainText(message);
    }
    if (!caption.isNull()) {
        setWindowTitle(caption);
    }
}

int CKHScrollableMessageDlg::exec() {
    const int32_t result = NBRunModal(*this);
    return result == 2 ? QDialog::Rejected : result;
}

void CKHScrollableMessageDlg::slotHelpBtn() {
    if (m_pDoc != nullptr && !m_strHelpPage.empty()) {
        m_pDoc->ShowHelp(m_strHelpPage.c_str(), this);
    }
}

void CKHScrollableMessageDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        slotHelpBtn();
        event->accept();
        return;
    }
    KHScrollableMessage::keyPressEvent(event);
}
