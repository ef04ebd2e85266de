#pragma once
// The program's modal message boxes. They go through the one message-box
// seam (tests record them), with the arrow cursor over the box also while
// the caller shows the wait cursor.
//
//     if (AskYesNo("Delete the user?", this, true, "Delete a user")) { ... }

#include <QMessageBox>
#include <QString>

class QPixmap;
class QWidget;

// One OK button. The seam carries no picture: a box shows its icon kind.
void ShowMessageBox(const QString& text, QWidget* parent,
                    QMessageBox::Icon icon = QMessageBox::Information,
                    const QPixmap* picture = nullptr, const QString& caption = QString());

// One to three buttons (second and third may be null); answers 0 for the
// first, 1 for the second and 2 for anything else. An escape index of 2
// without a third button makes the second the escape button.
int ShowButtonMessageBox(const QString& text, QWidget* parent, QMessageBox::Icon icon,
                         const char* first, const char* second, const char* third,
                         const QString& caption, int defaultIndex, int escapeIndex);

// "Yes" and "No" under the warning icon, No on Escape.
bool AskYesNo(const QString& text, QWidget* parent, bool defaultYes,
              const QString& caption = QString());
