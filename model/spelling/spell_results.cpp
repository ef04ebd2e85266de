/*
 * Builds the results of a spelling check and carries them to and from a request buffer.
 * AddMisspelledWord first searches the earlier words, so that a repeat takes over their set index,
 * and a word left without one gets a new set from AddFromEngine. Words refer to sets by 1-based
 * position, so the order of the sets must not change while words point at them. Engine suggestions
 * keep the engine's order through Append, while a set read from a buffer is sorted by score
 * through Insert. The list reads share ReadCountedEntries, which checks a count before creating
 * anything.
 */
#include "model/spelling/spell_results.h"

#include <cstdint>
#include <new>

#include "common/archive.h"
#include "common/req_buffer.h"

namespace {

// Reads an int32 count and that many entries, each through read(entry).
// False for a missing list, for a count the message cannot hold (nothing is
// created and the position is restored) and when an entry was refused or
// could not be made. A refused entry ends the read: what follows it cannot
// be found.
template <class Entry, class Read, class Keep>
bool ReadCountedEntries(CNBReqBuffer& buffer, int32_t minEntryBytes, Read read, Keep keep) {
    const int32_t start = buffer.GetPosition();
    const int32_t count = buffer.ReadLong();
    // A count of -1 stays consumed, unlike a refused count, so the position is then just past the
    // missing list.
    if (count == -1) {
        return false;
    }
    // The bytes in the message bound the loop, not the sender's number. A suggestion takes at
    // least 6 bytes, so a count of 100 needs 600.
    if (!buffer.CanHold(count, minEntryBytes)) {
        buffer.SetPosition(start);
        return false;
    }
    bool allRead = true;
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<Entry> entry(new (std::nothrow) Entry);
        if (!entry) {
            // Read past it all the same, so the rest of the message stays in step.
            Entry skipped;
            read(skipped);
            allRead = false;
            continue;
        }
        // The refused entry is deleted here, while entries already passed to keep stay with the
        // caller's list.
        if (!read(*entry)) {
            return false;
        }
        keep(std::move(entry));
    }
    return allRead;
}

}  // namespace

bool CSpellingSuggestion::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteMembers(*this, buffer);
}

bool CSpellingSuggestion::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    return NBReadMembers(*this, buffer);
}

// A negative answer puts a first, so the higher score leads: 90 against 70 gives -1.
int32_t CSpellingSuggestionSet::CompareValues(ListValue a, ListValue b) const {
    const int16_t scoreA = reinterpret_cast<const CSpellingSuggestion*>(a)->GetScore();
    const int16_t scoreB = reinterpret_cast<const CSpellingSuggestion*>(b)->GetScore();
    if (scoreA == scoreB) {
        return 0;
    }
    return scoreA > scoreB ? -1 : 1;
}

const CSpellingSuggestion* CSpellingSuggestionSet::GetAt(int32_t position) const {
    // The range is checked before the cast to ArrayIndexT, so zero and negative positions never
    // reach the list.
    if (position < 1 || position > GetEntryCount()) {
        return nullptr;
    }
    return GetPtrAt<CSpellingSuggestion>(static_cast<ArrayIndexT>(position));
}

// The list stores a bare pointer, so ownership is released only once AppendItem has succeeded;
// until then the unique_ptr deletes the suggestion on failure.
bool CSpellingSuggestionSet::Append(std::unique_ptr<CSpellingSuggestion> suggestion) {
    if (!suggestion || !AppendItem(reinterpret_cast<ListValue>(suggestion.get()))) {
        return false;
    }
    suggestion.release();
    return true;
}

bool CSpellingSuggestionSet::Insert(std::unique_ptr<CSpellingSuggestion> suggestion) {
    if (!suggestion) {
        return false;
    }
    // Growth of the count tells whether AddSorted stored the pointer. If it did not grow, the
    // suggestion still belongs to the unique_ptr and is deleted on return.
    const uint32_t before = GetCount();
    AddSorted(reinterpret_cast<ListValue>(suggestion.get()));
    if (GetCount() == before) {
        return false;
    }
    suggestion.release();
    return true;
}

// The suggestions are deleted while the list still holds their pointers. Emptying it afterwards
// keeps a later call, such as the destructor's, from deleting them twice.
void CSpellingSuggestionSet::EmptyListAndDeleteContents() {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        delete GetPtrAt<CSpellingSuggestion>(i);
    }
    RemoveAllItems();
}

// Suggestions go out in their present order, but ReadFromReqBuffer sorts them: scores 70, 90 come
// back as 90, 70.
bool CSpellingSuggestionSet::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(GetEntryCount());
    for (int32_t i = 1; i <= GetEntryCount(); ++i) {
        GetAt(i)->WriteMembersToReqBuffer(buffer);
    }
    return true;
}

bool CSpellingSuggestionSet::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    EmptyListAndDeleteContents();
    return ReadCountedEntries<CSpellingSuggestion>(
        buffer, CSpellingSuggestion::kMinWireBytes,
        [&](CSpellingSuggestion& s) { return s.ReadMembersFromReqBuffer(buffer); },
        [&](std::unique_ptr<CSpellingSuggestion> s) { Insert(std::move(s)); });
}

