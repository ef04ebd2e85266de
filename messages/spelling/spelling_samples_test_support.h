#pragma once
// Small valid samples of what the spelling messages carry without a member
// list of their own, for the populator (common/archive_test_support.h).

#include "common/archive_test_support.h"
#include "model/spelling/lexicon.h"

inline void NBSampleFill(CLexiconWordList& words, CNBArchivePopulator& fill) {
    for (const char* text : {"halvorn", "zaziz"}) {
        CLexiconWord word(text);
        word.Members(fill);
        word.SetWord(text);  // the list keeps one word a text
        words.AddWord(word);
    }
}
