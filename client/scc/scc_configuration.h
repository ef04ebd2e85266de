#pragma once
// CSCCIConfiguration: what the source-control controllers work from. It
// gathers three parts and writes each back where it came from:
//   local part    provider kind, name, library path and project name, in
//                 the user hive under the client's key;
//   user part     the person's source-control login, four texts of the
//                 document's user settings;
//   project part  check-in template, file-retrieval mode and fix event (the
//                 project's options) and the project paths (the document's
//                 list), fetched with 60 and saved with 59.
// The document's list and user settings are not the record's; it finds them
// through the document each time, so a fetch that replaces them leaves
// nothing dangling.

#include <cstdint>

#include "common/nb_string.h"

class CDBDoc;
class CNBReqBuffer;
class CNBStringList;
class CUserDisplaySettings;
class SCCIProjectPathRecordList;

inline constexpr int32_t kSCCProviderNone = -1;
inline constexpr int32_t kSCCProviderSourceSafe = 0;
inline constexpr int32_t kSCCProviderSourceOffSite = 1;
inline constexpr int32_t kSCCProviderPerforce = 2;
inline constexpr int32_t kSCCProviderPVCS = 3;
inline constexpr int32_t kSCCProviderRCS = 4;
inline constexpr int32_t kSCCProviderCVS = 5;
inline constexpr int32_t kSCCProviderStarTeam = 6;
inline constexpr int32_t kSCCProviderBrasswick = 7;
inline constexpr int32_t kSCCProviderClearCase = 8;
inline constexpr int32_t kSCCProviderKindCount = 9;

// User hive: the three local values and the dialogs' Shift-key values.
inline constexpr char kSCCClientKeyPath[] = "Software\\Halvorn Software\\Nimbra Pro\\Nimbra Client";
inline constexpr char kSCCProviderNameValue[] = "SCCProviderName";
inline constexpr char kSCCProviderDLLPathValue[] = "SCCProviderDLLPath";
inline constexpr char kSCCProviderProjectNameValue[] = "SCCProviderProjectName";
// Machine hive: display name -> the provider's own key, which holds the
// library's path.
inline constexpr char kSCCInstalledProvidersKeyPath[] =
    "Software\\SourceCodeControlProvider\\InstalledSCCProviders";
inline constexpr char kSCCServerPathValue[] = "SCCServerPath";

class CSCCIConfiguration {
public:
    CSCCIConfiguration() = default;
    // Through the serialised form: the copy shares the source's document
    // objects and has every part marked changed.
    CSCCIConfiguration(const CSCCIConfiguration& other);
    CSCCIConfiguration& operator=(const CSCCIConfiguration&) = delete;
    ~CSCCIConfiguration() = default;

    // Case ignored; -1 for a name that is none of the nine.
    static int32_t ProviderKindFromName(const char* name);
    // Empty for -1 and unknown kinds.
    static CNBString ProviderNameFromKind(int32_t kind);
    // The installed providers of the machine hive that are known kinds, in
    // the hive's order, then always "CVS".
    static bool GetInstalledProviders(CNBStringList* list);
    // The provider's own key named by the installed-provider list; empty
    // when there is none.
    static CNBString FindProviderRegistryKey(const char* name);

    // ---- local part
    bool ReadLocalSettings(bool force);
    // False, writing nothing, when the local part is not marked changed.
    bool WriteLocalSettings();
    // False when the kind cannot be selected (no installed provider or no
    // library path); the record then keeps its provider.
    bool SetProviderKind(int32_t kind, bool force);
    bool SetProviderByName(const char* name, bool force);
    void SetProjectName(const char* name);
    int32_t GetProviderKind() const { return m_nProviderKind; }
    const CNBString& GetProviderName() const { return m_strProviderName; }
    const CNBString& GetProviderDLLPath() const { return m_strProviderDLLPath; }
    const CNBString& GetProviderProjectName() const { return m_strProviderProjectName; }

