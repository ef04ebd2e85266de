#pragma once
// What a person typed into a window, kept when the window must close without
// saving it (the connection to the server is gone): the texts of its edits
// and drop-downs are noted when the record is shown, and the ones that
// differ at the close are handed back with their field labels.
//
//     m_typed.Take(*this);                         // the record is shown
//     NBOfferToKeepTexts(this, question, title, m_typed.Changed());

#include <vector>

#include <QPointer>
#include <QString>

class QWidget;

struct NBEditedText {
    QString label;
    QString text;
};

class CNBEditedTexts {
public:
    // Notes the text of every edit, text edit, drop-down and spin box under
    // the root, read-only ones left out.
    void Take(const QWidget& root);
    // The noted controls whose text changed since, in the order they were
    // made; a control that has gone is left out.
    std::vector<NBEditedText> Changed() const;

private:
    struct Entry {
        QPointer<QWidget> widget;
        QString text;
    };
    std::vector<Entry> m_entries;
};

// The label a person reads for the control: the label on its left in the same
// row, or else the nearest one above it, without "&" and the closing ":";
// else the control's accessible name, else "Text".
QString NBFieldLabelOf(const QWidget& control);

// The kept texts as one plain text: the title, then each label and its text,
// a blank line between them.
QString NBFormatKeptTexts(const QString& title, const std::vector<NBEditedText>& texts);

// Asks the question (Windows-1252 text, Yes/No/Cancel) until the texts are
// kept or let go: Yes copies them to the clipboard, No writes them to a text
// file the person picks (a cancelled pick or a failed write asks again),
// Cancel lets them go. Returns true when they were kept.
bool NBOfferToKeepTexts(QWidget* parent, const char* question, const QString& title,
                        const std::vector<NBEditedText>& texts);
