// The server's spelling check beside its floor in the same run, on 10 KB of
// English with one word in twenty misspelt:
// - BM_CheckSpellingRequest: 267 through CNBUserSession::HandleRequest over
//   a default project whose cache holds the American English lexicon (the
//   installed Hunspell dictionary): the options, the user, both personal
//   lexicons built, the check and a suggestion set per misspelt word.
// - BM_Baseline_HunspellCheckAndSuggest: the same words checked and the
//   misspelt ones given suggestions by Hunspell directly.
// Goal: within 1.5x of the direct loop.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <hunspell.hxx>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/issue_project_bench_support.h"
#include "messages/spelling/spelling_messages.h"
#include "model/spelling/spell_language.h"
#include "server/sessions/user_session.h"

namespace {

// Times whole spelling requests against a plain Hunspell loop over one generated text. Run()
// builds a single CSpellRun on first use, which makes the text, loads a project in a temporary
// folder and logs its administrator on to a session. One benchmark sends that session the entire
// text through Check(); the other splits the same text with WordsOf() and asks Hunspell about one
// word at a time. Building the project and splitting the text happen before the timed loops. Each
// benchmark reports its own misspelt count, and no code here compares the two.
constexpr int32_t kSessionId = (1 << 16) | 0x61;
constexpr size_t kTextBytes = 10 * 1024;
// A stem without extension: the baseline adds ".aff" and ".dic" to open the pair.
constexpr char kDictionary[] = "/usr/share/hunspell/en_US";

// Never returns, so the set-up and Check() can go on after a test as if the step had worked.
[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "spell_check_bench: %s\n", what.c_str());
    std::abort();
}

// Common words with every twentieth word a common misspelling.
std::string MakeText() {
    static const char* const kWords[] = {
        "the",     "server",   "checks",   "every",       "word",   "of",      "a",
        "report",  "before",   "it",       "is",          "saved",  "and",     "users",
        "receive", "mail",     "when",     "their",       "issue",  "changes", "state",
        "because", "someone",  "assigned", "a",           "new",    "owner",   "to",
        "fix",     "which",    "problem",  "occurred",    "during", "testing", "in",
        "our",     "separate", "build",    "environment", "until",  "release"};
    static const char* const kMisspelt[] = {"recieve",    "seperate", "occured", "definately",
                                            "untill",     "wich",     "becuase", "thier",
                                            "enviroment", "goverment"};
    std::string text;
    size_t n = 0;
    while (text.size() < kTextBytes) {
        // With n counted from 0 the first swap is at n = 19, where "recieve" takes the place of
        // "changes"; the next is at n = 39 with "seperate". The ten misspellings start over at n =
        // 219.
        const char* word = (n + 1) % 20 == 0 ? kMisspelt[(n / 20) % std::size(kMisspelt)]
                                             : kWords[n % std::size(kWords)];
        text += word;
        // A full stop follows every twelfth word, first at n = 11. Words are added whole, so the
        // text may end a few bytes past kTextBytes.
        text += (n % 12 == 11) ? ". " : " ";
        ++n;
    }
    return text;
}

std::vector<std::string> WordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        // The cast matters: isalpha is undefined for a negative char other than EOF.
        if (std::isalpha(static_cast<unsigned char>(c))) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    // Keeps a word that runs up to the end of the text. MakeText() ends in a space, so its last
    // word is already stored by the loop.
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}

class CSpellRun {
public:
    CSpellRun() : m_strText(MakeText()) {
        // mkdtemp writes the chosen name over the X's in this string, so the project path below
        // and the clean-up in the destructor both use the real folder.
        m_strRoot = (std::filesystem::temp_directory_path() / "spell_bench_XXXXXX").string();
        if (mkdtemp(m_strRoot.data()) == nullptr) {
            Fail("mkdtemp");
        }
        CUser& admin = NBLoadBenchProject(m_db.m_cache, m_strRoot + "/P/", "Administrator",
                                          "{3B7C9E21-4A6D-4F18-9C35-2E8D7B1A6F04}");
        admin.GetLexiconInfo().SetLanguageId(SpellLanguageId('a', 'm'));
        SetProcessServerDB(&m_db);
        // Check() puts the same id into its requests, so the two must change together.
        m_pSession->SetSessionID(kSessionId);
        m_pSession->SetServerDB(&m_db);
        m_pSession->SetLoggedOnUser(1, admin.GetRecordID(), "Administrator", "Administrator");
        m_pSession->SetUpSecurity();
        m_pSession->UnlockDbCache();
    }
    // The session holds a pointer to m_db, so it goes first; the folder goes last, after the cache
    // loaded from it is closed.
    ~CSpellRun() {
        m_pSession.reset();
        SetProcessServerDB(nullptr);
        m_db.m_cache.Uninitialize();
        std::filesystem::remove_all(m_strRoot);
    }
    // The misspelt words the request found.
    int32_t Check() {
        CNBRequestCheckSpelling request;
        request.SetSessionId(kSessionId);
        request.m_strText = m_strText.c_str();
        std::unique_ptr<CNBRequestResponse> response = m_pSession->HandleRequest(request);
        // A null response and one of another type both make the cast null, so they end in the same
        // failure as a nonzero status.
        auto* answer = dynamic_cast<CNBRequestCheckSpellingResp*>(response.get());
        if (answer == nullptr || answer->GetStatus() != 0) {
            Fail("the check was refused");
        }
        return answer->m_results.GetWords().GetEntryCount();
    }
    const std::string& Text() const { return m_strText; }

private:
    std::string m_strText;
    std::string m_strRoot;
    NBBenchServerDB m_db;
    std::unique_ptr<CNBUserSession> m_pSession = std::make_unique<CNBUserSession>();
};

// Both benchmarks share this one instance, so they work on identical text and the project is
// loaded once.
CSpellRun& Run() {
    static CSpellRun* run = new CSpellRun;
    return *run;
}

void BM_CheckSpellingRequest(benchmark::State& state) {
    CSpellRun& run = Run();
    // An untimed first request: it proves that misspelt words are found at all, as a check that
    // finds none would give a meaningless time, and keeps first-request costs out of the loop.
    const int32_t found = run.Check();
    if (found == 0) {
        state.SkipWithError("no misspelt word found");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(run.Check());
    }
    state.counters["misspelt"] = found;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * run.Text().size()));
}
BENCHMARK(BM_CheckSpellingRequest)->Unit(benchmark::kMillisecond);

void BM_Baseline_HunspellCheckAndSuggest(benchmark::State& state) {
    const std::string base = kDictionary;
    Hunspell hunspell((base + ".aff").c_str(), (base + ".dic").c_str());
    const std::vector<std::string> words = WordsOf(Run().Text());
    int32_t found = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter shows the count for one pass over the text and not
        // the sum of all passes.
        found = 0;
        for (const std::string& word : words) {
            if (!hunspell.spell(word)) {
                ++found;
                benchmark::DoNotOptimize(hunspell.suggest(word));
            }
        }
    }
    state.counters["misspelt"] = found;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Run().Text().size()));
}
BENCHMARK(BM_Baseline_HunspellCheckAndSuggest)->Unit(benchmark::kMillisecond);

}  // namespace
