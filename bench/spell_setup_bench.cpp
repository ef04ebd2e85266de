// The project's spell checking set up at logon, beside its floor in the same
// run:
// - BM_StartSpellChecking: CDBDoc::StartSpellChecking on an opened project
//   whose person and project hold 50 words each: the settings file, both
//   user lexicons written and read back, the options, and the American
//   English dictionary opened from the program folder's lexicons.
// - BM_Baseline_HunspellOpen: a bare Hunspell open of the same dictionary.
// Goal: within 1.2x of the bare open (the dictionary is the set-up's cost).

#include <benchmark/benchmark.h>
#include <hunspell.hxx>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "client/shell/db_doc.h"
#include "common/adv_dynamic_array.h"
#include "messages/session/logon_messages.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/spelling/spell_language.h"
#include "model/users/display_settings.h"
#include "tests/support/headless_client.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kWords = 50;

void AddWords(CUserLexiconInfo& lexicon, const char* stem) {
    for (int i = 0; i < kWords; ++i) {
        lexicon.GetWords().AddWord((std::string(stem) + std::to_string(i)).c_str());
    }
}

void BM_StartSpellChecking(benchmark::State& state) {
    NBTempFolder prefs;
    CNBHeadlessClient app(prefs.Root());
    CNBRequestLogon request;
    CNBRequestLogonResp logon(request);
    logon.m_lookup.Make();
    logon.m_displaySettings.Make();
    logon.m_deniedCommands.Make(4);
    CNBDbOptions& options = logon.m_options.Make();
    options.GetLexiconInfo().SetLanguageId(SpellLanguageId('a', 'm'));
    AddWords(options.GetLexiconInfo(), "projectword");
    AddWords(logon.m_lexicon, "personalword");
    CDBDoc document;
    if (!document.OpenDocument(1, logon, nullptr) ||
        document.GetSpellingState().GetMainLexiconFiles().size() != 1 ||
        !app.m_boxes.Texts().empty()) {
        state.SkipWithError("the spell checking was not set up");
        return;
    }
    for (auto _ : state) {
        document.StartSpellChecking();
        benchmark::DoNotOptimize(document.GetSpellingState().GetUserLexicon());
    }
}
BENCHMARK(BM_StartSpellChecking)->Unit(benchmark::kMillisecond);

void BM_Baseline_HunspellOpen(benchmark::State& state) {
    const std::string base = CNBHeadlessClient::kDictionary;
    for (auto _ : state) {
        auto hunspell =
            std::make_unique<Hunspell>((base + ".aff").c_str(), (base + ".dic").c_str());
        benchmark::DoNotOptimize(hunspell.get());
    }
}
BENCHMARK(BM_Baseline_HunspellOpen)->Unit(benchmark::kMillisecond);

}  // namespace
