/*
 * Tests the noting of typed texts and the question that offers to keep them. The form is built
 * with fixed positions and never shown, since labels are found by geometry alone. Recorders stand
 * in for the desktop and the message boxes: answers and file names are queued before the call, and
 * what was copied or asked is read afterwards.
 */
#include "client/widgets/edited_texts.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include <string>
#include <vector>

#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/message_box_recorder.h"

namespace {

// A small record window: labels on the left and above, a drop-down, a
// read-only edit and an edit of its own row without any label.
struct SForm {
    SForm() {
        const auto label = [&](const char* text, QRect rect) {
            auto* made = new QLabel(QString::fromLatin1(text), &root);
            made->setGeometry(rect);
        };
        // This label ends at x 64, left of the edit at 70, and its middle lies in the edit's row,
        // so it is the edit's label.
        label("&Summary:", QRect(5, 5, 60, 16));
        summary = new QLineEdit(&root);
        summary->setGeometry(70, 3, 200, 20);
        label("Priority:", QRect(5, 30, 60, 16));
        priority = new QComboBox(&root);
        priority->addItems({"Low", "High"});
        priority->setGeometry(70, 28, 100, 20);
        // This label starts level with the notes edit and ends at y 70, just above the edit's top
        // at 75. It is found as the nearest label above.
        label("Notes:", QRect(5, 55, 60, 16));
        notes = new QPlainTextEdit(&root);
        notes->setGeometry(5, 75, 265, 60);
        number = new QLineEdit(QStringLiteral("12"), &root);
        number->setReadOnly(true);
        number->setGeometry(70, 140, 60, 20);
        loose = new QLineEdit(&root);
        // No label shares this row and none above reaches as far right as x 300, so only the
        // accessible name is left.
        loose->setGeometry(300, 200, 60, 20);
        loose->setAccessibleName(QStringLiteral("Code"));
        root.resize(400, 260);
    }
    // Owns all the controls through Qt's parenting; the pointers below only refer to them.
    QWidget root;
    QLineEdit* summary;
    QComboBox* priority;
    QPlainTextEdit* notes;
    QLineEdit* number;
    QLineEdit* loose;
};

std::vector<std::string> Flat(const std::vector<NBEditedText>& texts) {
    std::vector<std::string> flat;
    for (const NBEditedText& text : texts) {
        flat.push_back(text.label.toStdString() + "=" + text.text.toStdString());
    }
    return flat;
}

TEST(EditedTextsTest, OnlyTheTextsChangedSinceTheNoteComeBackWithTheirLabels) {
    SForm form;
    CNBEditedTexts texts;
    texts.Take(form.root);
    EXPECT_TRUE(texts.Changed().empty());
    form.summary->setText(QStringLiteral("Größe"));
    form.priority->setCurrentIndex(1);
    form.notes->setPlainText(QStringLiteral("one\ntwo"));
    form.number->setText(QStringLiteral("13"));  // read-only: not the person's
    form.loose->setText(QStringLiteral("x"));
    // The controls come back in the order they were made, and the read-only number is missing
    // although its text changed.
    EXPECT_EQ(Flat(texts.Changed()), (std::vector<std::string>{"Summary=Größe", "Priority=High",
                                                               "Notes=one\ntwo", "Code=x"}));
    // Deleting the edit clears the noted pointer, so of the four changed texts three remain.
    delete form.notes;
    EXPECT_EQ(texts.Changed().size(), 3u);
    EXPECT_EQ(NBFormatKeptTexts(QStringLiteral("Add Issue"), texts.Changed()).toStdString(),
              "Add Issue\n\nSummary:\nGröße\n\nPriority:\nHigh\n\nCode:\nx\n");
}

TEST(EditedTextsTest, TheQuestionKeepsTheTextOrLetsItGoAndAsksAgainAfterAFailedWrite) {
    const std::vector<NBEditedText> typed{{QStringLiteral("Summary"), QStringLiteral("Größe")}};
    const std::string kept = "Add Issue\n\nSummary:\nGröße\n";
    CNBDesktopServicesRecorder desktop;
    CNBMessageBoxRecorder boxes;

    boxes.QueueAnswer(kIdYes);
    EXPECT_TRUE(NBOfferToKeepTexts(nullptr, "Keep?", QStringLiteral("Add Issue"), typed));
    EXPECT_EQ(desktop.GetClipboardText().toStdString(), kept);

    boxes.QueueAnswer(kIdCancel);
    EXPECT_FALSE(NBOfferToKeepTexts(nullptr, "Keep?", QStringLiteral("Add Issue"), typed));

    // A folder that is not there: the write fails, is named, and the
    // question comes again.
    const QString missing = QDir::temp().filePath(QStringLiteral("no-such-folder-nb/kept.txt"));
    boxes.Clear();
    // The answers are used up in order: No leads to the file pick, Ok closes the box about the
    // failed write, and Cancel ends the question asked again.
    boxes.QueueAnswer(kIdNo);
    boxes.QueueAnswer(kIdOk);
    boxes.QueueAnswer(kIdCancel);
    desktop.QueueFileName(missing);
    EXPECT_FALSE(NBOfferToKeepTexts(nullptr, "Keep?", QStringLiteral("Add Issue"), typed));
    ASSERT_EQ(boxes.Texts().size(), 3u);
    // rfind from position 0 tests only the start of the text, because the system's own error
    // message follows the path and varies.
    EXPECT_EQ(
        boxes.Texts()[1].rfind("The text could not be written to " + missing.toStdString(), 0), 0u)
        << boxes.Texts()[1];
    EXPECT_EQ(boxes.Texts()[2], "Keep?");
}

}  // namespace
