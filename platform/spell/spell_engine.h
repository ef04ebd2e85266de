#pragma once
// The spelling engine: lexicons and check sessions over Hunspell.
//
// Two lexicon formats. A dictionary lexicon (format 5, "compressed") is a
// Hunspell dictionary (.aff + .dic). A text lexicon (format 3) is a list of
// words, each with an action and, for the change actions, a replacement;
// it is read from a ".tlx" file or built in memory (CreateTemporary), which is
// how personal words become a lexicon for one check.
//
// Texts given to and returned by the engine are 8-bit, in the code page of a
// charset number (1 = Windows-1252, see NBSpellCharsetName). Words are
// converted to each dictionary's own encoding before Hunspell sees them, and
// every offset reported is a byte offset in the caller's text.
//
//     std::unique_ptr<nbspell::CNBSpellLexicon> dict, user;
//     if (nbspell::CNBSpellLexicon::OpenDictionary("en_US", 24941, dict) < 0) ...
//     nbspell::CNBSpellLexicon::CreateTemporary(10, nbspell::kLanguageAny, user);
//     user->AddWord("Nimbra", nbspell::kActionIgnore, "");
//     nbspell::CNBSpellSession session;
//     const nbspell::CNBSpellLexicon* lexicons[] = {user.get(), dict.get()};
//     session.SetLexicons(lexicons, 2);
//     session.OpenBlock("Nimbra is grate.");
//     nbspell::CNBSpellWordResult word;
//     while (session.CheckNextWord(word) > 0) {
//         // word.m_nOffset == 10, word.m_nLength == 5, word.m_nResult has kResultMisspelled
//         std::vector<nbspell::CNBSpellSuggestion> suggestions;
//         session.Suggest(word.m_strWord, 50, 16, suggestions);  // "great", ...
//     }
//
// Threads: a lexicon may be shared by sessions on many threads (the project
// cache keeps one set); each lexicon guards itself with a timed lock. A
// session belongs to one thread at a time. There is no other shared state.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace nbspell {

// Status codes. 0 and positive values are results; negative values are the
// errors whose texts the lexicon records give.
inline constexpr int32_t kOk = 0;
inline constexpr int32_t kErrInvalidSession = -2;   // no lexicon set / no block open
inline constexpr int32_t kErrWordNotFound = -3;     // DeleteWord / FindWord of an absent word
inline constexpr int32_t kErrFileNotFound = -4;     // lexicon or dictionary file missing
inline constexpr int32_t kErrBadAction = -6;        // action code not one of the kAction values
inline constexpr int32_t kErrBadLexicon = -7;       // null lexicon where one is needed
inline constexpr int32_t kErrBufferTooSmall = -8;   // more lexicons than kMaxSessionLexicons
inline constexpr int32_t kErrLexiconReadOnly = -9;  // a dictionary lexicon cannot take words
inline constexpr int32_t kErrNoMemory = -12;
inline constexpr int32_t kErrUnsupported = -13;    // charset number or encoding iconv lacks
inline constexpr int32_t kErrLexiconExists = -14;  // not returned: temporary lexicons have no name
inline constexpr int32_t kErrBadBlock = -16;
inline constexpr int32_t kErrCanceled = -17;
inline constexpr int32_t kErrInvalidWord = -19;  // empty, too long, or control characters
inline constexpr int32_t kErrOutOfSequence = -20;
inline constexpr int32_t kErrRead = -22;
inline constexpr int32_t kErrWrite = -23;
inline constexpr int32_t kErrOpen = -24;           // file exists but cannot be opened/loaded
inline constexpr int32_t kErrDialogShown = -25;    // never returned on the server
inline constexpr int32_t kErrUnknownFormat = -26;  // file name is neither .tlx nor .clx
// Ours: a lexicon's lock was not granted within kLockWait (no text of its own).
inline constexpr int32_t kErrBusy = -27;

// Lexicon formats (the numbers the lexicon records carry as kinds 3 and 5;
// kind 2, built from personal words, is a temporary text lexicon).
inline constexpr int16_t kFormatText = 3;
inline constexpr int16_t kFormatDictionary = 5;

// Language id meaning "any language" ('x' * 256 + 'x').
inline constexpr int16_t kLanguageAny = 0x7878;

// Actions of a text-lexicon word (the letters).
inline constexpr int16_t kActionIgnore = 'i';             // the word is correct
inline constexpr int16_t kActionExclude = 'e';            // the word is always reported
inline constexpr int16_t kActionAutoChange = 'a';         // replace by the other word
inline constexpr int16_t kActionConditionalChange = 'c';  // offer the other word

