/*
 * Holds the client's source control configuration and moves it between memory, the key stores, the
 * open document and a request buffer. Provider name, DLL path and project name live in the user's
 * key store, the login in the user's display settings, and the check-in template, fix event and
 * project paths in the project. Reload gathers these parts, the setters note in change marks which
 * part was touched, and Save uses the marks to choose what to write. Settings and paths come
 * either from the document or from pointers lent by the caller, so code here reaches them through
 * GetUserSettings and GetProjectPaths. Copies are made by writing one object to a buffer and
 * reading it into another.
 */
#include "client/scc/scc_configuration.h"

#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "client/scc/provider/hv_scc_project_name.h"
#include "client/shell/db_doc.h"
#include "common/req_buffer.h"
#include "common/string_list.h"
#include "model/items/record_lock.h"
#include "model/items/scc_file_record.h"
#include "model/items/tracked_item.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"
#include "platform/registry/key_store.h"

namespace {

// Indexed by kind.
const std::array<const char*, kSCCProviderKindCount> kProviderNames = {
    "Microsoft Visual SourceSafe",  "SourceOffSite",         "Perforce SCM",
    "PVCS Source Control",          "ComponentSoftware RCS", "CVS",
    "StarTeam Source Code Control", "Brasswick SCM SCCI",    "ClearCase",
};
// The order names are compared in.
const std::array<int32_t, kSCCProviderKindCount> kLookupOrder = {0, 1, 2, 7, 3, 5, 4, 6, 8};

// One flag for the whole process, false until someone sets it. It is atomic so that threads can
// set and read it without a lock.
std::atomic<bool> g_providerReachable{false};

CNBString FromStd(const std::string& text) {
    return CNBString(text.data(), static_cast<int32_t>(text.size()));
}

// Borrows the characters, so the view is good only while the string lives unchanged. Do not build
// one from a temporary that ends before the view is used.
std::string_view View(const CNBString& text) {
    return std::string_view(text.GetText(), static_cast<size_t>(text.GetLength()));
}

}  // namespace

void NBSetSCCProviderReachable(bool reachable) {
    g_providerReachable = reachable;
}

bool NBIsSCCProviderReachable() {
    return g_providerReachable;
}

// The order matters. The source is written out first, because afterwards both objects use the same
// path list and ReadFromBuffer empties that list before it fills it again. By then the buffer is
// the only place that still holds the paths.
CSCCIConfiguration::CSCCIConfiguration(const CSCCIConfiguration& other) {
    SetChangeMarks(false);
    CNBReqBuffer buffer;
    other.WriteToBuffer(buffer);
    m_pDocument = other.m_pDocument;
    // The same document objects, whether found through the document or lent.
    m_pProjectPaths = other.m_pProjectPaths;
    // Document, pointers and both flags must be in place before the read, which stores the login
    // and the paths through them.
    m_pUserSettings = other.m_pUserSettings;
    m_bPathsFromDocument = other.m_bPathsFromDocument;
    m_bUserSettingsFromDocument = other.m_bUserSettingsFromDocument;
    buffer.RewindToBody();
    // The read goes through the marking setters, so the new object does not keep the clear marks
    // set at the top.
    ReadFromBuffer(buffer);
}

// Gives the kind whose table name matches, so "CVS" gives 5, its index in kProviderNames. A null,
// empty or unknown name gives kSCCProviderNone.
int32_t CSCCIConfiguration::ProviderKindFromName(const char* name) {
    if (name == nullptr || *name == '\0') {
        return kSCCProviderNone;
    }
    for (const int32_t kind : kLookupOrder) {
        if (CompareTextICmp(name, kProviderNames[static_cast<size_t>(kind)]) == 0) {
            return kind;
        }
    }
    return kSCCProviderNone;
}

// An empty text stands for a kind outside the table. SetProviderKind relies on this to refuse such
// a kind.
CNBString CSCCIConfiguration::ProviderNameFromKind(int32_t kind) {
    if (kind < 0 || kind >= kSCCProviderKindCount) {
        return CNBString();
    }
    return CNBString(kProviderNames[static_cast<size_t>(kind)]);
}

