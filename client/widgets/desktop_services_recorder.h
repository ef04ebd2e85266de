#pragma once
// Test support: installs itself as the desktop seam while it lives, answers
// file dialogs from a queue (empty: cancelled), keeps its own clipboard and
// records what the program opened, mailed to, asked for help on or printed to.

#include <deque>
#include <memory>
#include <vector>

#include <QFileInfo>
#include <QPrinter>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "client/widgets/desktop_services.h"

class CNBDesktopServicesRecorder : public CNBDesktopServices {
public:
    CNBDesktopServicesRecorder() : m_pPrevious(NBSetDesktopServices(this)) {}
    ~CNBDesktopServicesRecorder() override { NBSetDesktopServices(m_pPrevious); }
    CNBDesktopServicesRecorder(const CNBDesktopServicesRecorder&) = delete;
    CNBDesktopServicesRecorder& operator=(const CNBDesktopServicesRecorder&) = delete;

    QString GetOpenFileName(QWidget*, const QString& title, const QString&, const QString& filter,
                            const QString& defaultSuffix = {}) override {
        m_openSuffixes.push_back(defaultSuffix);
        return Next(title, filter);
    }
    QStringList GetOpenFileNames(QWidget*, const QString& title, const QString&,
                                 const QString& filter) override {
        m_fileDialogs.push_back(title + " | " + filter);
        if (m_fileNameLists.empty()) {
            return QStringList();
        }
        const QStringList paths = m_fileNameLists.front();
        m_fileNameLists.pop_front();
        return paths;
    }
    // The default suffix goes on as the dialog puts it on: a file name
    // without a dot.
    QString GetSaveFileName(QWidget*, const QString& title, const QString&, const QString& filter,
                            const QString& defaultSuffix = {}) override {
        m_saveSuffixes.push_back(defaultSuffix);
        QString path = Next(title, filter);
        if (!path.isEmpty() && !defaultSuffix.isEmpty() &&
            !QFileInfo(path).fileName().contains(QLatin1Char('.'))) {
            path += QLatin1Char('.') + defaultSuffix;
        }
        return path;
    }
    // The filter answered is the next queued one, else the first of the
    // dialog's filters.
    QString GetSaveFileNameAndFilter(QWidget*, const QString& title, const QString& path,
                                     const QString& filter, QString* selectedFilter,
                                     const QString& objectName = {},
                                     bool askToReplace = true) override {
        m_saveDialogs.push_back(objectName + " | " + title + " | " + path +
                                (askToReplace ? "" : " | no replace question"));
        const QString chosen = Next(title, filter);
        if (!chosen.isEmpty() && selectedFilter != nullptr) {
            if (!m_selectedFilters.empty()) {
                *selectedFilter = m_selectedFilters.front();
                m_selectedFilters.pop_front();
            } else {
                *selectedFilter = filter.section(QStringLiteral(";;"), 0, 0);
            }
        }
        return chosen;
    }
    // Answered from the file name queue, as the file dialogs are.
    QString GetExistingDirectory(QWidget*, const QString& title, const QString&) override {
        return Next(title, QString());
    }
    QString GetClipboardText() override { return m_strClipboard; }
    void SetClipboardText(const QString& text) override { m_strClipboard = text; }
    bool OpenUrl(const QUrl& url) override {
        if (!NBIsBrowserUrl(url)) {
            return false;
        }
        m_openedUrls.push_back(url);
        return true;
    }
    // Recorded as the address the mail program would get.
    bool OpenMailTo(const QString& address) override {
        const QUrl url = NBMailToUrl(address);
        if (!url.isValid()) {
            return false;
        }
        m_mailToUrls.push_back(url);
        return true;
    }
    bool OpenFile(const QString& path) override {
        m_openedFiles.push_back(path);
        return true;
    }
    // Recorded as OpenFile; with m_bRealOpen the desktop's opener runs.
    ENBOpenFileResult OpenFileWithResult(const QString& path) override {
        m_openedFiles.push_back(path);
        return m_bRealOpen ? CNBDesktopServices::OpenFileWithResult(path) : m_openResult;
    }
    bool ShowHelpTopic(const QString& topic) override {
        m_helpTopics.push_back(topic);
        return m_bHelpOpens;
    }
    QString GetDefaultPrinterName() override { return m_strPrinter; }
    // With a PDF path set, the default printer writes that file.
    std::unique_ptr<QPrinter> CreateDefaultPrinter() override {
        if (m_strPdfPath.isEmpty()) {
            return nullptr;
        }
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_strPdfPath);
        return printer;
    }

    void QueueFileName(const QString& path) { m_fileNames.push_back(path); }
    // The filter the next save dialog with a filter answer chose.
    void QueueSelectedFilter(const QString& filter) { m_selectedFilters.push_back(filter); }
    // The answer of the next multi-select dialog.
    void QueueFileNames(const QStringList& paths) { m_fileNameLists.push_back(paths); }

    QString m_strClipboard;
    QString m_strPrinter;
    QString m_strPdfPath;
    std::vector<QUrl> m_openedUrls;
    std::vector<QUrl> m_mailToUrls;
    std::vector<QString> m_openedFiles;
    std::vector<QString> m_helpTopics;
    // "object name | caption | start path" of each save dialog with a
    // filter answer, with " | no replace question" when the caller asks it.
    std::vector<QString> m_saveDialogs;
    ENBOpenFileResult m_openResult = ENBOpenFileResult::kOpened;
    bool m_bRealOpen = false;
    // False: as a desktop without a browser.
    bool m_bHelpOpens = true;
    // The title and filter of each file dialog asked for.
    std::vector<QString> m_fileDialogs;
    // The default suffix of each save and each open dialog.
    std::vector<QString> m_saveSuffixes;
    std::vector<QString> m_openSuffixes;

private:
    QString Next(const QString& title, const QString& filter) {
        m_fileDialogs.push_back(title + " | " + filter);
        if (m_fileNames.empty()) {
            return QString();
        }
        const QString path = m_fileNames.front();
        m_fileNames.pop_front();
        return path;
    }

    CNBDesktopServices* m_pPrevious;
    std::deque<QString> m_fileNames;
    std::deque<QStringList> m_fileNameLists;
    std::deque<QString> m_selectedFilters;
};