// Option bits of a session (the lexicon records' option bits). Bits not named
// here are carried but change nothing: elision, compounds and accented
// capitals are governed by each Hunspell dictionary's own affix rules.
inline constexpr uint32_t kOptIgnoreCapitalized = 0x1;     // "Paris": first letter upper
inline constexpr uint32_t kOptIgnoreMixedCase = 0x2;       // "iPhone", "McDonald"
inline constexpr uint32_t kOptIgnoreAllCaps = 0x4;         // "NASA"
inline constexpr uint32_t kOptIgnoreWithDigits = 0x8;      // "abc123"
inline constexpr uint32_t kOptReportSpelling = 0x100;      // report misspelled words
inline constexpr uint32_t kOptReportDoubled = 0x200;       // report "the the"
inline constexpr uint32_t kOptCaseSensitive = 0x400;       // text-lexicon matching
inline constexpr uint32_t kOptSplitContracted = 0x800;     // language rule, see above
inline constexpr uint32_t kOptSplitCompound = 0x1000;      // language rule, see above
inline constexpr uint32_t kOptSuggestPhonetic = 0x4000;    // suggestions by sound
inline constexpr uint32_t kOptSuggestTyping = 0x8000;      // suggestions by typing errors
inline constexpr uint32_t kOptStripPossessives = 0x10000;  // "Nimbra's" checks "Nimbra"
inline constexpr uint32_t kOptIgnoreMarkup = 0x20000;      // skip <...> tags
inline constexpr uint32_t kOptAccentedCapitals = 0x80000;  // language rule, see above
inline constexpr uint32_t kDefaultOptions = 0x3CF80;

// Check results (bits of CNBSpellWordResult::m_nResult; CheckNextWord returns
// the same value, or kEndOfBlock).
inline constexpr int32_t kResultOk = 0;
inline constexpr int32_t kResultMisspelled = 0x1;
inline constexpr int32_t kResultDoubled = 0x2;
inline constexpr int32_t kResultAutoChange = 0x4;         // m_strOtherWord replaces it
inline constexpr int32_t kResultConditionalChange = 0x8;  // m_strOtherWord is offered
inline constexpr int32_t kEndOfBlock = 0;

// Longest word and suggestion, in bytes (the record entry holds 81 with NUL).
inline constexpr size_t kMaxWordBytes = 80;
// Most lexicons a session checks against.
inline constexpr size_t kMaxSessionLexicons = 10;
// Longest wait for a lexicon's lock.
inline constexpr int kLockWaitMs = 5000;

// The iconv name of a charset number: 1 "CP1252", 2 "CP1250", 3 "ISO-8859-3",
// 4 "CP1257", 5 "CP1251", 6 "CP1256", 7 "CP1253", 8 "CP1255", 9 "CP1254";
// nullptr for any other number.
const char* NBSpellCharsetName(int16_t charset);

// The Hunspell dictionary name for a language code of two letters
// ("am" -> "en_US", "br" -> "en_GB", "fr" -> "fr_FR", ...); nullptr when
// Hunspell has none for it.
const char* NBSpellDictionaryForLanguage(std::string_view code);

// Directories searched for a dictionary given by name.
std::vector<std::string> NBSpellDictionaryDirs();

class CNBSpellLexicon;

struct CNBSpellWordResult {
    int32_t m_nResult = kResultOk;
    uint32_t m_nOffset = 0;      // byte offset of the word in the block
    uint32_t m_nLength = 0;      // bytes
    std::string m_strWord;       // as in the block
    std::string m_strOtherWord;  // replacement of a change action, block charset

    // Where checking continues after the word.
    uint32_t NextOffset() const { return m_nOffset + m_nLength; }
};

struct CNBSpellSuggestion {
    std::string m_strWord;  // session charset, at most kMaxWordBytes
    int16_t m_nScore = 0;   // 1..100, higher is closer
};

// A lexicon. Not copyable; shared through pointers, owned by one holder.
class CNBSpellLexicon {
public:
    ~CNBSpellLexicon();
    CNBSpellLexicon(const CNBSpellLexicon&) = delete;
    CNBSpellLexicon& operator=(const CNBSpellLexicon&) = delete;

