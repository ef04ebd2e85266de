#pragma once
// A long message in a scrollable field, with OK and a Help button that opens
// the page the caller names.
//
//     CKHScrollableMessageDlg message(this);
//     message.Setup(doc, text, "Server Database Table Creation Failed", "CreateRDBMS.html");
//     message.exec();

#include <string>

#include "accountserver/admin/forms/kh_scrollable_message.h"

class CKHAdminDoc;
class QKeyEvent;

class CKHScrollableMessageDlg : public KHScrollableMessage {
    Q_OBJECT

public:
    explicit CKHScrollableMessageDlg(QWidget* parent);

    // The message is shown as plain text; a null text or caption changes
    // nothing, and a null help page opens nothing.
    void Setup(CKHAdminDoc* doc, const QString& message, const QString& caption,
               const char* helpPage);

public slots:
    int exec() override;

protected slots:
    void slotHelpBtn();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CKHAdminDoc* m_pDoc = nullptr;
    std::string m_strHelpPage;
};
