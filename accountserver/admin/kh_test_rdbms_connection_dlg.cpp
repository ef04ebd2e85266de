/*
 * Sends a copy of the connection to the account server and appends the text of the answer to the
 * result field. exec() does so before the dialog is shown, so the window opens with the report in
 * it; a failed exchange is told in a message box and leaves the field as it was.
 */
#include "accountserver/admin/kh_test_rdbms_connection_dlg.h"

#include <memory>

#include <QMessageBox>
#include <QTextCursor>
#include <QTextEdit>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_change_cursor.h"
#include "accountserver/admin/kh_message_boxes.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialogs/modal_run.h"
#include "model/serverdb/rdbms_connection.h"

CKHTestRDBMSConnectionDlg::CKHTestRDBMSConnectionDlg(CKHAdminDoc* doc,
                                                     CNBDbRDBMSConnection* connection,
                                                     QWidget* parent)
    : TestRDBMSConnection(parent, nullptr, false), m_pDoc(doc), m_pConnection(connection) {}

int CKHTestRDBMSConnectionDlg::exec() {
    RunTest();
    const int32_t result = NBRunModal(*this);
    return result == 2 ? QDialog::Rejected : result;
}

void CKHTestRDBMSConnectionDlg::RunTest() {
    CKHAdminComms* comms = m_pDoc != nullptr ? m_pDoc->GetComms() : nullptr;
    if (comms == nullptr || m_pConnection == nullptr) {
        return;
    }
    CKHRequestAdminTestRDBMSConnection request;
    request.m_connection.CopyFrom(*m_pConnection);
    std::unique_ptr<CNBRequest> answer;
    bool sent = false;
    {
        // The wait cursor ends with this block, before a message box can open.
        const CHVChangeCursor wait(Qt::WaitCursor);
        sent = comms->HandleSendRequest(&request, &answer, {}, false, false, nullptr);
    }
    // The cast gives null both for no answer and for an answer of another type, so either counts
    // as a failure.
    const auto* report = dynamic_cast<const CKHRequestAdminTestRDBMSConnectionResp*>(answer.get());
    if (!sent || report == nullptr) {
        ShowMessageBox(NBToQString(comms->GetLastErrorText()), this, QMessageBox::Critical, nullptr,
                       QStringLiteral("Communication Error"));
        return;
    }
    // The report is the server's text: a paragraph of its own, never markup.
    QTextCursor end = m_editResult->textCursor();
    end.movePosition(QTextCursor::End);
    // An empty document already has one block, and another would leave a blank line at the top; a
    // later report starts a new one.
    if (!m_editResult->document()->isEmpty()) {
        end.insertBlock();
    }
    QString text = NBToQString(report->m_strText);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    end.insertText(text);
}
