#pragma once
// Test support for the find, go-to and renumber dialogs and the bulk sheet:
// the test project's document without a server, whose window manager
// signs as the test says (or refuses, or runs out of attempts), and the
// application that records a forced logoff.
//
//     NBBulkDialogsTest: m_signing.bSign = false; ... m_app.m_events

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QCoreApplication>

#include "client/issues/defect_fields_test_fixture.h"
#include "client/shell/base/app_base.h"
#include "client/shell/manager/window_manager.h"
#include "client/widgets/message_box_recorder.h"
#include "model/items/electronic_signature.h"
#include "tests/support/headless_client.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_bulk_dialogs_test {

// What the signature request answers, and what it was asked with.
struct NBSigningScript {
    bool bSign = true;
    bool bRunOut = false;
    std::vector<int32_t> asked;
};

class NBSigningWindows : public CNBRecordingWindowManager {
public:
    NBSigningWindows(CHVDoc* document, NBSigningScript& script)
        : CNBRecordingWindowManager(document), m_script(script) {}
    bool RequestElectronicSignature(CElectronicSignature& signature) override {
        m_script.asked.push_back(signature.GetReservedB());
        if (m_script.bRunOut) {
            NBSetLogoffForced(true);
        }
        return m_script.bSign;
    }

private:
    NBSigningScript& m_script;
};

class NBSigningClient : public CNBHeadlessClient {
public:
    NBSigningClient(const std::string& prefs, NBSigningScript& script)
        : CNBHeadlessClient(prefs), m_script(script) {}
    CWindowManager* CreateWindowManager(CHVDoc& document) override {
        return new NBSigningWindows(&document, m_script);
    }

private:
    NBSigningScript& m_script;
};

class NBBulkDialogsTest : public ::testing::Test {
protected:
    void TearDown() override {
        NBSetLogoffForced(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    bool LoggedOff() const {
        for (const std::string& event : m_app.m_events) {
            if (event == "force logoff") {
                return true;
            }
        }
        return false;
    }

    NBTempFolder m_prefs;
    NBSigningScript m_signing;
    NBSigningClient m_app{m_prefs.Root(), m_signing};
    CNBMessageBoxRecorder m_boxes;
    CNBScriptedModalRunner m_runner;
};

}  // namespace nb_bulk_dialogs_test
