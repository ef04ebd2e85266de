// Spelling lexicons and report style sheets of a project cache, read from
// the folders beside the server program and from the project's own folder.
// Only names the folder listing gives are opened, joined with "/".

#include <unistd.h>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "common/string_list.h"
#include "model/items/change_notification.h"
#include "model/reports/style_sheet.h"
#include "model/spelling/lexicon_list.h"
#include "model/spelling/spell_language.h"
#include "platform/spell/spell_engine.h"
#include "server/cache/nimbra_db_cache.h"
#include "serverbase/database/server_db_host.h"
#include "serverbase/locks/db_cache_lock.h"

namespace {

constexpr const char* kLexiconsFailed = "Reading lexicons into cache failed because ";
constexpr const char* kStyleSheetsFailed = "Failed to read the style sheet files into the cache.";

bool EndsWithNoCase(const CNBString& name, const char* suffix) {
    const auto length = static_cast<int32_t>(std::strlen(suffix));
    if (name.GetLength() < length) {
        return false;
    }
    CNBString tail;
    name.CopyMid(tail, name.GetLength() - length, length, true);
    return tail.Compare(suffix, true) == 0;
}

bool IsLexiconFileName(const CNBString& name) {
    return EndsWithNoCase(name, ".tlx") || EndsWithNoCase(name, ".clx");
}

int16_t LexiconKindOf(const CNBString& path) {
    return EndsWithNoCase(path, ".clx") ? nbspell::kFormatDictionary : nbspell::kFormatText;
}

// The file names of a folder (no folders) that pass the test, in the order
// the listing gives them; with fullPaths joined to the folder.
template <class Test>
void ListFolderFiles(const char* folder, CNBStringList& out, bool fullPaths, Test passes) {
    CNBString name;
    bool isFolder = false;
    nb_scandirExtHandle* scan = ScanFolderOpen(folder, name, isFolder);
    for (bool more = scan != nullptr; more; more = ScanFolderNext(scan, name, isFolder)) {
        if (isFolder || !passes(name)) {
            continue;
        }
        CNBString path;
        if (!fullPaths) {
            out.AddText(name.GetText());
        } else if (JoinPath(folder, name.GetText(), path) != 0) {
            out.AddText(path.GetText());
        }
    }
    ScanFolderClose(scan);
}

CNBString BaseName(const CNBString& path) {
    const char* text = path.GetText();
    const char* slash = std::strrchr(text, '/');
    return CNBString(slash != nullptr ? slash + 1 : text);
}

// Opens the lexicon file; the engine's code when it fails. A language's main
// lexicon (by the language table's file name) is that language's, so the
// checks of that language find it; any other serves any language.
int32_t OpenLexicon(const CNBString& path, std::unique_ptr<CSpellLexicon>& out) {
    const CSpellLanguage* language = FindSpellLexiconEntry(BaseName(path).GetText());
    std::unique_ptr<nbspell::CNBSpellLexicon> engine;
    const int32_t code = nbspell::CNBSpellLexicon::OpenFile(
        path.GetText(), language != nullptr ? language->m_nLanguageId : nbspell::kLanguageAny,
        engine);
    if (code < 0) {
        return code;
    }
    out = std::make_unique<CSpellLexicon>(std::move(engine), LexiconKindOf(path));
    return code;
}

}  // namespace

void CNimbraDbCache::SetProgramDirectory(const char* folder) {
    std::lock_guard<std::mutex> guard(m_programDirectoryMutex);
    m_strProgramDirectory.Assign(folder);
}

CNBString CNimbraDbCache::GetProgramFolderPath(const char* name) {
    CNBString folder;
    {
        std::lock_guard<std::mutex> guard(m_programDirectoryMutex);
        folder.Assign(m_strProgramDirectory);
    }
    // Never the current folder: unset, it is the running program's.
    if (folder.IsEmpty()) {
        folder = GetProgramDirectory();
    }
    CNBString path;
    JoinPath(folder.GetText(), name, path);
    return path;
}

void CNimbraDbCache::ListLexiconFiles(const char* folder, CNBStringList& paths) {
    ListFolderFiles(folder, paths, true, IsLexiconFileName);
}

void CNimbraDbCache::LoadLexiconsIntoCache() {
    try {
        CLexiconList& lexicons = GetLexicons();
        lexicons.EmptyListAndDeleteContents();
        CNBStringList paths;
        ListLexiconFiles(GetProgramFolderPath("lexicons").GetText(), paths);
        if (paths.GetCount() == 0) {
            LogJoinedCacheMessage(kLogError, kLexiconsFailed, "no lexicon files were found.", 0);
            return;
        }
        for (ArrayIndexT i = 1; i <= paths.GetCount(); ++i) {
            const CNBString path(*paths.GetAt(i));
            std::unique_ptr<CSpellLexicon> lexicon;
            if (const int32_t code = OpenLexicon(path, lexicon); code < 0) {
                CNBString reason;
                GetSpellEngineErrorText(code, reason);
                LogJoinedCacheMessage(kLogError, kLexiconsFailed, reason.GetText(), 0);
                return;
            }
            lexicons.AddLexicon(std::move(lexicon));
        }
    } catch (...) {
        LogJoinedCacheMessage(kLogError, kLexiconsFailed, "unknown exception.", 0);
    }
}

