#pragma once
// A fresh mode-0700 directory that is removed, with the files in it, when the
// object goes. Files in it are expected to be flat: subfolders stay behind.
//
//     CNBPrivateDirectory directory;
//     if (!directory.Create("", "nimbra-dot")) ...
//     const std::string file = directory.GetPath() + "/graph.dot";

#include <string>

class CNBPrivateDirectory {
public:
    CNBPrivateDirectory() = default;
    ~CNBPrivateDirectory() { Remove(); }
    CNBPrivateDirectory(const CNBPrivateDirectory&) = delete;
    CNBPrivateDirectory& operator=(const CNBPrivateDirectory&) = delete;

    // Makes base/prefix-XXXXXX, an empty base meaning the system's temporary
    // folder; false when it could not be made.
    [[nodiscard]] bool Create(const std::string& base, const std::string& prefix);
    // Empty until Create succeeded.
    const std::string& GetPath() const { return m_strPath; }
    void Remove();

private:
    std::string m_strPath;
};
