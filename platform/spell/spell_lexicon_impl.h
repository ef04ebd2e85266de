#pragma once
// What a lexicon holds; shared by the lexicon and session sources only.

#include <hunspell.hxx>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/spell/spell_engine.h"

namespace nbspell {

struct CNBSpellLexicon::Impl {
    struct Entry {
        std::u32string m_word;
        int16_t m_nAction = kActionIgnore;
        std::u32string m_other;
    };

    // Dictionary lexicons.
    std::unique_ptr<Hunspell> m_hunspell;
    std::string m_strEncoding;  // iconv name, "UTF-8" for most

    // Text lexicons: entries by their lower-case form (several spellings of
    // one word may differ only in case).
    std::unordered_map<std::u32string, std::vector<Entry>> m_words;
    size_t m_nCount = 0;

    // Caller holds the lexicon's lock.
    const Entry* Find(const std::u32string& word, bool caseSensitive) const;
    // 1 accepted, 0 not (a word the dictionary's encoding cannot hold is not).
    int DictionaryAccepts(const std::u32string& word) const;
    void DictionarySuggest(const std::u32string& word, std::vector<std::u32string>& out) const;
};

}  // namespace nbspell
