#pragma once
// Test support: the headless client with the client's own window manager,
// so that list windows are real and change notices reach them.
//
//     CNBWindowManagerClient client(prefsFolder.Root());
//     ASSERT_TRUE(client.ConnectAndLogOn(port, "Administrator", password)) << client.Failure();

#include "client/shell/manager/nb_window_manager.h"
#include "tests/support/headless_client.h"

class CNBWindowManagerClient : public CNBHeadlessClient {
public:
    using CNBHeadlessClient::CNBHeadlessClient;
    CWindowManager* CreateWindowManager(CHVDoc& document) override {
        return new CNBWindowManager(&document);
    }
};