// Appends to the list without clearing it. A missing key is no failure, since CVS can still be
// offered; only a null list gives false.
bool CSCCIConfiguration::GetInstalledProviders(CNBStringList* list) {
    if (list == nullptr) {
        return false;
    }
    CNBKeyStore store(NBRegHive::kMachine);
    std::vector<CNBRegNamedValue> values;
    if (store.GetValues(kSCCInstalledProvidersKeyPath, values)) {
        for (const CNBRegNamedValue& value : values) {
            // A value of another type reads as missing.
            if (value.m_value.m_nType == kRegSz &&
                ProviderKindFromName(value.m_strName.c_str()) != kSCCProviderNone) {
                // Adds the name as the key store spells it, not as the table does. Names the table
                // does not know were left out above, as no kind could be set for them.
                list->AddText(value.m_strName.c_str());
            }
        }
    }
    // CVS needs no entry in the key store, and SetProviderKind accepts it without looking for one.
    list->AddText("CVS");
    return true;
}

// The first of two lookup steps: under the installed providers each value's name is a provider and
// its text is the path of that provider's own key. An empty result means that the provider is not
// installed or its entry is unusable.
CNBString CSCCIConfiguration::FindProviderRegistryKey(const char* name) {
    if (name == nullptr || *name == '\0') {
        return CNBString();
    }
    CNBKeyStore store(NBRegHive::kMachine);
    std::vector<CNBRegNamedValue> values;
    if (!store.GetValues(kSCCInstalledProvidersKeyPath, values)) {
        return CNBString();
    }
    for (const CNBRegNamedValue& value : values) {
        if (CompareTextICmp(value.m_strName.c_str(), name) == 0) {
            // A value of another type reads as missing.
            if (value.m_value.m_nType != kRegSz) {
                return CNBString();
            }
            return FromStd(value.m_value.m_strData);
        }
    }
    return CNBString();
}

// Without force a kind that is already set is kept and the store is not read, which protects
// choices not yet saved. Otherwise all four fields are cleared first, so a read that stops halfway
// leaves the later ones empty and not stale.
bool CSCCIConfiguration::ReadLocalSettings(bool force) {
    if (m_nProviderKind != kSCCProviderNone && !force) {
        return true;
    }
    m_nProviderKind = kSCCProviderNone;
    m_strProviderName.Empty();
    m_strProviderDLLPath.Empty();
    m_strProviderProjectName.Empty();
    CNBKeyStore store(NBRegHive::kUser);
    if (!store.KeyExists(kSCCClientKeyPath)) {
        return false;
    }
    std::string text;
    if (!store.GetText(kSCCClientKeyPath, kSCCProviderNameValue, text)) {
        return false;
    }
    m_strProviderName = FromStd(text);
    // An unknown name leaves the kind at kSCCProviderNone but does not stop the read, so a result
    // of true does not prove that the provider is known.
    m_nProviderKind = ProviderKindFromName(m_strProviderName.GetText());
    if (!store.GetText(kSCCClientKeyPath, kSCCProviderDLLPathValue, text)) {
        return false;
    }
    m_strProviderDLLPath = FromStd(text);
    if (!store.GetText(kSCCClientKeyPath, kSCCProviderProjectNameValue, text)) {
        return false;
    }
    m_strProviderProjectName = FromStd(text);
    return true;
}

// Returns false both when nothing was marked and when the store refused. In the second case the
// mark stays set, so a later call tries again.
bool CSCCIConfiguration::WriteLocalSettings() {
    if (!m_bLocalChanged) {
        return false;
    }
    CNBKeyStore store(NBRegHive::kUser);
    // One change of the hive: the three values go together or not at all.
    const std::vector<CNBRegNamedValue> values = {
        {kSCCProviderNameValue, CNBRegValue::Text(View(m_strProviderName))},
        {kSCCProviderDLLPathValue, CNBRegValue::Text(View(m_strProviderDLLPath))},
        {kSCCProviderProjectNameValue, CNBRegValue::Text(View(m_strProviderProjectName))},
    };
    if (!store.SetValues(kSCCClientKeyPath, values)) {
        return false;
    }
    m_bLocalChanged = false;
    return true;
}

