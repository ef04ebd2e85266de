#pragma once
// What the host add-ins ask of the application object: its commands and
// the reaction to an opened workspace. The add-ins reach the application
// only through this, so their own logic (tables, toolbars, events) can be
// driven with a recorder in place of a server connection.
//
//     NBAddInOperations().Connect();          // the application's commands

#include <cstdint>
#include <string>

// Workspace types: a Developer Studio workspace, a .NET solution.
inline constexpr int32_t kWorkspaceTypeDevStudio = 1;
inline constexpr int32_t kWorkspaceTypeDotNet = 2;

class CNBAddInOperations {
public:
    virtual ~CNBAddInOperations() = default;
    virtual void Connect();
    virtual void DisconnectFromServer();
    virtual void OpenDefectList();
    virtual void AddDefect();
    virtual void OpenTaskList();
    virtual void AddTask();
    virtual void EditAddInOptions(const std::string& path, int32_t workspaceType);
    virtual void OnWorkspaceOpened(const std::string& path, int32_t workspaceType);
    virtual void ShowAbout();
};

// The installed operations, else the application's.
CNBAddInOperations& NBAddInOperations();
// Tests install theirs; null puts the application's back.
void NBSetAddInOperations(CNBAddInOperations* operations);
