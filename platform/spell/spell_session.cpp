/*
 * Checks single words or a block of text against a list of lexicons and proposes replacements.
 * SetLexicons must come first, and CheckNextWord also needs OpenBlock; it then walks the block
 * from a cursor and returns one finding a call until kEndOfBlock. CheckWord and CheckNextWord
 * share one option filter and one lookup, in which word lists outrank dictionaries, while Suggest
 * gathers candidates from the same lexicons and ranks them by edit distance. Lexicons are read
 * under their own locks, one at a time, but the session's state has no lock, so two threads must
 * not use one session at once.
 */
#include <algorithm>
#include <chrono>

#include "platform/spell/spell_engine.h"
#include "platform/spell/spell_lexicon_impl.h"
#include "platform/spell/spell_text.h"

namespace nbspell {

using detail::IsApostrophe;
using detail::IsWordChar;

struct CNBSpellSession::Impl {
    // Not owned: a lexicon must stay alive while it is listed here. It may be closed, as lookups
    // pass over one whose m_impl is null.
    std::vector<const CNBSpellLexicon*> m_lexicons;
    bool m_bBlockOpen = false;
    std::u32string m_block;  // one code point per byte of the block
    uint32_t m_nCursor = 0;
    // The last word seen, for doubled words; empty after punctuation or a tag.
    std::u32string m_prevFolded;

