// The widgets' common ground: control ids, dialog units, the Windows-1252
// crossing and the desktop seam.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/message_box_recorder.h"
#include "common/codepage.h"

namespace nb_widgets_foundation_test {

// The edit sits two levels below the dialog, so the search has to go through nested widgets. The
// id is kept in the object name, as "control" and the number.
TEST(ControlIdTest, AControlIsFoundByItsIdBelowItsParent) {
    QDialog dialog;
    auto* group = new QWidget(&dialog);
    auto* edit = new QLineEdit(group);
    NBSetControlId(edit, 1018);
    EXPECT_EQ(NBFindControl(&dialog, 1018), edit);
    EXPECT_EQ(NBGetControlId(edit), 1018);
    EXPECT_EQ(edit->objectName(), "control1018");
    EXPECT_EQ(NBFindControl(&dialog, 1019), nullptr);
    // A widget that was given no id reports 0, and a search below a null parent finds nothing
    // instead of failing.
    EXPECT_EQ(NBGetControlId(group), 0);
    EXPECT_EQ(NBFindControl(nullptr, 1018), nullptr);
}

TEST(ControlIdTest, AnIndexFindsWhatTheSearchFinds) {
    // Two controls may share an id (a page reusing one of its window's):
    // the first in the search's order wins in both.
    QDialog dialog;
    // The two controls that share an id sit at different depths, so the index has to walk the tree
    // in the same order as the search to pick the same one.
    auto* group = new QWidget(&dialog);
    auto* first = new QLineEdit(group);
    auto* second = new QLineEdit(&dialog);
    NBSetControlId(first, 1018);
    NBSetControlId(second, 1018);
    NBSetControlId(new QLineEdit(group), 1020);
    const CNBControlIndex index(&dialog);
    // 1018 is held twice, 1019 by no control and 1020 once, which covers a duplicate, a miss and a
    // plain hit.
    for (const int32_t id : {1018, 1019, 1020}) {
        EXPECT_EQ(index.Find(id), NBFindControl(&dialog, id)) << id;
    }
    EXPECT_EQ(CNBControlIndex(nullptr).Find(1018), nullptr);
}

TEST(DialogUnitsTest, UnitsFollowTheFontsAverageLetterAndHeight) {
    const QFont font(QStringLiteral("DejaVu Sans"), 9);
    const CNBDialogUnits units(font);
    const QFontMetrics metrics(font);
    // Measured in fractions of a pixel over the 52 letters, so the expected average carries no
    // rounding of its own.
    const double letters = QFontMetricsF(font).horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    EXPECT_EQ(units.GetBaseWidth(), qRound(letters / 52));
    // The average is not rounded before it is multiplied: 100 letters are
    // as wide as 100 average letters.
    EXPECT_EQ(units.ToPixelsX(400), qRound(100 * letters / 52));
    EXPECT_EQ(units.GetBaseHeight(), metrics.height());
    // 4 units across are one average letter, 8 down one line.
    EXPECT_EQ(units.ToPixelsX(4), units.GetBaseWidth());
    EXPECT_EQ(units.ToPixelsY(8), units.GetBaseHeight());
    EXPECT_EQ(units.ToPixels(QRect(0, 0, 40, 16)),
              QRect(0, 0, units.ToPixelsX(40), units.ToPixelsY(16)));
    // Negative units mirror the positive ones, so an offset to the left is as wide as the same
    // offset to the right.
    EXPECT_EQ(units.ToPixelsX(-4), -units.GetBaseWidth());
}

TEST(ControlTextTest, TextsCrossInWindows1252AndUnknownCharactersBecomeQuestionMarks) {
    const char kBytes[] = "caf\xe9 \x80 5";  // é and the euro sign
    const QString shown = NBToQString(kBytes);
    EXPECT_EQ(shown, QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac 5"));
    EXPECT_STREQ(NBFromQString(shown).GetText(), kBytes);
    // One Chinese character is three bytes in UTF-8 but turns into a single question mark, so the
    // replacement goes by character and not by byte.
    EXPECT_STREQ(NBFromQString(QString::fromUtf8("\xe4\xb8\xad")).GetText(), "?");
    // Counts the bytes the text takes in Windows-1252: c, a, f, é, blank, euro sign, blank and 5
    // make 8, while UTF-8 would need 11.
    EXPECT_EQ(NBCp1252Length(shown), 8);
    EXPECT_TRUE(NBToQString(static_cast<const char*>(nullptr)).isEmpty());
    // Every byte alone and in a text shows as the code page says, whichever
    // road the conversion takes.
    std::string all;
    // Starts at 1 because a zero byte would end the string.
    for (int byte = 1; byte < 256; ++byte) {
        const char one[] = {static_cast<char>(byte), 0};
        EXPECT_EQ(NBToQString(one), QString::fromStdString(Cp1252ToUtf8(one))) << byte;
        // Outside 0x80 to 0x9F a Windows-1252 byte equals its Unicode code point. The joined text
        // is therefore made of such bytes alone, and the check after it mixes in 0x9C, which is
        // not one of them.
        if (byte < 0x80 || byte > 0x9F) {
            all += one;
        }
    }
    EXPECT_EQ(NBToQString(all.c_str()), QString::fromStdString(Cp1252ToUtf8(all)));
    EXPECT_EQ(NBToQString("na\xef"
                          "ve \x9c"),
              QString::fromUtf8("na\xc3\xaf"
                                "ve \xc5\x93"));
}

// A seam of the standard buttons alone: answers what it is told.
class CStandardButtonsOnly : public CNBMessageBoxSeam {
public:
    // Installs itself on construction and puts the previous seam back on destruction, so seams
    // used in nested scopes unwind in the right order.
    CStandardButtonsOnly() : m_pPrevious(NBSetMessageBoxSeam(this)) {}
    ~CStandardButtonsOnly() override { NBSetMessageBoxSeam(m_pPrevious); }
    // Keeps the style for the test to look at and gives back the prepared answer; the text and the
    // other arguments are ignored.
    int32_t Show(const char*, uint32_t style, int32_t, const char*) override {
        m_style = style;
        return m_answer;
    }
    CNBMessageBoxSeam* m_pPrevious;
    uint32_t m_style = 0;
    int32_t m_answer = 0;
};

TEST(MessageBoxTest, ButtonsOfTheirOwnOnStandardButtonsAnswerTheButtonsIndex) {
    CStandardButtonsOnly seam;
    struct Case {
        int buttons;
        int32_t defaultIndex;
        int32_t icon;
        uint32_t style;  // what the seam is shown
        int32_t answer;  // what it answers
        int32_t index;
    };
    // One button is shown as OK, two as Yes and No, three as Yes, No and Cancel. The answer is
    // mapped back to a position: Yes is 0 and No is 1. An answer that fits no button gives 2, even
    // when there are fewer than three. A default index of 5 or an icon of 9 adds nothing to the
    // style.
    const Case cases[] = {
        {1, 0, 0, kMbOk, kIdOk, 0},
        {1, 0, 0, kMbOk, 0, 2},  // closed, no button pressed
        {2, 0, 2, kMbYesNo | kMbIconExclamation, kIdYes, 0},
        {2, 1, 3, kMbYesNo | kMbIconStop | kMbDefButton2, kIdNo, 1},
        {2, 0, 0, kMbYesNo, kIdCancel, 2},
        {2, 0, 0, kMbYesNo, kIdOk, 2},
        {3, 2, 4, kMbYesNoCancel | kMbIconQuestion | kMbDefButton3, kIdCancel, 2},
        {3, 0, 1, kMbYesNoCancel | kMbIconInformation, kIdNo, 1},
        {3, 5, 9, kMbYesNoCancel, kIdAbort, 2},
    };
    const std::vector<std::string> texts{"&Save", "&Discard", "&Back"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.buttons << " buttons, answer " << c.answer);
        seam.m_answer = c.answer;
        // Takes the first one, two or three labels, as the case asks.
        const std::vector<std::string> buttons(texts.begin(), texts.begin() + c.buttons);
        EXPECT_EQ(NBMessageBoxWithButtons("Save?", c.icon, "Edit", buttons, c.defaultIndex, 1),
                  c.index);
        EXPECT_EQ(seam.m_style, c.style);
    }
}

TEST(DesktopServicesTest, OnlyWebLinksGoToTheBrowser) {
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.org/a", true},
        {"HTTP://example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"app:open", false},
        {"", false},
    };
    CNBDesktopServicesRecorder desktop;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The plain check and the desktop call must agree, so that a link refused by the one
        // cannot be opened through the other. The scheme's upper or lower case makes no
        // difference.
        EXPECT_EQ(NBIsBrowserUrl(QUrl(c.url)), c.opens);
        EXPECT_EQ(NBDesktop().OpenUrl(QUrl(c.url)), c.opens);
    }
    // The two web links are recorded, and the refused ones leave no trace in the list.
    EXPECT_EQ(desktop.m_openedUrls.size(), 2u);
}

