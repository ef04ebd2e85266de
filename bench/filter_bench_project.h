/*
 * Builds a repeatable in-memory project for timing filters: constructing CFilterBenchProject pins
 * the process time zone and the filter clock, then fills the lookup and afterwards the issues.
 * Both halves meet only through shared numbers, so user ids, custom field ids and pop-up item ids
 * written into issues must stay within what the lookup defines. The issue data comes from one
 * seeded generator passed by reference through the helpers, which makes the order of draws part of
 * the data. Long texts are slices of one shared corpus, with the rare search words added at known
 * rates.
 */
#pragma once
// The filter benchmark's project: 100,000 issues made the same way in every
// run, with their lookup. Each issue has five events (an assignment and four
// comments or fixes, notes of ~60 bytes), two reported-by records with
// descriptions of about 1 KB, one assigned user and a value in each of the
// 20 custom fields (301-305 pop-ups of 8 items, 306-309 integers 0-99,
// 310-312 decimals 0.00-9.99, 313-315 check boxes, 316-318 dates 2024-2026
// in the 16-character storage form, 319-320 texts). 50 users. The clock
// that filters compute relative dates from is pinned to 2026-06-15 12:00
// UTC with TZ=UTC.
//
// Rare words the shapes search for: "overflow" in ~2% of descriptions
// (mixed case; ~4% of issues), "regress" in ~3% of event notes, "beta" in
// ~10% of the texts of field 319, "crash" in ~1/6 of the summaries. The
// common words never hold them.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/fixed_issue_fields.h"
#include "model/filters/restriction.h"
#include "model/items/reported_by.h"
#include "model/lookup/lookup_test_support.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/user.h"

namespace nb_filter_bench {

inline constexpr int32_t kIssues = 100000;
inline constexpr int32_t kUsers = 50;
inline constexpr int32_t kCurrentUser = 7;
// Also the id of the closed state: MakeIssues draws states 1 to 4 and marks an issue closed when
// it draws this highest one, so about a quarter are closed.
inline constexpr int32_t kStates = 4;
// Also the multiplier that keeps event record ids apart between issues.
inline constexpr int32_t kEventsPerIssue = 5;
inline constexpr int32_t kFirstCustomField = 301;
// The kinds of field are chosen by fixed id limits in MakeLookup and again in MakeIssues. Raising
// this count alone only adds text fields after 320.
inline constexpr int32_t kCustomFields = 20;

inline time_t PinnedNowValue() {
    // The braces zero the other members, so minutes and seconds are 0. Years count from 1900 and
    // months from 0, so 5 is June. timegm reads the parts as UTC whatever TZ says.
    struct tm parts {};
    parts.tm_year = 2026 - 1900;
    parts.tm_mon = 5;
    parts.tm_mday = 15;
    parts.tm_hour = 12;
    return timegm(&parts);
}

// Asked for on every match of a tree holding relative dates: kept cheap.
inline time_t PinnedNow() {
    // Initialised on the first call and only read after that; the language runs the initialiser
    // once even if the first calls come from several threads.
    static const time_t now = PinnedNowValue();
    return now;
}

// Holds the issues by owning pointer, so a CDefect keeps its address when the vector moves.
// Creating one changes process-wide state (TZ and the filter clock), and no destructor here puts
// it back.
struct CFilterBenchProject {
    CNBLookup lookup;
    std::vector<std::unique_ptr<CDefect>> issues;

    CFilterBenchProject() {
        // Relative dates are local: pin the zone for the whole run.
        setenv("TZ", "UTC", 1);
        // Makes the C library take up the TZ value just set, before any dates are made.
        tzset();
        NBSetFilterClock(&PinnedNow);
        MakeLookup();
        MakeIssues();
    }

private:
    void MakeLookup() {
        auto labels = CFieldDisplayNameList::CreateDefaults();
        // release() gives up the unique_ptr's claim, so nothing here deletes the labels
        // afterwards. The field and user lists below are likewise made with a bare new and handed
        // over without a delete.
        lookup.SetLabels(labels.release(), true);

        auto* fields = new CNBFieldDefinitionList;
        AddFixedIssueFieldDefinitions(*fields);
        for (int32_t i = 0; i < kCustomFields; ++i) {
            const int32_t id = kFirstCustomField + i;
            // Defaults that the chain below overrides in part: 306-312 keep the edit control and
            // change only the value kind, while check boxes and dates keep the text value kind.
            int16_t control = kFieldControlEdit;
            int32_t valueKind = kFieldValueText;
            // Each limit relies on the earlier ones having failed, so the order matters. The same
            // limits appear in MakeIssues and must change together with these, or values would no
            // longer fit their definitions.
            if (id <= 305) {
                control = kFieldControlPopup;
                valueKind = kFieldValueInteger;
            } else if (id <= 309) {
                valueKind = kFieldValueInteger;
            } else if (id <= 312) {
                valueKind = kFieldValueDecimal;
            } else if (id <= 315) {
                control = kFieldControlCheckBox;
            } else if (id <= 318) {
                control = kFieldControlDate;
            }
            std::string code = "C";
            code += std::to_string(id);
            std::string name = "Custom ";
            name += std::to_string(id);
            CNBFieldDefinition* definition = nb_lookup_test::AddTestField(
                *fields, 9000 + id, 0, static_cast<int16_t>(id), code.c_str(), name.c_str(),
                name.c_str(), control, valueKind, i + 1);
            if (control == kFieldControlPopup) {
                // The item list is created before items are added to it. Item ids run from 1 to 8,
                // the same range MakeIssues writes as values.
                definition->CreateItemList();
                for (int32_t item = 1; item <= 8; ++item) {
                    std::string text = "Item ";
                    text += std::to_string(item);
                    definition->AddPopupItem(new CFieldItemName(text.c_str(), item, item));
                }
            }
        }
        lookup.SetFieldDefinitions(fields, true);

        auto* users = new CUserList;
        for (int32_t id = 1; id <= kUsers; ++id) {
            std::string first = "User";
            first += std::to_string(id);
            // The remainder plus one spreads users over 1 to 3, and the last argument is true for
            // ids 10, 20, 30, 40 and 50.
            nb_lookup_test::AddTestUser(*users, id, first.c_str(), "Tester", first.c_str(),
                                        1 + id % 3, id % 10 == 0);
        }
        lookup.SetList(kItemKindUser, users, true);
    }

