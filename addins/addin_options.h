#pragma once
// The add-ins' logon options, per user: one default login, the associations
// that tie a workspace (".dsw") or solution (".sln") to a server, project and
// user, and what to do when the host opens one. They live in the user hive
// under kAddInOptionsKey, shared by every host and instance:
//
//     "WSOpenedOption", "NoWSOption"      REG_DWORD
//     DefaultLogin\                       the five login values
//     OverrideList\1\, 2\, ...            "SaveFullPath" (1 byte), "WSLocation",
//                                         "WSType" (missing: 1), the login values
//
// The login values are "ServerName", "DatabaseID", "Database", "UserName"
// and "Password", the password sealed by ScrambleText (at least 32
// characters, the add-ins' own strength).
//
//     CAddInOptions options;
//     LoadAddInOptions(options);
//     if (const CWSSpecificLoginInfo* found =
//             options.m_associations.FindWorkspaceLogin("/src/app/app.dsw", kWSTypeDevStudio)) {
//         ...
//     }
//
// Every user reloads before use; nothing is cached between uses. The
// snapshot form (WriteToReqBuffer / ReadFromReqBuffer) is the options
// editor's memory of what it started with; it holds the password in the
// clear and lives in a CAddInSnapshotBuffer, which wipes itself.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/nb_string.h"
#include "common/req_buffer.h"
#include "common/sorted_list.h"

class CNBKeyStore;
struct CNBRegNamedValue;

inline constexpr char kAddInOptionsKey[] = "SOFTWARE\\Halvorn Software\\DevStudio Add-In";
// The application's profile; a section is a subkey of it, "" the key itself.
inline constexpr char kAddInProfileKey[] = "Software\\Halvorn Software\\NBProAddIns";

// Workspace types.
enum : int32_t {
    kWSTypeDevStudio = 1,
    kWSTypeDotNet = 2,
};

// "WSOpenedOption": what opening a workspace or solution does.
enum : int32_t {
    kWSOpenedNothing = 0,
    kWSOpenedDefaultLogin = 1,
    kWSOpenedAssociated = 2,
};

// "NoWSOption": the fallback of kWSOpenedAssociated without an association.
enum : int32_t {
    kNoWSNothing = 0,
    kNoWSDefaultLogin = 1,
    kNoWSDisconnect = 2,
};

// How passwords are sealed in the options.
inline constexpr int32_t kAddInPasswordMinLength = 32;
inline constexpr int32_t kAddInPasswordStrength = 13;

// A message buffer that zeroes what it held when it goes: snapshots carry
// passwords in the clear.
class CAddInSnapshotBuffer : public CNBReqBuffer {
public:
    CAddInSnapshotBuffer() = default;
    ~CAddInSnapshotBuffer() override;
    CAddInSnapshotBuffer(const CAddInSnapshotBuffer&) = delete;
    CAddInSnapshotBuffer& operator=(const CAddInSnapshotBuffer&) = delete;
    // Wipes, then starts an empty message to write into.
    void Restart();
};

// A stored logon. The password is plain text in memory, wiped when the
// object goes.
class CLoginInfo {
public:
    CLoginInfo() = default;
    virtual ~CLoginInfo();
    CLoginInfo(const CLoginInfo&) = delete;
    CLoginInfo& operator=(const CLoginInfo&) = delete;

    virtual bool ReadFromReqBuffer(CNBReqBuffer& buffer);
    virtual bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // The five login values of the key (DefaultLogin or an association's
    // subkey). A value that cannot be read leaves its field and makes the
    // answer false; a missing key is false with nothing changed.
    virtual bool Load(CNBKeyStore& store, const std::string& keyPath);
    virtual bool Save(CNBKeyStore& store, const std::string& keyPath) const;

    // The same server, project, user and password.
    void CopyFrom(const CLoginInfo& other);

    CNBString m_strServerName;
    CNBString m_strUserName;
    CNBString m_strPassword;
    CNBString m_strProjectName;
    // "DatabaseID"; 0 or -1 means none.
    int32_t m_nProjectId = 0;

protected:
    // The login's fields from values read from one key.
    bool LoadLoginValues(const std::vector<CNBRegNamedValue>& values);
    // Appends the five login values; false when the password cannot be sealed.
    bool AppendLoginValues(std::vector<CNBRegNamedValue>& values) const;

private:
    // The password's stored form as last read or written: stored again
    // while it still opens to the password, so an unchanged login writes
    // nothing.
    mutable CNBString m_strSealedPassword;
};

