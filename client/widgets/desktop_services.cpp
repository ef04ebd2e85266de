/*
 * Answers the program's requests to the desktop through Qt, with xdg-open run directly for files,
 * and holds the pointer that lets another object answer instead. Callers reach the services
 * through NBDesktop, which picks the installed object or a static Qt one at each call, so a
 * reference kept across NBSetDesktopServices may name the wrong one. Web links, mail addresses and
 * help topics pass through free functions that check or rebuild them before anything is handed to
 * the desktop. NBShowHelpTopic sits on top: it asks the current services first and explains a
 * failure in a message box.
 */
#include "client/widgets/desktop_services.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "client/widgets/control_text.h"
#include "client/widgets/message_box.h"

#include <unistd.h>

namespace {

// Not owned: nothing here deletes it. Null selects the static object inside NBDesktop.
CNBDesktopServices* g_pDesktopServices = nullptr;

// Some handlers run in the opener's foreground; past this the file counts as
// opened.
constexpr int kOpenerWaitMs = 2000;
// xdg-open's status for "no program handles this type".
constexpr int kOpenerNoProgram = 3;

}  // namespace

QString CNBDesktopServices::GetOpenFileName(QWidget* parent, const QString& title,
                                            const QString& folder, const QString& filter,
                                            const QString& defaultSuffix) {
    // The static Qt call takes no default suffix, so only a caller that gives one needs a dialog
    // object of its own.
    if (defaultSuffix.isEmpty()) {
        return QFileDialog::getOpenFileName(parent, title, folder, filter);
    }
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.front();
}

QStringList CNBDesktopServices::GetOpenFileNames(QWidget* parent, const QString& title,
                                                 const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileNames(parent, title, folder, filter);
}

QString CNBDesktopServices::GetSaveFileName(QWidget* parent, const QString& title,
                                            const QString& path, const QString& filter,
                                            const QString& defaultSuffix) {
    // As QFileDialog::getSaveFileName, with the suffix the overwrite prompt
    // must see.
    QFileDialog dialog(parent, title, path, filter);
    // AnyFile lets the user type a name that does not exist yet, which ExistingFile would refuse.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    // value(0) gives an empty string for an empty list, so that case reads as cancelled too.
    return dialog.selectedFiles().value(0);
}

QString CNBDesktopServices::GetSaveFileNameAndFilter(QWidget* parent, const QString& title,
                                                     const QString& path, const QString& filter,
                                                     QString* selectedFilter,
                                                     const QString& objectName, bool askToReplace) {
    QFileDialog dialog(parent, title, path, filter);
    dialog.setObjectName(objectName);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The option is the negative of the parameter: askToReplace true leaves Qt's own overwrite
    // prompt on.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !askToReplace);
    // selectedFilter is both input and output. Null or an empty string keeps the dialog's own
    // first choice, and the result is written only after the dialog was accepted.
    if (selectedFilter != nullptr && !selectedFilter->isEmpty()) {
        dialog.selectNameFilter(*selectedFilter);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    if (selectedFilter != nullptr) {
        *selectedFilter = dialog.selectedNameFilter();
    }
    return dialog.selectedFiles().value(0);
}

QString CNBDesktopServices::GetExistingDirectory(QWidget* parent, const QString& title,
                                                 const QString& folder) {
    return QFileDialog::getExistingDirectory(parent, title, folder);
}

QString CNBDesktopServices::GetClipboardText() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard != nullptr ? clipboard->text() : QString();
}

void CNBDesktopServices::SetClipboardText(const QString& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(text);
    }
}

bool CNBDesktopServices::OpenUrl(const QUrl& url) {
    // The scheme test comes first, so a file: or mailto: link returns false without reaching
    // QDesktopServices.
    return NBIsBrowserUrl(url) && QDesktopServices::openUrl(url);
}

bool CNBDesktopServices::OpenMailTo(const QString& address) {
    const QUrl url = NBMailToUrl(address);
    return url.isValid() && QDesktopServices::openUrl(url);
}

