#pragma once
// The server log window: a filter by log kind, the entries, the selected
// entry in full and the delete and export buttons. It connects only Close;
// CKHServerLogDlg gives the rest their meaning.

#include <QDialog>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QTreeWidget;
class QVBoxLayout;

class KHServerLog : public QDialog {
    Q_OBJECT

public:
    explicit KHServerLog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                         Qt::WindowFlags flags = {});

    QLabel* m_labelFilter;
    QComboBox* m_comboFilter;
    QComboBox* m_comboFilterModifier;
    QLabel* m_labelHas;
    QLineEdit* m_lineeditRecords;
    QLabel* m_labelEntries;
    QTreeWidget* m_listviewLogs;
    QGroupBox* m_groupSelectedLogEntry;
    QLabel* m_labelLogDate;
    QLabel* m_labelLogMessage;
    QLabel* m_labelUser;
    QLineEdit* m_lineeditLogDate;
    QLabel* m_labelLogLevel;
    QLineEdit* m_lineeditLogLevel;
    QLabel* m_labelErrorNum;
    QLineEdit* m_lineeditErrorNum;
    QTextEdit* m_texteditLogMessage;
    QLineEdit* m_lineeditUser;
    QLabel* m_labelDescription;
    QPushButton* m_buttonDeleteAll;
    QPushButton* m_buttonDeleteByDate;
    QPushButton* m_buttonExportLog;
    QPushButton* m_buttonClose;

protected:
    QVBoxLayout* KHServerLogLayout;
    QHBoxLayout* m_playoutFilter;
    QGridLayout* m_pgroupLayout;
    QHBoxLayout* m_playoutButtons;

protected slots:
    virtual void languageChange();
};

// Asks for the date and time before which log entries are deleted.
class KHDeleteLogByDate : public QDialog {
    Q_OBJECT

public:
    explicit KHDeleteLogByDate(QWidget* parent = nullptr, const char* name = nullptr,
                               bool modal = false, Qt::WindowFlags flags = {});

    QLabel* m_labelDeleteOlderThan;
    class QDateTimeEdit* m_datetimeDeleteOlderThan;
    QPushButton* m_buttonOk;
    QPushButton* m_buttonCancel;

protected:
    QVBoxLayout* KHDeleteLogByDateLayout;
    QHBoxLayout* m_playoutOkCancel;

protected slots:
    virtual void languageChange();
};