    static int32_t CheckAgainstLexicons(const std::vector<const CNBSpellLexicon*>& lexicons,
                                        uint32_t options, const std::u32string& word,
                                        std::u32string& other);
};

namespace {

using Guard = std::unique_lock<std::timed_mutex>;

enum class ECase { Lower, Capitalized, AllCaps, Mixed };

// Only letters count: "NASA" is AllCaps, "iPhone" and "McDonald" are Mixed. AllCaps needs two
// letters, so "A" and "A4" are Capitalized.
ECase CaseOf(const std::u32string& word) {
    size_t letters = 0, upper = 0;
    bool firstUpper = false, seenLetter = false, upperAfterFirst = false;
    for (char32_t c : word) {
        if (!detail::IsLetter(c))
            continue;
        bool up = detail::IsUpper(c);
        if (!seenLetter)
            firstUpper = up;
        else if (up)
            upperAfterFirst = true;
        seenLetter = true;
        ++letters;
        upper += up ? 1 : 0;
    }
    // Tested before Mixed, because a word in all capitals also has a capital after its first
    // letter.
    if (letters > 1 && upper == letters)
        return ECase::AllCaps;
    if (upperAfterFirst)
        return ECase::Mixed;
    return firstUpper ? ECase::Capitalized : ECase::Lower;
}

bool HasLetter(const std::u32string& word) {
    return std::any_of(word.begin(), word.end(), detail::IsLetter);
}

bool HasDigit(const std::u32string& word) {
    return std::any_of(word.begin(), word.end(), detail::IsDigit);
}

// "Nimbra's" -> "Nimbra"; empty when the word has no possessive ending.
std::u32string WithoutPossessive(const std::u32string& word) {
    // The size test comes first so that size() - 2 cannot wrap on a short word, and it leaves at
    // least one character before the apostrophe.
    if (word.size() > 2 && IsApostrophe(word[word.size() - 2]) &&
        (word.back() == U's' || word.back() == U'S'))
        return word.substr(0, word.size() - 2);
    return std::u32string();
}

}  // namespace

CNBSpellSession::CNBSpellSession() : m_impl(std::make_unique<Impl>()) {}
CNBSpellSession::~CNBSpellSession() = default;

// OpenBlock decodes the text once, so a new charset reaches the text only when a block is opened
// again, while results are encoded with it from the next call on.
int32_t CNBSpellSession::SetCharset(int16_t charset) {
    if (!detail::IsKnownCharset(charset))
        return kErrUnsupported;
    m_nCharset = charset;
    return kOk;
}

int32_t CNBSpellSession::SetLexicons(const CNBSpellLexicon* const* lexicons, size_t count) {
    if (count > kMaxSessionLexicons)
        return kErrBufferTooSmall;
    if (count > 0 && lexicons == nullptr)
        return kErrBadLexicon;
    try {
        // Refused arguments return above and leave the old list in place. Null pointers are
        // dropped, so a list of nothing but nulls leaves the session without lexicons, and checks
        // then return kErrInvalidSession.
        m_impl->m_lexicons.clear();
        for (size_t i = 0; i < count; ++i)
            if (lexicons[i] != nullptr)
                m_impl->m_lexicons.push_back(lexicons[i]);
        return kOk;
    } catch (...) {
        return kErrNoMemory;
    }
}

int32_t CNBSpellSession::OpenBlock(std::string_view text) {
    // The cursor and the reported offsets have 32 bits and could not address a longer block.
    if (text.size() > UINT32_MAX)
        return kErrInvalidWord;
    try {
        m_impl->m_block = detail::Decode(text, m_nCharset);
        m_impl->m_bBlockOpen = true;
        m_impl->m_nCursor = 0;
        // Otherwise the last word of the previous block could make the first word of this one look
        // doubled.
        m_impl->m_prevFolded.clear();
        return kOk;
    } catch (...) {
        return kErrNoMemory;
    }
}

int32_t CNBSpellSession::SetCursor(uint32_t offset) {
    if (!m_impl->m_bBlockOpen)
        return kErrBadBlock;
    // An offset equal to the size is valid; the next CheckNextWord then returns kEndOfBlock.
    if (offset > m_impl->m_block.size())
        return kErrBadBlock;
    m_impl->m_nCursor = offset;
    m_impl->m_prevFolded.clear();
    return kOk;
}

// The result of one word by the lexicons alone: text lexicons in order by
// their action, then any dictionary. 0 correct, result bits, or an error.
int32_t CNBSpellSession::Impl::CheckAgainstLexicons(
    const std::vector<const CNBSpellLexicon*>& lexicons, uint32_t options,
    const std::u32string& word, std::u32string& other) {
    const bool caseSensitive = (options & kOptCaseSensitive) != 0;
    const std::u32string stem =
        (options & kOptStripPossessives) ? WithoutPossessive(word) : std::u32string();
    // The first list with an entry decides, so an ignore entry in an earlier list beats an exclude
    // entry in a later one, and either beats the dictionaries.
    for (const CNBSpellLexicon* lex : lexicons) {
        if (lex->Format() != kFormatText)
            continue;
        Guard guard(lex->m_lock, std::chrono::milliseconds(kLockWaitMs));
        if (!guard.owns_lock())
            return kErrBusy;
        if (!lex->m_impl)
            continue;
        const CNBSpellLexicon::Impl::Entry* e = lex->m_impl->Find(word, caseSensitive);
        if (e == nullptr && !stem.empty()) {
            e = lex->m_impl->Find(stem, caseSensitive);
            // Other actions do not carry over from the stem: with "teh" changed to "the", "teh's"
            // would lose its ending.
            if (e != nullptr && e->m_nAction != kActionIgnore)
                e = nullptr;
        }
        if (e == nullptr)
            continue;
        switch (e->m_nAction) {
            case kActionIgnore:
                return kResultOk;
            case kActionExclude:
                return kResultMisspelled;
            case kActionAutoChange:
                // Copied while guard is held, since e points into the lexicon's table.
                other = e->m_other;
                return kResultAutoChange;
            default:
                other = e->m_other;
                return kResultConditionalChange;
        }
    }
    // One dictionary accepting the word or its stem is enough, so dictionaries of several
    // languages can serve one text. Without a dictionary, a word that no list knows is misspelled.
    for (const CNBSpellLexicon* lex : lexicons) {
        if (lex->Format() != kFormatDictionary)
            continue;
        Guard guard(lex->m_lock, std::chrono::milliseconds(kLockWaitMs));
        if (!guard.owns_lock())
            return kErrBusy;
        if (!lex->m_impl)
            continue;
        if (lex->m_impl->DictionaryAccepts(word) ||
            (!stem.empty() && lex->m_impl->DictionaryAccepts(stem)))
            return kResultOk;
    }
    return kResultMisspelled;
}

// Whether the options leave a word unchecked.
static bool IsIgnored(uint32_t options, const std::u32string& word) {
    if (!HasLetter(word))
        return true;  // numbers
    if ((options & kOptIgnoreWithDigits) && HasDigit(word))
        return true;
    switch (CaseOf(word)) {
        case ECase::AllCaps:
            return (options & kOptIgnoreAllCaps) != 0;
        case ECase::Capitalized:
            return (options & kOptIgnoreCapitalized) != 0;
        case ECase::Mixed:
            return (options & kOptIgnoreMixedCase) != 0;
        case ECase::Lower:
            return false;
    }
    return false;
}

// Leaves the block and its cursor alone, so it can be called between two CheckNextWord calls.
int32_t CNBSpellSession::CheckWord(std::string_view word, std::string& otherWord) {
    otherWord.clear();
    if (m_impl->m_lexicons.empty())
        return kErrInvalidSession;
    if (word.empty() || word.size() > kMaxWordBytes)
        return kErrInvalidWord;
    try {
        std::u32string decoded = detail::Decode(word, m_nCharset), other;
        // The options are applied before any lookup, so an ignored word is correct even if a list
        // excludes it.
        if (IsIgnored(m_nOptions, decoded) || !(m_nOptions & kOptReportSpelling))
            return kResultOk;
        int32_t rc = Impl::CheckAgainstLexicons(m_impl->m_lexicons, m_nOptions, decoded, other);
        // A replacement that the charset cannot express is dropped, but the result still stands.
        // Negative values are errors and carry no replacement.
        if (rc > 0 && !detail::Encode(other, m_nCharset, otherWord))
            otherWord.clear();
        return rc;
    } catch (...) {
        return kErrNoMemory;
    }
}

int32_t CNBSpellSession::CheckNextWord(CNBSpellWordResult& out) {
    out = CNBSpellWordResult();
    if (m_impl->m_lexicons.empty())
        return kErrInvalidSession;
    if (!m_impl->m_bBlockOpen)
        return kErrBadBlock;
    try {
        const std::u32string& text = m_impl->m_block;
        const size_t n = text.size();
        size_t i = m_impl->m_nCursor;
        while (i < n) {
            char32_t c = text[i];
            if (c == U'<' && (m_nOptions & kOptIgnoreMarkup)) {
                // A closed tag is skipped whole, so names and attributes in it are not checked. A
                // '<' with no '>' after it falls through and counts as punctuation.
                size_t close = text.find(U'>', i + 1);
                if (close != std::u32string::npos) {
                    i = close + 1;
                    m_impl->m_prevFolded.clear();
                    continue;
                }
            }
            if (!IsWordChar(c)) {
                // Only white space may stand between doubled words: "the the" is reported, "the,
                // the" is not.
                if (!detail::IsSpace(c))
                    m_impl->m_prevFolded.clear();
                ++i;
                continue;
            }
            // A word: letters and digits, joined by inner apostrophes and hyphens.
            size_t start = i, end = i + 1;
            // In "don't" a letter follows the apostrophe, so end jumps over both. In "well-"
            // nothing follows the hyphen and it stays outside the word, and "a--b" gives two
            // words.
            while (end < n) {
                if (IsWordChar(text[end]))
                    ++end;
                else if ((IsApostrophe(text[end]) || text[end] == U'-') && end + 1 < n &&
                         IsWordChar(text[end + 1]))
                    end += 2;
                else
                    break;
            }
            i = end;
            // Stored before the lookup, so the next call goes on behind this word even if the
            // lookup returns an error.
            m_impl->m_nCursor = static_cast<uint32_t>(end);
            std::u32string word = text.substr(start, end - start);
            std::u32string folded = detail::Folded(word);
            int32_t result = kResultOk;
            std::u32string other;
            // Folded forms are compared, so "The the" counts as doubled. HasLetter keeps "10 10"
            // from being reported.
            if ((m_nOptions & kOptReportDoubled) && HasLetter(word) &&
                folded == m_impl->m_prevFolded)
                result |= kResultDoubled;
            // Set after the comparison and for ignored words too, so in "the the the" both the
            // second and the third are reported.
            m_impl->m_prevFolded = folded;
            // Words longer than a lexicon entry cannot be looked up; they are passed over.
            if ((m_nOptions & kOptReportSpelling) && word.size() <= kMaxWordBytes &&
                !IsIgnored(m_nOptions, word)) {
                int32_t rc =
                    Impl::CheckAgainstLexicons(m_impl->m_lexicons, m_nOptions, word, other);
                if (rc < 0)
                    return rc;
                // The bits are joined, so a repeated misspelling reports both findings in one
                // result.
                result |= rc;
            }
            if (result == kResultOk)
                continue;
            out.m_nResult = result;
            out.m_nOffset = static_cast<uint32_t>(start);
            out.m_nLength = static_cast<uint32_t>(end - start);
            detail::Encode(word, m_nCharset, out.m_strWord);
            if (!detail::Encode(other, m_nCharset, out.m_strOtherWord))
                out.m_strOtherWord.clear();
            return result;
        }
        m_impl->m_nCursor = static_cast<uint32_t>(n);
        // The block stays open at its end, and SetCursor(0) starts it over.
        return kEndOfBlock;
    } catch (...) {
        return kErrNoMemory;
    }
}

int32_t CNBSpellSession::Suggest(std::string_view word, int32_t depth, size_t maxCount,
                                 std::vector<CNBSpellSuggestion>& out) {
    out.clear();
    if (m_impl->m_lexicons.empty())
        return kErrInvalidSession;
    if (word.empty() || word.size() > kMaxWordBytes)
        return kErrInvalidWord;
    depth = std::clamp(depth, 1, 100);
    try {
        const std::u32string decoded = detail::Decode(word, m_nCharset);
        std::vector<std::u32string> candidates;
        for (const CNBSpellLexicon* lex : m_impl->m_lexicons) {
            Guard guard(lex->m_lock, std::chrono::milliseconds(kLockWaitMs));
            if (!guard.owns_lock())
                return kErrBusy;
            if (!lex->m_impl)
                continue;
            if (lex->Format() == kFormatDictionary) {
                if (m_nOptions & (kOptSuggestPhonetic | kOptSuggestTyping))
                    lex->m_impl->DictionarySuggest(decoded, candidates);
                continue;
            }
            for (const auto& [key, same] : lex->m_impl->m_words) {
                for (const CNBSpellLexicon::Impl::Entry& e : same) {
                    if (e.m_nAction == kActionExclude)
                        continue;
                    // For a change entry the stored misspelling is compared with the typed word,
                    // but its replacement is proposed: with "teh" changed to "the", typing "teh"
                    // offers "the".
                    const std::u32string& proposal =
                        e.m_nAction == kActionIgnore ? e.m_word : e.m_other;
                    const size_t a = e.m_word.size(), b = decoded.size();
                    // A cheap test before the costly one: lengths that differ by more than 3 need
                    // more than 3 edits. The larger size comes first because size_t would wrap
                    // below zero.
                    if (proposal.empty() || (a > b ? a - b : b - a) > 3)
                        continue;
                    if (detail::EditDistance(e.m_word, decoded) <= 3)
                        candidates.push_back(proposal);
                }
            }
        }
        // Score by closeness; the engines' own order stands among equals.
        const int minScore = 100 - depth;
        std::vector<std::pair<int, std::u32string>> scored;
        for (const std::u32string& c : candidates) {
            if (c == decoded)
                continue;
            // The first of several equal candidates stays, which keeps the order in which the
            // lexicons gave them.
            if (std::any_of(scored.begin(), scored.end(),
                            [&](const auto& s) { return s.second == c; }))
                continue;
            int score = std::max(1, 100 - 20 * detail::EditDistance(c, decoded));
            // Each edit costs 20 points. Depth 20 sets the minimum at 80 and lets one edit
            // through, depth 40 lets two through, and depth 100 sets it at 0 and keeps every
            // candidate, as no score falls below 1.
            if (score >= minScore)
                scored.emplace_back(score, c);
        }
        std::stable_sort(scored.begin(), scored.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [score, c] : scored) {
            if (out.size() >= maxCount)
                break;
            CNBSpellSuggestion s;
            s.m_nScore = static_cast<int16_t>(score);
            // A word skipped here takes up no place, so later candidates can still fill out up to
            // maxCount.
            if (!detail::Encode(c, m_nCharset, s.m_strWord) || s.m_strWord.size() > kMaxWordBytes)
                continue;
            out.push_back(std::move(s));
        }
        return kOk;
    } catch (...) {
        return kErrNoMemory;
    }
}

}  // namespace nbspell
