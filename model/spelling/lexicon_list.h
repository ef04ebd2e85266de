#pragma once
// The engine lexicons a check can use: those the project cache loads from the
// server's lexicons directory, and those built for one check from personal
// words. Three shared text lexicons (accents, corrections, technical terms)
// have slots of their own and are checked ahead of the language's lexicons.

#include <cstdint>
#include <memory>
#include <string>

#include "model/items/owning_list.h"
#include "platform/spell/spell_engine.h"

// How a lexicon came to be: built in memory from words, a text lexicon file or
// a compressed (dictionary) lexicon file.
enum : int16_t {
    kLexiconKindBuilt = 2,
    kLexiconKindText = nbspell::kFormatText,
    kLexiconKindCompressed = nbspell::kFormatDictionary,
};

// An engine lexicon with its kind; closes the lexicon when destroyed.
class CSpellLexicon {
public:
    CSpellLexicon(std::unique_ptr<nbspell::CNBSpellLexicon> lexicon, int16_t kind)
        : m_pLexicon(std::move(lexicon)), m_nKind(kind) {}
    ~CSpellLexicon() { Close(); }
    CSpellLexicon(const CSpellLexicon&) = delete;
    CSpellLexicon& operator=(const CSpellLexicon&) = delete;

    int16_t GetKind() const { return m_nKind; }
    void SetKind(int16_t kind) { m_nKind = kind; }
    // Empty and 0 once closed.
    const std::string& GetFileName() const;
    int16_t GetLanguageId() const { return m_pLexicon ? m_pLexicon->LanguageId() : 0; }
    size_t GetWordCount() const { return m_pLexicon ? m_pLexicon->WordCount() : 0; }
    nbspell::CNBSpellLexicon* GetEngineLexicon() const { return m_pLexicon.get(); }
    void Close();

private:
    std::unique_ptr<nbspell::CNBSpellLexicon> m_pLexicon;
    int16_t m_nKind;
};

inline constexpr int32_t kLexiconArraySize = 10;

class CLexiconList : public NBOwningList<CSpellLexicon> {
public:
    CLexiconList() = default;
    ~CLexiconList() override { EmptyListAndDeleteContents(); }

    // A text lexicon named like a slot ("accent.tlx", "correct.tlx",
    // "tech.tlx", case ignored) replaces what the slot held; any other is
    // appended. The list owns it. False for null.
    bool AddLexicon(std::unique_ptr<CSpellLexicon> lexicon);
    // A slot name counts as loaded when its slot is filled; any other name
    // when a lexicon of that kind (3 or 5) in the list has it (case ignored).
    bool IsLexiconLoaded(const char* fileName, int16_t kind) const;
    // Selector 0 the compressed lexicon, 1 the text lexicon of the language;
    // the first in list order, null for another selector or none.
    const CSpellLexicon* FindLexiconByLanguage(int32_t selector, int16_t languageId) const;
    // The lexicons of a check in their order: the user's and the project's
    // built lexicons when they hold words, the three slots, the language's
    // text lexicon, its compressed lexicon; missing ones skipped, the rest of
    // the ten null.
    bool BuildLexiconArray(const nbspell::CNBSpellLexicon* out[kLexiconArraySize],
                           int16_t languageId, const CSpellLexicon* userLexicon,
                           const CSpellLexicon* projectLexicon) const;
    // Closes and deletes every lexicon, the slots' included.
    void EmptyListAndDeleteContents();

    const CSpellLexicon* GetAccentLexicon() const { return m_pAccent.get(); }
    const CSpellLexicon* GetCorrectLexicon() const { return m_pCorrect.get(); }
    const CSpellLexicon* GetTechLexicon() const { return m_pTech.get(); }

private:
    // The slot a file name belongs to, or null.
    std::unique_ptr<CSpellLexicon>* SlotFor(const std::string& fileName);
    const std::unique_ptr<CSpellLexicon>* SlotFor(const std::string& fileName) const;

    std::unique_ptr<CSpellLexicon> m_pAccent;
    std::unique_ptr<CSpellLexicon> m_pCorrect;
    std::unique_ptr<CSpellLexicon> m_pTech;
};
