#pragma once
// The views library's windows and dialogs reach the shell here: main()
// calls this once, after the issue windows are registered.
//
//     NBRegisterIssueListWindow();
//     NBRegisterViewWindows();
//
// A program that runs the client's windows without its main frame (the
// client itself, the development-environment add-ins) fills every table at
// once with NBRegisterClientWindows().

// The templates, the window-factory creators and the dialog entries of the
// user, security-group, link, test-configuration and task windows.
void NBRegisterViewWindows();

// The report and preview creators, the issue, customer, bulk-change, event
// toolbar, list, view, release-notes, stylesheet, filter and report
// entries: all the record and list windows need. Calling it again changes
// nothing.
void NBRegisterClientWindows();