    // ---- binding to the document
    void SetDocument(CDBDoc* document) { m_pDocument = document; }
    CDBDoc* GetDocument() const { return m_pDocument; }
    // Takes the document's user settings; true when the record has some.
    bool AttachUserSettings();
    // The project part from the document's options (marking nothing), then
    // its project paths; true when the record has a list.
    bool LoadProjectSettings();
    // ReadLocalSettings(force), AttachUserSettings, LoadProjectSettings.
    bool Reload(bool force);
    // Without a document: lists and settings of the caller's, for a record
    // that is not bound to a project.
    void SetProjectPaths(SCCIProjectPathRecordList* paths) {
        m_pProjectPaths = paths;
        m_bPathsFromDocument = false;
    }
    void SetUserSettings(CUserDisplaySettings* settings) {
        m_pUserSettings = settings;
        m_bUserSettingsFromDocument = false;
    }
    SCCIProjectPathRecordList* GetProjectPaths() const;
    CUserDisplaySettings* GetUserSettings() const;

    // The local part to the user hive; with a document, the marked project
    // parts and the user settings through 59, or, without the project part
    // (the project's lock is not held), the user settings alone through 58.
    // True only when both went.
    bool Save(bool withProjectPart = true);

    void WriteToBuffer(CNBReqBuffer& buffer) const;
    // Through the setters: restores the document's user texts and paths too.
    void ReadFromBuffer(CNBReqBuffer& buffer);

    // ---- user part (empty without user settings)
    CNBString GetUserName() const;
    CNBString GetPassword() const;
    CNBString GetUserProjectName() const;
    CNBString GetDatabasePath() const;
    void SetUserName(const char* text);
    void SetPassword(const char* text);
    void SetUserProjectName(const char* text);
    void SetDatabasePath(const char* text);

    // ---- project part
    const CNBString& GetCheckinTemplate() const { return m_strCheckinTemplate; }
    void SetCheckinTemplate(const char* text);
    void ClearCheckinTemplate() { m_strCheckinTemplate.Empty(); }
    int32_t GetFileRetrievalMode() const { return m_nFileRetrievalMode; }
    void SetFileRetrievalMode(int32_t mode);
    bool IsFixEventEnabled() const { return m_bFixEventEnabled; }
    void SetFixEventEnabled(bool enabled);
    int32_t GetFixEventID() const { return m_nFixEventID; }
    void SetFixEventID(int32_t id);
    void ClearProjectPaths();
    // Case matters; a path already held is not added again.
    void AddProjectPath(const char* path);

    // ---- change marks
    bool IsLocalPartChanged() const { return m_bLocalChanged; }
    bool IsUserPartChanged() const { return m_bUserChanged; }
    bool AreProjectPathsChanged() const { return m_bPathsChanged; }
    bool IsTemplatePartChanged() const { return m_bTemplateChanged; }
    bool IsFixPartChanged() const { return m_bFixChanged; }
    void SetChangeMarks(bool changed);

    // The provider project name; for PVCS the part after the first "/" up to
    // the first "?".
    CNBString GetProjectName() const;
    // What messages name as the configured location.
    CNBString GetLocationText() const;

private:
    // 58 under the user record's lock; false when another session holds it.
    bool SaveLoginWithDisplaySettings();

    int32_t m_nProviderKind = kSCCProviderNone;
    CNBString m_strProviderName;
    CNBString m_strProviderDLLPath;
    CNBString m_strProviderProjectName;
    bool m_bLocalChanged = true;
    bool m_bUserChanged = true;
    bool m_bPathsChanged = true;
    bool m_bTemplateChanged = true;
    bool m_bFixChanged = true;
    CDBDoc* m_pDocument = nullptr;
    SCCIProjectPathRecordList* m_pProjectPaths = nullptr;
    CUserDisplaySettings* m_pUserSettings = nullptr;
    // Taken from the document: found through it at each use.
    bool m_bPathsFromDocument = false;
    bool m_bUserSettingsFromDocument = false;
    CNBString m_strCheckinTemplate;
    bool m_bFixEventEnabled = true;
    int32_t m_nFixEventID = -1;
    int32_t m_nFileRetrievalMode = 0;
};

// Whether the provider answered the last time it was asked; the sheet's OK
// with changes sets it, the source-files tab clears it.
void NBSetSCCProviderReachable(bool reachable);
bool NBIsSCCProviderReachable();
