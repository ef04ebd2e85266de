#pragma once
// A multi-line edit that refuses what would take its text beyond a limit,
// typed, composed, pasted or dropped, with a beep; Tab moves the focus.
//
//     CHVTextEdit* notes = new CHVTextEdit(this, "m_editNotes");
//     notes->SetMaxLength(4000);
//     notes->m_bCountLineBreaksTwice = true;   // stored as CR LF

#include <cstdint>

#include <QTextEdit>

class CHVTextEdit : public QTextEdit {
    Q_OBJECT

public:
    CHVTextEdit(QWidget* parent, const char* name);

    // -1: no limit.
    virtual void SetMaxLength(int limit);
    int GetMaxLength() const { return m_nMaxLength; }

    // Characters as stored, a line break two when counted twice.
    int CountedLength(const QString& text) const;
    // Whether the text may replace the selection (or go in at the cursor).
    bool CanInsert(const QString& text) const;

    // Refusals so far; the beep itself is not observable offscreen.
    int32_t GetBeepCount() const { return m_nBeeps; }

    bool m_bCountLineBreaksTwice = false;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void Refuse();

    int m_nMaxLength = -1;
    int32_t m_nBeeps = 0;
};
