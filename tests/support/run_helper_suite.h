#pragma once
// A test suite whose tests share both servers as make run starts them:
// started once before the first test, stopped after the last; a test that
// fails prints the end of the issue server's output.
//
//     class MyTest : public NBRunHelperSuite {};
//     TEST_F(MyTest, ...) { client.Connect("127.0.0.1", Servers().GetIssueServerPort()); }

#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "tests/support/run_helper_servers.h"

class NBRunHelperSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pServers = new NBRunHelperServers();
        s_pServers->Start();
    }
    static void TearDownTestSuite() {
        delete s_pServers;
        s_pServers = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_pServers->IsRunning()) << s_pServers->Output() << s_pServers->Log();
    }
    void TearDown() override {
        if (HasFailure()) {
            const std::string output = s_pServers->ServerOutput();
            std::cerr << "The issue server's output:\n"
                      << output.substr(output.size() > 8000 ? output.size() - 8000 : 0);
        }
    }

    static NBRunHelperServers& Servers() { return *s_pServers; }

    static inline NBRunHelperServers* s_pServers = nullptr;
};
