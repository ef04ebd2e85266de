#pragma once
// CBulkChangeMessages: "Bulk Change Warnings and Errors", the server's text
// for a bulk change that did not go through cleanly (a line per issue that
// was not changed), which the person can read and save to a text file.
//
//     CBulkChangeMessages messages(parent);
//     messages.SetText(answerText);
//     NBRunModal(messages);

#include "client/widgets/dialogs/saved_messages_dlg.h"

// No Q_OBJECT: it only names the texts.
class CBulkChangeMessages : public CNBSavedMessagesDlg {
public:
    static constexpr char kTitle[] = "Bulk Change Warnings and Errors";
    static constexpr char kSaveTitle[] = "Save Bulk Change Error Messages";
    static constexpr char kSaveName[] = "BulkChangeErrorMessages.txt";

    explicit CBulkChangeMessages(QWidget* parent)
        : CNBSavedMessagesDlg(parent, kTitle, kSaveTitle, kSaveName) {}
};