    static std::string MakeCorpus(std::mt19937& random) {
        // Keep the searched rare words out of this list: a slice could then hold them by chance
        // and the match rates would no longer be the planted ones.
        static const char* const words[] = {
            "the",     "window", "opens",  "after",   "saving", "report", "field",   "value",
            "server",  "client", "list",   "filter",  "column", "sorted", "wrong",   "order",
            "when",    "user",   "clicks", "button",  "twice",  "memory", "grows",   "slowly",
            "project", "import", "export", "message", "socket", "closed", "timeout", "retry",
            "format",  "date",   "number", "text",    "stays",  "empty",  "page",    "again"};
        std::string corpus;
        corpus.reserve(300000);
        // The last word may pass the limit by a few characters; the longest adds 8 with its space,
        // so the text ends below 290,008 and within the reserve.
        while (corpus.size() < 290000) {
            corpus += words[random() % (sizeof(words) / sizeof(words[0]))];
            corpus += ' ';
        }
        return corpus;
    }

    // The corpus must be longer than length, since the subtraction is unsigned and a zero result
    // cannot be a divisor. The start stays below size minus length, so the slice always has its
    // full length, though it may begin or end inside a word.
    static std::string Slice(const std::string& corpus, std::mt19937& random, size_t length) {
        const size_t start = random() % (corpus.size() - length);
        return corpus.substr(start, length);
    }

    static CHVDate RandomDate(std::mt19937& random) {
        // 2024-01-01 .. 2026-06-15.
        CHVDate date(2024, 1, 1);
        // The offset is 0 to 896 days. 2024 and 2025 take 731 of them, and the remaining 165 lead
        // from 1 January to 15 June 2026, the pinned day.
        date.AddDays(static_cast<int32_t>(random() % 897));
        return date;
    }

    static int32_t RandomUser(std::mt19937& random) {
        return static_cast<int32_t>(random() % kUsers) + 1;
    }

