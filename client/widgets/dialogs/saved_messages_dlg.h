#pragma once
// CNBSavedMessagesDlg: the server's warnings and errors of an operation that
// did not go through cleanly (a bulk change, an XML import), read-only in a
// text that grows with the dialog, with "Save As..." to keep them in a text
// file byte for byte. The dialog never shrinks below the size it opened with.
//
//     CBulkChangeMessages messages(parent);     // a subclass names its texts
//     messages.SetText(answerText);
//     NBRunModal(messages);

#include <cstdint>

#include <QDialog>
#include <QSize>

#include "common/nb_string.h"

class QPlainTextEdit;
class QPushButton;

class CNBSavedMessagesDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdText = 2680;
    static constexpr int32_t kIdSaveAs = 2681;
    static constexpr int32_t kIdClose = 1;
    static constexpr char kSaveFilters[] = "Text Files (*.txt);;All Files (*.*)";
    // The path, then the system's reason.
    static constexpr char kWriteFailed[] = "Unable to write the file %s because %s.";

    // The texts stay the caller's: static strings.
    CNBSavedMessagesDlg(QWidget* parent, const char* title, const char* saveTitle,
                        const char* saveName);
    ~CNBSavedMessagesDlg() override;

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

    const char* m_pSaveTitle;
    const char* m_pSaveName;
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

// A save-file dialog (the title, the proposed name, text files), then the
// bytes written whole or not at all; a failure is shown. True when the
// file was written, false also when the person cancelled.
bool NBSaveMessagesAs(QWidget* parent, const char* title, const char* name, const char* bytes,
                      int64_t length);