int32_t CNimbraDbCache::CheckLexiconsForUpdates() {
    CNBStringList paths;
    ListLexiconFiles(GetProgramFolderPath("lexicons").GetText(), paths);
    if (paths.GetCount() == 0) {
        return 0;
    }
    int32_t added = 0;
    {
        CHVDbCacheLock lock(this);
        if (!lock.WriteLock()) {
            LogCacheMessage(kLogError, "Failure while checking lexicons directory for updates.", 0,
                            -1);
            return 0;
        }
        CLexiconList& lexicons = GetLexicons();
        for (ArrayIndexT i = 1; i <= paths.GetCount(); ++i) {
            const CNBString path(*paths.GetAt(i));
            if (lexicons.IsLexiconLoaded(BaseName(path).GetText(), LexiconKindOf(path)) ||
                lexicons.IsLexiconLoaded(path.GetText(), LexiconKindOf(path))) {
                continue;
            }
            std::unique_ptr<CSpellLexicon> lexicon;
            if (OpenLexicon(path, lexicon) < 0) {
                CNBString text("Unable to open the file, ");
                text.Append(path);
                text.Append(", in the server's lexicons directory.");
                LogCacheMessage(kLogError, text.GetText(), 0, -1);
                break;
            }
            lexicons.AddLexicon(std::move(lexicon));
            ++added;
        }
    }
    if (added > 0) {
        SendOutChangeNotifications(CChangeNotification(-1, NBKindCode("dbop"), kChangeChanged));
    }
    return added;
}

void CNimbraDbCache::ListStyleSheetFiles(const char* folder, CNBStringList& names) {
    // The test is the sheets' own: ".xslt" anywhere in the name, case counting.
    ListFolderFiles(folder, names, false, [](const CNBString& name) {
        return std::strstr(name.GetText(), ".xslt") != nullptr;
    });
}

void CNimbraDbCache::ReadStyleSheetFolder(const char* folder, CStyleSheetList& list, int16_t kind,
                                          int16_t scope) {
    CNBStringList names;
    ListStyleSheetFiles(folder, names);
    for (ArrayIndexT i = 1; i <= names.GetCount(); ++i) {
        const char* name = names.GetAt(i)->GetText();
        CStyleSheet* sheet = list.FindByName(name);
        if (sheet == nullptr) {
            auto added = std::make_unique<CStyleSheet>();
            sheet = added.get();
            list.InsertAtFront(std::move(added));
        }
        sheet->SetStyleName(name);
        sheet->SetReportKind(kind);
        sheet->SetScope(scope);
        sheet->SetStyleDir(folder);
        if (kind == kStyleReportDetail) {
            sheet->DetectDataProvider();
        }
    }
}

bool CNimbraDbCache::ReadStyleSheetsIntoCache(const char* projectFolder) {
    try {
        CNBString project(projectFolder);
        if (project.IsEmpty()) {
            char current[4096];
            if (::getcwd(current, sizeof current) != nullptr) {
                project.Assign(current);
            }
        }
        const CNBString server = GetProgramFolderPath("StyleSheets");
        struct KindList {
            int16_t kind;
            CStyleSheetList* list;
        };
        const KindList kinds[] = {{kStyleReportDetail, &GetDetailStyleSheets()},
                                  {kStyleReportTrend, &GetTrendStyleSheets()},
                                  {kStyleReportDistrib, &GetDistribStyleSheets()},
                                  {kStyleReportList, &GetListStyleSheets()}};
        for (const KindList& entry : kinds) {
            entry.list->DeleteAll();
            const char* kindFolder = CStyleSheet::GetKindFolderName(entry.kind);
            CNBString folder;
            JoinPath(server.GetText(), kindFolder, folder);
            ReadStyleSheetFolder(folder.GetText(), *entry.list, entry.kind, kStyleScopeServer);
            JoinPath(project.GetText(), kindFolder, folder);
            ReadStyleSheetFolder(folder.GetText(), *entry.list, entry.kind, kStyleScopeProject);
        }
        return true;
    } catch (...) {
        LogCacheMessage(kLogError, kStyleSheetsFailed, 0, -1);
        return false;
    }
}

bool CNimbraDbCache::ReloadStyleSheets(const char* projectFolder) {
    {
        CHVDbCacheLock lock(this);
        if (!lock.WriteLock()) {
            LogCacheMessage(kLogError, kStyleSheetsFailed, 0, -1);
            return false;
        }
        if (!ReadStyleSheetsIntoCache(projectFolder)) {
            return false;
        }
    }
    CChangeNotificationList notifications;
    for (int32_t code : {kStyleSheetCodeDetail, kStyleSheetCodeTrend, kStyleSheetCodeDistrib,
                         kStyleSheetCodeList}) {
        notifications.AddNotification(-1, code, kChangeChanged);
    }
    SendOutChangeNotifications(notifications);
    return true;
}

bool CNimbraDbCache::LoadStyleSheetsAndLexicons() {
    // A project's own sheets lie in its "StyleSheets" folder; a failure
    // leaves the lists as far as they were filled and does not stop the load.
    CNBString folder;
    JoinPath(GetDatabaseDirectory(), "StyleSheets", folder);
    ReadStyleSheetsIntoCache(folder.GetText());
    LoadLexiconsIntoCache();
    return true;
}
