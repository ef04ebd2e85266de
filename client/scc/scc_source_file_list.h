#pragma once
// CSCCSourceFileList: the provider files one source-control operation
// lists, each split into folder and name, in the order they arrived. The
// back ends' listings fill it; the project browsers ask it for the folders
// and for the files of a folder.
//
//     CSCCSourceFileList files;
//     files.AddFile("src/app/main.c", "");       // folder "src/app", name "main.c"
//     CNBStringList folders;
//     files.GetFolders(folders);                  // "src/app"

#include <cstdint>
#include <string_view>

#include "common/l_array.h"
#include "common/nb_string.h"

class CNBStringList;

class CSCCSourceFile {
public:
    // The separator is "/" when the path's first "/" stands right of its
    // first "\" (or it has no "\"), else "\"; the folder uses it throughout.
    CSCCSourceFile(std::string_view path, const char* key);

    CNBString m_name;
    CNBString m_folder;
    // The Brasswick listing's request name; empty for the other back ends.
    CNBString m_key;
    char m_separator = '\\';
};

// Owns its entries; 1-based positions through LList.
class CSCCSourceFileList : public LList {
public:
    CSCCSourceFileList() = default;
    ~CSCCSourceFileList() override;

    // False, nothing added, for a null or empty path or a locked list.
    bool AddFile(const char* path, const char* key = nullptr);
    bool AddFile(std::string_view path, const char* key = nullptr);
    void DeleteAll();
    // The other list's entries, in order, to the end of this one; the other
    // ends empty.
    void MoveAllFrom(CSCCSourceFileList& other);
    // Each distinct folder once (case matters), in the order of first
    // appearance; the out list is emptied first.
    void GetFolders(CNBStringList& folders) const;
    // The names in the folder (a trailing separator on either side does not
    // count), only those with the key when one is given. An empty folder
    // leaves the out list as it was.
    void GetFileNamesInFolder(const char* folder, CNBStringList& names,
                              const char* key = nullptr) const;
    CSCCSourceFile* GetAt(ArrayIndexT index) const { return PtrAt<CSCCSourceFile>(index); }
};
