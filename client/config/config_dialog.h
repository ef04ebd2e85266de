#pragma once
// What the project configuration dialogs share, written once: the code a
// dialog answers when an input it needs is missing, the modes, the snapshot
// that tells whether anything changed, the Cancel question, the view mode's
// buttons, F1, and the texts with the project's labels in them.
//
//     NBTakeConfigSnapshot(m_snapshot, [&](CNBReqBuffer& b) { m_pList->WriteToReqBuffer(b); });
//     ...
//     if (NBConfigDiffers(m_snapshot, [&](CNBReqBuffer& b) { m_pList->WriteToReqBuffer(b); })) {
//         switch (NBAskSaveConfigChanges()) { ... }
//     }

#include <cstdint>

#include <QString>

#include "client/widgets/message_box.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"

class CDBDoc;
class QAbstractButton;
class QDialog;
class QWidget;

// DoModal's answer, without showing anything, when the document, its
// lookup, the list or the record it edits is missing.
inline constexpr int32_t kConfigNotShown = 3;

enum : int32_t { kConfigModeAdd = 0, kConfigModeEdit = 1, kConfigModeView = 2 };

inline constexpr char kConfigChangesQuestion[] =
    "Changes have been made.\r\nDo you want the changes to be saved?";

// The edited object as write(buffer) writes it, into a fresh snapshot
// rewound to its first member (so it can be read back on Cancel → No).
template <class Write>
void NBTakeConfigSnapshot(CNBReqBuffer& snapshot, Write&& write) {
    snapshot.Reset();
    write(snapshot);
    snapshot.RewindToBody();
}

// True when the object written anew differs byte for byte from the
// snapshot.
template <class Write>
bool NBConfigDiffers(const CNBReqBuffer& snapshot, Write&& write) {
    CNBReqBuffer now;
    write(now);
    return !now.IsEqual(snapshot);
}

// The Cancel question when something changed: kIdYes (OK with all its
// checks), kIdNo (discard) or kIdCancel (stay, the default button). kIdNo
// without asking while a forced logoff rejects the dialogs.
int32_t NBAskSaveConfigChanges(uint32_t icon = kMbIconExclamation);

// A dialog's own Yes/No question whether its changes go on Cancel (style
// holds kMbYesNo): true for Yes, and true without asking while a forced
// logoff rejects the dialogs.
bool NBConfirmDiscardConfigChanges(const char* question, uint32_t style);

// Cancel of a dialog: unchanged it rejects; changed it asks, and Yes runs
// the dialog's accept (OK with all its checks), No rejects, Cancel stays.
void NBCancelConfigDialog(QDialog& dialog, bool changed);

// The view mode's ending buttons: OK hidden, Cancel reads "OK".
void NBShowConfigViewButtons(QAbstractButton* ok, QAbstractButton* cancel);

// F1 anywhere in the dialog opens the help topic (nothing for an empty
// one); a Help button connects to NBShowConfigHelp.
void NBBindConfigHelp(QWidget& dialog, const char* topic);
void NBShowConfigHelp(const char* topic);

// The text with the project's label macros ("%DFLS_L%" ...) expanded; the
// text as it stands without a document.
CNBString NBConfigText(const CDBDoc* document, const char* text);
QString NBConfigQText(const CDBDoc* document, const char* text);
