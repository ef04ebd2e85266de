/*
 * Routes message boxes through one process-wide seam pointer, or logs the text and computes an
 * answer when none is installed. The plain and help variants meet in ShowMessageBox, while
 * captions and custom buttons have seam calls of their own. Null texts become empty strings before
 * they reach the seam.
 */
#include "client/widgets/message_box.h"

#include <iterator>

#include "common/log_hook.h"
#include "common/nb_string.h"

namespace {

CNBMessageBoxSeam* g_pMessageBoxSeam = nullptr;

}  // namespace

// Handing back the previous pointer lets a temporary seam restore it later, so nested seams must
// be removed in reverse order.
CNBMessageBoxSeam* NBSetMessageBoxSeam(CNBMessageBoxSeam* seam) {
    CNBMessageBoxSeam* previous = g_pMessageBoxSeam;
    g_pMessageBoxSeam = seam;
    return previous;
}

CNBMessageBoxSeam* NBGetMessageBoxSeam() {
    return g_pMessageBoxSeam;
}

int32_t NBDefaultMessageBoxAnswer(uint32_t style) {
    // Rows are indexed by the button bits. Shorter sets repeat their last button, so a default
    // position past the end still gives a real answer.
    static constexpr int32_t kButtons[][3] = {
        {kIdOk, kIdOk, kIdOk},             // OK
        {kIdOk, kIdCancel, kIdCancel},     // OK, Cancel
        {kIdAbort, kIdRetry, kIdIgnore},   // Abort, Retry, Ignore
        {kIdYes, kIdNo, kIdCancel},        // Yes, No, Cancel
        {kIdYes, kIdNo, kIdNo},            // Yes, No
        {kIdRetry, kIdCancel, kIdCancel},  // Retry, Cancel
    };
    const uint32_t buttons = style & kMbButtonsMask;
    const uint32_t row = buttons < std::size(kButtons) ? buttons : 0;
    // kMbYesNo | kMbDefButton2 is 0x104: row 4, column 1, hence kIdNo. The modulo keeps larger
    // default values inside the row, so 0x300 wraps to column 0.
    const uint32_t column = ((style & kMbDefButtonMask) >> 8) % 3;
    return kButtons[row][column];
}

namespace {

int32_t ShowMessageBox(const char* text, uint32_t style, int32_t helpTopic, const char* helpPage) {
    if (text == nullptr) {
        text = "";
    }
    if (g_pMessageBoxSeam != nullptr) {
        return g_pMessageBoxSeam->Show(text, style, helpTopic, helpPage);
    }
    LogServerMessageWithoutMail(kLogInformation, text);
    return NBDefaultMessageBoxAnswer(style);
}

}  // namespace

int32_t NBMessageBox(const char* text, uint32_t style, int32_t helpTopic) {
    return ShowMessageBox(text, style, helpTopic, nullptr);
}

int32_t NBMessageBoxWithHelp(const char* text, uint32_t style, const char* helpPage) {
    return ShowMessageBox(text, style, 0, helpPage);
}

int32_t NBMessageBoxWithCaption(const char* text, uint32_t style, const char* caption) {
    // With no seam the caption is dropped and only the text is logged.
    if (g_pMessageBoxSeam == nullptr) {
        return ShowMessageBox(text, style, 0, nullptr);
    }
    return g_pMessageBoxSeam->ShowWithCaption(text != nullptr ? text : "", style,
                                              caption != nullptr ? caption : "");
}

// Fallback for seams that don't override it: maps the custom buttons onto a standard style, then
// turns the standard answer back into an index.
int32_t CNBMessageBoxSeam::ShowWithButtons(const char* text, int32_t icon, const char* caption,
                                           const std::vector<std::string>& buttons,
                                           int32_t defaultIndex, int32_t escapeIndex) {
    (void)escapeIndex;
    static constexpr uint32_t kIcons[] = {0, kMbIconInformation, kMbIconExclamation, kMbIconStop,
                                          kMbIconQuestion};
    uint32_t style = buttons.size() <= 1 ? kMbOk : buttons.size() == 2 ? kMbYesNo : kMbYesNoCancel;
    // An icon outside the table adds no icon bits; 2, for example, adds kMbIconExclamation.
    if (icon >= 0 && icon < static_cast<int32_t>(std::size(kIcons))) {
        style |= kIcons[icon];
    }
    if (defaultIndex > 0 && defaultIndex < static_cast<int32_t>(buttons.size())) {
        // Index 1 becomes 0x100, which is kMbDefButton2. Index 0 needs no bits, as the first
        // button is the default anyway.
        style |= static_cast<uint32_t>(defaultIndex) << 8;
    }
    // The texts stand on Yes, No and Cancel (OK alone); an answer that is
    // neither of the first two buttons, a close that pressed none among
    // them, is 2.
    const int32_t answer = ShowWithCaption(text, style, caption);
    if (answer == (buttons.size() <= 1 ? kIdOk : kIdYes)) {
        return 0;
    }
    // With three buttons kIdCancel gives 2, the third button's index, so pressing it and closing
    // the box look the same to the caller.
    return answer == kIdNo && buttons.size() >= 2 ? 1 : 2;
}

int32_t NBMessageBox(const CNBString& text, uint32_t style, int32_t helpTopic) {
    return NBMessageBox(text.GetText(), style, helpTopic);
}

int32_t NBMessageBoxWithButtons(const char* text, int32_t icon, const char* caption,
                                const std::vector<std::string>& buttons, int32_t defaultIndex,
                                int32_t escapeIndex) {
    if (text == nullptr) {
        text = "";
    }
    if (g_pMessageBoxSeam != nullptr) {
        return g_pMessageBoxSeam->ShowWithButtons(text, icon, caption != nullptr ? caption : "",
                                                  buttons, defaultIndex, escapeIndex);
    }
    LogServerMessageWithoutMail(kLogInformation, text);
    // A default of -1, or one past the last button, answers 0, as does an empty button list.
    return defaultIndex >= 0 && defaultIndex < static_cast<int32_t>(buttons.size()) ? defaultIndex
                                                                                    : 0;
}
