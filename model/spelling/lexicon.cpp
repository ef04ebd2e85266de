/*
 * Moves personal dictionary words and check settings to and from request buffers, and edits the
 * word lists without regard to case. Both assignment operators copy through the same wire form:
 * the source is written to a temporary buffer, which is rewound and read back. A list read notes
 * in m_bReadRefused that it gave up on the bytes, and the record that holds the list turns this
 * flag into its own failure.
 */
#include "model/spelling/lexicon.h"

#include <memory>
#include <new>

#include "common/log_hook.h"
#include "common/req_buffer.h"

namespace {

void LogException(const char* place) {
    CNBString text("Exception encountered in ");
    text += place;
    LogServerMessage(kLogError, text.GetText());
}

}  // namespace

bool CLexiconWord::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    try {
        return NBWriteMembers(*this, buffer);
    } catch (...) {
        LogException("CLexiconWord::WriteMembersToReqBuffer");
        return false;
    }
}

bool CLexiconWord::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    try {
        return NBReadMembers(*this, buffer);
    } catch (...) {
        LogException("CLexiconWord::ReadMembersFromReqBuffer");
        return false;
    }
}

CLexiconWordList& CLexiconWordList::operator=(const CLexiconWordList& other) {
    // Assigning a list to itself must stop here, because the next step empties this list and would
    // destroy the source before it is written.
    if (this == &other) {
        return *this;
    }
    try {
        EmptyListAndDeleteContents();
        CNBReqBuffer buffer;
        other.WriteToReqBuffer(buffer);
        buffer.RewindToBody();
        ReadFromReqBuffer(buffer);
    } catch (...) {
        LogException("CLexiconWordList::operator=");
    }
    return *this;
}

bool CLexiconWordList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    try {
        WriteCountedEntries(buffer, [](const CLexiconWord& word, CNBReqBuffer& out) {
            word.WriteMembersToReqBuffer(out);
        });
        return true;
    } catch (...) {
        LogException("CLexiconWordList::WriteToReqBuffer");
        return false;
    }
}

bool CLexiconWordList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    try {
        EmptyListAndDeleteContents();
        // Cleared before the count is read, so a refusal left from an earlier read cannot fail
        // this one.
        m_bReadRefused = false;
        const int32_t start = buffer.GetPosition();
        const int32_t count = buffer.ReadLong();
        // A missing list gives false with the flag still clear and the position just after the
        // count, so an enclosing record can go on with its next member.
        if (count == -1) {
            return false;
        }
        // Drops the words appended so far and puts the position back in front of the count.
        const auto refuse = [&] {
            EmptyListAndDeleteContents();
            buffer.SetPosition(start);
            m_bReadRefused = true;
            return false;
        };
        // Checked before any word is created: a count of 1000 needs at least 10000 bytes, at ten
        // per word.
        if (!buffer.CanHold(count, CLexiconWord::kMinWireBytes)) {
            return refuse();
        }
        bool allMade = true;
        for (int32_t i = 0; i < count; ++i) {
            std::unique_ptr<CLexiconWord> word(new (std::nothrow) CLexiconWord);
            if (!word) {
                // The entry is still read past, so the rest of the message stays in step.
                CLexiconWord skipped;
                skipped.ReadMembersFromReqBuffer(buffer);
                allMade = false;
                continue;
            }
            // A word running past the bytes leaves no half-read list behind.
            if (!word->ReadMembersFromReqBuffer(buffer)) {
                return refuse();
            }
            // Appended without the duplicate check of AddWord, so a list that was read can hold
            // the same text twice.
            Append(std::move(word));
        }
        return allMade;
    } catch (...) {
        LogException("CLexiconWordList::ReadFromReqBuffer");
        return false;
    }
}

bool CLexiconWordList::DoesWordExistInDictionary(const char* word) const {
    try {
        for (int32_t i = 1; i <= GetEntryCount(); ++i) {
            // Null is compared as empty text. The whole word has to match, not a part of it.
            if (GetAt(i)->GetWordString().Compare(word ? word : "", true) == 0) {
                return true;
            }
        }
    } catch (...) {
        LogException("CLexiconWordList::DoesWordExistInDictionary");
    }
    return false;
}

bool CLexiconWordList::AddWord(const CLexiconWord& word) {
    try {
        // On a match the existing entry keeps its spelling, second word and action: after "Color",
        // adding "color" changes nothing.
        if (DoesWordExistInDictionary(word.GetWord())) {
            return false;
        }
        return Append(std::make_unique<CLexiconWord>(word));
    } catch (...) {
        LogException("CLexiconWordList::AddWord");
        return false;
    }
}

bool CLexiconWordList::RemoveWord(const char* word) {
    for (int32_t i = 1; i <= GetEntryCount(); ++i) {
        if (GetAt(i)->GetWordString().Compare(word ? word : "", true) == 0) {
            // Returning right after the deletion matters, since the entries behind it have moved
            // down by one.
            DeleteAt(i);
            return true;
        }
    }
    return false;
}

CUserLexiconInfo& CUserLexiconInfo::operator=(const CUserLexiconInfo& other) {
    if (this == &other) {
        return *this;
    }
    try {
        m_words.EmptyListAndDeleteContents();
        CNBReqBuffer buffer;
        // The qualified call bypasses virtual dispatch, so the bytes written have the layout that
        // the equally qualified read below expects, even for a derived source.
        other.CUserLexiconInfo::WriteMembersToReqBuffer(buffer);
        buffer.RewindToBody();
        CUserLexiconInfo::ReadMembersFromReqBuffer(buffer);
    } catch (...) {
        LogException("CUserLexiconInfo::operator=");
    }
    return *this;
}

bool CUserLexiconInfo::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    try {
        return NBWriteMembers(*this, buffer);
    } catch (...) {
        LogException("CUserLexiconInfo::WriteMembersToReqBuffer");
        return false;
    }
}

bool CUserLexiconInfo::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    try {
        // The flag is set while the members are read, so it has to be tested second.
        return NBReadMembers(*this, buffer) && !m_words.WasReadRefused();
    } catch (...) {
        LogException("CUserLexiconInfo::ReadMembersFromReqBuffer");
        return false;
    }
}

void CUserLexiconInfo::SetUserOptionBits(int32_t bits) {
    // With 0x3CF80 stored and 0 passed, the user's bits 0x100, 0x200, 0x4000 and 0x8000 are
    // cleared and 0x30C80 remains.
    m_nOptionBits = (m_nOptionBits & ~kUserOptionMask) | (bits & kUserOptionMask);
}

bool CUserLexiconInfo::AddToUserDictionaryWords(const CLexiconWordList& words) {
    bool added = false;
    try {
        for (int32_t i = 1; i <= words.GetEntryCount(); ++i) {
            // AddWord stands on the left of the || so that it still runs for the remaining words
            // once one has been added.
            added = m_words.AddWord(*words.GetAt(i)) || added;
        }
    } catch (...) {
        LogException("CUserLexiconInfo::AddToUserDictionaryWords");
    }
    return added;
}