    void MakeIssues() {
        // The fixed seed repeats the sequence. Adding, removing or moving a draw changes the data
        // made after it, so timings from before and after such an edit are not on the same issues.
        std::mt19937 random(42);
        const std::string corpus = MakeCorpus(random);
        static const char* const marks[] = {"overflow", "Overflow", "buffer OVERFLOW"};
        static const char* const notes[] = {"regressed since the last build", "Regression again",
                                            "REGRESS test failed"};
        // Two of the six differ only in case: an exact search for "crash" finds about 1 in 6
        // summaries, one that ignores case about 1 in 3.
        static const char* const summaries[] = {"Crash", "crash", "Hang",
                                                "Slow",  "Wrong", "Missing"};
        issues.reserve(kIssues);
        for (int32_t i = 1; i <= kIssues; ++i) {
            auto issue = std::make_unique<CDefect>();
            issue->SetRecordID(i);
            issue->SetDefectNum(i);
            std::string summary = summaries[random() % 6];
            summary += " when saving report number ";
            summary += std::to_string(random() % 5000);
            issue->SetSummary(summary.c_str());
            issue->SetCurrentState(static_cast<int32_t>(random() % kStates) + 1);
            issue->SetClosed(issue->GetCurrentState() == kStates);
            issue->SetPriorityID(static_cast<int32_t>(random() % 5) + 1);
            issue->SetTypeID(static_cast<int32_t>(random() % 3) + 1);
            issue->SetProductID(static_cast<int32_t>(random() % 4) + 1);
            issue->SetComponentID(static_cast<int32_t>(random() % 6) + 1);
            issue->SetSeverityID(static_cast<int32_t>(random() % 4) + 1);
            issue->SetDispositionID(static_cast<int32_t>(random() % 3) + 1);
            const int32_t enteredBy = RandomUser(random);
            issue->SetEnteredByID(enteredBy);
            issue->SetCreatedByID(enteredBy);
            issue->SetModifiedByID(RandomUser(random));
            // Kept for reuse: the creation time falls on this day and the events are dated from
            // it.
            const CHVDate entered = RandomDate(random);
            issue->SetDateEntered(entered);
            CHVDateTime created;
            created.SetDateAndSeconds(
                static_cast<int16_t>(entered.GetYear()), static_cast<int16_t>(entered.GetMonth()),
                static_cast<int16_t>(entered.GetDay()), static_cast<int32_t>(random() % 86400));
            issue->SetDateCreated(created);
            issue->SetDateModified(created);
            if (random() % 10 < 3) {
                issue->SetWorkaround("restart the client");
            }
            CAdvDynamicArray assigned(4);
            // Kept so that the first event below assigns the same user the issue itself lists.
            const int32_t assignee = RandomUser(random);
            assigned.AppendItem(static_cast<uint32_t>(assignee));
            issue->SetAssignedUsers(assigned);

            for (int16_t order = 1; order <= 2; ++order) {
                auto record = std::make_unique<CReportedByRecord>();
                // Unique over the project: issue 1 gets 3 and 4, issue 2 gets 5 and 6.
                record->SetRecordID(i * 2 + order);
                record->SetOrderNumber(order);
                record->SetFoundByID(RandomUser(random));
                record->SetDateFound(RandomDate(random));
                record->SetVersionFound("1.9");
                std::string text = Slice(corpus, random, 900 + random() % 200);
                // One description in 50 gets a mark, and with two per issue about 4% of issues
                // hold at least one. The text has at least 900 characters here, so the remainder
                // by its size is well defined.
                if (random() % 50 == 0) {
                    text.insert(random() % text.size(), marks[random() % 3]);
                }
                record->SetDescription(text.c_str());
                record->SetReproducedID(1);
                record->SetConfigID(1);
                issue->AddReportedByRecord(std::move(record), false);
            }

            for (int16_t e = 1; e <= kEventsPerIssue; ++e) {
                auto event = std::make_unique<CDefectEvent>();
                // Issue 1 gets 6 to 10, issue 2 gets 11 to 15, so ids never overlap.
                event->SetRecordID(i * kEventsPerIssue + e);
                // The first event draws nothing here; the others draw definition 2 or 3.
                event->SetEventDefinitionID(e == 1 ? 1 : 2 + static_cast<int32_t>(random() % 2));
                event->SetUserID(RandomUser(random));
                CHVDate date = entered;
                // Events follow on the five days after entry, so an issue entered on 2026-06-15
                // has events up to 2026-06-20, later than the pinned clock.
                date.AddDays(e);
                event->SetDate(date);
                event->SetAddOrder(e);
                if (e == 1) {
                    event->AddAssignedUser(assignee);
                }
                std::string text = Slice(corpus, random, 50 + random() % 20);
                // All three endings contain "regress" only when case is ignored; an exact
                // lower-case search finds just the first.
                if (random() % 100 < 3) {
                    text += notes[random() % 3];
                }
                event->SetNotes(text.c_str());
                issue->AddEvent(std::move(event), false, nullptr);
            }

            CCustomValueList* values = issue->GetCustomValueList();
            for (int32_t id = kFirstCustomField; id < kFirstCustomField + kCustomFields; ++id) {
                std::string text;
                if (id <= 305) {
                    // Pop-up values are stored as the item's id in text, 1 to 8, not as its name.
                    text = std::to_string(random() % 8 + 1);
                } else if (id <= 309) {
                    text = std::to_string(random() % 100);
                } else if (id <= 312) {
                    char number[16];
                    // The padding keeps two decimals: 3 and 7 give "3.07". The result is always
                    // four characters, well within the buffer.
                    std::snprintf(number, sizeof(number), "%u.%02u",
                                  static_cast<unsigned>(random() % 10),
                                  static_cast<unsigned>(random() % 100));
                    text = number;
                } else if (id <= 315) {
                    text.push_back(random() % 2 ? 'Y' : 'N');
                } else if (id <= 318) {
                    CNBString stored;
                    RandomDate(random).GetStorageText(stored);
                    text = stored.GetText();
                } else {
                    text = Slice(corpus, random, 30);
                    // This branch serves both 319 and 320, so each of the two fields gets the
                    // suffix in about one text in ten.
                    if (random() % 10 == 0) {
                        text += " beta site";
                    }
                }
                values->SetValue(id, text.c_str());
            }
            issues.push_back(std::move(issue));
        }
    }
};

}  // namespace nb_filter_bench