    // A file by its extension: ".tlx" a text lexicon, ".clx" a dictionary
    // lexicon (a ".clx" file holds the name or path of a Hunspell dictionary
    // on its first line; an .aff/.dic pair beside it with the same base name
    // is used first). The file name is kept as given.
    static int32_t OpenFile(const std::string& path, int16_t languageId,
                            std::unique_ptr<CNBSpellLexicon>& out);
    // A Hunspell dictionary by name ("en_US", searched in NBSpellDictionaryDirs)
    // or by base path ("/dir/en_US" for /dir/en_US.aff and .dic).
    static int32_t OpenDictionary(const std::string& nameOrBase, int16_t languageId,
                                  std::unique_ptr<CNBSpellLexicon>& out);
    // An empty text lexicon in memory with room for capacity words.
    static int32_t CreateTemporary(size_t capacity, int16_t languageId,
                                   std::unique_ptr<CNBSpellLexicon>& out);

    int16_t Format() const { return m_nFormat; }
    int16_t LanguageId() const { return m_nLanguageId; }
    const std::string& FileName() const { return m_strFileName; }
    size_t WordCount() const;

    // Text lexicons only (kErrLexiconReadOnly otherwise). Words and the other
    // word are in the given charset; an existing word is replaced.
    int32_t AddWord(std::string_view word, int16_t action, std::string_view otherWord,
                    int16_t charset = 1);
    int32_t DeleteWord(std::string_view word, int16_t charset = 1);
    // kOk with the action and other word (in charset), or kErrWordNotFound.
    int32_t FindWord(std::string_view word, int16_t& action, std::string& otherWord,
                     int16_t charset = 1, bool caseSensitive = false) const;
    // The words of a text lexicon in the charset, sorted by their bytes (a
    // word the charset cannot hold is left out); kErrLexiconReadOnly for a
    // dictionary lexicon.
    int32_t ListWords(std::vector<std::string>& out, int16_t charset = 1) const;
    // Writes a text lexicon to a ".tlx" file (Windows-1252, one word a line).
    int32_t SaveToFile(const std::string& path) const;

    // Releases the dictionary or the words; later checks find nothing. False
    // when a check held the lexicon past kLockWaitMs (then nothing changed).
    bool Close();

    struct Impl;

private:
    CNBSpellLexicon(int16_t format, int16_t languageId, std::string fileName);
    friend class CNBSpellSession;

    int16_t m_nFormat;
    int16_t m_nLanguageId;
    std::string m_strFileName;
    mutable std::timed_mutex m_lock;
    std::unique_ptr<Impl> m_impl;
};

// A check session: option bits, the lexicons to check against (not owned; they
// must outlive the session's checks), one text block with a cursor.
class CNBSpellSession {
public:
    CNBSpellSession();
    ~CNBSpellSession();
    CNBSpellSession(const CNBSpellSession&) = delete;
    CNBSpellSession& operator=(const CNBSpellSession&) = delete;

    void SetOptions(uint32_t bits) { m_nOptions = bits; }
    uint32_t GetOptions() const { return m_nOptions; }

    // The charset number of block texts, words and suggestions (default 1);
    // set it before OpenBlock. kErrUnsupported for a number without a table.
    int32_t SetCharset(int16_t charset);
    int16_t GetCharset() const { return m_nCharset; }

    // Lexicons in lookup order; null entries are skipped (the lexicon array
    // of the records has gaps). Text lexicons decide first, in order, by the
    // word's action; then a word is correct when any dictionary accepts it.
    int32_t SetLexicons(const CNBSpellLexicon* const* lexicons, size_t count);

    // Copies the text and puts the cursor at its start.
    int32_t OpenBlock(std::string_view text);
    // Moves the cursor (a byte offset) for a restart after a change.
    int32_t SetCursor(uint32_t offset);
    // The next word to report from the cursor on: its result (> 0) with the
    // word filled in and the cursor after it, kEndOfBlock when none is left,
    // or a negative error.
    int32_t CheckNextWord(CNBSpellWordResult& out);
    // Checks one word alone: kResultOk or result bits (no doubled-word check).
    int32_t CheckWord(std::string_view word, std::string& otherWord);

    // Suggestions for a word, best first. depth 1..100: the deeper, the
    // farther from the word a suggestion may be (score >= 100 - depth).
    int32_t Suggest(std::string_view word, int32_t depth, size_t maxCount,
                    std::vector<CNBSpellSuggestion>& out);

    struct Impl;

private:
    uint32_t m_nOptions = kDefaultOptions;
    int16_t m_nCharset = 1;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace nbspell
