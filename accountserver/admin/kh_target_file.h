#pragma once
// Choosing a file to write: a save dialog starting at a proposed name in the
// current folder, the replace question for a file that exists (No asks
// again from the refused name) and the extension added when the filter that
// adds it was picked. The dialog is the desktop seam's, so tests answer it.
//
//     static QString s_filter;   // the filter picked, kept between showings
//     const CKHTargetFileChoice choice{"Untitled.xml", "XML Files (*.xml);;All Files (*.*)",
//                                      "Choose a filename to export as", "XML Export",
//                                      "XML Files (*.xml)", ".xml"};
//     const QString path = KHChooseTargetFile(this, choice, s_filter);   // empty: cancelled

#include <QString>

class QWidget;

struct CKHTargetFileChoice {
    QString proposedName;
    QString filter;
    QString dialogCaption;
    // The file dialog's object name and the replace question's caption.
    QString objectName;
    QString extensionFilter;
    QString extension;
};

// The process's current folder joined with the name.
QString KHStartName(const QString& name);

// The chosen name, empty when cancelled. selectedFilter is what the dialog
// starts with and what was picked.
QString KHChooseTargetFile(QWidget* parent, const CKHTargetFileChoice& choice,
                           QString& selectedFilter);
