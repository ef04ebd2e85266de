// The attachment rules both attachment pages share: which names the client
// can show, the checks on a chosen path, a new attachment's members and the
// name a download gets.
#include "client/issues/attachment_operations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QFileInfo>
#include <QString>

#include "client/shell/db_doc.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/message_box_recorder.h"
#include "model/items/file_attachment.h"
#include "tests/support/temp_folder.h"

namespace nb_attachment_operations_test {

TEST(AttachmentOperationsTest, ViewableNamesFollowTheTypeAndThePictureFormats) {
    const QList<QByteArray> withPlugins = {"bmp", "gif", "jpeg", "png", "tiff"};
    const QList<QByteArray> without = {"bmp", "png"};
    const struct {
        const char* name;
        bool withPlugins;
        bool without;
    } cases[] = {
        {"LOG.TXT", true, true},
        {"page.Html", true, true},
        {"page.htm", true, true},
        {"shot.bmp", true, true},
        {"dump.gz", false, false},
        {"report.doc", false, false},
        {"sheet.xls", false, false},
        {"deck.ppt", false, false},
        {"scan.tif", true, false},
        {"scan.TIFF", true, false},
        {"photo.jpeg", true, false},
        {"photo.jpg", true, false},
        {"anim.gif", true, false},
        {"icon.png", true, true},
        {"txt", false, false},
        {"notes.txt.gz", false, false},
        {"archive.html.bak", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NBCanViewAttachmentFile(c.name, withPlugins), c.withPlugins) << c.name;
        EXPECT_EQ(NBCanViewAttachmentFile(c.name, without), c.without) << c.name;
    }
    // What this machine's Qt lists: bitmaps and text always.
    EXPECT_TRUE(NBCanViewAttachmentFile("a.BMP"));
    EXPECT_FALSE(NBCanViewAttachmentFile("a.doc"));
}

TEST(AttachmentOperationsTest, ChosenPathsAreCheckedByWindows1252BytesOfTheName) {
    // The euro sign is one byte in Windows-1252, three in UTF-8.
    const QString euro = QString(QChar(0x20AC));
    // One euro, 152 letters and the four characters of .txt make 157 bytes in Windows-1252. In
    // UTF-8 the same name would take 3 + 152 + 4 = 159.
    const QString name157 = euro + QString(152, QLatin1Char('a')) + QStringLiteral(".txt");
    // One more euro brings the name to 158 bytes, which the cases below expect to be refused.
    const QString name158 = euro + name157;
    ASSERT_EQ(NBCp1252Length(name157), 157);
    // The name has to be cut at the backslash. Cut at the slash instead, it would be 300 + 3 + 157
    // = 460 bytes long and this accepted case would fail.
    const QString longFolder =
        QStringLiteral("/") + QString(300, QLatin1Char('d')) + QStringLiteral(":x\\");
    const CNBString tooLong = [] {
        CNBString text;
        GetAttachmentNameTooLongMessage(&text);
        return text;
    }();
    const struct {
        QString path;
        std::string message;  // empty: accepted
    } cases[] = {
        {QString(), ""},
        {longFolder + name157, ""},
        {QStringLiteral("/home/ann/") + name158, tooLong.GetText()},
        {QStringLiteral("/home/ann/") + QString(QChar(0x65E5)) + QStringLiteral(".txt"),
         "The file ?.txt cannot be attached because its name holds characters that cannot be "
         "stored."},
        {QStringLiteral("/home/") + QString(QChar(0x0416)) + QStringLiteral("/log.txt"),
         "The file log.txt cannot be attached because its name holds characters that cannot "
         "be stored."},
    };
    for (const auto& c : cases) {
        // A recorder for each case keeps the boxes apart: an accepted path must leave it empty, a
        // refused one must leave exactly one text. In the last case the character that cannot be
        // stored is in the folder, yet the box names just log.txt.
        CNBMessageBoxRecorder boxes;
        EXPECT_EQ(NBCheckAttachmentPath(nullptr, c.path), c.message.empty()) << c.message;
        EXPECT_EQ(boxes.Texts(), c.message.empty() ? std::vector<std::string>{}
                                                   : std::vector<std::string>{c.message});
    }
}

TEST(AttachmentOperationsTest, ANewAttachmentIsOnlyItsLocalFile) {
    NBTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.Path("crash.log");
    WriteWholeFile(path, std::string(1234, 'x'));
    // Read after the file is written, so the check on the modified date below asks for the time
    // the attachment was made and not an earlier file time.
    const CHVDateTime before(CHVBaseDateTime::kKindNow);
    const std::unique_ptr<CFileAttachment> attachment = NBNewAttachment(path);
    EXPECT_EQ(attachment->GetRecordID(), -1);
    EXPECT_STREQ(attachment->GetLocalPathString().GetText(), path.c_str());
    EXPECT_STREQ(attachment->GetFileName().GetText(), "crash.log");
    EXPECT_EQ(attachment->GetFileSize(), 1234u);
    EXPECT_TRUE(attachment->IsAwaitingUpload());
    EXPECT_FALSE(attachment->GetDateModified().IsEarlier(before));

    // A path with no file behind it still gives an attachment with its name, and the size is then
    // 0 rather than an error.
    const std::unique_ptr<CFileAttachment> gone = NBNewAttachment(folder.Path("gone.txt"));
    EXPECT_EQ(gone->GetFileSize(), 0u);
    EXPECT_STREQ(gone->GetFileName().GetText(), "gone.txt");
}

// The extension is kept in lower case when it is short and plain: the eight letters of abcdefgh
// stay, the nine of abcdefghi are dropped, and so are ht-ml and the one with a byte above ASCII.
// Of a.tar.gz just gz is kept, and the path steps in x.txt/../../y must not lead out of the root
// folder.
TEST(AttachmentOperationsTest, DownloadNamesAreFreshAndKeepAPlainExtension) {
    NBTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    const QString root = QString::fromStdString(folder.Root());
    const struct {
        const char* name;
        const char* suffix;  // what the download's name ends in after its last "."
    } cases[] = {
        {"Shot.PNG", "png"}, {"page.html", "html"},      {"a.tar.gz", "gz"},  {"noext", ""},
        {"trailing.", ""},   {"x.abcdefgh", "abcdefgh"}, {"x.abcdefghi", ""}, {"x.ht-ml", ""},
        {"x.p\xE9g", ""},    {"x.txt/../../y", ""},
    };
    QString previous;
    for (const auto& c : cases) {
        const QString made = NBAttachmentDownloadName(root, c.name);
        ASSERT_FALSE(made.isEmpty()) << c.name;
        const QFileInfo info(made);
        EXPECT_EQ(info.absolutePath(), QFileInfo(root).absoluteFilePath()) << c.name;
        if (*c.suffix == '\0') {
            EXPECT_FALSE(info.fileName().contains(QLatin1Char('.'))) << c.name;
        } else {
            EXPECT_EQ(info.suffix(), QString::fromLatin1(c.suffix)) << c.name;
        }
        // Mode 0600 gives read and write to the owner alone. Reading it needs the file to be
        // there, so the name comes back with a file already made for it.
        EXPECT_EQ(PermissionBits(made.toStdString()), 0600u);
        EXPECT_NE(made, previous);
        previous = made;
    }
}

// The window, and the attachment with it, closes while the save dialog runs.
class ClosingDesktop : public CNBDesktopServicesRecorder {
public:
    QString GetSaveFileName(QWidget* owner, const QString& title, const QString& folder,
                            const QString& filter, const QString& suffix) override {
        // The reference given to NBExtractAttachment is dead from here on, before the chosen name
        // is even returned, so whatever the function needs from the record it must have copied
        // earlier.
        m_attachment.reset();
        return CNBDesktopServicesRecorder::GetSaveFileName(owner, title, folder, filter, suffix);
    }
    std::unique_ptr<CFileAttachment> m_attachment;
};

TEST(AttachmentOperationsTest, AnExtractOutlivesTheAttachmentClosedDuringItsDialog) {
    NBTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    CNBMessageBoxRecorder boxes;
    ClosingDesktop desktop;
    desktop.m_attachment = std::make_unique<CFileAttachment>("notes.txt");
    desktop.m_attachment->SetArchiveFile("A17");
    desktop.QueueFileName(QString::fromStdString(folder.Path("notes.txt")));
    CDBDoc doc;
    // No server: the download is missing, said without touching the record.
    EXPECT_FALSE(NBExtractAttachment(doc, *desktop.m_attachment, {}, nullptr,
                                     QStringLiteral("File was not found on the server."), nullptr));
    // The dialog was reached, so the attachment is gone by the time the missing file is reported
    // in the box below.
    EXPECT_EQ(desktop.m_fileDialogs,
              std::vector<QString>{QStringLiteral("Save extracted file as: | All Files (*)")});
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"File was not found on the server."});
}

}  // namespace nb_attachment_operations_test