// Only a plain address becomes a new mail: nothing in it may pick another
// scheme or add headers, recipients or a body.
TEST(DesktopServicesTest, OnlyAPlainAddressOpensANewMail) {
    // The accepted addresses come first and show which punctuation is allowed before the '@'. The
    // rest each break the plain form, for instance with a query, a second recipient, a control
    // character, a display name, or a misplaced dot or hyphen.
    const struct {
        const char* address;
        bool opens;
    } kCases[] = {
        {"support@example.org", true},
        {"First.Last+nimbra@mail.example-host.co.uk", true},
        {"o'neil_~!$*=-x@example.org", true},
        {"root@localhost", true},
        {"support@example.org?subject=x", false},
        {"support@example.org?cc=other@example.org", false},
        {"a@example.org&body=x", false},
        {"a%3Fcc=b@example.org", false},
        {"a@example.org,b@example.org", false},
        {"a@example.org;b@example.org", false},
        {"a@example.org#x", false},
        {"mailto:a@example.org", false},
        {"https://example.org/a@b", false},
        {"javascript:alert(1)//@example.org", false},
        {"file:///etc/passwd@x", false},
        {"a@example.org\r\nBcc: b@example.org", false},
        {"a\tb@example.org", false},
        {"a@example.org\n", false},
        {" a@example.org", false},
        {"a b@example.org", false},
        {"\"a b\"@example.org", false},
        {"<a@example.org>", false},
        {"Support <a@example.org>", false},
        {"a@[127.0.0.1]", false},
        {"a@@example.org", false},
        {"a@b@example.org", false},
        {"@example.org", false},
        {"a@", false},
        {"a", false},
        {"", false},
        {".a@example.org", false},
        {"a.@example.org", false},
        {"a..b@example.org", false},
        {"a@.example.org", false},
        {"a@example..org", false},
        {"a@example.org.", false},
        {"a@-example.org", false},
        {"a@example-.org", false},
        {"a@exa_mple.org", false},
        {"a/b@example.org", false},
        {"caf\xc3\xa9@example.org", false},
        {"a@b\xc3\xbc"
         "cher.example",
         false},
    };
    CNBDesktopServicesRecorder desktop;
    size_t opened = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.address);
        const QString address = QString::fromUtf8(c.address);
        // A refusal shows as an invalid URL, and OpenMailTo must then answer false as well.
        const QUrl url = NBMailToUrl(address);
        EXPECT_EQ(url.isValid(), c.opens);
        EXPECT_EQ(NBDesktop().OpenMailTo(address), c.opens);
        if (!c.opens) {
            continue;
        }
        // The mail program gets the address as it stands, nothing encoded.
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), "mailto:" + address);
        EXPECT_EQ(url.path(), address);
        EXPECT_TRUE(url.query().isEmpty());
        // opened goes up for accepted addresses alone, since refused ones have left the loop by
        // here. A refused address that still got recorded would upset the count at the next
        // accepted one.
        ASSERT_EQ(desktop.m_mailToUrls.size(), ++opened);
        EXPECT_EQ(desktop.m_mailToUrls.back(), url);
    }
    // Mail addresses have a list of their own and must not turn up among the opened web links.
    EXPECT_TRUE(desktop.m_openedUrls.empty());
}

