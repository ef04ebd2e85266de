#pragma once
// Test support for the PVCS and Perforce wrappers: a private home (the
// runner's output folder), machine and user hives of its own and the fake
// tool installed under the tool's name in a folder the machine hive names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/widgets/message_box_recorder.h"
#include "platform/registry/key_store.h"
#include "tests/support/fake_scc_tool.h"
#include "tests/support/temp_folder.h"

namespace nb_tool_wrapper_test {

class ToolWrapperFixture : public ::testing::Test {
protected:
    ToolWrapperFixture()
        : m_home("NIMBRA_HOME", m_root.Path("home")),
          m_machine(kNBRegistryMachineEnv, m_root.Path("machine")),
          m_user(kNBRegistryUserEnv, m_root.Path("user")) {}

    // Installs the fake tool as `name` in its own folder and registers that
    // folder through `registerFolder` (one of CNBFakeSccTool's Register...).
    template <class Register>
    void InstallTool(const char* name, Register registerFolder) {
        const std::string folder = m_root.Path("tools");
        ASSERT_TRUE(m_tool.Install(folder, name));
        CNBKeyStore machine(NBRegHive::kMachine);
        ASSERT_TRUE(registerFolder(machine, folder));
    }

    void Reply(const std::string& match, const std::string& output,
               const std::string& error = std::string(), int exitCode = 0) {
        CNBFakeSccTool::Reply reply;
        reply.m_strMatch = match;
        reply.m_strOutput = output;
        reply.m_strError = error;
        reply.m_nExitCode = exitCode;
        m_tool.AddReply(reply);
    }

    // Each call's argv without the program.
    std::vector<std::vector<std::string>> Calls() const {
        std::vector<std::vector<std::string>> calls;
        for (const CNBFakeSccTool::Call& call : m_tool.ReadCalls()) {
            calls.emplace_back(call.m_argv.begin() + (call.m_argv.empty() ? 0 : 1),
                               call.m_argv.end());
        }
        return calls;
    }

    NBTempFolder m_root;
    NBScopedEnv m_home;
    NBScopedEnv m_machine;
    NBScopedEnv m_user;
    CNBFakeSccTool m_tool;
    CNBMessageBoxRecorder m_boxes;
};

using Argv = std::vector<std::string>;

}  // namespace nb_tool_wrapper_test
