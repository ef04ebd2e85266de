#pragma once
// "Sort Confirmation": asks for the direction before a list of values is
// sorted. Opens on "Ascending (A-Z)"; F1 opens the caller's help topic.
//
//     CSortDialog dialog(this);
//     dialog.m_pszHelpTopic = "Sorting_values.html";
//     if (dialog.exec() == QDialog::Accepted) SortValues(dialog.m_bAscending);
#include <QDialog>

class QRadioButton;

class CSortDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kAscendingId = 1018;
    static constexpr int32_t kDescendingId = 1639;

    explicit CSortDialog(QWidget* parent = nullptr);

    void accept() override;

    // The answer after OK.
    bool m_bAscending = true;
    // A page of the help file; null for none.
    const char* m_pszHelpTopic = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QRadioButton* m_pAscending;
    QRadioButton* m_pDescending;
};