// The limits of RFC 5321: 64 before the '@', 63 a label, 254 in all.
TEST(DesktopServicesTest, AMailAddressKeepsToTheLengthLimits) {
    const QString label63(63, QLatin1Char('d'));
    // 63 + 1 + 63 + 1 + 61 = 189 characters. With 64 before the '@' and the '@' itself that makes
    // 254, exactly the most allowed.
    const QString host189 = label63 + "." + label63 + "." + QString(61, QLatin1Char('e'));
    const QString local64(64, QLatin1Char('a'));
    const struct {
        QString address;
        bool opens;
    } kCases[] = {
        {local64 + "@example.org", true}, {local64 + "a@example.org", false},
        {"a@" + label63 + ".org", true},  {"a@" + label63 + "d.org", false},
        {local64 + "@" + host189, true},  {local64 + "@e" + host189, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.address.size());
        EXPECT_EQ(NBMailToUrl(c.address).isValid(), c.opens);
    }
}

TEST(DesktopServicesTest, HelpTopicsArePagesOfTheHelpFolderWithTheirAnchor) {
    // Only the last part of a topic's path counts, so "../../etc/passwd" leads to a page named
    // passwd inside the help folder. A topic that names no page, such as ".." or a bare anchor,
    // gives no address.
    const struct {
        const char* topic;
        const char* page;      // null: no address
        const char* fragment;  // null: none
    } kCases[] = {
        {"Starting Nimbra Pro.html", "Starting Nimbra Pro.html", nullptr},
        {"Password.html#expired", "Password.html", "expired"},
        {"../../etc/passwd", "passwd", nullptr},
        {"sub/topics.html#", "topics.html", ""},
        {"", nullptr, nullptr},
        {"..", nullptr, nullptr},
        {"#only", nullptr, nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.topic);
        const QUrl url = NBHelpTopicUrl(QString::fromLatin1(c.topic));
        if (c.page == nullptr) {
            EXPECT_FALSE(url.isValid());
            continue;
        }
        EXPECT_EQ(url.scheme().toStdString(), "file");
        // The help folder is expected beside the program, whatever the current directory is.
        EXPECT_EQ(url.toLocalFile().toStdString(),
                  QCoreApplication::applicationDirPath().toStdString() + "/help/" + c.page);
        // A topic that ends in '#' has a fragment that is present but empty, which differs from
        // having none. That is why the table tells "" from null.
        EXPECT_EQ(url.hasFragment(), c.fragment != nullptr);
        if (c.fragment != nullptr) {
            EXPECT_EQ(url.fragment().toStdString(), c.fragment);
        }
    }
}

