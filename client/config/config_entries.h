#pragma once
// The configuration library's dialogs reach the shell here: main() calls
// this once, with the other libraries' register calls.
//
//     NBRegisterViewWindows();
//     NBRegisterConfigDialogEntries();

// Fills the configuration entries of the dialog table
// (client/shell/commands/dialog_entries.h).
void NBRegisterConfigDialogEntries();