// Chooses a provider and marks the local part as changed. The result is true only if the choice
// was stored; a kind outside the table, or one that is not installed, returns false.
bool CSCCIConfiguration::SetProviderKind(int32_t kind, bool force) {
    // Clearing the provider takes force, and the project name is left as it was.
    if (kind == kSCCProviderNone && force) {
        m_bLocalChanged = true;
        m_strProviderName.Empty();
        m_strProviderDLLPath.Empty();
        m_nProviderKind = kSCCProviderNone;
        return true;
    }
    // The same kind again counts as no change. With force the lookup is repeated, which picks up a
    // server path that has changed in the key store.
    if (kind == m_nProviderKind && !force) {
        return false;
    }
    // CVS has no server DLL here, so its path is emptied and both key store lookups are skipped.
    if (kind == kSCCProviderCVS) {
        m_bLocalChanged = true;
        m_strProviderName = "CVS";
        m_strProviderDLLPath.Empty();
        m_nProviderKind = kSCCProviderCVS;
        return true;
    }
    const CNBString name = ProviderNameFromKind(kind);
    if (name.IsEmpty()) {
        return false;
    }
    const CNBString key = FindProviderRegistryKey(name.GetText());
    if (key.IsEmpty()) {
        return false;
    }
    CNBKeyStore store(NBRegHive::kMachine);
    std::string path;
    if (!store.GetText(View(key), kSCCServerPathValue, path)) {
        return false;
    }
    // Nothing is assigned before every lookup has succeeded, so a failed choice leaves the
    // previous provider whole and unmarked.
    m_bLocalChanged = true;
    m_strProviderName = name;
    m_strProviderDLLPath = FromStd(path);
    m_nProviderKind = kind;
    return true;
}

// An unknown name becomes kSCCProviderNone, so together with force it clears the current provider
// and returns true.
bool CSCCIConfiguration::SetProviderByName(const char* name, bool force) {
    return SetProviderKind(ProviderKindFromName(name), force);
}

void CSCCIConfiguration::SetProjectName(const char* name) {
    m_bLocalChanged = true;
    m_strProviderProjectName.Assign(name);
}

// Asks the document afresh at each call and keeps no pointer to its list. The lent list counts
// only while the flag is off or there is no document. The caller gets a borrowed pointer, which
// may be null.
SCCIProjectPathRecordList* CSCCIConfiguration::GetProjectPaths() const {
    if (m_bPathsFromDocument && m_pDocument != nullptr) {
        return m_pDocument->EditSCCProjectPaths();
    }
    return m_pProjectPaths;
}

CUserDisplaySettings* CSCCIConfiguration::GetUserSettings() const {
    if (m_bUserSettingsFromDocument && m_pDocument != nullptr) {
        return m_pDocument->EditUserDisplaySettings();
    }
    return m_pUserSettings;
}

// With a document, its settings take over and the lent pointer is dropped; without one, the lent
// settings stay in use. The result only tells whether there are settings to work with.
bool CSCCIConfiguration::AttachUserSettings() {
    if (m_pDocument != nullptr) {
        m_bUserSettingsFromDocument = true;
        m_pUserSettings = nullptr;
    }
    return GetUserSettings() != nullptr;
}

// Fills the fields directly and not through the setters, so loading marks nothing as changed. The
// result tells whether a path list exists; missing project options leave the fields as they were
// and do not make it false.
bool CSCCIConfiguration::LoadProjectSettings() {
    if (m_pDocument != nullptr) {
        if (const CNBDbOptions* options = m_pDocument->GetProjectOptions()) {
            m_strCheckinTemplate = options->GetText(kOptSccCommentsTemplate);
            // The option is stored the other way round: the flag set means mode 0, not set means
            // mode 1. Save turns it back with the same rule.
            m_nFileRetrievalMode = options->GetFlag(kOptSccGetAllDirs) ? 0 : 1;
            m_bFixEventEnabled = options->GetFlag(kOptIncludeFixEvent);
            m_nFixEventID = options->GetNumber(kOptFixEventId);
        }
        m_bPathsFromDocument = true;
        m_pProjectPaths = nullptr;
    }
    return GetProjectPaths() != nullptr;
}

// All three parts run before their results are combined. Joining the calls themselves with &&
// would skip the later parts after a first failure.
bool CSCCIConfiguration::Reload(bool force) {
    const bool local = ReadLocalSettings(force);
    const bool user = AttachUserSettings();
    const bool project = LoadProjectSettings();
    return local && user && project;
}