// A desktop without a browser: the box names the page to open by hand.
TEST(DesktopServicesTest, AHelpPageThatDoesNotOpenIsNamedInABox) {
    CNBDesktopServicesRecorder desktop;
    CNBMessageBoxRecorder boxes;
    // While the recorder reports success, no box appears.
    EXPECT_TRUE(NBShowHelpTopic("Password.html"));
    EXPECT_TRUE(boxes.Boxes().empty());
    desktop.m_bHelpOpens = false;
    const QString help = QCoreApplication::applicationDirPath() + "/help";
    // Remembers whether the folder was there before, so that the clean-up removes it only if this
    // test created it.
    const bool madeHelp = !QDir(help).exists();
    ASSERT_TRUE(QDir().mkpath(help));
    const QString page = help + "/Present page.html";
    // The file just has to exist. The temporary QFile creates it and closes it again at the end of
    // the statement.
    ASSERT_TRUE(QFile(page).open(QIODevice::WriteOnly));
    // The anchor is left out of the box, because the person needs the path of a file to open.
    EXPECT_FALSE(NBShowHelpTopic("Present page.html#part"));
    EXPECT_FALSE(NBShowHelpTopic("Absent page.html"));
    QFile::remove(page);
    if (madeHelp) {
        QDir().rmdir(help);
    }
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    // The two failures read differently: a page that is on disk is named for opening by hand,
    // while an absent one is reported as not found.
    EXPECT_EQ(boxes.Boxes()[0].text,
              "The help page could not be shown: no web browser opened it. Open this file in a "
              "browser by hand:\n" +
                  page.toStdString());
    EXPECT_EQ(boxes.Boxes()[0].style, kMbOk | kMbIconExclamation);
    EXPECT_EQ(boxes.Boxes()[1].text,
              "The help page was not found:\n" + help.toStdString() + "/Absent page.html");
}