// True says only that xdg-open was started. What became of the file is known only through
// OpenFileWithResult.
bool CNBDesktopServices::OpenFile(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    // An absolute path cannot read as one of the program's options.
    return QProcess::startDetached(QStringLiteral("xdg-open"),
                                   {QFileInfo(path).absoluteFilePath()});
}

// Blocks the calling thread for up to two waits of kOpenerWaitMs, one for the start and one for
// the end, so about four seconds at worst.
ENBOpenFileResult CNBDesktopServices::OpenFileWithResult(const QString& path) {
    if (path.isEmpty() || path.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive)) {
        return ENBOpenFileResult::kFailed;
    }
    // Looked up before the start, so that a missing opener gives kNoProgram; a start that fails
    // further down gives kFailed.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        return ENBOpenFileResult::kNoProgram;
    }
    // The process has no parent, so every path below must free it: by delete once it is over or
    // failed to start, by deleteLater while it still runs.
    auto* process = new QProcess();
    // Its own session: the handler outlives neither a terminal hang-up nor
    // our process group's signals.
    process->setChildProcessModifier([] { ::setsid(); });
    // The null devices replace the default pipes. Otherwise the output of a handler that runs on
    // would pile up in this object, which nothing here reads.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // An absolute path cannot read as one of the program's options.
    process->start(opener, {QFileInfo(path).absoluteFilePath()});
    if (!process->waitForStarted(kOpenerWaitMs)) {
        delete process;
        return ENBOpenFileResult::kFailed;
    }
    // waitForFinished polls the child's pipes; it runs no event loop.
    if (!process->waitForFinished(kOpenerWaitMs) && process->state() != QProcess::NotRunning) {
        // The finished signal arrives through this thread's event loop, which has to keep running
        // for the child to be reaped and the object freed. The exit status that comes then is
        // ignored, since kOpened has already been returned.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return ENBOpenFileResult::kOpened;
    }
    // Also reached when the wait returned false because the process was already over, which is why
    // the state is tested along with it. The exit code means something only after a normal exit,
    // so both are read, and before the delete.
    const bool exited = process->exitStatus() == QProcess::NormalExit;
    const int status = process->exitCode();
    delete process;
    if (exited && status == 0) {
        return ENBOpenFileResult::kOpened;
    }
    // Status 3 after a normal exit gives kNoProgram; 1, 4 or a crash gives kFailed.
    return exited && status == kOpenerNoProgram ? ENBOpenFileResult::kNoProgram
                                                : ENBOpenFileResult::kFailed;
}

bool CNBDesktopServices::ShowHelpTopic(const QString& topic) {
    const QUrl url = NBHelpTopicUrl(topic);
    // The page must exist before the desktop is asked, so a missing one returns false here. The
    // anchor does not disturb the test, as toLocalFile leaves the fragment out.
    return url.isValid() && QFileInfo::exists(url.toLocalFile()) && QDesktopServices::openUrl(url);
}

QString CNBDesktopServices::GetDefaultPrinterName() {
    return QPrinterInfo::defaultPrinterName();
}

std::unique_ptr<QPrinter> CNBDesktopServices::CreateDefaultPrinter() {
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull()) {
        return nullptr;
    }
    return std::make_unique<QPrinter>(printer, QPrinter::HighResolution);
}

CNBDesktopServices& NBDesktop() {
    static CNBDesktopServices qtServices;
    return g_pDesktopServices != nullptr ? *g_pDesktopServices : qtServices;
}

CNBDesktopServices* NBSetDesktopServices(CNBDesktopServices* services) {
    // Returning the previous pointer lets a temporary replacement put it back. Nested replacements
    // must therefore be undone in reverse order, or a pointer to an ended one is reinstalled.
    CNBDesktopServices* previous = g_pDesktopServices;
    g_pDesktopServices = services;
    return previous;
}

