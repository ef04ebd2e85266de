/*
 * Small helpers around a configuration edit. Two of them show the person something, either who
 * holds a lock or what the server said, and the third turns a file name from the server into a
 * bare local one.
 */
#include "client/shell/config_edit_support.h"

#include "client/shell/db_doc.h"
#include "client/shell/locked_dlg.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "model/items/record_lock.h"

void NBShowConfigLock(CDBDoc& document, std::unique_ptr<CRecordLock> lock) {
    if (lock == nullptr) {
        return;
    }
    CLockedDlg dialog(&document, lock.get(), document.GetUserID());
    NBRunModal(dialog);
}

void NBShowServerText(const CNBString& text, const char* fallback) {
    NBMessageBox(text.IsEmpty() ? CNBString(fallback) : text, kMbOk | kMbIconExclamation);
}

bool NBResultFileName(const CNBString& received, CNBString& name) {
    name.Empty();
    const int32_t length = received.GetLength();
    int32_t start = length;
    // Both separators count, whichever system the server runs on: "out/run\a.html" stops behind
    // the backslash and gives "a.html". A text ending in a separator leaves start equal to length,
    // so the name is empty and refused below.
    while (start > 0 && received.GetAt(start - 1) != '/' && received.GetAt(start - 1) != '\\') {
        --start;
    }
    // Every byte the message carried: a NUL would cut the name short of
    // what the server meant.
    for (int32_t i = start; i < length; ++i) {
        if (received.GetAt(i) == '\0') {
            return false;
        }
    }
    CNBString last(received.GetText() + start, length - start);
    if (last.IsEmpty() || last == "." || last == "..") {
        return false;
    }
    name = last;
    return true;
}
