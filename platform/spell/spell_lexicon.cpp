/*
 * Opens, edits, searches and saves two kinds of lexicon: read-only Hunspell dictionaries, and word
 * lists held in memory whose entries carry an action and perhaps another word. OpenFile picks the
 * kind by file extension, hands dictionaries to OpenDictionary and feeds list lines through
 * AddWord, so loaded and added words meet the same checks. The contents sit in an Impl behind a
 * timed lock, and a method that cannot get the lock in time gives up instead of waiting on. Close
 * drops the Impl but not the lexicon object, so code that takes the lock must then test m_impl
 * before using it.
 */
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <new>
#include <sstream>

#include "platform/spell/spell_engine.h"
#include "platform/spell/spell_lexicon_impl.h"
#include "platform/spell/spell_text.h"

namespace nbspell {

using detail::Folded;

namespace {

// The codes are this table's own and can clash with locale names: "sw" gives sv_SE, while sw_TZ is
// listed under "si". Codes may share a dictionary, as "am", "la" and "ma" all give en_US.
struct CLanguageDictionary {
    const char* m_pszCode;
    const char* m_pszDictionary;
};

// Languages Hunspell has no dictionary for (fi, ji, rm) are left out.
constexpr CLanguageDictionary kLanguageDictionaries[] = {
    {"af", "af_ZA"}, {"am", "en_US"}, {"ar", "ar"},    {"be", "be_BY"}, {"bg", "bg_BG"},
    {"br", "en_GB"}, {"ca", "en_CA"}, {"cs", "cs_CZ"}, {"da", "da_DK"}, {"du", "nl"},
    {"el", "el_GR"}, {"eo", "eo"},    {"et", "et_EE"}, {"eu", "eu"},    {"fc", "fr_CA"},
    {"fo", "fo_FO"}, {"fr", "fr_FR"}, {"ge", "de_DE"}, {"hr", "hr_HR"}, {"hu", "hu_HU"},
    {"is", "is"},    {"it", "it_IT"}, {"iw", "he_IL"}, {"kl", "kl"},    {"la", "en_US"},
    {"lb", "en_GB"}, {"lt", "lt_LT"}, {"lv", "lv_LV"}, {"ma", "en_US"}, {"mb", "en_GB"},
    {"mk", "mk_MK"}, {"mt", "mt_MT"}, {"nb", "nb_NO"}, {"nn", "nn_NO"}, {"pb", "pt_BR"},
    {"pl", "pl_PL"}, {"po", "pt_PT"}, {"ro", "ro_RO"}, {"ru", "ru_RU"}, {"sc", "ca"},
    {"si", "sw_TZ"}, {"sk", "sk_SK"}, {"sl", "sl_SI"}, {"sq", "sq_AL"}, {"sr", "sr_RS"},
    {"sp", "es_ES"}, {"sw", "sv_SE"}, {"tu", "tr_TR"}, {"uk", "uk_UA"},
};

// stat follows symbolic links, so a link to a file passes, while a directory or a missing path
// does not.
bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Opening for reading can succeed on a directory, so callers test IsRegularFile first and use this
// to find files they may not read.
bool IsReadable(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    std::fclose(f);
    return true;
}

// Only the text is lowered, and only A to Z, so the suffix must be given in lower case: "USER.TLX"
// ends with ".tlx", but a suffix of ".TLX" would match nothing.
bool EndsWithNoCase(const std::string& text, const char* suffix) {
    std::string s(suffix);
    if (text.size() < s.size())
        return false;
    for (size_t i = 0; i < s.size(); ++i) {
        char a = text[text.size() - s.size() + i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (a != s[i])
            return false;
    }
    return true;
}

// A dictionary name stays inside the dictionary directories.
bool IsPlainName(const std::string& name) {
    if (name.empty())
        return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

// OpenFile takes the action straight from a byte of the file, and it is this test, made in
// AddWord, that turns an unknown letter into kErrBadAction.
bool IsAction(int16_t action) {
    return action == kActionIgnore || action == kActionExclude || action == kActionAutoChange ||
           action == kActionConditionalChange;
}

// A word the engine can hold: not empty, not too long, no control characters.
int32_t CheckWordText(std::string_view word, bool mayBeEmpty) {
    if ((word.empty() && !mayBeEmpty) || word.size() > kMaxWordBytes)
        return kErrInvalidWord;
    // Tab, CR and LF lie below 0x20; they separate fields and lines in a saved list, so a word
    // holding one would not read back. The cast matters where char is signed: byte 0xE9 would be
    // -23 and be refused as a control character.
    for (char c : word)
        if (static_cast<unsigned char>(c) < 0x20)
            return kErrInvalidWord;
    return kOk;
}

bool AllLower(const std::u32string& word) {
    for (char32_t c : word)
        if (detail::IsUpper(c))
            return false;
    return true;
}

std::u32string Capitalized(const std::u32string& word) {
    std::u32string out = word;
    if (!out.empty())
        out[0] = detail::ToUpper(out[0]);
    return out;
}

// Maps one code point to one code point, so the result is as long as the word.
std::u32string Upper(const std::u32string& word) {
    std::u32string out = word;
    for (char32_t& c : out) c = detail::ToUpper(c);
    return out;
}

}  // namespace

// The match is exact, so "FR" finds nothing. nullptr means the table has no dictionary for the
// code.
const char* NBSpellDictionaryForLanguage(std::string_view code) {
    for (const CLanguageDictionary& entry : kLanguageDictionaries)
        if (code == entry.m_pszCode)
            return entry.m_pszDictionary;
    return nullptr;
}

std::vector<std::string> NBSpellDictionaryDirs() {
    return {"/usr/share/hunspell", "/usr/share/myspell", "/usr/share/myspell/dicts"};
}

// --- Impl ---

const CNBSpellLexicon::Impl::Entry* CNBSpellLexicon::Impl::Find(const std::u32string& word,
                                                                bool caseSensitive) const {
    // Spellings that differ only in case share one key, so "Polish" and "polish" land in the same
    // vector and case is compared within it.
    auto it = m_words.find(Folded(word));
    if (it == m_words.end())
        return nullptr;
    // front() needs a vector that is not empty, which DeleteWord ensures by erasing a key along
    // with its last entry. Among several spellings the oldest one left answers.
    if (!caseSensitive)
        return &it->second.front();
    // As in a dictionary: a lower-case word also matches its capitalised and
    // all-capitals forms.
    for (const Entry& e : it->second) {
        if (e.m_word == word)
            return &e;
        // An entry "paris" accepts "Paris" and "PARIS". An entry "Paris" is not all lower case, so
        // it accepts neither "paris" nor "PARIS".
        if (AllLower(e.m_word) && (Capitalized(e.m_word) == word || Upper(e.m_word) == word))
            return &e;
    }
    return nullptr;
}

int CNBSpellLexicon::Impl::DictionaryAccepts(const std::u32string& word) const {
    if (!m_hunspell)
        return 0;
    // Hunspell expects bytes in the dictionary's own encoding, so the word is converted to that
    // first.
    std::string encoded;
    if (!detail::ConvertEncoding(detail::ToUtf8(word), "UTF-8", m_strEncoding, encoded))
        return 0;
    return m_hunspell->spell(encoded) ? 1 : 0;
}

void CNBSpellLexicon::Impl::DictionarySuggest(const std::u32string& word,
                                              std::vector<std::u32string>& out) const {
    if (!m_hunspell)
        return;
    std::string encoded;
    if (!detail::ConvertEncoding(detail::ToUtf8(word), "UTF-8", m_strEncoding, encoded))
        return;
    // Results are appended, so Suggest can gather candidates from several dictionaries in one
    // vector. A suggestion that does not convert back is dropped.
    for (const std::string& s : m_hunspell->suggest(encoded)) {
        std::string utf8;
        std::u32string decoded;
        if (detail::ConvertEncoding(s, m_strEncoding, "UTF-8", utf8) &&
            detail::FromUtf8(utf8, decoded))
            out.push_back(decoded);
    }
}

// --- CNBSpellLexicon ---

CNBSpellLexicon::CNBSpellLexicon(int16_t format, int16_t languageId, std::string fileName)
    : m_nFormat(format),
      m_nLanguageId(languageId),
      m_strFileName(std::move(fileName)),
      m_impl(std::make_unique<Impl>()) {}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
CNBSpellLexicon::~CNBSpellLexicon() = default;

// A name with a slash is a path without its extension; a plain one such as "en_US" is looked for
// as en_US.dic in the system directories. out is filled only after every check has passed and
// stays null on an error.
int32_t CNBSpellLexicon::OpenDictionary(const std::string& nameOrBase, int16_t languageId,
                                        std::unique_ptr<CNBSpellLexicon>& out) {
    out.reset();
    try {
        std::string base;
        if (nameOrBase.find('/') != std::string::npos) {
            base = nameOrBase;
        } else {
            if (!IsPlainName(nameOrBase))
                return kErrFileNotFound;
            for (const std::string& dir : NBSpellDictionaryDirs()) {
                if (IsRegularFile(dir + "/" + nameOrBase + ".dic")) {
                    base = dir + "/" + nameOrBase;
                    break;
                }
            }
            if (base.empty())
                return kErrFileNotFound;
        }
        std::string aff = base + ".aff", dic = base + ".dic";
        // Tested before Hunspell gets the paths, so that a missing file and an unreadable one come
        // back as different errors.
        if (!IsRegularFile(aff) || !IsRegularFile(dic))
            return kErrFileNotFound;
        if (!IsReadable(aff) || !IsReadable(dic))
            return kErrOpen;

        std::unique_ptr<CNBSpellLexicon> lex(
            new CNBSpellLexicon(kFormatDictionary, languageId, nameOrBase));
        lex->m_impl->m_hunspell = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
        lex->m_impl->m_strEncoding =
            detail::IconvNameOfDictionaryEncoding(lex->m_impl->m_hunspell->get_dict_encoding());
        // With an encoding the converter does not know, DictionaryAccepts would return 0 for every
        // word and whole texts would look misspelled. Converting one letter shows this while
        // opening.
        std::string probe;
        if (!detail::ConvertEncoding("a", "UTF-8", lex->m_impl->m_strEncoding, probe))
            return kErrUnsupported;
        out = std::move(lex);
        return kOk;
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    } catch (...) {
        return kErrOpen;
    }
}

// capacity only reserves room in the table; the list can grow past it.
int32_t CNBSpellLexicon::CreateTemporary(size_t capacity, int16_t languageId,
                                         std::unique_ptr<CNBSpellLexicon>& out) {
    out.reset();
    try {
        std::unique_ptr<CNBSpellLexicon> lex(
            new CNBSpellLexicon(kFormatText, languageId, std::string()));
        lex->m_impl->m_words.reserve(capacity);
        out = std::move(lex);
        return kOk;
    } catch (...) {
        return kErrNoMemory;
    }
}

// A word list is built in a local pointer, so one bad line fails the whole load and no half-filled
// list reaches the caller.
int32_t CNBSpellLexicon::OpenFile(const std::string& path, int16_t languageId,
                                  std::unique_ptr<CNBSpellLexicon>& out) {
    out.reset();
    try {
        const bool text = EndsWithNoCase(path, ".tlx");
        const bool compressed = EndsWithNoCase(path, ".clx");
        if (!text && !compressed)
            return kErrUnknownFormat;
        // Both extensions are four characters long, so "user.tlx" gives "user".
        std::string base = path.substr(0, path.size() - 4);
        if (compressed && IsRegularFile(base + ".aff") && IsRegularFile(base + ".dic")) {
            int32_t rc = OpenDictionary(base, languageId, out);
            if (rc == kOk)
                out->m_strFileName = path;
            return rc;
        }
        if (!IsRegularFile(path))
            return kErrFileNotFound;
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return kErrOpen;

        if (compressed) {
            std::string line;
            // The first line names the dictionary for OpenDictionary. Trailing blanks and CR are
            // cut, since "en_GB" with a CR behind it would fail the plain-name test.
            std::getline(in, line);
            while (!line.empty() &&
                   (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
                line.pop_back();
            if (line.empty())
                return kErrUnknownFormat;
            int32_t rc = OpenDictionary(line, languageId, out);
            if (rc == kOk)
                out->m_strFileName = path;
            return rc;
        }

        // One entry a line, Windows-1252: word, or word TAB action-letter TAB other word.
        std::unique_ptr<CNBSpellLexicon> lex(new CNBSpellLexicon(kFormatText, languageId, path));
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty() || line[0] == '#')
                continue;
            // For "teh", tab, letter, tab, "the", word becomes "teh", rest starts at the letter
            // and rest.substr(2) is "the". A line without a tab is all word and keeps
            // kActionIgnore.
            std::string word = line, other;
            int16_t action = kActionIgnore;
            size_t tab = line.find('\t');
            if (tab != std::string::npos) {
                word = line.substr(0, tab);
                std::string rest = line.substr(tab + 1);
                if (rest.empty())
                    return kErrBadAction;
                action = static_cast<unsigned char>(rest[0]);
                if (rest.size() > 1) {
                    if (rest[1] != '\t')
                        return kErrBadAction;
                    other = rest.substr(2);
                }
            }
            // AddWord replaces an entry of the same spelling, so the last of several duplicate
            // lines wins.
            int32_t rc = lex->AddWord(word, action, other);
            if (rc < 0)
                return rc;
        }
        // The loop also stops at the normal end of the file; bad() singles out a real read
        // failure.
        if (in.bad())
            return kErrRead;
        out = std::move(lex);
        return kOk;
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    } catch (...) {
        return kErrRead;
    }
}

// 0 also comes back when the lock is not obtained in time or the lexicon is closed, so it does not
// prove an empty list. Dictionaries give 0 too, as only AddWord raises the count.
size_t CNBSpellLexicon::WordCount() const {
    std::unique_lock<std::timed_mutex> guard(m_lock, std::chrono::milliseconds(kLockWaitMs));
    return guard.owns_lock() && m_impl ? m_impl->m_nCount : 0;
}

int32_t CNBSpellLexicon::AddWord(std::string_view word, int16_t action, std::string_view otherWord,
                                 int16_t charset) {
    if (m_nFormat != kFormatText)
        return kErrLexiconReadOnly;
    if (!IsAction(action))
        return kErrBadAction;
    if (!detail::IsKnownCharset(charset))
        return kErrUnsupported;
    int32_t rc = CheckWordText(word, false);
    // The two change actions need a word to change to, so otherWord may be empty only for ignore
    // and exclude.
    if (rc == kOk)
        rc = CheckWordText(otherWord, action == kActionIgnore || action == kActionExclude);
    if (rc < 0)
        return rc;
    try {
        Impl::Entry entry{detail::Decode(word, charset), action,
                          detail::Decode(otherWord, charset)};
        std::unique_lock<std::timed_mutex> guard(m_lock, std::chrono::milliseconds(kLockWaitMs));
        if (!guard.owns_lock())
            return kErrBusy;
        if (!m_impl)
            return kErrBadLexicon;
        std::vector<Impl::Entry>& same = m_impl->m_words[Folded(entry.m_word)];
        for (Impl::Entry& e : same) {
            // The same spelling is replaced in place and the count stays. "Polish" and "polish"
            // differ here, so they remain two entries under one key and count as 2.
            if (e.m_word == entry.m_word) {
                e = std::move(entry);
                return kOk;
            }
        }
        same.push_back(std::move(entry));
        ++m_impl->m_nCount;
        return kOk;
    } catch (...) {
        return kErrNoMemory;
    }
}

int32_t CNBSpellLexicon::DeleteWord(std::string_view word, int16_t charset) {
    if (m_nFormat != kFormatText)
        return kErrLexiconReadOnly;
    if (!detail::IsKnownCharset(charset))
        return kErrUnsupported;
    std::u32string decoded = detail::Decode(word, charset);
    std::unique_lock<std::timed_mutex> guard(m_lock, std::chrono::milliseconds(kLockWaitMs));
    if (!guard.owns_lock())
        return kErrBusy;
    if (!m_impl)
        return kErrBadLexicon;
    // The key finds all case variants, but only the exact spelling is removed: deleting "polish"
    // leaves "Polish" in place.
    auto it = m_impl->m_words.find(Folded(decoded));
    if (it == m_impl->m_words.end())
        return kErrWordNotFound;
    std::vector<Impl::Entry>& same = it->second;
    for (size_t i = 0; i < same.size(); ++i) {
        if (same[i].m_word == decoded) {
            same.erase(same.begin() + static_cast<std::ptrdiff_t>(i));
            // Find calls front() on the vector it meets, so an empty one must not stay behind.
            // This erase also destroys what same refers to, so same must not be used after it.
            if (same.empty())
                m_impl->m_words.erase(it);
            --m_impl->m_nCount;
            return kOk;
        }
    }
    return kErrWordNotFound;
}

int32_t CNBSpellLexicon::FindWord(std::string_view word, int16_t& action, std::string& otherWord,
                                  int16_t charset, bool caseSensitive) const {
    if (m_nFormat != kFormatText)
        return kErrWordNotFound;
    if (!detail::IsKnownCharset(charset))
        return kErrUnsupported;
    try {
        std::u32string decoded = detail::Decode(word, charset);
        std::unique_lock<std::timed_mutex> guard(m_lock, std::chrono::milliseconds(kLockWaitMs));
        if (!guard.owns_lock())
            return kErrBusy;
        // The entry lives in the table and another thread may change or erase it once the lock is
        // free, so its fields are copied while guard is held.
        const Impl::Entry* e = m_impl ? m_impl->Find(decoded, caseSensitive) : nullptr;
        if (e == nullptr)
            return kErrWordNotFound;
        action = e->m_nAction;
        if (!detail::Encode(e->m_other, charset, otherWord))
            otherWord.clear();
        return kOk;
    } catch (...) {
        return kErrNoMemory;
    }
}

int32_t CNBSpellLexicon::ListWords(std::vector<std::string>& out, int16_t charset) const {
    out.clear();
    if (m_nFormat != kFormatText)
        return kErrLexiconReadOnly;
    if (!detail::IsKnownCharset(charset))
        return kErrUnsupported;
    try {
        std::unique_lock<std::timed_mutex> guard(m_lock, std::chrono::milliseconds(kLockWaitMs));
        if (!guard.owns_lock())
            return kErrBusy;
        if (!m_impl)
            return kErrBadLexicon;
        out.reserve(m_impl->m_nCount);
        for (const auto& [key, same] : m_impl->m_words) {
            for (const Impl::Entry& e : same) {
                std::string word;
                // A word that charset cannot express is left out, so the list may be shorter than
                // WordCount.
                if (detail::Encode(e.m_word, charset, word))
                    out.push_back(std::move(word));
            }
        }
        // The sort touches only the caller's vector and needs no lock. It gives the hash table's
        // arbitrary order a fixed one, by bytes, so "Zoe" comes before "apple".
        guard.unlock();
        std::sort(out.begin(), out.end());
        return kOk;
    } catch (...) {
        out.clear();
        return kErrNoMemory;
    }
}

int32_t CNBSpellLexicon::SaveToFile(const std::string& path) const {
    if (m_nFormat != kFormatText)
        return kErrLexiconReadOnly;
    try {
        std::ostringstream text;
        {
            // The text is built in memory under the lock and written to disk after its release, so
            // a slow disk does not make other threads time out.
            std::unique_lock<std::timed_mutex> guard(m_lock,
                                                     std::chrono::milliseconds(kLockWaitMs));
            if (!guard.owns_lock())
                return kErrBusy;
            if (!m_impl)
                return kErrBadLexicon;
            for (const auto& [key, same] : m_impl->m_words) {
                for (const Impl::Entry& e : same) {
                    std::string word, other;
                    // A word outside Windows-1252 cannot be written to the file.
                    if (!detail::Encode(e.m_word, 1, word) || !detail::Encode(e.m_other, 1, other))
                        continue;
                    text << word;
                    // A plain ignore entry is written as the bare word, which OpenFile reads back
                    // as kActionIgnore. An exclude entry without another word ends in a tab; rest
                    // then has two characters and substr(2) gives an empty string.
                    if (e.m_nAction != kActionIgnore || !other.empty())
                        text << '\t' << static_cast<char>(e.m_nAction) << '\t' << other;
                    text << "\r\n";
                }
            }
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out)
            return kErrOpen;
        out << text.str();
        // Flushing before the test brings out write errors that would otherwise still sit in the
        // stream's buffer, such as a full disk.
        out.flush();
        return out ? kOk : kErrWrite;
    } catch (...) {
        return kErrWrite;
    }
}

// The object and its lock remain, so a session that still lists this lexicon finds m_impl null and
// skips it. false means the lock was not obtained and nothing was released; calling again is
// allowed, even after success.
bool CNBSpellLexicon::Close() {
    std::unique_lock<std::timed_mutex> guard(m_lock, std::chrono::milliseconds(kLockWaitMs));
    if (!guard.owns_lock())
        return false;
    m_impl.reset();
    return true;
}

}  // namespace nbspell
