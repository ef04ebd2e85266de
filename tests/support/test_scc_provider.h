#pragma once
// The scripted test provider from the test's side: loads the library (the
// controller under test loading the same path shares its state), scripts
// what its entry points answer and reads back what they were called with,
// and registers it in a machine hive as a provider kind's library.
//
//     CNBTestSccProvider provider;                  // libnbtestscc.so
//     provider.SetAnswer("SccOpenProject", -21);
//     ... the controller opens the project ...
//     EXPECT_EQ(provider.CallCount("SccOpenProject"), 1);
//
// The test program defines NB_TEST_SCC_PROVIDER (and the _NOINIT and
// _NOHISTORY variants) as the libraries' paths.

#include <dlfcn.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/registry/key_store.h"

class CNBTestSccProvider {
public:
    explicit CNBTestSccProvider(const std::string& path) : m_path(path) {
        m_pHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_pHandle == nullptr) {
            throw std::runtime_error(std::string("test provider: ") + dlerror());
        }
        Reset();
    }
    ~CNBTestSccProvider() {
        if (m_pHandle != nullptr) {
            dlclose(m_pHandle);
        }
    }
    CNBTestSccProvider(const CNBTestSccProvider&) = delete;
    CNBTestSccProvider& operator=(const CNBTestSccProvider&) = delete;

    const std::string& GetPath() const { return m_path; }

    void Reset() { Fn<void (*)()>("NBTestScc_Reset")(); }
    void SetAnswer(const char* entry, int32_t code) {
        Fn<void (*)(const char*, int32_t)>("NBTestScc_SetAnswer")(entry, code);
    }
    // Passed to the text-output callback while the entry point runs.
    void SetTextOut(const char* entry, const char* text) {
        Fn<void (*)(const char*, const char*)>("NBTestScc_SetTextOut")(entry, text);
    }
    // Written to each absolute file the entry point is given.
    void SetFileContent(const char* entry, const char* content) {
        Fn<void (*)(const char*, const char*)>("NBTestScc_SetFileContent")(entry, content);
    }
    void SetCapabilities(int32_t capabilities) {
        Fn<void (*)(int32_t)>("NBTestScc_SetCapabilities")(capabilities);
    }
    void SetCommentLengths(int32_t checkout, int32_t comment) {
        Fn<void (*)(int32_t, int32_t)>("NBTestScc_SetCommentLengths")(checkout, comment);
    }
    // fill > 0: that many bytes without a NUL in place of the name.
    void SetProviderName(const char* name, int32_t fill = 0) {
        Fn<void (*)(const char*, int32_t)>("NBTestScc_SetProviderName")(name, fill);
    }
    void SetStatus(const char* file, int32_t status) {
        Fn<void (*)(const char*, int32_t)>("NBTestScc_SetStatus")(file, status);
    }
    void AddListName(const char* name, int32_t addFlag = 1) {
        Fn<void (*)(const char*, int32_t)>("NBTestScc_AddListName")(name, addFlag);
    }
    void SetBrowseAnswer(const char* user, const char* project, const char* local,
                         const char* aux) {
        Fn<void (*)(const char*, const char*, const char*, const char*)>(
            "NBTestScc_SetBrowseAnswer")(user, project, local, aux);
    }
    int32_t CallCount(const char* entry) {
        return Fn<int32_t (*)(const char*)>("NBTestScc_CallCount")(entry);
    }
    // "key=value ..." of the entry point's last call; empty when it was not called.
    std::string LastCall(const char* entry) {
        return Fn<const char* (*)(const char*)>("NBTestScc_LastCall")(entry);
    }
    // Every call in order, one "Entry: details" line each.
    std::string CallLog() { return Fn<const char* (*)()>("NBTestScc_CallLog")(); }

    // The installed-provider list names the library as the display name's
    // provider, under a provider key of its own.
    static bool Register(const std::string& machineFolder, const std::string& displayName,
                         const std::string& libraryPath) {
        CNBKeyStore store(NBRegHive::kMachine, machineFolder);
        const std::string key = "Software\\NimbraTests\\" + displayName;
        return store.SetText("Software\\SourceCodeControlProvider\\InstalledSCCProviders",
                             displayName, key) &&
               store.SetText(key, "SCCServerPath", libraryPath);
    }

private:
    template <typename F>
    F Fn(const char* name) {
        void* address = dlsym(m_pHandle, name);
        if (address == nullptr) {
            throw std::runtime_error(std::string("test provider lacks ") + name);
        }
        return reinterpret_cast<F>(address);
    }

    std::string m_path;
    void* m_pHandle = nullptr;
};