// Writes the local part first and goes on with the document whatever came of it; the result is
// true only if both succeeded. Without a document the local part is all there is to save.
bool CSCCIConfiguration::Save(bool withProjectPart) {
    const bool ok = WriteLocalSettings();
    if (m_pDocument == nullptr) {
        return ok;
    }
    if (!withProjectPart) {
        // Without the project's lock only the person's own login is saved:
        // it goes with the person's display settings.
        return SaveLoginWithDisplaySettings() && ok;
    }
    // Stays null when neither template nor fix event was marked, and the document then gets no
    // options at all.
    std::unique_ptr<CNBSccSpecificDbOptions> options;
    if (m_bTemplateChanged || m_bFixChanged) {
        options = std::make_unique<CNBSccSpecificDbOptions>();
        // An unmarked part carries what the project holds now.
        if (const CNBDbOptions* held = m_pDocument->GetProjectOptions()) {
            options->m_strCheckInCommentsTemplate = held->GetText(kOptSccCommentsTemplate);
            options->m_bGetAllDirsAtOnce = held->GetFlag(kOptSccGetAllDirs);
            options->m_bIncludeFixEventOption = held->GetFlag(kOptIncludeFixEvent);
            options->m_nFixEventId = held->GetNumber(kOptFixEventId);
        }
        // Each mark covers two fields. If only the fix event was changed, the template and the
        // directory flag keep the values taken from the project above.
        if (m_bTemplateChanged) {
            options->m_strCheckInCommentsTemplate = m_strCheckinTemplate;
            options->m_bGetAllDirsAtOnce = m_nFileRetrievalMode == 0;
        }
        if (m_bFixChanged) {
            options->m_bIncludeFixEventOption = m_bFixEventEnabled;
            options->m_nFixEventId = m_nFixEventID;
        }
    }
    // Must come after the options are filled: LoadProjectSettings below overwrites the template
    // and fix event fields with the project's values, and edits not yet copied would be lost.
    const SCCIProjectPathRecordList* paths = nullptr;
    if (m_bPathsChanged) {
        if (GetProjectPaths() == nullptr) {
            LoadProjectSettings();
        }
        paths = GetProjectPaths();
    }
    const bool saved = m_pDocument->SaveSCCIConfiguration(paths, options.get(), GetUserSettings());
    return ok && saved;
}

// Needs a document, which Save has checked before the call. Every way out must leave the user
// record unlocked by this client, or others could not edit that user.
bool CSCCIConfiguration::SaveLoginWithDisplaySettings() {
    if (GetUserSettings() == nullptr) {
        return false;
    }
    // The server stores the whole settings only under the user record's
    // lock, which a stored save gives back.
    const int32_t userId = m_pDocument->GetUserID();
    std::unique_ptr<CRecordLock> heldByOther;
    if (m_pDocument->GetDisplaySettings(userId, &heldByOther) == nullptr) {
        // Unlocks even though no settings came back, so this way out cannot leave the record
        // locked.
        m_pDocument->UnlockItem(kItemKindUser, userId);
        return false;
    }
    // Somebody else holds the lock, so there is nothing of ours to release here.
    if (heldByOther != nullptr) {
        return false;
    }
    if (!m_pDocument->SaveDisplaySettings(0)) {
        m_pDocument->UnlockItem(kItemKindUser, userId);
        return false;
    }
    return true;
}

// The fields carry no names or tags, so their order and widths are the format. Any change here
// needs the same change in ReadFromBuffer. The user name and password are part of the snapshot.
void CSCCIConfiguration::WriteToBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(m_nProviderKind);
    buffer.WriteLong(m_nFileRetrievalMode);
    buffer.WriteNBString(m_strProviderName);
    buffer.WriteNBString(m_strProviderProjectName);
    buffer.WriteNBString(m_strProviderDLLPath);
    buffer.WriteNBString(GetDatabasePath());
    buffer.WriteNBString(GetUserName());
    buffer.WriteNBString(GetPassword());
    buffer.WriteNBString(GetUserProjectName());
    buffer.WriteNBString(m_strCheckinTemplate);
    buffer.WriteByte(m_bFixEventEnabled ? 1 : 0);
    buffer.WriteLong(m_nFixEventID);
    SCCIProjectPathRecordList* paths = GetProjectPaths();
    if (paths == nullptr) {
        // A missing list is still written, through the static form, because the reader always
        // reads a list at this place.
        SCCIProjectPathRecordList::WriteToReqBuffer(nullptr, buffer);
        return;
    }
    // The snapshot carries paths without record parts.
    const bool withRecordPart = paths->GetWithRecordPart();
    // The list may belong to the document, so its setting is switched only for this write and put
    // back afterwards.
    paths->SetWithRecordPart(false);
    paths->WriteToReqBuffer(buffer);
    paths->SetWithRecordPart(withRecordPart);
}

