#pragma once
// Test support: an application base whose preferences live under a folder
// of the test's own, recording the help pages the program asked for and
// offering the MDI area a test gives it.

#include <string>
#include <vector>

#include "client/shell/base/app_base.h"

class CNBTestAppBase : public CHVWinAppBase {
public:
    explicit CNBTestAppBase(const std::string& root)
        : CHVWinAppBase("Test", CNBKeyStore(NBRegHive::kUser, root), "SOFTWARE\\Test\\Client") {}
    void WinHelp(const char* topic) override { m_helpTopics.emplace_back(topic); }
    QWidget* GetMDIClientArea() const override { return m_pMDIArea; }

    std::vector<std::string> m_helpTopics;
    QWidget* m_pMDIArea = nullptr;
};
