#pragma once
// What the record windows ask of the main frame that holds them: its MDI
// client, its "&Edit" menu, and the application's wish to show the next
// window maximised. The main frame installs itself; tests install a small
// frame of their own. Without one no record window opens.
//
//     NBSetFrameHost(&frame);
//     if (!window->Open()) { ... }

#include <cstdint>
#include <vector>

class QMdiArea;

class CNBFrameHost {
public:
    virtual ~CNBFrameHost() = default;
    // Null while there is no MDI client.
    virtual QMdiArea* GetMdiArea() = 0;
    // Takes the command out of the "&Edit" menu when InsertEditMenuCommands
    // put it there; the separators that call added go with its last command,
    // whatever withSeparator says, and the menu's own stay. Nothing when the
    // menu does not hold it.
    virtual void RemoveEditMenuCommand(int32_t id, bool withSeparator) = 0;
    // Puts the commands, in this order, directly below Select All (32786)
    // of "&Edit"; 0 stands for a separator. What an earlier call put there
    // goes first. Nothing when Select All is missing or the menu's last
    // item. The items carry no text of their own: the update pass gives
    // them theirs.
    virtual void InsertEditMenuCommands(const std::vector<int32_t>& ids) = 0;
    // True once after the last window of the previous session was
    // maximised ("LastMaximizedState"); the flag is cleared by the call.
    virtual bool TakeLastMaximized() = 0;
};

// Installs the host (null: none); the caller keeps it alive while it is
// installed. Returns the one installed before.
CNBFrameHost* NBSetFrameHost(CNBFrameHost* host);
CNBFrameHost* NBGetFrameHost();