// Reads the fields in the order WriteToBuffer wrote them. Lists and settings are attached first,
// because LoadProjectSettings run any later would overwrite template and fix event values just
// read.
void CSCCIConfiguration::ReadFromBuffer(CNBReqBuffer& buffer) {
    if (GetProjectPaths() == nullptr) {
        LoadProjectSettings();
    }
    if (GetUserSettings() == nullptr) {
        AttachUserSettings();
    }
    ClearProjectPaths();
    // Takes the kind as it stands, without the key store lookup of SetProviderKind, so a provider
    // that is not installed on this machine is accepted too.
    m_nProviderKind = buffer.ReadLong();
    SetFileRetrievalMode(buffer.ReadLong());
    buffer.ReadString(m_strProviderName);
    CNBString text;
    buffer.ReadString(text);
    SetProjectName(text.GetText());
    buffer.ReadString(m_strProviderDLLPath);
    buffer.ReadString(text);
    SetDatabasePath(text.GetText());
    buffer.ReadString(text);
    SetUserName(text.GetText());
    buffer.ReadString(text);
    SetPassword(text.GetText());
    buffer.ReadString(text);
    if (CUserDisplaySettings* settings = GetUserSettings()) {
        // Goes straight to the settings; the user mark was already set by the setters for database
        // path, user name and password above.
        settings->SetSccProjectName(text.GetText());
    }
    buffer.ReadString(text);
    SetCheckinTemplate(text.GetText());
    SetFixEventEnabled(buffer.ReadByte() != 0);
    SetFixEventID(buffer.ReadLong());
    if (SCCIProjectPathRecordList* paths = GetProjectPaths()) {
        paths->ReadFromReqBuffer(buffer);
    } else {
        // Without a list of its own the object still reads the paths into a throwaway one, so that
        // the buffer ends up past them.
        SCCIProjectPathRecordList discard;
        discard.ReadFromReqBuffer(buffer);
    }
}

// This getter and the three below read through to the display settings and give an empty text when
// there are none.
CNBString CSCCIConfiguration::GetUserName() const {
    const CUserDisplaySettings* settings = GetUserSettings();
    return settings != nullptr ? settings->GetSccUserName() : CNBString();
}

CNBString CSCCIConfiguration::GetPassword() const {
    const CUserDisplaySettings* settings = GetUserSettings();
    return settings != nullptr ? settings->GetSccPassword() : CNBString();
}

CNBString CSCCIConfiguration::GetUserProjectName() const {
    const CUserDisplaySettings* settings = GetUserSettings();
    return settings != nullptr ? settings->GetSccProjectName() : CNBString();
}

CNBString CSCCIConfiguration::GetDatabasePath() const {
    const CUserDisplaySettings* settings = GetUserSettings();
    return settings != nullptr ? settings->GetSccDatabasePath() : CNBString();
}

// The login setters write into the shared display settings at once, so other users of those
// settings see the new value before any save. Without settings the text is dropped, though the
// mark is still set.
void CSCCIConfiguration::SetUserName(const char* text) {
    m_bUserChanged = true;
    if (CUserDisplaySettings* settings = GetUserSettings()) {
        settings->SetSccUserName(text);
    }
}

void CSCCIConfiguration::SetPassword(const char* text) {
    m_bUserChanged = true;
    if (CUserDisplaySettings* settings = GetUserSettings()) {
        settings->SetSccPassword(text);
    }
}

void CSCCIConfiguration::SetUserProjectName(const char* text) {
    m_bUserChanged = true;
    if (CUserDisplaySettings* settings = GetUserSettings()) {
        settings->SetSccProjectName(text);
    }
}

void CSCCIConfiguration::SetDatabasePath(const char* text) {
    m_bUserChanged = true;
    if (CUserDisplaySettings* settings = GetUserSettings()) {
        settings->SetSccDatabasePath(text);
    }
}

// Shares its mark with the retrieval mode, so changing either one makes Save write both.
void CSCCIConfiguration::SetCheckinTemplate(const char* text) {
    m_bTemplateChanged = true;
    m_strCheckinTemplate.Assign(text);
}

void CSCCIConfiguration::SetFileRetrievalMode(int32_t mode) {
    m_bTemplateChanged = true;
    m_nFileRetrievalMode = mode;
}