int32_t CSpellingSuggestionSetList::AddFromEngine(const CSpellEngineSuggestion* suggestions,
                                                  int32_t count) {
    std::unique_ptr<CSpellingSuggestionSet> set(new (std::nothrow) CSpellingSuggestionSet);
    if (!set) {
        return 0;
    }
    // Null suggestions or a count of 0 still give an empty set with an index of its own.
    for (int32_t i = 0; suggestions && i < count; ++i) {
        set->Append(std::make_unique<CSpellingSuggestion>(
            suggestions[i].m_pWord ? suggestions[i].m_pWord : "", suggestions[i].m_nScore));
    }
    // The set goes to the end, so the new count is its index: with two sets present the answer is
    // 3.
    return Append(std::move(set)) ? GetEntryCount() : 0;
}

bool CSpellingSuggestionSetList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    WriteCountedEntries(buffer, [](const CSpellingSuggestionSet& set, CNBReqBuffer& out) {
        set.WriteToReqBuffer(out);
    });
    return true;
}

bool CSpellingSuggestionSetList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    EmptyListAndDeleteContents();
    // A set is kept even when empty: words point at sets by position.
    const bool ok = ReadCountedEntries<CSpellingSuggestionSet>(
        buffer, CSpellingSuggestionSet::kMinWireBytes,
        // A missing set (-1) still holds its place.
        [&](CSpellingSuggestionSet& set) { return NBReadListOrAbsent(set, buffer); },
        [&](std::unique_ptr<CSpellingSuggestionSet> set) { Append(std::move(set)); });
    // Sets kept before a failure are dropped too, so a false answer leaves the list empty.
    if (!ok) {
        EmptyListAndDeleteContents();
    }
    return ok;
}

bool CMisspelledWord::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteMembers(*this, buffer);
}

bool CMisspelledWord::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    return NBReadMembers(*this, buffer);
}

bool CMisspelledWordList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    WriteCountedEntries(buffer, [](const CMisspelledWord& word, CNBReqBuffer& out) {
        word.WriteMembersToReqBuffer(out);
    });
    return true;
}

bool CMisspelledWordList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    EmptyListAndDeleteContents();
    // Unlike the set list, words kept before a refused entry stay in the list.
    return ReadCountedEntries<CMisspelledWord>(
        buffer, CMisspelledWord::kMinWireBytes,
        [&](CMisspelledWord& word) { return word.ReadMembersFromReqBuffer(buffer); },
        [&](std::unique_ptr<CMisspelledWord> word) { Append(std::move(word)); });
}

bool CMisspelledWordResults::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    CNBArchiveWriter writer(buffer);
    // Members is not const because reading fills the fields through it as well. The cast relies on
    // the writer leaving them unchanged.
    const_cast<CMisspelledWordResults&>(*this).Members(writer);
    return true;
}

bool CMisspelledWordResults::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    CNBArchiveReader reader(buffer);
    return Members(reader) && reader.Ok();
}

bool CMisspelledWordResults::AddMisspelledWord(const char* word, int32_t offset,
                                               int32_t checkResult,
                                               const CSpellEngineSuggestion* suggestions,
                                               int32_t suggestionCount, bool ignoreCase) {
    if (!word || !*word) {
        return false;
    }
    int16_t setIndex = 0;
    int16_t occurrences = 1;
    bool seen = false;
    // The first match supplies the count, and all matches get the raised one. For a third "teh",
    // the first holds 2, so both earlier entries and the new one end with 3.
    for (int32_t i = 1; i <= m_words.GetEntryCount(); ++i) {
        CMisspelledWord* earlier = m_words.GetAt(i);
        if (earlier->GetWord().Compare(word, ignoreCase) != 0) {
            continue;
        }
        if (!seen) {
            seen = true;
            setIndex = earlier->GetSuggestionSet();
            const int16_t count = earlier->GetOccurrences();
            // The count stops at 32767 instead of wrapping to a negative number.
            occurrences = count < INT16_MAX ? static_cast<int16_t>(count + 1) : count;
        }
        earlier->SetOccurrences(occurrences);
    }
    // The wire's int16 index cannot point past 32767 sets: later words go without.
    if (setIndex == 0 && m_sets.GetEntryCount() < INT16_MAX) {
        // A repeat whose first match has index 0 gets here too and may still receive a set. The
        // cast fits, since fewer than 32767 sets existed before the call.
        setIndex = static_cast<int16_t>(m_sets.AddFromEngine(suggestions, suggestionCount));
    }
    auto entry = std::make_unique<CMisspelledWord>();
    entry->SetWord(word);
    entry->SetOccurrences(occurrences);
    entry->SetSuggestionSet(setIndex);
    entry->SetCheckResult(checkResult);
    entry->SetOffset(offset);
    return m_words.Append(std::move(entry));
}