bool NBShowHelpTopic(const QString& topic) {
    if (NBDesktop().ShowHelpTopic(topic)) {
        return true;
    }
    // The bool above does not say why the topic failed, so the address is worked out again to
    // choose the text. A topic without a page name has no path, and the message shows the topic
    // itself.
    const QUrl url = NBHelpTopicUrl(topic);
    const QString path = url.isValid() ? url.toLocalFile() : topic;
    const QString text = url.isValid() && QFileInfo::exists(path)
                             ? QStringLiteral(
                                   "The help page could not be shown: no web browser opened it. "
                                   "Open this file in a browser by hand:\n") +
                                   path
                             : QStringLiteral("The help page was not found:\n") + path;
    NBMessageBox(NBFromQString(text), kMbOk | kMbIconExclamation);
    return false;
}

bool NBIsBrowserUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

namespace {

constexpr qsizetype kMailLocalMax = 64;
// The limit for the whole address also bounds the domain, which has no total of its own: after a
// one-letter local part and the '@', 252 characters remain.
constexpr qsizetype kMailAddressMax = 254;
constexpr qsizetype kMailLabelMax = 63;

// Spelled out as ranges because QChar's own letter test also accepts letters outside ASCII.
bool IsMailAsciiAlnum(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// Dot-separated words of letters, digits and the marks that stand in a URL
// path as they are (no percent-encoding, nothing that starts a header).
bool IsPlainMailLocal(QStringView local) {
    // The empty test must stay first, since front() and back() need at least one character.
    if (local.isEmpty() || local.size() > kMailLocalMax || local.front() == QLatin1Char('.') ||
        local.back() == QLatin1Char('.') || local.contains(QLatin1String(".."))) {
        return false;
    }
    for (const QChar c : local) {
        if (!IsMailAsciiAlnum(c) && !QLatin1String(".-_~!$'*+=").contains(c)) {
            return false;
        }
    }
    return true;
}

// A host name: labels of letters, digits and inner hyphens.
bool IsPlainMailDomain(QStringView domain) {
    if (domain.isEmpty()) {
        return false;
    }
    // split keeps empty parts, so "a..b" and a trailing dot each produce an empty label and are
    // refused. A single label without a dot passes.
    for (const QStringView label : domain.split(QLatin1Char('.'))) {
        if (label.isEmpty() || label.size() > kMailLabelMax || label.front() == QLatin1Char('-') ||
            label.back() == QLatin1Char('-')) {
            return false;
        }
        for (const QChar c : label) {
            if (!IsMailAsciiAlnum(c) && c != QLatin1Char('-')) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

QUrl NBMailToUrl(const QString& address) {
    // Splits at the first '@'. A second one lands in the domain, where it is not an allowed
    // character, so "a@b@c" is refused.
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    // The test for a missing '@' must come before the views are cut, as left() must not get a
    // negative length.
    if (at < 0 || address.size() > kMailAddressMax ||
        !IsPlainMailLocal(QStringView(address).left(at)) ||
        !IsPlainMailDomain(QStringView(address).mid(at + 1))) {
        return {};
    }
    return QUrl(QStringLiteral("mailto:") + address, QUrl::StrictMode);
}

namespace nb_desktop_help {
QString g_strHelpFolder;
}  // namespace nb_desktop_help

void NBSetHelpFolder(const QString& folder) {
    nb_desktop_help::g_strHelpFolder = folder;
}

QUrl NBHelpTopicUrl(const QString& topic) {
    // "Page.html#part": the anchor goes with the page's URL.
    const qsizetype hash = topic.indexOf(QLatin1Char('#'));
    // Keeping only the last component holds the page inside the help folder: "../x/Page.html#part"
    // becomes "Page.html". A topic such as "#part" leaves an empty name and gives an invalid URL.
    const QString name = QFileInfo(hash < 0 ? topic : topic.left(hash)).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        return {};
    }
    const QString& folder = nb_desktop_help::g_strHelpFolder;
    QUrl url = QUrl::fromLocalFile(
        folder.isEmpty()
            ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help/") + name)
            : QDir(folder).filePath(name));
    if (hash >= 0) {
        // Set after fromLocalFile, which would take a '#' in the path as part of the file name and
        // encode it.
        url.setFragment(topic.mid(hash + 1));
    }
    return url;
}
