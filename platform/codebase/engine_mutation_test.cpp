// Damaged files: a small valid table, its memo and its index are mutated at
// many positions (fixed seed), then opened and walked. Every record carries
// its own check (its number and a checksum of its fields in its name, a memo
// that names it), so each record read back is known intact or not. A damaged
// file is refused with kErrData, or it opens and every record it answers is
// intact, refused (a memo read that fails), or one of the records whose bytes
// were changed; the records the change did not reach all read back. Never a
// crash, a hang or a sanitizer report.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <string>

#include "platform/codebase/nbcb.h"
#include "tests/support/temp_folder.h"

namespace nbcb {
namespace {

const FIELD4INFO kFields[] = {{"idRecord", 'N', 10, 0, 0}, {"Parent", 'N', 10, 0, 0},
                              {"Name", 'C', 20, 0, 0},     {"Stamp", 'T', 8, 0, 0},
                              {"Notes", 'M', 10, 0, 0},    {nullptr, 0, 0, 0, 0}};
const TAG4INFO kTags[] = {{"tRecordId", "idRecord", nullptr, kErrUnique, 0},
                          {"tName", "Name", nullptr, 0, 0},
                          {nullptr, nullptr, nullptr, 0, 0}};
constexpr int kRecords = 60;
constexpr size_t kMemoHeaderBytes = 512;
constexpr size_t kMemoBlockBytes = 64;

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

uint32_t Le16(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8;
}

uint32_t Be32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3]));
}

// A record as the table answers it.
struct Seen {
    int32_t id = 0;
    int32_t parent = 0;
    std::string name;
    std::string stamp;
    std::string notes;
    bool deleted = false;
    bool memoRefused = false;  // the memo read failed with an error code
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
    *os << "{" << s.id << ", " << s.parent << ", '" << s.name << "', '" << s.stamp << "', "
        << s.notes.size() << " memo bytes" << (s.memoRefused ? " (refused)" : "")
        << (s.deleted ? ", deleted}" : "}");
}

uint32_t Checksum(const Seen& s) {
    uint32_t hash = 2166136261u;
    const std::string text =
        std::to_string(s.id) + "|" + std::to_string(s.parent) + "|" + s.stamp + "|" + s.notes;
    for (char c : text) {
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    }
    return hash;
}

// The record stored for `id`; its name is "r<id>-<checksum of the other fields>".
Seen Expected(int32_t id) {
    Seen s;
    s.id = id;
    s.parent = id * 37 % 101;
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "2021%02d%02d%02d:%02d:00", id % 12 + 1, id % 28 + 1,
                  id % 24, id % 60);
    s.stamp = stamp;
    s.notes = "memo " + std::to_string(id) + " " +
              std::string(static_cast<size_t>(id * 7), static_cast<char>('a' + id % 26));
    char name[24];
    std::snprintf(name, sizeof name, "r%d-%08x", id, Checksum(s));
    s.name = name;
    s.deleted = id % 5 == 0;
    return s;
}

bool Intact(const Seen& s) {
    return s.id >= 1 && s.id <= kRecords && s == Expected(s.id);
}

// The header values that describe the table: its header length and each
// field's name, type, width and decimals. A change to them that the engine
// accepts is another table, which it cannot tell from damage. (The record
// length follows from the widths, so a change to it alone is damage.)
std::string DataLayout(const std::string& b) {
    if (b.size() < 32) {
        return "";
    }
    std::string layout = b.substr(8, 2);
    for (size_t at = 32; at + 32 <= b.size() && b[at] != '\x0D'; at += 32) {
        std::string name = b.substr(at, 11);
        name.resize(std::strlen(name.c_str()));
        std::transform(name.begin(), name.end(), name.begin(), ::toupper);
        layout += name + '/' + b.substr(at + 11, 1) + b.substr(at + 16, 2);
    }
    return layout;
}

std::string MemoLayout(const std::string& b) {
    return b.size() < 8 ? "" : b.substr(6, 2);
}

// One mutation of one file: the byte range it changed and what it reached.
struct Damage {
    int file = 0;  // 0 data, 1 memo, 2 index
    size_t from = 0;
    size_t to = 0;              // changed bytes [from, to)
    std::set<int32_t> records;  // records whose stored bytes (row or memo) changed
    bool otherLayout = false;   // the header now describes another table
    bool countChanged = false;  // the data header's record count changed
    bool truncated = false;
};

class MutationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_temp.Ok());
        m_strDir = m_temp.Root();
        m_paths[0] = m_strDir + "/T.NBT";
        m_paths[1] = m_strDir + "/T.FPT";
        m_paths[2] = m_strDir + "/T.NBI";
        Code4 c4;
        ASSERT_EQ(code4initLow(&c4, kInterfaceVersion), kOk);
        DATA4* data = d4create(&c4, m_paths[0].c_str(), kFields, nullptr);
        ASSERT_NE(data, nullptr);
        ASSERT_NE(i4create(data, m_paths[2].c_str(), kTags), nullptr);
        for (int id = 1; id <= kRecords; ++id) {
            const Seen record = Expected(id);
            ASSERT_EQ(d4appendStart(data, 0), kOk);
            d4blank(data);
            Field4(data, "idRecord").AssignLong(record.id);
            Field4(data, "Parent").AssignLong(record.parent);
            Field4(data, "Name").Assign(record.name.c_str());
            f4assignDateTime(d4field(data, "Stamp"), record.stamp.c_str());
            Field4memo(data, "Notes")
                .Assign(record.notes.data(), static_cast<uint32_t>(record.notes.size()));
            ASSERT_EQ(d4append(data), kOk);
            if (record.deleted) {
                d4delete(data);
            }
        }
        ASSERT_EQ(d4close(data), kOk);
        for (int i = 0; i < 3; ++i) {
            m_good[i] = ReadWholeFile(m_paths[i]);
        }
        m_nHeaderLength = Le16(m_good[0], 8);
        m_nRecordLength = Le16(m_good[0], 10);
        ASSERT_EQ(m_good[0].size(), m_nHeaderLength + kRecords * m_nRecordLength + 1);
        // Where each memo lies, found by the record number its text starts with.
        for (size_t at = kMemoHeaderBytes; at + 8 <= m_good[1].size();) {
            const uint32_t length = Be32(m_good[1], at + 4);
            const int32_t id = std::atoi(m_good[1].c_str() + at + 8 + 5);
            ASSERT_EQ(Expected(id).notes, m_good[1].substr(at + 8, length));
            m_memos[id] = {at, at + 8 + length};
            at += (8 + length + kMemoBlockBytes - 1) / kMemoBlockBytes * kMemoBlockBytes;
        }
        ASSERT_EQ(m_memos.size(), static_cast<size_t>(kRecords));
    }

    Damage Describe(int file, size_t from, size_t to, bool truncated,
                    const std::string& bytes) const {
        Damage damage{file, from, to, {}, false, false, truncated};
        if (file == 0) {
            damage.otherLayout = DataLayout(bytes) != DataLayout(m_good[0]);
            damage.countChanged = from < 8 && to > 4;
            for (int32_t id = 1; id <= kRecords; ++id) {
                const size_t start = m_nHeaderLength + (id - 1) * m_nRecordLength;
                if (from < start + m_nRecordLength && to > start) {
                    damage.records.insert(id);
                }
            }
        } else if (file == 1) {
            damage.otherLayout = MemoLayout(bytes) != MemoLayout(m_good[1]);
            for (const auto& [id, range] : m_memos) {
                if (from < range.second && to > range.first) {
                    damage.records.insert(id);
                }
            }
        }
        return damage;
    }

    // The record under the cursor; the memo read is refused when it leaves
    // an error code.
    static Seen ReadCurrent(Code4& c4, DATA4* data) {
        Seen s;
        Field4 name(data, "Name");
        Field4 stamp(data, "Stamp");
        Field4memo notes(data, "Notes");
        s.id = f4long(d4field(data, "idRecord"));
        s.parent = f4long(d4field(data, "Parent"));
        s.name = name.Str();
        s.name.erase(s.name.find_last_not_of(' ') + 1);
        s.stamp = stamp.Str();
        s.deleted = d4deleted(data) != 0;
        error4set(&c4, 0);
        if (notes.IsValid()) {
            s.notes.assign(f4memoPtr(notes.Handle()), f4memoLen(notes.Handle()));
        }
        s.memoRefused = error4code(&c4) < 0;
        error4set(&c4, 0);
        return s;
    }

    // A record read from a damaged table: intact, refused, or a changed one.
    // `recno` is 0 when the walk does not know which record it is on.
    void Check(const Damage& damage, const Seen& s, int32_t recno) {
        ++m_nRead;
        if (damage.otherLayout) {
            return;  // another table: only a clean walk counts
        }
        if (recno != 0 && damage.records.count(recno) == 0) {
            Seen wanted = Expected(recno);
            if (damage.file == 1 && s.memoRefused) {
                wanted.notes.clear();
                wanted.memoRefused = true;
            }
            EXPECT_EQ(s, wanted) << "record " << recno << " was not changed but reads " << s.id
                                 << " '" << s.name << "'";
            return;
        }
        if (Intact(s)) {
            return;
        }
        Seen withMemo = s;
        if (s.memoRefused && s.notes.empty() && s.id >= 1 && s.id <= kRecords) {
            withMemo.notes = Expected(s.id).notes;
            withMemo.memoRefused = false;
            if (damage.file == 1 && Intact(withMemo)) {
                ++m_nRefusedMemos;
                return;
            }
        }
        // Which record this is: its number or the one its name carries.
        const int32_t named = std::atoi(s.name.c_str() + (s.name.empty() ? 0 : 1));
        if (damage.records.count(recno) || damage.records.count(s.id) ||
            damage.records.count(named)) {
            ++m_nDamagedRead;
            return;
        }
        ADD_FAILURE() << "garbage read as data: id " << s.id << " name '" << s.name
                      << "' memo refused " << s.memoRefused;
    }

    // Walks in record order (every record, deleted ones too) or in the
    // selected tag's order; answers the steps taken and the ending result.
    int32_t Walk(Code4& c4, DATA4* data, const Damage& damage, bool forward, bool recordOrder,
                 int32_t& last) {
        const int32_t count = d4recCountDo2(data, 0);
        int32_t steps = 0;
        last = forward ? d4top(data) : d4bottom(data);
        for (; last == kOk; last = d4skip(data, forward ? 1 : -1)) {
            if (++steps > count + 2) {
                ADD_FAILURE() << "a walk did not end";
                return steps;
            }
            const int32_t recno = !recordOrder ? 0 : forward ? steps : count - steps + 1;
            Check(damage, ReadCurrent(c4, data), recno);
        }
        return steps;
    }

    void OpenAndWalk(const Damage& damage, bool readOnly) {
        Code4 c4;
        code4initLow(&c4, kInterfaceVersion);
        c4.m_bReadOnly = readOnly;
        c4.m_nAccessMode = readOnly ? kAccessDenyNone : kAccessDenyReadWrite;
        DATA4* data = d4open(&c4, m_paths[0].c_str());
        if (data == nullptr) {
            EXPECT_EQ(c4.m_nErrorCode, kErrData);
            ++m_nOpenRefused;
            code4initUndo(&c4);
            return;
        }
        // A data file that lost records or bytes of them is never opened.
        EXPECT_FALSE(damage.file == 0 && damage.truncated && damage.from + 1 < m_good[0].size())
            << "a truncated data file opened";
        const int32_t count = d4recCountDo2(data, 0);
        if (!damage.otherLayout && !damage.countChanged) {
            EXPECT_EQ(count, kRecords);
        }
        const bool sameLayout = !damage.otherLayout;
        for (bool forward : {true, false}) {
            int32_t last = 0;
            const int32_t steps = Walk(c4, data, damage, forward, true, last);
            if (sameLayout) {
                EXPECT_EQ(steps, count);
                EXPECT_EQ(last, count == 0 ? kNoRecord : forward ? kSkipEof : kSkipBof);
            }
        }
        INDEX4* index = i4open(data, m_paths[2].c_str(), kTags);
        ++(index ? m_nIndexOpened : m_nIndexRefused);
        if (index != nullptr) {
            // An undamaged index still holds every record.
            const bool wholeIndex = damage.file != 2 && sameLayout && count == kRecords;
            for (const char* tag : {"tRecordId", "tName"}) {
                d4tagSelect(data, d4tag(data, tag));
                for (bool forward : {true, false}) {
                    int32_t last = 0;
                    const int32_t steps = Walk(c4, data, damage, forward, false, last);
                    if (wholeIndex) {
                        EXPECT_EQ(steps, kRecords) << tag;
                        EXPECT_EQ(last, forward ? kSkipEof : kSkipBof) << tag;
                    }
                }
            }
            d4tagSelect(data, d4tag(data, "tRecordId"));
            for (int key = 0; key <= kRecords + 1; key += 7) {
                const int32_t found = d4seekDouble(data, key);
                if (!d4eof(data) && found >= 0) {
                    const Seen s = ReadCurrent(c4, data);
                    Check(damage, s, 0);
                    if (found == kSeekFound && damage.file != 2 && Intact(s)) {
                        EXPECT_EQ(s.id, key);
                    }
                }
                d4seekNextDouble(data, key);
            }
        }
        if (!readOnly) {
            // Writes on a damaged table answer errors too.
            Field4 name(data, "Name");
            Field4memo notes(data, "Notes");
            if (d4top(data) == kOk) {
                notes.Assign("rewritten");
                name.Assign("changed");
                d4skip(data, 1);
            }
            if (d4appendStart(data, 0) == kOk) {
                d4blank(data);
                Field4(data, "idRecord").AssignLong(kRecords + 1);
                notes.Assign("appended");
                d4append(data);
            }
            d4pack(data);
            d4top(data);
        }
        code4initUndo(&c4);
    }

    NBTempFolder m_temp;
    std::string m_strDir;
    std::string m_paths[3];
    std::string m_good[3];
    size_t m_nHeaderLength = 0;
    size_t m_nRecordLength = 0;
    std::map<int32_t, std::pair<size_t, size_t>> m_memos;  // id -> bytes of its memo entry
    int m_nOpenRefused = 0;
    int m_nIndexOpened = 0;
    int m_nIndexRefused = 0;
    int m_nRead = 0;
    int m_nDamagedRead = 0;
    int m_nRefusedMemos = 0;
};

