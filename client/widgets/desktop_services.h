#pragma once
// What controls ask of the desktop outside the program: file dialogs, the
// clipboard, the browser, a new mail, help topics, opening a file with its
// program and the default printer. One seam for all; the default answers
// through Qt and tests install a recorder (desktop_services_recorder.h).
//
//     QString path = NBDesktop().GetSaveFileName(this, "Save As", "", "All Files (*)");
//     if (!path.isEmpty()) { ... }                      // empty: cancelled

#include <memory>

#include <QString>
#include <QStringList>

class QPrinter;
class QUrl;
class QWidget;

// What opening a file with the desktop's program came to.
enum class ENBOpenFileResult {
    kOpened,
    kNoProgram,  // nothing on the desktop handles the type, or no opener at all
    kFailed,
};

class CNBDesktopServices {
public:
    virtual ~CNBDesktopServices() = default;

    // Empty when cancelled. filter: Qt's form ("Text (*.txt);;All Files (*)").
    // defaultSuffix (no dot) goes on a typed name without one.
    virtual QString GetOpenFileName(QWidget* parent, const QString& title, const QString& folder,
                                    const QString& filter, const QString& defaultSuffix = {});
    // Several files of one folder, each as its full path; empty when
    // cancelled.
    virtual QStringList GetOpenFileNames(QWidget* parent, const QString& title,
                                         const QString& folder, const QString& filter);
    // defaultSuffix (no dot) goes on a name without one before the dialog
    // asks whether to replace an existing file.
    virtual QString GetSaveFileName(QWidget* parent, const QString& title, const QString& path,
                                    const QString& filter, const QString& defaultSuffix = {});
    // As GetSaveFileName without a suffix; a non-empty selectedFilter is
    // picked at first, and the filter chosen goes into it (left as it is
    // when cancelled). objectName names the dialog; askToReplace false
    // leaves the replace question to the caller.
    virtual QString GetSaveFileNameAndFilter(QWidget* parent, const QString& title,
                                             const QString& path, const QString& filter,
                                             QString* selectedFilter,
                                             const QString& objectName = {},
                                             bool askToReplace = true);
    // A folder chosen from the start folder; empty when cancelled.
    virtual QString GetExistingDirectory(QWidget* parent, const QString& title,
                                         const QString& folder);
    virtual QString GetClipboardText();
    virtual void SetClipboardText(const QString& text);
    // Only http and https open; false for any other scheme.
    virtual bool OpenUrl(const QUrl& url);
    // A new mail to the address, in the desktop's mail program; false for
    // an address NBMailToUrl refuses.
    virtual bool OpenMailTo(const QString& address);
    // The file with the desktop's program for it, as an argument, never
    // through a shell.
    virtual bool OpenFile(const QString& path);
    // As OpenFile, waiting a bounded time for the opener's answer; an opener
    // still running then counts as opened and is reaped when it ends. A
    // ".desktop" file is never handed over: it would run a program.
    virtual ENBOpenFileResult OpenFileWithResult(const QString& path);
    // A help topic is an HTML file of the program's help folder, opened in
    // the browser; the topic is reduced to its last path component.
    virtual bool ShowHelpTopic(const QString& topic);
    // Empty when the desktop has none.
    virtual QString GetDefaultPrinterName();
    // A printer set up for the default one; null when the desktop has none.
    virtual std::unique_ptr<QPrinter> CreateDefaultPrinter();
};

// The installed seam, else the Qt one.
CNBDesktopServices& NBDesktop();
// The caller keeps the seam alive while it is installed; null: the Qt one.
// Returns the one installed before (null for the Qt one).
CNBDesktopServices* NBSetDesktopServices(CNBDesktopServices* services);
// The file:// address of a help topic: the page (its last path component)
// in the help folder beside the program, an anchor kept; invalid for a
// topic that names no page.
QUrl NBHelpTopicUrl(const QString& topic);
// The help folder in place of "help/" beside the program (a library's own
// beside the library); empty: the program's again.
void NBSetHelpFolder(const QString& folder);
// Whether a link may go to the desktop's browser.
bool NBIsBrowserUrl(const QUrl& url);
// "mailto:" and the address, for a plain address only (local@domain, ASCII
// letters, digits and a few marks, no blanks, no '?', '&', '%' or ','), so
// what comes from a setting cannot add headers, recipients or a body;
// invalid otherwise.
QUrl NBMailToUrl(const QString& address);
// The help topic through the installed seam; where it does not open (no
// browser, no page), a message box names the page, so the person can open
// it by hand. False when it did not open.
bool NBShowHelpTopic(const QString& topic);
