#pragma once
// Test support: an application base whose preferences live under a folder
// of the test's own, recording the help pages the program asked for.

#include <string>
#include <vector>

#include "client/shell/base/app_base.h"

class CNBHelpRecordingApp : public CHVWinAppBase {
public:
    explicit CNBHelpRecordingApp(const std::string& root)
        : CHVWinAppBase("Test", CNBKeyStore(NBRegHive::kUser, root), "SOFTWARE\\Test\\Client") {}
    void WinHelp(const char* topic) override { m_helpTopics.emplace_back(topic); }

    std::vector<std::string> m_helpTopics;
};
