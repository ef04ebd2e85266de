#pragma once
// Result codes of the mail decoders, with the sentence the import appends to
// its failure texts.

#include <cstdint>

enum NBMimeResult : int32_t {
    kMimeSuccess = 0,
    kMimeGeneralError = 1,
    kMimeFileFormatError = 33,       // not this decoder's form, or broken structure
    kMimeIndexOutOfRange = 39,       // no attachment of that index
    kMimeDataSourceOpenFailed = 81,  // the output file could not be opened
    kMimeDataSourceWriteError = 83,  // writing the output failed
    kMimeUnknownEncoding = -1,       // a Content-Transfer-Encoding the decoder does not know
};

// "The email decoder returned a successful response." and its sisters; any
// other code gives "The email decoder encountered an unknown error.".
const char* NBMimeResultText(int32_t result);
