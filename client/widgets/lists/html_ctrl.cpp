/*
 * Shows local pages and pictures from one folder in a text browser and sorts links by where they
 * lead. Navigation and clicked links both arrive at doSetSource, which hands a link to the command
 * hook or the desktop, scrolls, or loads a file that passes the folder test. The browser then asks
 * loadResource for the page and its images, and that applies the same test again. A picture file
 * is wrapped in a small generated page, with the decoded image kept for the request that follows.
 * Printing and page setup share one printer, created on first use.
 */
#include "client/widgets/lists/html_ctrl.h"

#include <algorithm>
#include <iterator>

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPageSetupDialog>
#include <QPrintDialog>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"

namespace {

constexpr char kAppScheme[] = "app:";
constexpr char kEmptyPage[] = "<html><body></body></html>";

}  // namespace

CHtmlCtrl::CHtmlCtrl(QWidget* parent) : QTextBrowser(parent) {
    // The browser must not open outside links by itself, while link opening stays on: that is how
    // a click reaches doSetSource, where the rules are applied.
    setOpenExternalLinks(false);
    setOpenLinks(true);
}

CHtmlCtrl::~CHtmlCtrl() = default;

bool CHtmlCtrl::CreateFromStatic(int32_t id, QWidget* parent) {
    QWidget* placeholder = parent ? NBFindControl(parent, id) : nullptr;
    if (!placeholder) {
        return false;
    }
    // The placeholder may sit inside a nested widget, so its corner is mapped to the parent's
    // coordinates. This must be read before the placeholder is deleted.
    const QRect rect(placeholder->mapTo(parent, QPoint(0, 0)), placeholder->size());
    delete placeholder;
    setParent(parent);
    setGeometry(rect);
    NBSetControlId(this, id);
    // Qt hides a widget when its parent changes, so it has to be shown again.
    show();
    return true;
}

void CHtmlCtrl::SetAllowedFolder(const QString& folder) {
    const QFileInfo info(folder);
    // Stored in canonical form because IsAllowedFile compares canonical paths as text. A folder
    // that does not exist becomes empty, which refuses every file.
    m_strAllowedFolder = info.exists() ? info.canonicalFilePath() : QString();
}

void CHtmlCtrl::Navigate(const QString& pathOrUrl) {
    const QUrl url = QUrl::fromUserInput(pathOrUrl, QString(), QUrl::AssumeLocalFile);
    setSource(url);
}

QPrinter* CHtmlCtrl::ChoosePrinter() {
    // The printer is kept between calls, so choices made here or in PageSetup carry over to the
    // next dialog. The control owns it, and callers get only a borrowed pointer.
    if (!m_pPrinter) {
        m_pPrinter = std::make_unique<QPrinter>();
    }
    QPrintDialog dialog(m_pPrinter.get(), this);
    return NBRunModal(dialog) == kIdOk ? m_pPrinter.get() : nullptr;
}

bool CHtmlCtrl::PrintTo(QPrinter* printer) {
    if (printer == nullptr || !printer->isValid()) {
        return false;
    }
    document()->print(printer);
    return printer->printerState() != QPrinter::Error;
}

bool CHtmlCtrl::Print() {
    QPrinter* printer = ChoosePrinter();
    if (printer == nullptr) {
        return false;
    }
    if (!PrintTo(printer)) {
        NBMessageBox(kHtmlPrintFailed, kMbIconExclamation);
        return false;
    }
    return true;
}

bool CHtmlCtrl::PageSetup() {
    if (!m_pPrinter) {
        m_pPrinter = std::make_unique<QPrinter>();
    }
    QPageSetupDialog dialog(m_pPrinter.get(), this);
    return NBRunModal(dialog) == kIdOk;
}

bool CHtmlCtrl::IsAllowedFile(const QString& path) const {
    if (m_strAllowedFolder.isEmpty() || path.isEmpty()) {
        return false;
    }
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        return false;
    }
    // The canonical path: links and ".." cannot lead out of the folder.
    const QString canonical = info.canonicalFilePath();
    // The slash ends the folder name: with /data/rep allowed, /data/rep/a.html passes but
    // /data/report/a.html does not.
    return canonical.startsWith(m_strAllowedFolder + QLatin1Char('/'));
}

void CHtmlCtrl::OnAppCmd(const CNBString& /*command*/) {}

