#pragma once
// What a spelling check finds: the misspelled words of a text, each pointing
// at its set of suggestions. A word that appears again shares the set of its
// first appearance.
//
// Wire forms: a suggestion is its text and int16 score; a set an int32 count
// (-1: missing) and its suggestions; the set list a count and the sets. A
// misspelled word is its text, int16 occurrences, int16 set index (1-based),
// int32 check result and int32 offset; its list a count and the words. The
// results are the checked text, the misspelled list and the set list.

#include <cstdint>
#include <memory>

#include "common/nb_string.h"
#include "common/sorted_list.h"
#include "model/items/owning_list.h"

class CNBReqBuffer;

class CSpellingSuggestion {
public:
    static constexpr int32_t kMinWireBytes = 4 + 2;

    CSpellingSuggestion() = default;
    CSpellingSuggestion(const char* text, int16_t score) : m_strText(text), m_nScore(score) {}

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer);
    template <class Ar>
    void Members(Ar& ar) {
        ar.Text(m_strText);
        ar.Short(m_nScore);
    }

    const CNBString& GetText() const { return m_strText; }
    // The engine's rating; higher is a closer match.
    int16_t GetScore() const { return m_nScore; }

private:
    CNBString m_strText;
    int16_t m_nScore = 0;
};

// Owns its suggestions, best score first; equal scores keep their order.
class CSpellingSuggestionSet : public USortedList {
public:
    static constexpr int32_t kMinWireBytes = 4;

    CSpellingSuggestionSet() = default;
    ~CSpellingSuggestionSet() override { EmptyListAndDeleteContents(); }
    CSpellingSuggestionSet(const CSpellingSuggestionSet&) = delete;
    CSpellingSuggestionSet& operator=(const CSpellingSuggestionSet&) = delete;

    int32_t CompareValues(ListValue a, ListValue b) const override;

    int32_t GetEntryCount() const { return static_cast<int32_t>(GetCount()); }
    // Null outside 1..count.
    const CSpellingSuggestion* GetAt(int32_t position) const;
    // Appended as given, for the engine's own order.
    bool Append(std::unique_ptr<CSpellingSuggestion> suggestion);
    // In sort order.
    bool Insert(std::unique_ptr<CSpellingSuggestion> suggestion);
    void EmptyListAndDeleteContents();

    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // Empties the set first, then inserts each suggestion in sort order; false
    // for a missing set (-1) and for a count the message cannot hold.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);
};

// One suggestion as the engine gives it.
struct CSpellEngineSuggestion {
    const char* m_pWord;
    int16_t m_nScore;
};

class CSpellingSuggestionSetList : public NBOwningList<CSpellingSuggestionSet> {
public:
    // A new set of the engine's suggestions in the engine's order, appended;
    // its 1-based index, 0 when it could not be made.
    int32_t AddFromEngine(const CSpellEngineSuggestion* suggestions, int32_t count);
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // Empties the list first; false for a missing list, for a refused count
    // and when a set was refused.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);
};

class CMisspelledWord {
public:
    static constexpr int32_t kMinWireBytes = 4 + 2 + 2 + 4 + 4;

    CMisspelledWord() = default;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer);
    template <class Ar>
    void Members(Ar& ar) {
        ar.Text(m_strWord);
        ar.Short(m_nOccurrences);
        ar.Short(m_nSuggestionSet);
        ar.Long(m_nCheckResult);
        ar.Long(m_nOffset);
    }

    const CNBString& GetWord() const { return m_strWord; }
    int16_t GetOccurrences() const { return m_nOccurrences; }
    // 1-based in the results' set list.
    int16_t GetSuggestionSet() const { return m_nSuggestionSet; }
    // The code the engine answered for the word.
    int32_t GetCheckResult() const { return m_nCheckResult; }
    // Where in the checked text the check goes on after the word.
    int32_t GetOffset() const { return m_nOffset; }

    void SetWord(const char* word) { m_strWord.Assign(word); }
    void SetOccurrences(int16_t count) { m_nOccurrences = count; }
    void SetSuggestionSet(int16_t index) { m_nSuggestionSet = index; }
    void SetCheckResult(int32_t result) { m_nCheckResult = result; }
    void SetOffset(int32_t offset) { m_nOffset = offset; }

private:
    CNBString m_strWord;
    int16_t m_nOccurrences = 0;
    int16_t m_nSuggestionSet = 0;
    int32_t m_nCheckResult = 0;
    int32_t m_nOffset = 0;
};

class CMisspelledWordList : public NBOwningList<CMisspelledWord> {
public:
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // Empties the list first; false for a missing list and a refused count.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);
};

class CMisspelledWordResults {
public:
    CMisspelledWordResults() = default;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const;
    // True only when both lists were read.
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer);
    template <class Ar>
    bool Members(Ar& ar) {
        ar.Text(m_strCheckedText);
        const bool words = ar.List(&m_words);
        const bool sets = ar.List(&m_sets);
        return words && sets;
    }

    // Records a word the engine reported. An earlier occurrence of the word
    // (case ignored when asked) lends its suggestion set, and every
    // occurrence's count becomes the new count; a new word gets a set of the
    // given suggestions. False for an empty word.
    bool AddMisspelledWord(const char* word, int32_t offset, int32_t checkResult,
                           const CSpellEngineSuggestion* suggestions, int32_t suggestionCount,
                           bool ignoreCase);

    const CNBString& GetCheckedText() const { return m_strCheckedText; }
    void SetCheckedText(const char* text) { m_strCheckedText.Assign(text); }
    const CMisspelledWordList& GetWords() const { return m_words; }
    const CSpellingSuggestionSetList& GetSuggestionSets() const { return m_sets; }
    // Null for an index outside the set list.
    const CSpellingSuggestionSet* GetSuggestionSetOf(const CMisspelledWord& word) const {
        return m_sets.GetAt(word.GetSuggestionSet());
    }

private:
    CNBString m_strCheckedText;
    CMisspelledWordList m_words;
    CSpellingSuggestionSetList m_sets;
};
