#pragma once
// CNBSpellEdit: the edit of descriptions, notes and comments, with its own
// context menu and a spell check (Shift+Ctrl+C) through the open project's
// spelling session. Words the person adds to the user lexicon during a check
// go to the server through the project.
//
//     auto* notes = new CNBSpellEdit(tab);                  // multi-line
//     auto* title = new CNBSpellEdit(tab, true);            // one line
//     notes->SetText(record.GetNotes());
//     ...
//     record.SetNotes(notes->GetText());  // CR LF line ends once edited

#include <cstdint>

#include <QPlainTextEdit>

#include "client/widgets/layout/nb_location.h"
#include "common/nb_string.h"

class QAction;
class QMenu;

class CNBSpellEdit : public QPlainTextEdit, public CNBLocation {
    Q_OBJECT

public:
    // Commands of the context menu.
    static constexpr int32_t kCmdUndo = 199;
    static constexpr int32_t kCmdCut = 768;
    static constexpr int32_t kCmdCopy = 769;
    static constexpr int32_t kCmdPaste = 770;
    static constexpr int32_t kCmdClear = 771;
    static constexpr int32_t kCmdSelectAll = 32786;
    static constexpr int32_t kCmdSpellCheck = 494;
    // The command right that allows a spell check.
    static constexpr int32_t kSpellCheckRight = 134;

    // One line: no wrapping, one line high, line breaks pasted become
    // blanks, and Return goes to the dialog.
    explicit CNBSpellEdit(QWidget* parent = nullptr, bool singleLine = false);

    bool IsSingleLine() const { return m_bSingleLine; }
    // The most Windows-1252 bytes the person may type or paste, line ends
    // counted as CR LF; 0 for no limit. A paste is cut to what fits.
    void SetLimitText(int32_t bytes) { m_nLimitBytes = bytes; }

    // Windows-1252 bytes in and out. Until the person edits the text,
    // GetText hands back exactly the bytes SetText was given; edited text
    // comes back with CR LF line ends.
    void SetText(const CNBString& text);
    CNBString GetText() const;

    // The context menu with each item enabled as it applies now; the caller
    // owns it. Each action's data is its command.
    QMenu* CreateContextMenu();
    // The commands of the menu; false for any other.
    bool OnCommand(int32_t command);
    // Whether Spell Check applies: an open project whose user holds the
    // right, a writable edit and a text to check.
    bool CanSpellCheck() const;
    // False without doing anything when the edit has no parent, is
    // read-only, no project is open or the right is missing.
    bool CheckSpelling();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void InsertText(QString text);
    // Shows a one-line text without moving the caret from the start; false
    // when the edit's state needs the full setPlainText.
    bool LoadLine(const QString& line);
    QString SelectedText() const;
    // Bytes that may still go in place of the selection.
    int32_t RoomLeft() const;

    bool m_bSingleLine;
    int32_t m_nLimitBytes = 0;
    QAction* m_pSpellShortcut;
    CNBString m_strGiven;
    QString m_strShown;
};