QString CHtmlCtrl::LocalPathOf(const QUrl& url) const {
    QUrl resolved = url;
    if (url.isRelative() && source().isValid()) {
        resolved = source().resolved(url);
    }
    if (resolved.isLocalFile()) {
        return resolved.toLocalFile();
    }
    // A bare path, as Navigate and relative links give it.
    if (resolved.scheme().isEmpty() && !resolved.path().isEmpty()) {
        return QDir::cleanPath(resolved.path());
    }
    return QString();
}

void CHtmlCtrl::doSetSource(const QUrl& name, QTextDocument::ResourceType type) {
    const QString text = name.toString();
    if (text.startsWith(QLatin1String(kAppScheme), Qt::CaseInsensitive)) {
        // The command goes on as the link gave it, percent escapes included.
        const QString encoded = QString::fromUtf8(name.toEncoded());
        // The array size counts the closing null, so minus one gives the four characters of the
        // prefix: app:open%20x passes on open%20x.
        OnAppCmd(NBFromQString(encoded.mid(static_cast<int>(sizeof(kAppScheme) - 1))));
        return;
    }
    if (NBIsBrowserUrl(name)) {
        NBDesktop().OpenUrl(name);
        return;
    }
    // A jump within the page shown.
    if (name.isRelative() && name.path().isEmpty() && name.hasFragment()) {
        scrollToAnchor(name.fragment());
        return;
    }
    // A link that matches no branch, or a file that fails the test, never reaches the base class,
    // so the current page stays.
    if (name.scheme().isEmpty() || name.isLocalFile()) {
        const QString path = LocalPathOf(name);
        if (IsAllowedFile(path)) {
            QUrl local = QUrl::fromLocalFile(QFileInfo(path).canonicalFilePath());
            // Building the address from the canonical path drops the fragment, so it is put back
            // to let a link open a page at an anchor.
            local.setFragment(name.fragment());
            QTextBrowser::doSetSource(local, type);
        }
    }
}

bool CHtmlCtrl::IsPictureFile(const QString& path) {
    // The ending is checked before the content, so a file named .html is a page even if it holds
    // PNG data.
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    if (suffix == "htm" || suffix == "html") {
        return false;
    }
    // Vector and text-based formats (svg, xbm, xpm, pnm) claim files that
    // begin like pages: only raster formats make a file a picture.
    const auto raster = [](const QByteArray& format) {
        static const QByteArray kRaster[] = {"bmp",  "gif", "jpeg", "jpg", "png",
                                             "tiff", "tif", "webp", "ico"};
        return std::find(std::begin(kRaster), std::end(kRaster), format) != std::end(kRaster);
    };
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower();
    // Recognised content outranks the ending: PNG data in a .txt file is a picture, while SVG
    // content in a .png file is not.
    if (!format.isEmpty()) {
        return raster(format);
    }
    // A picture that cannot be read still is no page to show as text.
    return raster(suffix) && QImageReader::supportedImageFormats().contains(suffix);
}

QString CHtmlCtrl::PicturePage(const QString& canonical) {
    QImageReader reader(canonical);
    reader.setDecideFormatFromContent(true);
    // The limit is the process's: the rest of the program keeps its own.
    const int previousLimit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(kPictureAllocationLimitMb);
    m_picture = reader.read();
    QImageReader::setAllocationLimit(previousLimit);
    m_pictureUrl = QUrl::fromLocalFile(canonical);
    if (m_picture.isNull()) {
        // Without an address, loadResource cannot match an image request to the null picture.
        m_pictureUrl.clear();
        return QString::fromLatin1(kEmptyPage);
    }
    return QStringLiteral("<html><body><img src=\"%1\"></body></html>")
        .arg(m_pictureUrl.toString(QUrl::FullyEncoded).toHtmlEscaped());
}

QVariant CHtmlCtrl::loadResource(int type, const QUrl& name) {
    if (!name.scheme().isEmpty() && !name.isLocalFile()) {
        return {};
    }
    const QString path = LocalPathOf(name);
    if (!IsAllowedFile(path)) {
        return {};
    }
    const QUrl local = QUrl::fromLocalFile(QFileInfo(path).canonicalFilePath());
    // Both addresses are built from the canonical path, so they compare equal and the picture
    // already decoded is returned instead of being read again.
    if (type == QTextDocument::ImageResource && !m_pictureUrl.isEmpty() && local == m_pictureUrl) {
        return m_picture;
    }
    const bool page = type == QTextDocument::HtmlResource ||
                      type == QTextDocument::MarkdownResource ||
                      type == QTextDocument::UnknownResource;
    if (page && IsPictureFile(local.toLocalFile())) {
        return PicturePage(local.toLocalFile());
    }
    return QTextBrowser::loadResource(type, local);
}
