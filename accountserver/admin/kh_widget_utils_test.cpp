// The widget helpers: combo boxes filled from and read against the
// program's lists, content widths, the read-only look, and the message
// handler that ends the program on a fatal message.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPixmap>
#include <QTextEdit>

#include "accountserver/admin/kh_widget_utils.h"
#include "common/dropdown_data.h"
#include "common/nb_string.h"
#include "common/string_list.h"

namespace kh_widget_utils_test {

// Follows positions both ways: list item 3 becomes box index 2, and index 2 reads back the id of
// item 3. The second item has no text on purpose, to show that it still holds its place and the
// third keeps id 30.
TEST(KHWidgetUtilsTest, CombosFillFromTheCarriersAndAnswerTheirIds) {
    CNBDropdownData types;
    types.InsertItem(-1, 10, "Keyholm Native");
    types.InsertItem(-1, 20, nullptr);
    types.InsertItem(-1, 30, "Oracle Native");

    QComboBox unselected;
    FillComboFromDropdownData(&unselected, types);
    ASSERT_EQ(unselected.count(), 3);
    EXPECT_EQ(unselected.itemText(1), QString()) << "an absent text is an empty entry";
    EXPECT_EQ(unselected.currentIndex(), 0) << "no selection: the first";
    EXPECT_EQ(GetComboSelectedId(&unselected, types, -7), 10);

    types.SetSelection(3);
    QComboBox selected;
    FillComboFromDropdownData(&selected, types);
    EXPECT_EQ(selected.currentIndex(), 2);
    EXPECT_EQ(GetComboSelectedId(&selected, types, -7), 30);

    QComboBox empty;
    // The data has a selection by now, but the answer goes by the box, which has no current item,
    // so the default comes back.
    EXPECT_EQ(GetComboSelectedId(&empty, types, -7), -7);
    CNBDropdownData none;
    // The box is at index 2 and asks for item 3 of an empty list.
    EXPECT_EQ(GetComboSelectedId(&selected, none, -7), -7) << "no carrier item at the position";

    CNBStringList names;
    names.AddText("Work");
    // Unlike the dropdown data, this absent entry adds nothing: two items plus two texts make
    // four, with the last at index 3.
    names.Add(nullptr);
    names.AddText("Fax");
    QComboBox phones;
    phones.addItem(QStringLiteral("Home"));
    phones.addItem(QStringLiteral("Pager"));
    // The second item is chosen because a box falling back to its first would otherwise go
    // unnoticed.
    phones.setCurrentIndex(1);
    FillComboFromStringList(&phones, names);
    EXPECT_EQ(phones.count(), 4);
    EXPECT_EQ(phones.itemText(3), QStringLiteral("Fax"));
    EXPECT_EQ(phones.currentIndex(), 1) << "the current item stays";
}

TEST(KHWidgetUtilsTest, ContentWidthsMeasureTheTextsWithTheirSlack) {
    QComboBox combo;
    // With this policy the size hint does not grow with the item texts, so the measured width can
    // show. The comparisons still take the larger of the two, as the hint depends on the style.
    combo.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo.setMinimumContentsLength(0);
    combo.addItem(QStringLiteral("ab"));
    combo.addItem(QStringLiteral("a much longer item text"));
    const QFontMetrics metrics(combo.font());
    // The trailing x is the slack that the measuring adds.
    const int longest = metrics.horizontalAdvance(QStringLiteral("a much longer item textx"));
    const int current = metrics.horizontalAdvance(QStringLiteral("abx"));
    EXPECT_EQ(ContentWidth(&combo, true), std::max(longest + 20, combo.sizeHint().width()));
    const int withoutPicture = ContentWidth(&combo, true);

    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    // Item 0 is current, being the first added to an empty box, so its 16 pixels count although
    // the longest text belongs to item 1.
    combo.setItemIcon(0, QIcon(picture));
    EXPECT_EQ(ContentWidth(&combo, true), std::max(withoutPicture + 16, combo.sizeHint().width()));
    // Only a lower bound, since the size hint may be larger.
    EXPECT_GE(ContentWidth(&combo, false), current + 16 + 20);

    QTextEdit text;
    // The longest paragraph stands in the middle, so measuring only the first or the last would
    // fail.
    text.setPlainText(QStringLiteral("short\nthe longest paragraph of all\nmid"));
    EXPECT_EQ(ContentWidth(&text, false),
              std::max(QFontMetrics(text.font())
                           .horizontalAdvance(QStringLiteral("the longest paragraph of allx")),
                       text.sizeHint().width()));

    QLineEdit line;
    line.setText(QString(200, QLatin1Char('W')));
    line.setMaximumWidth(300);
    EXPECT_EQ(ContentWidth(&line, false), 300) << "held at the maximum width";
    // A bare widget without a layout has an invalid size hint of width -1, which leaves 1.
    QWidget other;
    EXPECT_EQ(ContentWidth(&other, false), std::max(1, other.sizeHint().width()));

    QLineEdit wide;
    wide.setText(QString(40, QLatin1Char('W')));
    // Made narrower than its text first, because a widget that is wide enough is left alone.
    wide.resize(50, wide.height());
    WidenToContent(&wide, false);
    EXPECT_EQ(wide.minimumWidth(), ContentWidth(&wide, false));
    QLineEdit huge;
    huge.setText(QString(2000, QLatin1Char('W')));
    huge.resize(50, huge.height());
    WidenToContent(&huge, false);
    // ContentWidth knows only the widget's maximum, not the screen, so it exceeds the minimum that
    // was set.
    EXPECT_LT(huge.minimumWidth(), ContentWidth(&huge, false)) << "within the screen";
}

// The first edit takes the focus change and the second declines it, so both values of the flag are
// covered.
TEST(KHWidgetUtilsTest, TheReadOnlyLookPaintsTheBackgroundAndLeavesTheTabOrder) {
    const QColor background(236, 233, 216);
    QLineEdit line;
    SetLineEditReadOnlyLook(&line, background, true);
    EXPECT_TRUE(line.isReadOnly());
    EXPECT_EQ(line.focusPolicy(), Qt::ClickFocus);
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        EXPECT_EQ(line.palette().color(group, QPalette::Base), background);
        EXPECT_EQ(line.palette().color(group, QPalette::Window), background);
    }
    QTextEdit text;
    // Noted before the call, so the test does not depend on the class's default policy.
    const Qt::FocusPolicy before = text.focusPolicy();
    SetTextEditReadOnlyLook(&text, background, false);
    EXPECT_TRUE(text.isReadOnly());
    EXPECT_EQ(text.focusPolicy(), before);
    EXPECT_EQ(text.palette().color(QPalette::Base), background);
}

TEST(KHWidgetUtilsDeathTest, AFatalMessageEndsTheProgramWithOne) {
    // This style runs the test's body in a freshly started process instead of a bare fork, which
    // matters once other threads exist. The handler is installed only there, so it does not reach
    // other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code proves the handler ended the process itself: had it returned from the fatal
    // message, Qt would have aborted and no exit code 1 would follow.
    EXPECT_EXIT(
        {
            InstallQuietMessageHandler();
            qWarning("dropped");
            qDebug("dropped");
            qFatal("the end");
        },
        ::testing::ExitedWithCode(1), "");
}

}  // namespace kh_widget_utils_test
