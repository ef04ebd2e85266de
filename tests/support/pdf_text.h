#pragma once
// The text of a PDF file as pdftotext reads it, run from an argument vector,
// never through a shell; empty when there is no file or pdftotext does not
// finish within a minute. With layout the text keeps the page's columns.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

inline std::string NBPdfText(const std::string& path, bool layout = false) {
    QStringList arguments;
    if (layout) {
        arguments << QStringLiteral("-layout");
    }
    arguments << QString::fromStdString(path) << QStringLiteral("-");
    QProcess process;
    process.start(QStringLiteral("pdftotext"), arguments);
    if (!process.waitForFinished(60000)) {
        return {};
    }
    return process.readAllStandardOutput().toStdString();
}
