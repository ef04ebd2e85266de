#pragma once
// Test support for the viewers' tests: a shown main window with an MDI
// client installed as the frame host, the message-box and desktop
// recorders, and a private folder; windows left open go with the test.

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>

#include <string>
#include <utility>

#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "tests/support/temp_folder.h"

class CNBViewerTestFrame : public ::testing::Test, public CNBTestFrame {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        ShowFrame(1100, 850);
    }
    void TearDown() override {
        CloseWindows();
        PutBackHost();
        NBClearTemplates();
    }
    // Whether the next window placed opens maximized, as after a maximized one.
    bool TakeLastMaximized() override { return std::exchange(m_bNextMaximized, false); }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = m_folder.Path(name);
        WriteWholeFile(path, bytes);
        return path;
    }
    template <class T>
    T* OnlyWindow() {
        const QList<QMdiSubWindow*> windows = m_pArea->subWindowList();
        return windows.size() == 1 ? dynamic_cast<T*>(windows.front()) : nullptr;
    }

    NBTempFolder m_folder;
    CNBMessageBoxRecorder m_boxes;
    CNBDesktopServicesRecorder m_desktop;
    bool m_bNextMaximized = false;
};