// Shares its mark with the event number in the same way.
void CSCCIConfiguration::SetFixEventEnabled(bool enabled) {
    m_bFixChanged = true;
    m_bFixEventEnabled = enabled;
}

void CSCCIConfiguration::SetFixEventID(int32_t id) {
    m_bFixChanged = true;
    m_nFixEventID = id;
}

// Empties the list in place, which for a document's list means the document's own records. Without
// a list nothing is marked.
void CSCCIConfiguration::ClearProjectPaths() {
    if (SCCIProjectPathRecordList* paths = GetProjectPaths()) {
        m_bPathsChanged = true;
        paths->DeleteAll();
    }
}

// Adds a path once: a path already in the list leaves both list and mark unchanged, and without a
// list the call does nothing. The list counts from 1, and the new record is handed over to it.
void CSCCIConfiguration::AddProjectPath(const char* path) {
    SCCIProjectPathRecordList* paths = GetProjectPaths();
    if (paths == nullptr) {
        return;
    }
    for (ArrayIndexT i = 1; i <= paths->GetCount(); ++i) {
        if (paths->GetAt(i)->GetProjectPath().Compare(path, false) == 0) {
            return;
        }
    }
    m_bPathsChanged = true;
    auto record = std::make_unique<SCCIProjectPathRecord>();
    record->SetProjectPath(path);
    paths->AddRecord(std::move(record));
}

void CSCCIConfiguration::SetChangeMarks(bool changed) {
    m_bLocalChanged = changed;
    m_bUserChanged = changed;
    m_bPathsChanged = changed;
    m_bTemplateChanged = changed;
    m_bFixChanged = changed;
}

// For PVCS the project name sits between a "/" and a "?" in the stored text: "srv/Proj?x" has the
// slash at 3 and the question mark at 8, so four characters from 4 give "Proj". Without a "?", or
// with one at the very start, the whole text is returned, as it is for other providers.
CNBString CSCCIConfiguration::GetProjectName() const {
    if (m_nProviderKind != kSCCProviderPVCS) {
        return m_strProviderProjectName;
    }
    int32_t question = -1;
    if (!m_strProviderProjectName.Find("?", question, false) || question <= 0) {
        return m_strProviderProjectName;
    }
    int32_t slash = -1;
    int32_t start = 0;
    // A slash behind the question mark does not belong to the name, so "Proj?a/b" still gives
    // "Proj".
    if (m_strProviderProjectName.Find("/", slash, false) && slash < question) {
        start = slash + 1;
    }
    return CNBString(m_strProviderProjectName.GetText() + start, question - start);
}

// Gives the location as text to show. PVCS and Brasswick pack it into a longer string and need it
// taken apart; for other kinds it is the database path itself.
CNBString CSCCIConfiguration::GetLocationText() const {
    const CNBString database = GetDatabasePath();
    if (m_nProviderKind == kSCCProviderPVCS) {
        // The third "?"-separated field.
        const char* text = database.GetText();
        const int32_t length = database.GetLength();
        int32_t field = 0;
        int32_t start = 0;
        int32_t end = length;
        // The second "?" opens the field and the third closes it. In "a?b?c/d?e" they stand at 3
        // and 7, so the range from 4 up to 7 gives "c/d", returned as "c\d". With only two, the
        // field runs to the end of the text.
        for (int32_t i = 0; i < length; ++i) {
            if (text[i] != '?') {
                continue;
            }
            ++field;
            if (field == 2) {
                start = i + 1;
            } else if (field == 3) {
                end = i;
                break;
            }
        }
        // Fewer than two separators means that there is no third field, which gives an empty text
        // and not the whole path.
        if (field < 2) {
            return CNBString();
        }
        CNBString location(text + start, end - start);
        location.ReplaceChar('/', '\\');
        return location;
    }
    if (m_nProviderKind == kSCCProviderBrasswick) {
        CNBString server;
        CNBString branch;
        CNBString repository;
        DestructBranchRepositoryFormattedString(GetProjectName(), &server, &branch, &repository);
        CNBString location;
        // The fixed text of the format takes 30 characters, so the extra 64 leave room for it
        // beside the three parts.
        location.Format(server.GetLength() + branch.GetLength() + repository.GetLength() + 64,
                        "Server(%s), Branch=%s;Repository=%s\n", server.GetText(), branch.GetText(),
                        repository.GetText());
        return location;
    }
    return database;
}
