/*
 * Maps a decoder result code to a fixed English sentence.
 */
#include "platform/mime/mime_result.h"

// Takes a plain integer, so a number outside the enum is allowed and ends in the default case. The
// result is a string literal: it is never null, lives as long as the program and must not be
// freed.
const char* NBMimeResultText(int32_t result) {
    switch (result) {
        case kMimeSuccess:
            return "The email decoder returned a successful response.";
        case kMimeGeneralError:
            return "The email decoder encountered a general error.";
        case kMimeFileFormatError:
            return "The email decoder encountered a file format error.";
        case kMimeIndexOutOfRange:
            return "The email decoder encountered an index out of range error.";
        case kMimeDataSourceOpenFailed:
            return "The email decoder failed to open the date source.";
        case kMimeDataSourceWriteError:
            return "The email decoder encountered a data source writing error.";
        case kMimeUnknownEncoding:
            return "The email decoder received an unknown encoding format.";
        default:
            return "The email decoder encountered an unknown error.";
    }
}