// One workspace or solution tied to a login.
class CWSSpecificLoginInfo : public CLoginInfo {
public:
    explicit CWSSpecificLoginInfo(int32_t workspaceType = 0) : m_nWorkspaceType(workspaceType) {}

    bool ReadFromReqBuffer(CNBReqBuffer& buffer) override;
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const override;
    // Works on the subkey of the "OverrideList" key named by the number.
    bool Load(CNBKeyStore& store, const std::string& overrideListPath) override;
    bool Save(CNBKeyStore& store, const std::string& overrideListPath) const override;

    // The text after the location's last "/" or "\", the whole location
    // without one.
    CNBString GetFileName() const { return FileNameOf(m_strLocation); }
    static CNBString FileNameOf(const CNBString& path);
    bool SavesFullPath() const { return m_bSaveFullPath != 0; }
    bool IsDeleted() const { return m_bDeleted != 0; }
    // The subkey's path under the "OverrideList" key.
    std::string SubkeyPath(const std::string& overrideListPath) const;

    // 1: this one file by its full path; 0: every file of its file name.
    uint8_t m_bSaveFullPath = 0;
    CNBString m_strLocation;
    // A stored association the editor removed: its subkey goes at the next
    // save. Never stored.
    uint8_t m_bDeleted = 0;
    // The subkey's name; 0 until first stored.
    uint32_t m_nNumber = 0;
    int32_t m_nWorkspaceType = 0;
};

// The associations, owned, ordered by number (1-based positions).
class CWSLoginInfoList : public USortedList {
public:
    CWSLoginInfoList() = default;
    ~CWSLoginInfoList() override;
    CWSLoginInfoList(const CWSLoginInfoList&) = delete;
    CWSLoginInfoList& operator=(const CWSLoginInfoList&) = delete;

    // By number, unsigned; a missing entry first.
    int32_t CompareValues(ListValue a, ListValue b) const override;

    CWSSpecificLoginInfo* GetAt(ArrayIndexT index) const {
        return PtrAt<CWSSpecificLoginInfo>(index);
    }
    // Appends at the end; null or a failed append is not kept (deleted).
    bool Append(std::unique_ptr<CWSSpecificLoginInfo> entry);
    // Takes the entry out and deletes it; false when it is not listed.
    bool Delete(CWSSpecificLoginInfo* entry);
    void DeleteAll();

    // Takes the "OverrideList" key: every subkey named by a decimal number
    // becomes an entry; a subkey of another name is skipped and left alone.
    bool Load(CNBKeyStore& store, const std::string& overrideListPath);
    // Removes the marked entries' subkeys, numbers the new entries after the
    // largest number and writes every entry.
    bool Save(CNBKeyStore& store, const std::string& overrideListPath);
    bool DeleteMarked(CNBKeyStore& store, const std::string& overrideListPath);
    // False when a new entry could not get a number (the largest is taken).
    bool NumberNewEntries();

    // The association for an opened workspace or solution: the first
    // full-path entry whose location is the path, else the last path-
    // invariant entry of the path's file name (both without regard to case);
    // deleted entries and those of another type never. Null for an empty
    // path or one without a separator.
    const CWSSpecificLoginInfo* FindWorkspaceLogin(const char* path, int32_t workspaceType) const;
    // Another live entry of the same type and path mode names the same file.
    bool IsDuplicate(const CWSSpecificLoginInfo& entry) const;

    bool ReadFromReqBuffer(CNBReqBuffer& buffer);
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
};

class CAddInOptions {
public:
    CAddInOptions() = default;
    CAddInOptions(const CAddInOptions&) = delete;
    CAddInOptions& operator=(const CAddInOptions&) = delete;

    bool ReadFromReqBuffer(CNBReqBuffer& buffer);
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;

    CLoginInfo m_defaultLogin;
    CWSLoginInfoList m_associations;
    int32_t m_nWSOpenedOption = kWSOpenedNothing;
    int32_t m_nNoWSOption = kNoWSNothing;
};

// True when every value and subkey was read; without the options key the
// object is left as it was.
bool LoadAddInOptions(CAddInOptions& options);
bool LoadAddInOptions(CAddInOptions& options, CNBKeyStore& store);
// True when everything was written.
bool SaveAddInOptions(CAddInOptions& options);
bool SaveAddInOptions(CAddInOptions& options, CNBKeyStore& store);

// The profile's path of a section ("" the profile key itself).
std::string NBAddInProfilePath(const char* section);
// A REG_DWORD of the profile read as int32; the default when absent.
int32_t NBGetAddInProfileInt(const char* section, const char* name, int32_t defaultValue);
bool NBWriteAddInProfileInt(const char* section, const char* name, int32_t value);
