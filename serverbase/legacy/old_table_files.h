#pragma once
// Old databases were written on systems whose file names ignore case, so a
// table's files may be "defects.nbt" or "Defects.Fpt". The engine opens
// TABLE.NBT, TABLE.NBI and TABLE.FPT exactly; COldTableDirectory gives the
// directory to open instead: the old directory itself when every table file
// already has the upper-case name, else a private folder of links under
// those names to the old files, removed again with the object. Nothing is
// ever written into the old directory.
//
//     COldTableDirectory tables;
//     if (!tables.Open("/srv/old/")) { ... }           // missing or unreadable
//     connection.Initialize(tables.GetPath(), true);   // read-only
//     CNBString path;
//     FindFileIgnoringCase("/srv/old/", "OWNERLCK.NBT", path);

#include "common/nb_string.h"

// The path of the regular file in the directory whose name matches ignoring
// case (the exact name first); false when there is none.
bool FindFileIgnoringCase(const char* directory, const char* fileName, CNBString& path);

class COldTableDirectory {
public:
    COldTableDirectory() = default;
    ~COldTableDirectory();
    COldTableDirectory(const COldTableDirectory&) = delete;
    COldTableDirectory& operator=(const COldTableDirectory&) = delete;

    // False when the directory cannot be read or the link folder made.
    bool Open(const char* directory);
    void Close();
    // Ends in "/"; empty before Open.
    const CNBString& GetPath() const { return m_strPath; }
    bool IsLinkFolder() const { return !m_strLinkFolder.IsEmpty(); }

private:
    CNBString m_strPath;
    CNBString m_strLinkFolder;
};
