/*
 * Cuts a provider's history text into a title and one row per entry by searching forward, each
 * search starting from where the one before it ended. A failed search yields the caller's fallback
 * position, and an empty or reversed span becomes an empty string, so a short entry still produces
 * a row.
 */
#include "client/scc/provider/scc_perforce_history.h"

#include <cstdio>

#include "common/time/date_time.h"

namespace {

constexpr const char kHistoryEntryMarker[] = "\n...";

// The text of [start, end), trimmed.
CNBString HistoryPart(const CNBString& text, int32_t start, int32_t end) {
    CNBString part;
    if (end > start) {
        text.CopyMid(part, start, end - start, false);
    }
    part.Trim();
    return part;
}

int32_t HistoryFindOr(const CNBString& text, const char* what, int32_t from, int32_t fallback) {
    int32_t position = 0;
    return text.FindFrom(what, from, position, false) ? position : fallback;
}

CNBString HistoryDisplayDate(const CNBString& text) {
    int year = 0;
    int month = 0;
    int day = 0;
    char rest = 0;
    // The trailing %c catches leftover text: "2003/01/02" converts three fields and is
    // reformatted, while "2003/01/02 10:15" converts four and stays as given.
    if (sscanf(text.GetText(), "%d/%d/%d%c", &year, &month, &day, &rest) != 3) {
        return text;
    }
    CHVDateTime date;
    CNBString shown;
    if (!date.SetDateTime(static_cast<int16_t>(year), static_cast<int16_t>(month),
                          static_cast<int16_t>(day), 0, 0, 0) ||
        !date.FormatDate(shown)) {
        return text;
    }
    return shown;
}

}  // namespace

void NBParsePerforceHistory(const CNBString& text, CNBString* title,
                            std::vector<CSCCPerforceHistoryRow>* rows) {
    const int32_t length = text.GetLength();
    const int32_t firstEnd = HistoryFindOr(text, "\n", 0, length);
    *title = HistoryPart(text, 0, firstEnd);
    int32_t entry = HistoryFindOr(text, kHistoryEntryMarker, 0, -1);
    while (entry >= 0) {
        // Searching from entry itself would find the same marker again and the loop would never
        // advance.
        const int32_t next = HistoryFindOr(text, kHistoryEntryMarker, entry + 1, -1);
        const int32_t end = next >= 0 ? next : length;
        CSCCPerforceHistoryRow row;
        const int32_t hash = HistoryFindOr(text, "#", entry, end);
        const int32_t revisionEnd = HistoryFindOr(text, " ", hash, end);
        row.revision = HistoryPart(text, hash + 1, revisionEnd);
        const int32_t change = HistoryFindOr(text, "change ", revisionEnd, end);
        // Skips the seven characters of "change " and then the number, so "change 12 edit on"
        // gives the action "edit".
        const int32_t actionStart = HistoryFindOr(text, " ", change + 7, end);
        const int32_t on = HistoryFindOr(text, "on", actionStart, end);
        row.action = HistoryPart(text, actionStart, on);
        const int32_t by = HistoryFindOr(text, "by", on, end);
        row.date = HistoryDisplayDate(HistoryPart(text, on + 2, by));
        const int32_t userEnd = HistoryFindOr(text, " ", by + 3, end);
        row.user = HistoryPart(text, by + 3, userEnd);
        const int32_t quote = HistoryFindOr(text, "'", userEnd, end);
        int32_t commentEnd = end;
        if (next >= 0) {
            // The quote must stand right before the next marker, so quotes inside a comment do not
            // end it.
            commentEnd = HistoryFindOr(text, "'\n...", quote + 1, end);
        } else {
            int32_t last = 0;
            // The last entry has no marker after it, so the text's final quote closes the comment,
            // unless that is the opening quote itself.
            if (text.ReverseFindChar('\'', last) && last > quote) {
                commentEnd = last;
            }
        }
        row.comment = HistoryPart(text, quote + 1, commentEnd);
        rows->push_back(row);
        entry = next;
    }
}
