#pragma once
// Issue window tests without a server: a test folder as the user's
// registry, the client's application making the client's window manager,
// the offscreen frame with the issue windows registered, and the boxes
// recorded. A suite names its own application or frame when it needs more.
//
//     class MyTest : public NBIssueWindowSuite<> {
//         void CloseDocument() override { m_document.reset(); }
//     };

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include <string>

#include "client/issues/defect_view_window.h"
#include "client/shell/base/app_base.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/shell/manager/window_factory.h"
#include "client/widgets/message_box_recorder.h"
#include "common/registry/program_keys.h"
#include "platform/registry/key_store.h"
#include "tests/support/temp_folder.h"

class CNBIssueWindowTestApp : public CHVWinAppBase {
public:
    explicit CNBIssueWindowTestApp(const std::string& folder)
        : CHVWinAppBase("Nimbra", CNBKeyStore(NBRegHive::kUser, folder),
                        GetProgramKeyPath(NBProgram::kClient)) {}
    CWindowManager* CreateWindowManager(CHVDoc& document) override {
        return new CNBWindowManager(&document);
    }
};

template <class TApp = CNBIssueWindowTestApp, class TFrame = CNBTestFrame>
class NBIssueWindowSuite : public ::testing::Test, public TFrame {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_registry.Ok());
        this->ShowFrame(1000, 800);
        NBRegisterIssueWindows();
    }
    void TearDown() override {
        this->CloseWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CloseDocument();
        NBGetWindowFactory().Clear();
        this->PutBackHost();
        NBClearTemplates();
    }
    // Lets the suite's document go once its windows went.
    virtual void CloseDocument() {}

    NBTempFolder m_registry;
    NBScopedEnv m_user{kNBRegistryUserEnv, m_registry.Root()};
    TApp m_app{m_registry.Root()};
    CNBMessageBoxRecorder m_boxes;
};
