#pragma once
// The widgets both server-database location forms share: the type list, a
// stack with an Oracle, a native and an ODBC page, the warning line and OK,
// Cancel and Help. KHConfigServDb and KHConvServDbDest differ only in their
// names, texts, one spacer and their first size.

#include <QDialog>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

class KHServDbLocationForm : public QDialog {
    Q_OBJECT

public:
    QLabel* textLabel1;
    QLabel* textLabel2;
    QComboBox* m_pDbTypeCombo;
    QGroupBox* m_pLocGroupBox;
    QStackedWidget* m_pWidgetStack;
    QWidget* m_pOracleNativeStackPage;
    QGridLayout* m_pOracleNativeStackPageLayout;
    QLabel* m_pONDSNText;
    QLineEdit* m_pONDSNEdit;
    QLabel* m_pONHostNameText;
    QLineEdit* m_pONHostNameEdit;
    QLabel* m_pONPortText;
    QLineEdit* m_pONPortEdit;
    QLabel* m_pONUsernameText;
    QLineEdit* m_pONUsernameEdit;
    QLabel* m_pONPasswordText;
    QLineEdit* m_pONPasswordEdit;
    QPushButton* m_pONTestBtn;
    QWidget* m_pCodeBaseStackPage;
    QLabel* m_pDbDir;
    QWidget* m_pODBCStackPage;
    QGridLayout* m_pODBCStackPageLayout;
    QLabel* m_pDSNText;
    QComboBox* m_pDSNEdit;
    QLabel* m_pUsernameText;
    QLineEdit* m_pUsernameEdit;
    QLabel* m_pPasswordText;
    QLineEdit* m_pPasswordEdit;
    QPushButton* m_pTestBtn;
    QLabel* m_pWarnLabelText;
    QHBoxLayout* m_pOKCancelLayout;
    QPushButton* m_pOKBtn;
    QPushButton* m_pCancelBtn;
    QPushButton* m_pHelpBtn;

protected:
    // The form's own name names it and its top layout when no name is given.
    KHServDbLocationForm(QWidget* parent, const char* name, const char* formName, bool modal,
                         Qt::WindowFlags flags, int typeSpacerWidth);

    // The texts both forms share; the caption and the first label are each
    // form's own.
    void SetSharedTexts();
    QString Translate(const char* text) const;
    // Called by the derived constructor once its texts are set.
    void FinishLayout(const QSize& initialSize);

    QVBoxLayout* m_pTopLayout;
};
