/*
 * Turns raw mail text into values the import can store, byte by byte and without a locale. Each
 * function works on its arguments alone and keeps no state, so calls may come in any order. The
 * sender and the attachment name go through the same blank trimmer as their last clean-up.
 */
#include "server/app/mail/mail_import_fields.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace {

bool IsMailBlank(char c) {
    return c == ' ' || c == '\t';
}

// The result is a view into text and lives no longer than its bytes. A CR goes only at the end,
// where a line cut before its LF leaves one.
std::string_view TrimMailBlanks(std::string_view text) {
    while (!text.empty() && IsMailBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (IsMailBlank(text.back()) || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

size_t NBPlainMailBodyOffset(std::string_view mail) {
    size_t at = mail.find("\r\n\r\n");
    if (at != std::string_view::npos) {
        return at + 4;
    }
    at = mail.find("\r\r");
    return at != std::string_view::npos ? at + 2 : 0;
}

void NBSplitMailSender(std::string_view from, std::string& name, std::string& address) {
    name.clear();
    address.clear();
    struct SenderWord {
        std::string text;
        bool hasAt = false;
    };
    std::vector<SenderWord> words;
    SenderWord word;
    bool quoted = false;
    bool started = false;
    for (const char c : TrimMailBlanks(from)) {
        if (c == '"') {
            quoted = !quoted;
            started = true;
        } else if (!quoted && IsMailBlank(c)) {
            if (started) {
                words.push_back(std::move(word));
                // A move copies hasAt, so without a fresh word the flag would mark the words after
                // an address.
                word = SenderWord();
                started = false;
            }
        } else if (quoted || std::strchr("()<>\\", c) == nullptr) {
            // strchr also finds the terminating NUL, so a NUL outside quotes is dropped like a
            // bracket.
            word.text.push_back(c);
            word.hasAt = word.hasAt || c == '@';
            started = true;
        }
    }
    if (started) {
        words.push_back(std::move(word));
    }
    for (SenderWord& each : words) {
        if (each.hasAt) {
            address = std::move(each.text);
        } else if (!each.text.empty()) {
            if (!name.empty()) {
                name.push_back(' ');
            }
            name += each.text;
        }
    }
    name.assign(TrimMailBlanks(name));
    if (name.empty()) {
        name = address;
    }
}

std::string NBSafeAttachmentName(std::string_view name) {
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) {
        name.remove_prefix(slash + 1);
    }
    std::string safe;
    // Control bytes go before the trim and the dot test: ".", 0x01, "." becomes ".." and is still
    // caught.
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
            safe.push_back(c);
        }
    }
    safe.assign(TrimMailBlanks(safe));
    if (safe.empty() || safe == "." || safe == "..") {
        return "Unknown";
    }
    return safe;
}

void NBReplaceNulBytes(std::string& text) {
    std::replace(text.begin(), text.end(), '\0', '?');
}
