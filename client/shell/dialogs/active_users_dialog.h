#pragma once
// CActiveUsersDialog: "Logged In Users", the sessions that have the project
// open, refreshed every five minutes; a person with the right to log other
// users out may end the selected sessions.
//
//     CActiveUsersDialog dialog(parent);
//     dialog.SetDocument(&document);
//     dialog.SetLogoutRight(security.IsCommandEnabled(75));
//     NBRunModal(dialog);

#include <QDialog>

class CHVDoc;

class CActiveUsersDialog : public QDialog {
public:
    explicit CActiveUsersDialog(QWidget* parent);
    ~CActiveUsersDialog() override;

    void SetDocument(CHVDoc* document) { m_pDocument = document; }
    void SetLogoutRight(bool mayLogOut) { m_bLogoutRight = mayLogOut; }

private:
    CHVDoc* m_pDocument = nullptr;
    bool m_bLogoutRight = false;
};
