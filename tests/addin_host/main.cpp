// nimbra-addin-host: the test host as a program. It registers the built
// add-in library in the machine hive, loads it through that registration as
// the chosen environment would, and offers that environment's commands:
//
//   nimbra-addin-host [--host devstudio|dotnet|vb] [--library PATH] [--folder DIR]
//
// The window lists every call the add-in makes of the host.

#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QToolBar>

#include "addins/hostapi/dte.h"
#include "tests/addin_host/addin_host.h"
#include "tests/addin_host/host_driver.h"
#include "tests/addin_host/host_objects.h"

namespace nb_addin_host_main {

#ifdef NB_ADDINS_MODULE_PATH
// The build may define NB_ADDINS_MODULE_PATH; it must expand to a string literal, since it
// initialises a char array. The --library option replaces this path for a run.
constexpr char kDefaultLibrary[] = NB_ADDINS_MODULE_PATH;
#else
constexpr char kDefaultLibrary[] = "";
#endif

// Each name serves twice, as the menu label and as the argument of InvokeCommand, so changing one
// here changes both.
const char* const kDevStudioCommandNames[] = {"NBConnect",      "NBDisconnect", "NBDefectList",
                                              "NBAddDefect",    "NBTaskList",   "NBAddTask",
                                              "NBAddInOptions", "NBAbout"};

// Matches the whole name with regard to case, so "VB" is refused. On false, personality keeps the
// value it had.
bool ParsePersonality(const std::string& name, NBHostPersonality& personality) {
    if (name == "devstudio") {
        personality = NBHostPersonality::kDevStudio;
    } else if (name == "dotnet") {
        personality = NBHostPersonality::kDotNet;
    } else if (name == "vb") {
        personality = NBHostPersonality::kVB;
    } else {
        return false;
    }
    return true;
}

// Each action has the host as its context object, so its connection ends with the host that the
// lambda refers to.
void AddMenus(CNBAddInHost& host) {
    QMenu* addIn = host.menuBar()->addMenu(QStringLiteral("&Add-in"));
    const bool devStudio = host.GetPersonality() == NBHostPersonality::kDevStudio;
    // The same argument carries a different label in each environment: 1 is the first connection
    // or the one at start-up, 0 below a repeated one or the add-in manager's.
    addIn->addAction(devStudio ? QStringLiteral("&Connect (first time)")
                               : QStringLiteral("&Connect at start-up"),
                     &host, [&host]() { host.ConnectAddIn(1); });
    addIn->addAction(devStudio ? QStringLiteral("Connect &again")
                               : QStringLiteral("Connect from the add-in &manager"),
                     &host, [&host]() { host.ConnectAddIn(0); });
    addIn->addAction(QStringLiteral("&Disconnect"), &host, [&host]() { host.DisconnectAddIn(1); });
    addIn->addSeparator();
    addIn->addAction(QStringLiteral("E&xit"), &host, &QWidget::close);

    QMenu* workspace = host.menuBar()->addMenu(devStudio ? QStringLiteral("&Workspace")
                                                         : QStringLiteral("&Solution"));
    // devStudio is captured by value because the lambda runs long after this function's locals are
    // gone.
    workspace->addAction(QStringLiteral("&Open..."), &host, [&host, devStudio]() {
        const QString path = QFileDialog::getOpenFileName(
            &host, QStringLiteral("Open"), QDir::currentPath(),
            devStudio ? QStringLiteral("Workspaces (*.dsw);;All Files (*)")
                      : QStringLiteral("Solutions (*.sln);;All Files (*)"));
        // A cancelled dialog returns an empty path, and then no event is fired.
        if (!path.isEmpty()) {
            host.FireWorkspaceOpened(path.toStdString());
        }
    });
    workspace->addAction(QStringLiteral("Set &Current Folder..."), &host, [&host]() {
        const QString folder =
            QFileDialog::getExistingDirectory(&host, QStringLiteral("Folder"), QDir::currentPath());
        if (!folder.isEmpty()) {
            host.SetCurrentFolder(folder.toStdString());
        }
    });
    if (devStudio) {
        QMenu* commands = host.menuBar()->addMenu(QStringLiteral("&Tools"));
        for (const char* name : kDevStudioCommandNames) {
            // The lambda takes its own copy of the name, one for each action.
            const std::string command = name;
            commands->addAction(QString::fromLatin1(name), &host,
                                [&host, command]() { host.InvokeCommand(command); });
        }
    }
}

}  // namespace nb_addin_host_main

int main(int argc, char** argv) {
    using namespace nb_addin_host_main;
    // Comes before the argument loop because Qt takes its own options out of argc and argv, and
    // before setlocale because on Unix it sets the locale from the environment.
    QApplication application(argc, argv);
    // Numbers on the wire and in files never take the desktop's decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    NBHostPersonality personality = NBHostPersonality::kDevStudio;
    std::string library = kDefaultLibrary;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Parsing is part of the condition, so an unknown name falls through to the usage text and
        // exit code 2, as does an option without a value. With "--host vb" at 1 and 2, the value
        // is read at 2, i moves to 2 and the loop goes on at 3.
        if (arg == "--host" && i + 1 < argc && ParsePersonality(argv[i + 1], personality)) {
            ++i;
        } else if (arg == "--library" && i + 1 < argc) {
            library = argv[++i];
        } else if (arg == "--folder" && i + 1 < argc) {
            // Takes effect at once, while the library path is only stored until the loop ends;
            // registration therefore runs in this folder whichever option came first. The file
            // dialogs start here too.
            QDir::setCurrent(QString::fromLocal8Bit(argv[++i]));
        } else {
            std::fprintf(stderr,
                         "usage: nimbra-addin-host [--host devstudio|dotnet|vb] "
                         "[--library PATH] [--folder DIR]\n");
            return 2;
        }
    }
    // Declared outside the block below so that it outlives the host, which is built with its
    // creator.
    auto loader = std::make_unique<CNBAddInHostLoader>();
    // An empty path skips registration, and the host still tries to connect.
    if (!library.empty() && NBFailed(loader->Register(library))) {
        std::fprintf(stderr, "The add-in library %s could not be registered: %s\n", library.c_str(),
                     loader->GetErrorText().c_str());
        return 1;
    }
    int result = 0;
    {
        CNBAddInHost host(personality, loader->Creator());
        // The host owns the list as its child and central widget, so nothing here deletes it.
        QListWidget* calls = new QListWidget(&host);
        host.setCentralWidget(calls);
        // Set before ConnectAddIn, so that the calls made while the add-in connects are listed as
        // well.
        host.m_onRecord = [calls](const std::string& call) {
            calls->addItem(QString::fromStdString(call));
            calls->scrollToBottom();
        };
        AddMenus(host);
        host.show();
        // A failed load does not end the program: the window stays open and the Add-in menu can
        // try again.
        if (!host.ConnectAddIn(1)) {
            QMessageBox::warning(&host, QStringLiteral("Add-in host"),
                                 QString::fromStdString("The add-in could not be loaded: " +
                                                        loader->GetErrorText()));
        }
        // Returns once the last window closes, which is how Exit ends the program. The result is
        // kept outside the block because the host is destroyed before main returns it.
        result = application.exec();
    }
    // The host's objects are gone: the library may now be unloaded.
    loader.reset();
    return result;
}
