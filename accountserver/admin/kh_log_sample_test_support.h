#pragma once
// Test support: a made-up account-server log for shots and benchmarks, the
// same for a count on every run. Every kind from 1 to 5 occurs; entries are
// a minute apart, oldest first; every seventh message has two lines, every
// eleventh none; every third names a user.

#include <cstdint>
#include <memory>
#include <string>

#include "accountserver/protocol/kh_log_message.h"

inline std::unique_ptr<CKHLogMessageList> KHSampleLog(int32_t count) {
    static const char* const kTexts[] = {
        "An attempt to logon from Keyholm Admin Utility at [10.0.4.17] failed due to an invalid "
        "password.",
        "Keyholm was initialized.",
        "The product server at [10.0.4.20] was added to the tracking list.",
        "An attempt to logon from Keyholm Admin Utility at [10.0.4.31] failed because the user "
        "was inactive.",
        "Unable to read from registry entry: ServerPort",
        "Could not add connected product to the tracking list.",
    };
    static const char* const kUsers[] = {"ann.lee", "ravi.patel", "mia.jensen", "tom.berg"};
    auto log = std::make_unique<CKHLogMessageList>();
    CHVDateTime when;
    when.SetDateTime(2026, 11, 2, 8, 0, 0);
    for (int32_t i = 0; i < count; ++i) {
        auto* entry = new CKHLogMessage;
        entry->SetRecordID(i + 1);
        entry->SetLogDate(when);
        when.AddMinutes(1);
        entry->SetLevel(static_cast<int16_t>(1 + (i * 7 + i / 5) % 5));
        std::string text;
        if (i % 11 != 0) {
            text = kTexts[static_cast<size_t>(i) % std::size(kTexts)];
            if (i % 7 == 0) {
                text += "\r\nThe server will try again in 30 seconds.";
            }
        }
        entry->SetText(text.c_str());
        entry->SetErrorNumber(i % 4 == 0 ? 0 : 1000 + i % 97);
        entry->SetUserName(i % 3 == 0 ? kUsers[static_cast<size_t>(i / 3) % std::size(kUsers)]
                                      : "");
        log->AddMessage(entry);
    }
    return log;
}
