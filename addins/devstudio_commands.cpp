// The Developer Studio command table and the workspace file lookup.

#include <QDir>
#include <QStringList>

#include "addins/devstudio_addin.h"
#include "common/codepage.h"

const NBDevStudioCommand kDevStudioCommands[kDevStudioCommandCount] = {
    {"NBConnect", "Connect", "Connect to Nimbra Pro project", "Connect", "NBProConnectMethod", 1},
    {"NBDisconnect", "Disconnect", "Disconnect from Nimbra Pro project", "Disconnect",
     "NBProDisconnectMethod", 2},
    {"NBDefectList", "Defect List", "Display defect list", "Defect List", "NBProDefectList", 3},
    {"NBAddDefect", "Add Defect", "Add new defect", "Add Defect", "NBProCreateDefect", 4},
    {"NBTaskList", "Task List", "Display task list", "Task List", "NBProTaskList", 5},
    {"NBAddTask", "Add Task", "Add new task", "Add Task", "NBProCreateTask", 8},
    {"NBAddInOptions", "Options", "Edit Nimbra Pro Add-In options", "Options", "NBProAddInOptions",
     6},
    {"NBAbout", "About", "About Nimbra Pro Developer Studio Add-In", "About", "NBProAbout", 7},
};

std::string NBDevStudioCommandText(const NBDevStudioCommand& command) {
    std::string text = command.name;
    for (const char* part : {command.buttonText, command.statusText, command.toolTip}) {
        text += '\n';
        text += part;
    }
    return text;
}

std::string NBFindWorkspaceFile(const std::string& folder) {
    // The first match of a name-sorted listing, as a directory search gives
    // it on the hosts' file systems.
    // Paths stay Windows-1252 inside; the file system's names are UTF-8.
    const QStringList matches =
        QDir(QString::fromStdString(Cp1252ToUtf8(folder)))
            .entryList(QStringList{QStringLiteral("*.dsw")}, QDir::Files, QDir::Name);
    if (matches.isEmpty()) {
        return std::string();
    }
    std::string path = folder;
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path + Utf8ToCp1252(matches.front().toStdString());
}

std::string FindWorkspaceFile() {
    return NBFindWorkspaceFile(Utf8ToCp1252(QDir::currentPath().toStdString()));
}
