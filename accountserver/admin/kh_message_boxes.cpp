/*
 * Turns the program's requests for a box into calls of the message-box seam, converting the Qt
 * strings and putting an arrow cursor over the box until the call returns. Plain notices pass
 * their icon as style bits, while boxes with their own buttons pass the icon's number, a button
 * list and cleaned-up indexes. The yes-or-no question is built on the latter.
 */
#include "accountserver/admin/kh_message_boxes.h"

#include <string>
#include <vector>

#include "accountserver/admin/kh_change_cursor.h"
#include "client/widgets/control_text.h"
#include "client/widgets/message_box.h"

namespace kh_message_boxes {

// NoIcon falls to the default and adds no bits, leaving a plain OK box.
uint32_t IconStyle(QMessageBox::Icon icon) {
    switch (icon) {
        case QMessageBox::Information:
            return kMbIconInformation;
        case QMessageBox::Warning:
            return kMbIconExclamation;
        case QMessageBox::Critical:
            return kMbIconStop;
        case QMessageBox::Question:
            return kMbIconQuestion;
        default:
            return 0;
    }
}

}  // namespace kh_message_boxes

void ShowMessageBox(const QString& text, QWidget* parent, QMessageBox::Icon icon,
                    const QPixmap* picture, const QString& caption) {
    (void)parent;
    (void)picture;
    const CHVChangeCursor arrow(Qt::ArrowCursor);
    NBMessageBoxWithCaption(NBFromQString(text).GetText(),
                            kMbOk | kh_message_boxes::IconStyle(icon),
                            NBFromQString(caption).GetText());
}

int ShowButtonMessageBox(const QString& text, QWidget* parent, QMessageBox::Icon icon,
                         const char* first, const char* second, const char* third,
                         const QString& caption, int defaultIndex, int escapeIndex) {
    (void)parent;
    // The list is never empty: without a first label the button reads "&Yes". A third label counts
    // only after a second.
    std::vector<std::string> buttons{first != nullptr ? first : "&Yes"};
    if (second != nullptr) {
        buttons.emplace_back(second);
        if (third != nullptr) {
            buttons.emplace_back(third);
        }
    }
    const auto count = static_cast<int>(buttons.size());
    if (escapeIndex == 2 && count == 2) {
        escapeIndex = 1;
    }
    // An index outside the list becomes -1, for no such button: with three buttons, 5 turns into
    // -1.
    if (defaultIndex < 0 || defaultIndex >= count) {
        defaultIndex = -1;
    }
    if (escapeIndex < 0 || escapeIndex >= count) {
        escapeIndex = -1;
    }
    const CHVChangeCursor arrow(Qt::ArrowCursor);
    const int32_t answer = NBMessageBoxWithButtons(
        NBFromQString(text).GetText(), static_cast<int32_t>(icon), NBFromQString(caption).GetText(),
        buttons, defaultIndex, escapeIndex);
    // The third button and a box closed without a button both give 2.
    return answer == 0 || answer == 1 ? answer : 2;
}

// Comparing with 0 makes everything but "Yes" a no.
bool AskYesNo(const QString& text, QWidget* parent, bool defaultYes, const QString& caption) {
    return ShowButtonMessageBox(text, parent, QMessageBox::Warning, "Yes", "No", nullptr, caption,
                                defaultYes ? 0 : 1, 1) == 0;
}
