/*
 * Prepares user text for a quoted string in a Graphviz dot graph. The two formatters trim the
 * text, turn at most one blank into a line break and hand the result to EscapeDiagramText last, so
 * the backslashes it adds do not count towards the length limits.
 */
#include "model/workflow/diagram_text.h"

#include "common/nb_string.h"

namespace {

constexpr int32_t kNodeNameBreakLength = 16;
constexpr int32_t kLabelMaxLength = 128;
constexpr int32_t kLabelBreakLength = 64;

}  // namespace

void EscapeDiagramText(CNBString& text, int32_t checkPosition) {
    text.EscapeForScript();
    if (checkPosition >= 0 && text.GetByteAt(checkPosition) > 0x7F) {
        text.AppendChar(' ');
    }
}

void MakeDiagramNodeName(CNBString& text, const CNBString& name) {
    text.AssignString(name);
    text.Trim();
    const int32_t length = text.GetLength();
    if (length > kNodeNameBreakLength) {
        const int32_t middle = length / 2;
        int32_t found = -1;
        if (text.GetAt(middle) == ' ') {
            found = middle;
        }
        // With 17 characters and blanks at 5 and 10, the middle is 8 and step 2 finds 10 before
        // step 3 could reach 5.
        for (int32_t step = 1; found < 0 && middle - step > 0; ++step) {
            if (text.GetAt(middle - step) == ' ') {
                found = middle - step;
            } else if (middle + step < length && text.GetAt(middle + step) == ' ') {
                found = middle + step;
            }
        }
        if (found >= 0) {
            text.ReplaceRange(found, 1, "\n");
        }
    }
    // The break replaced one character by one, so `length` still holds. An empty text passes -1,
    // which skips the byte test.
    EscapeDiagramText(text, length - 1);
}

void FormatLabel(CNBString& output, const CNBString& text) {
    output.AssignString(text);
    output.Trim();
    output.TruncateWithEllipsis(kLabelMaxLength);
    const int32_t length = output.GetLength();
    if (length > kLabelBreakLength) {
        for (int32_t position = length / 2; position >= 1; --position) {
            if (output.GetAt(position) == ' ') {
                output.ReplaceRange(position, 1, "\n");
                break;
            }
        }
    }
    EscapeDiagramText(output, length - 1);
}
