#pragma once
// The views library's windows and dialogs reach the shell here: main()
// calls this once, after the issue windows are registered.
//
//     NBRegisterIssueListWindow();
//     NBRegisterViewWindows();

// The templates, the window-factory creators and the dialog entries of the
// user, security-group, link, test-configuration and task windows.
void NBRegisterViewWindows();
