#pragma once
// The HTML view of the previews, a child control of a dialog. It shows only
// local files below the folder its owner names, never anything from the
// network: resources from elsewhere, images included, load as nothing.
// Links: "app:" (any case) goes to OnAppCmd, http and https to the desktop's
// browser, a file below the folder is shown here; anything else is refused.
// A file whose content is a raster picture (or that bears a raster format's
// ending) shows as a page holding that one picture, empty when it cannot be
// decoded; a ".htm" or ".html" file is always a page.
//
//     auto* view = new CHtmlCtrl;
//     view->SetAllowedFolder(previewFolder);
//     if (view->CreateFromStatic(2268, this)) view->Navigate(previewFolder + "/report.html");
#include <memory>

#include <QImage>
#include <QPrinter>
#include <QTextBrowser>

#include "common/nb_string.h"

constexpr char kHtmlPrintFailed[] = "An error occurred while attempting to print the report.";

class CHtmlCtrl : public QTextBrowser {
    Q_OBJECT

public:
    explicit CHtmlCtrl(QWidget* parent = nullptr);
    ~CHtmlCtrl() override;

    // Takes the place, rectangle and id of the parent's placeholder control
    // with that id, which goes; false when there is none.
    bool CreateFromStatic(int32_t id, QWidget* parent);
    // Only files below it are shown; empty: none.
    void SetAllowedFolder(const QString& folder);
    const QString& GetAllowedFolder() const { return m_strAllowedFolder; }
    // A path or an address, under the link rules.
    void Navigate(const QString& pathOrUrl);
    // The printer's dialog (through the modal runner), then the document;
    // false when cancelled or when printing failed (said in a box).
    bool Print();
    // The printer's dialog alone: the printer chosen, null when cancelled.
    QPrinter* ChoosePrinter();
    // The document on the printer; false when the printer failed.
    bool PrintTo(QPrinter* printer);
    bool PageSetup();

    // Whether a local file lies below the allowed folder.
    bool IsAllowedFile(const QString& path) const;
    // Nothing but files below the allowed folder.
    QVariant loadResource(int type, const QUrl& name) override;

    // Decoding refuses a picture that would need more memory than this.
    static constexpr int kPictureAllocationLimitMb = 256;
    // Whether the file is shown as a picture rather than as a page.
    static bool IsPictureFile(const QString& path);

protected:
    // The text after "app:"; nothing here.
    virtual void OnAppCmd(const CNBString& command);

    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

private:
    // The local file a link names, resolved against the page shown; empty
    // for one that is not a local file.
    QString LocalPathOf(const QUrl& url) const;

    // The page of a picture file: the picture decoded once, or an empty
    // page when it cannot be.
    QString PicturePage(const QString& canonical);

    QString m_strAllowedFolder;
    std::unique_ptr<QPrinter> m_pPrinter;
    // The picture the shown page holds, served as its one image.
    QUrl m_pictureUrl;
    QImage m_picture;
};
