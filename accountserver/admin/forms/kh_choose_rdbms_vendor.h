#pragma once
// Which RDBMS product holds a database without the account tables, so the
// account server can create them. CKHChooseRDBMSVendorDlg gives it its
// behaviour.

#include <QDialog>

class QComboBox;
class QLabel;
class QHBoxLayout;
class QPushButton;

class KHChooseRDBMSVendor : public QDialog {
    Q_OBJECT

public:
    explicit KHChooseRDBMSVendor(QWidget* parent = nullptr, const char* name = nullptr,
                                 bool modal = false, Qt::WindowFlags flags = {});

    QLabel* m_pPixmap;
    QLabel* m_pText1;
    QLabel* m_pText2;
    QComboBox* m_pVendorTypeCombo;
    QHBoxLayout* m_pOKCancelLayout;
    QPushButton* m_pOKBtn;
    QPushButton* m_pCancelBtn;
    QPushButton* m_pHelpBtn;

protected slots:
    virtual void languageChange();
};
