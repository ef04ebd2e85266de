#pragma once
// CDbConverter: the base of the converters of projects and of the server
// database. It lends them their logging: every converter message goes to the
// server log with its kind, and with a path or detail after the text when
// there is one.
//
//     class CMyConverter : public CDbConverter { ... };
//     LogDatabaseBuildMessage(kLogError, "Building the new server database failed.");
//     LogDatabaseBuildMessageWithText(kLogError, "Unable to create a temp directory:\r\n\t",
//                                     path.GetText());
#include <cstdint>

#include "common/log_hook.h"
#include "serverbase/database/database_files.h"

class CDbConverter {
public:
    CDbConverter() = default;
    virtual ~CDbConverter() = default;
    CDbConverter(const CDbConverter&) = delete;
    CDbConverter& operator=(const CDbConverter&) = delete;

protected:
    static void LogDatabaseBuildMessage(int32_t kind, const char* text, int32_t errorNumber = 0) {
        LogServerMessage(kind, text, errorNumber);
    }
    // The detail follows the text directly; null logs the text alone.
    static void LogDatabaseBuildMessageWithText(int32_t kind, const char* text, const char* detail,
                                                int32_t errorNumber = 0) {
        ::LogDatabaseBuildMessageWithText(kind, text, detail != nullptr ? detail : "", errorNumber);
    }
};