TEST(DesktopServicesTest, TheRecorderAnswersFileDialogsAndKeepsItsOwnClipboard) {
    CNBDesktopServicesRecorder desktop;
    // One name is queued for two dialogs. The save dialog uses it up, and the open dialog then
    // finds the queue empty, which counts as cancelled.
    desktop.QueueFileName("/tmp/out.txt");
    EXPECT_EQ(NBDesktop().GetSaveFileName(nullptr, "Save As", "", "All Files (*)"), "/tmp/out.txt");
    EXPECT_TRUE(NBDesktop().GetOpenFileName(nullptr, "Open", "", "*").isEmpty()) << "cancelled";
    NBDesktop().SetClipboardText("copied");
    EXPECT_EQ(NBDesktop().GetClipboardText(), "copied");
    // Each dialog is kept as its title and filter, in the order of the calls.
    EXPECT_EQ(desktop.m_fileDialogs, (std::vector<QString>{"Save As | All Files (*)", "Open | *"}));
}

TEST(DesktopServicesTest, TheSaveDialogsSuffixIsOnTheNameItAsksToReplace) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Report.html has to exist beforehand, or the file dialog would have nothing to ask about
    // replacing.
    QFile existing(folder.filePath(QStringLiteral("Report.html")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    // Save pressed on the proposed bare name, then the replace prompt
    // answered; what it asked is kept.
    QString asked;
    // The timer keeps ticking while the file dialog is open; this flag makes sure Save is pressed
    // just once.
    bool accepted = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // The replace prompt lies on top of the file dialog and is then the active modal widget,
        // so it is looked for first.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            asked = box->text();
            box->button(QMessageBox::Yes)->click();
        } else if (qobject_cast<QFileDialog*>(modal) != nullptr && !accepted) {
            // Save pressed: the file dialog's own accept, outside this
            // timer, which does not fire while its prompt runs inside it.
            QMetaObject::invokeMethod(modal, "accept", Qt::QueuedConnection);
            accepted = true;
        }
    });
    answer.start(20);
    // The real service and not the recorder, since the behaviour under test is that of Qt's own
    // file dialog.
    CNBDesktopServices qt;
    const QString path = qt.GetSaveFileName(
        nullptr, QStringLiteral("Save Html File..."), folder.filePath(QStringLiteral("Report")),
        QStringLiteral("HTML Files (*.html)"), QStringLiteral("html"));
    // Stopped as soon as the dialog is done, so that the handler does not act on any later window.
    answer.stop();
    EXPECT_EQ(path, folder.filePath(QStringLiteral("Report.html")));
    // The prompt has to name Report.html although the proposed name was Report, which shows that
    // the suffix was added before the check for an existing file.
    EXPECT_TRUE(asked.contains(QStringLiteral("Report.html"))) << asked.toStdString();

    // The recorder puts the suffix on as the dialog does, only where the
    // name has no dot.
    CNBDesktopServicesRecorder desktop;
    // With the suffix html, Report becomes Report.html, while Report.htm has a dot already and
    // stays. The third call passes no suffix, so plain stays plain.
    desktop.QueueFileName("/tmp/Report");
    desktop.QueueFileName("/tmp/Report.htm");
    desktop.QueueFileName("/tmp/plain");
    EXPECT_EQ(NBDesktop().GetSaveFileName(nullptr, "S", "", "*", "html"), "/tmp/Report.html");
    EXPECT_EQ(NBDesktop().GetSaveFileName(nullptr, "S", "", "*", "html"), "/tmp/Report.htm");
    EXPECT_EQ(NBDesktop().GetSaveFileName(nullptr, "S", "", "*"), "/tmp/plain");
    // The suffix asked for is recorded even when the name did not need it, and a call without one
    // is recorded as empty.
    EXPECT_EQ(desktop.m_saveSuffixes, (std::vector<QString>{"html", "html", ""}));
}

}  // namespace nb_widgets_foundation_test
