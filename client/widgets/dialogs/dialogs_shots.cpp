// Screenshots of the scrollable message box.

#include <memory>
#include <string>

#include "client/gallery/shot_registry.h"
#include "client/widgets/dialogs/scrollable_message_dlg.h"

namespace nb_dialogs_shots {

constexpr const char* kValidation =
    "Validation of project \"Web Portal\" finished.\r\n\r\n"
    "3 issues were checked, 1 problem was found:\r\n"
    "Issue 1042: the Assigned To user \"tbecker\" no longer exists.";

// A conversion report with lines too long and too many for the box.
std::string LongReport() {
    std::string report =
        "Conversion report for project \"Web Portal\", started 3/14/2026 9:42 AM "
        "by Jane Miller on the server nimbra-01.\r\n\r\n";
    static const char* const kUsers[] = {"Jane Miller", "Tom Becker", "Ana Silva", "Lee Chen"};
    for (int i = 0; i < 24; ++i) {
        // Numbers run from 1001 to 1024 and the four names repeat every fourth line. The closing
        // line states the count of 24 in words of its own, so it must change with the loop bound.
        report += "Issue " + std::to_string(1001 + i) + ": converted; Priority kept, Assigned To " +
                  kUsers[i % 4] + ", 2 attachments copied, history of 14 entries rewritten.\r\n";
    }
    report += "\r\n24 issues converted, no errors.";
    return report;
}

NBShotWidget Message(const std::string& text, bool all, const char* title) {
    auto box = std::make_unique<CScrollableMessageDlg>();
    // One flag drives three arguments together, which is what separates the "ok" shot from the
    // "four-buttons" one.
    box->SetMessage(text.c_str(), true, all, all, all, title);
    return NBShotWidget(std::move(box));
}

// These constants are constructed during static initialization, before main uses the program's
// objects, so each passes a lambda instead of a finished box. The widget, and for the last shot
// the long report, is built only when its lambda is called.
const NBShotRegistrar kOk("widgets", "CScrollableMessageDlg", "ok",
                          [] { return Message(kValidation, false, "Validate Project"); });
const NBShotRegistrar kAll("widgets", "CScrollableMessageDlg", "four-buttons",
                           [] { return Message(kValidation, true, "Validate Project"); });
const NBShotRegistrar kLong("widgets", "CScrollableMessageDlg", "long-text",
                            [] { return Message(LongReport(), true, "Conversion Report"); });

}  // namespace nb_dialogs_shots
