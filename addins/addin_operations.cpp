// The application's commands as the host add-ins run them.

#include "addins/addin_operations.h"

#include "addins/addin_app.h"

namespace nb_addin_operations {

CNBAddInOperations* g_pInstalled = nullptr;

CNBAddInOperations& Application() {
    static CNBAddInOperations operations;
    return operations;
}

}  // namespace nb_addin_operations

// Without a QApplication there is no application and a command does nothing.
void CNBAddInOperations::Connect() {
    if (CNBProAddInsApp* app = NBGetAddInsApp()) {
        app->Connect();
    }
}

void CNBAddInOperations::DisconnectFromServer() {
    if (CNBProAddInsApp* app = NBGetAddInsApp()) {
        app->DisconnectFromServer();
    }
}

void CNBAddInOperations::OpenDefectList() {
    if (CNBProAddInsApp* app = NBGetAddInsApp()) {
        app->OpenDefectList();
    }
}

void CNBAddInOperations::AddDefect() {
    if (CNBProAddInsApp* app = NBGetAddInsApp()) {
        app->AddDefect();
    }
}

void CNBAddInOperations::OpenTaskList() {
    if (CNBProAddInsApp* app = NBGetAddInsApp()) {
        app->OpenTaskList();
    }
}

void CNBAddInOperations::AddTask() {
    if (CNBProAddInsApp* app = NBGetAddInsApp()) {
        app->AddTask();
    }
}

void CNBAddInOperations::EditAddInOptions(const std::string& path, int32_t workspaceType) {
    if (CNBProAddInsApp* app = NBGetAddInsApp()) {
        app->EditAddInOptions(path.c_str(), workspaceType);
    }
}

void CNBAddInOperations::OnWorkspaceOpened(const std::string& path, int32_t workspaceType) {
    if (CNBProAddInsApp* app = NBGetAddInsApp()) {
        app->OnWorkspaceOpened(path.c_str(), workspaceType);
    }
}

void CNBAddInOperations::ShowAbout() {
    ShowAddInAbout();
}

CNBAddInOperations& NBAddInOperations() {
    using namespace nb_addin_operations;
    return g_pInstalled != nullptr ? *g_pInstalled : Application();
}

void NBSetAddInOperations(CNBAddInOperations* operations) {
    nb_addin_operations::g_pInstalled = operations;
}
