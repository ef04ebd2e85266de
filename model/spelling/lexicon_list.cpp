/*
 * Keeps the loaded engine lexicons and lines them up for a spell check. AddLexicon sends a text
 * lexicon with a slot name to its slot and appends the rest to the list; lookups by language
 * search just the list, while BuildLexiconArray joins both with the user's and project's lexicons.
 * Those two come from BuildLexicon, which turns personal words into an in-memory engine lexicon.
 * The array holds borrowed pointers, so the list and both built lexicons must outlive its use.
 */
#include "model/spelling/lexicon_list.h"

#include <strings.h>

#include "common/log_hook.h"
#include "common/nb_string.h"
#include "model/spelling/lexicon.h"
#include "model/spelling/spell_language.h"

namespace {

// Matches the part anywhere in the text, so a full path is recognized by the file name it
// contains.
bool ContainsNoCase(const std::string& text, const char* part) {
    CNBString haystack(text.c_str());
    int32_t position = 0;
    return haystack.Find(part, position, true);
}

void LogBuildFailure(const char* what, int32_t code) {
    CNBString error;
    GetSpellEngineErrorText(code, error);
    CNBString text(what);
    text += " ";
    text += error;
    LogServerMessage(kLogError, text.GetText());
}

}  // namespace

const std::string& CSpellLexicon::GetFileName() const {
    // The method returns a reference, so the empty name needs an object that outlives the call.
    static const std::string kNone;
    return m_pLexicon ? m_pLexicon->FileName() : kNone;
}

void CSpellLexicon::Close() {
    // The test makes a second Close harmless, which matters because the destructor calls it again
    // after an explicit one.
    if (m_pLexicon) {
        m_pLexicon->Close();
        m_pLexicon.reset();
    }
}

std::unique_ptr<CSpellLexicon>* CLexiconList::SlotFor(const std::string& fileName) {
    // A longer name that contains the slot name lands here too: "myaccent.tlx" goes to the accent
    // slot.
    if (ContainsNoCase(fileName, "accent.tlx")) {
        return &m_pAccent;
    }
    if (ContainsNoCase(fileName, "correct.tlx")) {
        return &m_pCorrect;
    }
    if (ContainsNoCase(fileName, "tech.tlx")) {
        return &m_pTech;
    }
    return nullptr;
}

const std::unique_ptr<CSpellLexicon>* CLexiconList::SlotFor(const std::string& fileName) const {
    // Shares the search above; the const in the return type keeps callers from replacing the
    // slot's lexicon.
    return const_cast<CLexiconList*>(this)->SlotFor(fileName);
}

bool CLexiconList::AddLexicon(std::unique_ptr<CSpellLexicon> lexicon) {
    if (!lexicon) {
        return false;
    }
    // A lexicon of another kind is appended to the list even when its name matches a slot. Filling
    // a slot destroys its previous lexicon, so pointers obtained to that one become invalid.
    if (lexicon->GetKind() == kLexiconKindText) {
        if (std::unique_ptr<CSpellLexicon>* slot = SlotFor(lexicon->GetFileName())) {
            *slot = std::move(lexicon);
            return true;
        }
    }
    return Append(std::move(lexicon));
}

bool CLexiconList::IsLexiconLoaded(const char* fileName, int16_t kind) const {
    const std::string name(fileName ? fileName : "");
    if (const std::unique_ptr<CSpellLexicon>* slot = SlotFor(name)) {
        // A filled slot answers whatever kind was asked for. With an empty slot the search goes on
        // in the list, where a lexicon of another kind may carry the name.
        if (*slot) {
            return true;
        }
    }
    for (int32_t i = 1; i <= GetEntryCount(); ++i) {
        const CSpellLexicon* lexicon = GetAt(i);
        // Here the complete stored name has to match, path included, unlike the partial match used
        // for slots.
        if (lexicon->GetKind() == kind &&
            strcasecmp(lexicon->GetFileName().c_str(), name.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

const CSpellLexicon* CLexiconList::FindLexiconByLanguage(int32_t selector,
                                                         int16_t languageId) const {
    int16_t kind = 0;
    if (selector == 0) {
        kind = kLexiconKindCompressed;
    } else if (selector == 1) {
        kind = kLexiconKindText;
    } else {
        return nullptr;
    }
    for (int32_t i = 1; i <= GetEntryCount(); ++i) {
        const CSpellLexicon* lexicon = GetAt(i);
        if (lexicon->GetKind() == kind && lexicon->GetLanguageId() == languageId) {
            return lexicon;
        }
    }
    return nullptr;
}

bool CLexiconList::BuildLexiconArray(const nbspell::CNBSpellLexicon* out[kLexiconArraySize],
                                     int16_t languageId, const CSpellLexicon* userLexicon,
                                     const CSpellLexicon* projectLexicon) const {
    for (int32_t i = 0; i < kLexiconArraySize; ++i) {
        out[i] = nullptr;
    }
    // At most seven entries are added (two built, three slots, two for the language), so next
    // stays within the ten places.
    int32_t next = 0;
    auto add = [&](const CSpellLexicon* lexicon) {
        if (lexicon && lexicon->GetEngineLexicon()) {
            out[next++] = lexicon->GetEngineLexicon();
        }
    };
    // A built lexicon without words is left out, so it takes up no place in the array.
    if (userLexicon && userLexicon->GetWordCount() > 0) {
        add(userLexicon);
    }
    if (projectLexicon && projectLexicon->GetWordCount() > 0) {
        add(projectLexicon);
    }
    add(m_pAccent.get());
    add(m_pCorrect.get());
    add(m_pTech.get());
    add(FindLexiconByLanguage(1, languageId));
    add(FindLexiconByLanguage(0, languageId));
    return true;
}

void CLexiconList::EmptyListAndDeleteContents() {
    // Each lexicon closes itself when deleted.
    NBOwningList<CSpellLexicon>::EmptyListAndDeleteContents();
    // The base call reaches just the listed lexicons; the slots are separate members and have to
    // be reset here.
    m_pAccent.reset();
    m_pCorrect.reset();
    m_pTech.reset();
}

int32_t CUserLexiconInfo::BuildLexicon(std::unique_ptr<CSpellLexicon>& out) const {
    // Emptied first, so that every failure return leaves the caller without a lexicon from an
    // earlier build.
    out.reset();
    std::unique_ptr<nbspell::CNBSpellLexicon> lexicon;
    const int32_t created = nbspell::CNBSpellLexicon::CreateTemporary(
        static_cast<size_t>(m_words.GetEntryCount()), nbspell::kLanguageAny, lexicon);
    if (created < 0 || !lexicon) {
        LogBuildFailure("BuildLexicon failed to create a lexicon because", created);
        return kBuildNotCreated;
    }
    const CSpellLanguage* language = FindSpellLanguage(m_nLanguageId);
    // An unknown language id, or 0 if the table has no such entry, falls back to character set 1.
    const int16_t charset = language ? language->m_nCharSet : 1;
    for (int32_t i = 1; i <= m_words.GetEntryCount(); ++i) {
        const CLexiconWord* word = m_words.GetAt(i);
        const int32_t added = lexicon->AddWord(word->GetWord(), word->GetAction(),
                                               word->GetSecondWord().GetText(), charset);
        // One refused word gives up the whole build; the partly filled lexicon is destroyed on
        // return and out stays empty.
        if (added < 0) {
            LogBuildFailure("BuildLexicon failed to add a word to the lexicon because", added);
            return kBuildWordRefused;
        }
    }
    out = std::make_unique<CSpellLexicon>(std::move(lexicon), kLexiconKindBuilt);
    return created;
}