TEST_F(MutationTest, DamagedFilesGiveErrorsOrValidData) {
    // The untouched table reads back whole, so the checks below can tell.
    OpenAndWalk(Damage{}, true);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(m_nRead, 2 * kRecords + 4 * kRecords + 9)
        << "two record walks, four tag walks, nine seeks";
    std::mt19937 random(20240611);
    const char* names[] = {"data", "memo", "index"};
    for (int file = 0; file < 3; ++file) {
        const std::string& good = m_good[file];
        for (int round = 0; round < 160; ++round) {
            std::string bytes = good;
            // Half the rounds aim at the headers, where lengths and counts live.
            size_t limit = round % 2 ? bytes.size() : std::min<size_t>(bytes.size(), 600);
            size_t pos = random() % limit;
            size_t end = pos + 1;
            std::string what;
            switch (round % 4) {
                case 0:
                case 1: {
                    const char old = bytes[pos];
                    bytes[pos] = static_cast<char>(random());
                    end = bytes[pos] == old ? pos : pos + 1;
                    what = "byte";
                    break;
                }
                case 2:
                    bytes.resize(pos);
                    end = good.size();
                    what = "truncate";
                    break;
                default:
                    for (size_t i = pos; i < std::min(bytes.size(), pos + 4); ++i) {
                        bytes[i] = '\xff';
                    }
                    end = std::min(bytes.size(), pos + 4);
                    what = "ff run";
                    break;
            }
            SCOPED_TRACE(testing::Message() << names[file] << " " << what << " at " << pos);
            for (int i = 0; i < 3; ++i) {
                WriteAll(m_paths[i], i == file ? bytes : m_good[i]);
            }
            OpenAndWalk(Describe(file, pos, end, round % 4 == 2, bytes), round % 3 == 0);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
    // Every outcome occurs, so the checks above ran on damaged files too.
    EXPECT_GT(m_nOpenRefused, 0);
    EXPECT_GT(m_nIndexOpened, 0);
    EXPECT_GT(m_nIndexRefused, 0);
    EXPECT_GT(m_nDamagedRead, 0);
    EXPECT_GT(m_nRefusedMemos, 0);
}

// Every byte of the data header and of the memo header's counts, one up: the
// lengths and counts an open checks, one at a time.
TEST_F(MutationTest, HeaderBytesOneUpGiveErrorsOrValidData) {
    const struct {
        int file;
        size_t bytes;
    } headers[] = {{0, m_nHeaderLength}, {1, 8}};
    for (const auto& header : headers) {
        for (size_t pos = 0; pos < header.bytes; ++pos) {
            std::string bytes = m_good[header.file];
            bytes[pos] = static_cast<char>(bytes[pos] + 1);
            SCOPED_TRACE(testing::Message() << "file " << header.file << " byte " << pos);
            for (int i = 0; i < 3; ++i) {
                WriteAll(m_paths[i], i == header.file ? bytes : m_good[i]);
            }
            OpenAndWalk(Describe(header.file, pos, pos + 1, false, bytes), true);
        }
    }
    EXPECT_GT(m_nOpenRefused, 0);
}

}  // namespace
}  // namespace nbcb
