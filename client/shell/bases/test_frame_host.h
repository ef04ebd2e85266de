#pragma once
// Test support: frame hosts that stand in for the main frame in tests,
// shots and benchmarks. Record windows open in the MDI client the host is
// given; the "&Edit" menu's changes go nowhere and no window opens
// maximised.
//
//     class MyTest : public ::testing::Test, public CNBTestFrame {
//         void SetUp() override { ShowFrame(1000, 800); }
//         void TearDown() override { CloseWindows(); PutBackHost(); }
//     };

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <cstdint>
#include <vector>

#include "client/shell/bases/frame_host.h"
#include "client/widgets/widget_test_input.h"

class CNBTestFrameHost : public CNBFrameHost {
public:
    QMdiArea* GetMdiArea() override { return m_pArea; }
    void RemoveEditMenuCommand(int32_t, bool) override {}
    void InsertEditMenuCommands(const std::vector<int32_t>&) override {}
    bool TakeLastMaximized() override { return false; }

    QPointer<QMdiArea> m_pArea;
};

// A main window of its own with an MDI client.
class CNBTestFrame : public CNBTestFrameHost {
public:
    // Shows the main window at the size and installs this as the frame host.
    void ShowFrame(int width, int height) {
        m_pArea = new QMdiArea;
        m_main.setCentralWidget(m_pArea);
        m_main.resize(width, height);
        nb_widget_input::ShowNow(&m_main);
        m_pPrevious = NBSetFrameHost(this);
    }
    // Deletes the windows left open in the MDI client.
    void CloseWindows() {
        for (QMdiSubWindow* window : m_pArea->subWindowList()) {
            delete window;
        }
    }
    // Installs the frame host that was installed before ShowFrame.
    void PutBackHost() { NBSetFrameHost(m_pPrevious); }

    QMainWindow m_main;
    CNBFrameHost* m_pPrevious = nullptr;
};
