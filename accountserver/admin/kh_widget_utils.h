#pragma once
// Small widget helpers the program's dialogs share: a read-only look,
// widening to the content, combo boxes filled from and read against the
// program's lists, and the program's Qt message handler.

#include <cstdint>

#include <QtGlobal>

class CNBDropdownData;
class CNBStringList;
class QColor;
class QComboBox;
class QLineEdit;
class QMessageLogContext;
class QString;
class QTextEdit;
class QWidget;

// Read-only with the background in the colour; click focus only takes the
// field out of the Tab order.
void SetLineEditReadOnlyLook(QLineEdit* edit, const QColor& color, bool clickFocusOnly);
void SetTextEditReadOnlyLook(QTextEdit* edit, const QColor& color, bool clickFocusOnly);

// The width the content needs, within the widget's size hint and maximum.
int ContentWidth(QWidget* widget, bool allComboItems);
// Raises the minimum width to the content width, within the screen.
void WidenToContent(QWidget* widget, bool allComboItems);

// Appends the carrier's texts and makes its selection (1-based) current,
// the first item without one.
void FillComboFromDropdownData(QComboBox* combo, const CNBDropdownData& data);
// Appends the list's texts; the current item stays.
void FillComboFromStringList(QComboBox* combo, const CNBStringList& list);
// The carrier's id at the current item; the default without one.
int32_t GetComboSelectedId(QComboBox* combo, const CNBDropdownData& data, int32_t defaultId);

// Drops Qt's messages; a fatal one ends the program with 1.
void QuietMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text);
void InstallQuietMessageHandler();
