#pragma once
// Personal dictionaries and spell-check settings: the words a user or a
// project added, and the engine's check options for them.
//
// Wire forms: a word is its text, second word and int16 action; a word list an
// int32 count (-1: missing) and the words. CUserLexiconInfo is the record part,
// int32 option bits, int16 language id, the word list and int32 lexicon search.

#include <cstdint>
#include <memory>

#include "common/db_record.h"
#include "common/nb_string.h"
#include "model/items/owning_list.h"

class CNBReqBuffer;
class CSpellLexicon;

// The engine's action for a word: 'i', ignore it wherever it appears.
inline constexpr int16_t kLexiconActionIgnore = 105;

class CLexiconWord {
public:
    // Two text counts and the action.
    static constexpr int32_t kMinWireBytes = 4 + 4 + 2;

    CLexiconWord() = default;
    explicit CLexiconWord(const char* word, const char* second = "",
                          int16_t action = kLexiconActionIgnore)
        : m_strWord(word), m_strSecondWord(second), m_nAction(action) {}

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer);
    template <class Ar>
    void Members(Ar& ar) {
        ar.Text(m_strWord);
        ar.Text(m_strSecondWord);
        ar.Short(m_nAction);
    }

    // Empty when the word holds no characters.
    const char* GetWord() const { return m_strWord.GetText(); }
    const CNBString& GetWordString() const { return m_strWord; }
    // The replacement the engine offers for the word.
    const CNBString& GetSecondWord() const { return m_strSecondWord; }
    int16_t GetAction() const { return m_nAction; }
    void SetWord(const char* word) { m_strWord.Assign(word); }
    void SetSecondWord(const char* word) { m_strSecondWord.Assign(word); }
    void SetAction(int16_t action) { m_nAction = action; }

private:
    CNBString m_strWord;
    CNBString m_strSecondWord;
    int16_t m_nAction = kLexiconActionIgnore;
};

class CLexiconWordList : public NBOwningList<CLexiconWord> {
public:
    CLexiconWordList() = default;
    CLexiconWordList(const CLexiconWordList& other) : NBOwningList<CLexiconWord>() {
        *this = other;
    }
    // Empties the list and copies the other one through its wire form.
    CLexiconWordList& operator=(const CLexiconWordList& other);

    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // Empties the list first; false for a missing list (-1), for a count the
    // message cannot hold (nothing created), for a word that runs past the
    // bytes (the list left empty) and when a word could not be made.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);
    // Whether the last read refused its count or a word (a missing list is
    // not refused).
    bool WasReadRefused() const { return m_bReadRefused; }

    // Without regard to case.
    bool DoesWordExistInDictionary(const char* word) const;
    // A copy of the word (text, second word, action) unless the list holds
    // the text already; true when added.
    bool AddWord(const CLexiconWord& word);
    bool AddWord(const char* word) { return AddWord(CLexiconWord(word)); }
    // The first word equal to the text without regard to case; false when
    // none is.
    bool RemoveWord(const char* word);

private:
    bool m_bReadRefused = false;
};

class CUserLexiconInfo : public CItemWithDBRecordId {
public:
    static constexpr int32_t kDefaultOptionBits = 0x3CF80;
    // The option bits a user may set; the others are the language's or fixed.
    static constexpr int32_t kUserOptionMask =
        0x1 | 0x2 | 0x4 | 0x8 | 0x100 | 0x200 | 0x4000 | 0x8000 | 0x40000;
    // Record part, option bits, language id, word count, lexicon search.
    static constexpr int32_t kMinWireBytes = CItemWithDBRecordId::kMinWireBytes + 4 + 2 + 4 + 4;

    CUserLexiconInfo() = default;
    CUserLexiconInfo(const CUserLexiconInfo& other) : CItemWithDBRecordId() { *this = other; }
    // Copies the other object, its words included, through its wire form.
    CUserLexiconInfo& operator=(const CUserLexiconInfo& other);

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    // False when the word list's count was refused (the words stay empty).
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;
    template <class Ar>
    void Members(Ar& ar) {
        CItemWithDBRecordId::Members(ar);
        ar.Long(m_nOptionBits);
        ar.Short(m_nLanguageId);
        ar.List(&m_words);
        ar.Long(m_nLexiconSearch);
    }

    int32_t GetOptionBits() const { return m_nOptionBits; }
    void SetOptionBits(int32_t bits) { m_nOptionBits = bits; }
    // Copies only the bits of kUserOptionMask from the value.
    void SetUserOptionBits(int32_t bits);
    // 0 when no language is chosen.
    int16_t GetLanguageId() const { return m_nLanguageId; }
    void SetLanguageId(int16_t id) { m_nLanguageId = id; }
    // The suggestion setting, 0 to 2 (see GetSpellSuggestionDepth).
    int32_t GetLexiconSearch() const { return m_nLexiconSearch; }
    void SetLexiconSearch(int32_t value) { m_nLexiconSearch = value; }
    CLexiconWordList& GetWords() { return m_words; }
    const CLexiconWordList& GetWords() const { return m_words; }
    // AddWord for each word; true when any was added.
    bool AddToUserDictionaryWords(const CLexiconWordList& words);
    // An in-memory lexicon of the words for one check (kind 2, any language),
    // the words taken in the character set of this object's language. The engine's result of
    // creating it, or (logged) kBuildNotCreated when it could not be created and
    // kBuildWordRefused when a word was not added; out stays empty then.
    static constexpr int32_t kBuildNotCreated = -1;
    static constexpr int32_t kBuildWordRefused = -2;
    int32_t BuildLexicon(std::unique_ptr<CSpellLexicon>& out) const;

private:
    int32_t m_nOptionBits = kDefaultOptionBits;
    int16_t m_nLanguageId = 0;
    CLexiconWordList m_words;
    int32_t m_nLexiconSearch = 1;
};
