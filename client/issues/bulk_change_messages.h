#pragma once
// CBulkChangeMessages: "Bulk Change Warnings and Errors", the server's text
// for a bulk change that did not go through cleanly (a line per issue that
// was not changed), which the person can read and save to a text file.
//
//     CBulkChangeMessages messages(parent);
//     messages.SetText(answerText);
//     NBRunModal(messages);

#include <cstdint>

#include <QDialog>
#include <QSize>

#include "common/nb_string.h"

class QPlainTextEdit;
class QPushButton;

class CBulkChangeMessages : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdText = 2680;
    static constexpr int32_t kIdSaveAs = 2681;
    static constexpr int32_t kIdClose = 1;
    static constexpr char kTitle[] = "Bulk Change Warnings and Errors";
    static constexpr char kSaveTitle[] = "Save Bulk Change Error Messages";
    static constexpr char kSaveName[] = "BulkChangeErrorMessages.txt";
    static constexpr char kSaveFilters[] = "Text Files (*.txt);;All Files (*.*)";
    // The path, then the system's reason.
    static constexpr char kWriteFailed[] = "Unable to write the file %s because %s.";

    explicit CBulkChangeMessages(QWidget* parent);
    ~CBulkChangeMessages() override;

    // Windows-1252, shown and saved as it is.
    void SetText(const CNBString& text) { m_strText = text; }
    const CNBString& GetText() const { return m_strText; }

    // True when the file was written; a cancelled dialog writes nothing.
    bool OnSaveAs();
    // The size the dialog opened with, its smallest.
    QSize GetInitialSize() const { return m_initialSize; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnInitDialog();

    CNBString m_strText;
    QSize m_initialSize;
    // The buttons' x at the initial size: centring from there loses no
    // half pixels over many small resizes.
    int32_t m_nSaveAsX = 0;
    int32_t m_nCloseX = 0;
    bool m_bInitialised = false;
    QPlainTextEdit* m_pEdit;
    QPushButton* m_pSaveAs;
    QPushButton* m_pClose;
};
