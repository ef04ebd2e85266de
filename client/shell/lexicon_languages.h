#pragma once
// The languages the program can check: those whose main lexicon (a ".clx"
// file) lies in the program folder's "lexicons/". The application keeps the
// list; the open project's document borrows it for its language drop-down.
//
//     NBSpellLanguageList languages;
//     FindLexiconLanguages(app.GetModuleFolder(), languages);   // {'a' << 8 | 'm'}

#include <cstdint>
#include <string>
#include <vector>

using NBSpellLanguageList = std::vector<int16_t>;

// The folder ends in "/". The list is emptied first and takes each language
// code once, in the order the folder lists the files; a folder that cannot be
// read leaves it empty.
void FindLexiconLanguages(const std::string& programFolder, NBSpellLanguageList& languages);
