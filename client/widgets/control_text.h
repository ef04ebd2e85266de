#pragma once
// The one crossing between the system's Windows-1252 texts and Qt's: every
// control takes and gives CNBString bytes through these. A character without
// a Windows-1252 form comes back as "?", and length limits count the bytes
// after that conversion.

#include <cstdint>

#include <QString>

#include "common/nb_string.h"

QString NBToQString(const char* text);
QString NBToQString(const CNBString& text);
CNBString NBFromQString(const QString& text);
// Bytes the text takes in Windows-1252.
int32_t NBCp1252Length(const QString& text);

class QLineEdit;

// Refuses every change that would make the edit's text longer than so many
// Windows-1252 bytes, whether typed, pasted or dropped.
void NBLimitTextBytes(QLineEdit* edit, int32_t bytes);
