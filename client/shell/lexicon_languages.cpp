/*
 * Scans the program folder's lexicons for main lexicon files and gathers the language code of each
 * one the spelling table knows.
 */
#include "client/shell/lexicon_languages.h"

#include <algorithm>

#include "common/files/fs_helpers.h"
#include "model/spelling/spell_language.h"

void FindLexiconLanguages(const std::string& programFolder, NBSpellLanguageList& languages) {
    languages.clear();
    const std::string folder = programFolder + "lexicons/";
    CNBString name;
    bool isFolder = false;
    nb_scandirExtHandle* scan = ScanFolderOpen(folder.c_str(), name, isFolder);
    if (scan == nullptr) {
        return;
    }
    // Opening the scan already delivers the first entry, so it is examined before moving on;
    // continue jumps to the loop's condition and so still advances.
    do {
        if (isFolder || !name.EndsWith(CNBString("clx"), false)) {
            continue;
        }
        const CSpellLanguage* language = FindSpellLexiconEntry(name.GetText());
        if (language != nullptr && std::find(languages.begin(), languages.end(),
                                             language->m_nLanguageId) == languages.end()) {
            languages.push_back(language->m_nLanguageId);
        }
    } while (ScanFolderNext(scan, name, isFolder));
    ScanFolderClose(scan);
}
