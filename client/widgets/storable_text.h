#pragma once
// Texts reach records in Windows-1252, where a character without a form of
// its own would be stored as "?". The guard keeps such characters out of an
// edit as they are typed, pasted or dropped, keeps every storable one, and
// tells the person at the control which ones it refused:
//
//     NBInstallStorableTextGuard(app);   // every line and text edit shown
//
// A character and the accents after it count as one (they are composed
// first, so "e" with a combining acute is the storable "é").

#include <QString>

class QApplication;
class QWidget;

// The characters of the text that Windows-1252 cannot hold, each once, in
// the order they came.
QString NBUnstorableCharacters(const QString& text);
// The text composed, without those characters.
QString NBStorableText(const QString& text);
// "These characters cannot be stored in Nimbra and were not entered: ..."
QString NBUnstorableMessage(const QString& refused);

// Guards one line edit (a drop-down's too), plain-text edit or rich-text
// edit; another widget, or one already guarded, is left as it is.
void NBGuardStorableText(QWidget* edit);
// Guards every such edit of the program as it is first shown.
void NBInstallStorableTextGuard(QApplication& application);

// How a refusal is told: by default the message as a tooltip at the edit.
// Tests install their own; null puts the default back. Returns the one
// installed before.
using NBStorableTextReport = void (*)(QWidget* edit, const QString& message);
NBStorableTextReport NBSetStorableTextReport(NBStorableTextReport report);
