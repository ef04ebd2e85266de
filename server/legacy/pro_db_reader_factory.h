#pragma once
// The reader of an old native project, by the version text of its OWNERLCK
// row. Each readable generation ("2.0u", "3.0e", "4.0", "5.0", "6.0") has
// its reader here; any other text gives none, and the caller logs "Unable to
// create the input Nimbra Pro database object".
//
//     std::unique_ptr<CVerIndependentNimbraProDB> reader = CreateNimbraProDbReader("4.0");
//     if (!reader) { ... }
//
// Tests put a maker of their own in front (SetNimbraProDbReaderMaker) and
// take it away again with an empty one.

#include <functional>
#include <memory>

class CVerIndependentNimbraProDB;

using NBProDbReaderMaker =
    std::function<std::unique_ptr<CVerIndependentNimbraProDB>(const char* version)>;

// Null for a text no reader knows.
std::unique_ptr<CVerIndependentNimbraProDB> CreateNimbraProDbReader(const char* version);

// Replaces the built-in readers until an empty maker restores them; answers
// the maker that was installed. Not for use while an upgrade runs.
NBProDbReaderMaker SetNimbraProDbReaderMaker(NBProDbReaderMaker maker);
