#pragma once
// The link dialogs as the rest of the client reaches them: the dialog
// table's link entries (the link dialog, the link definitions).

void NBRegisterLinkWindows();
