#pragma once
// What a control knows of the open project: its lookup, the spelling
// session with the user's lexicon, and the road that sends words added to
// that lexicon. The project document registers one while a project is open;
// none registered means no project is open.

class CLexiconWordList;
class CNBLookup;

namespace nbspell {
class CNBSpellLexicon;
class CNBSpellSession;
}  // namespace nbspell

class CNBControlContext {
public:
    virtual ~CNBControlContext() = default;

    // Null when the project has none.
    virtual const CNBLookup* GetLookup() const = 0;
    virtual nbspell::CNBSpellSession* GetSpellSession() = 0;
    virtual nbspell::CNBSpellLexicon* GetUserLexicon() = 0;
    // The words the person added to the user lexicon, for the server.
    virtual bool SendLexiconWords(const CLexiconWordList& words) = 0;
};

// Null when no project is open.
CNBControlContext* NBGetControlContext();
// The caller keeps the context alive while it is registered; null clears it.
void NBSetControlContext(CNBControlContext* context);
