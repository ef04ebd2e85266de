// Damaged files: a small valid table, its memo and its index are mutated at
// many positions (fixed seed), then opened and walked. Every outcome must be
// an error code or the table's own data, never a crash, a hang or a
// sanitizer report.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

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
            ASSERT_EQ(d4appendStart(data, 0), kOk);
            d4blank(data);
            Field4(data, "idRecord").AssignLong(id);
            Field4(data, "Parent").AssignLong(id / 4);
            Field4(data, "Name")
                .Assign((std::string("name").append(std::to_string(id % 9))).c_str());
            f4assignDateTime(d4field(data, "Stamp"), "2021010112:00:00");
            std::string memo(static_cast<size_t>(id * 7), static_cast<char>('a' + id % 26));
            Field4memo(data, "Notes").Assign(memo.data(), static_cast<uint32_t>(memo.size()));
            ASSERT_EQ(d4append(data), kOk);
            if (id % 5 == 0) {
                d4delete(data);
            }
        }
        ASSERT_EQ(d4close(data), kOk);
        for (int i = 0; i < 3; ++i) {
            m_good[i] = ReadAll(m_paths[i]);
        }
    }

    // Opens the (possibly damaged) table and reads everything it offers.
    // Answers false when a walk did not end.
    bool OpenAndWalk(bool readOnly, bool dataIntact) {
        Code4 c4;
        code4initLow(&c4, kInterfaceVersion);
        c4.m_bReadOnly = readOnly;
        c4.m_nAccessMode = readOnly ? kAccessDenyNone : kAccessDenyReadWrite;
        DATA4* data = d4open(&c4, m_paths[0].c_str());
        if (data == nullptr) {
            EXPECT_LT(c4.m_nErrorCode, 0);
            ++m_nOpenRefused;
            return true;
        }
        const int32_t count = d4recCountDo2(data, 0);
        INDEX4* index = i4open(data, m_paths[2].c_str(), kTags);
        ++(index ? m_nIndexOpened : m_nIndexRefused);
        FIELD4* id = d4field(data, "idRecord");
        Field4 name(data, "Name");
        Field4 stamp(data, "Stamp");
        Field4memo notes(data, "Notes");
        bool ended = true;
        auto walk = [&](bool forward) {
            int32_t steps = 0;
            int32_t rc = forward ? d4top(data) : d4bottom(data);
            for (; rc == kOk; rc = d4skip(data, forward ? 1 : -1)) {
                if (++steps > count + 2) {
                    ended = false;
                    return;
                }
                if (dataIntact) {
                    int32_t value = f4long(id);
                    EXPECT_TRUE(value >= 1 && value <= kRecords) << value;
                }
                name.Str();
                stamp.Str();
                notes.Str();
                f4memoLen(notes.Handle());
            }
        };
        walk(true);
        walk(false);
        if (index != nullptr) {
            for (TAG4* tag : {d4tag(data, "tRecordId"), d4tag(data, "tName")}) {
                d4tagSelect(data, tag);
                walk(true);
                walk(false);
            }
            d4tagSelect(data, d4tag(data, "tRecordId"));
            for (int key = 0; key <= kRecords + 1; key += 7) {
                d4seekDouble(data, key);
                d4seekNextDouble(data, key);
                if (dataIntact && !d4eof(data)) {
                    int32_t value = f4long(id);
                    EXPECT_TRUE(value >= 1 && value <= kRecords) << value;
                }
            }
        }
        if (!readOnly) {
            // Writes on a damaged table answer errors too.
            if (d4top(data) == kOk) {
                notes.Assign("rewritten");
                name.Assign("changed");
                d4skip(data, 1);
            }
            if (d4appendStart(data, 0) == kOk) {
                d4blank(data);
                Field4(id).AssignLong(kRecords + 1);
                notes.Assign("appended");
                d4append(data);
            }
            d4pack(data);
            d4top(data);
        }
        code4initUndo(&c4);
        return ended;
    }

    NBTempFolder m_temp;
    std::string m_strDir;
    std::string m_paths[3];
    std::string m_good[3];
    int m_nOpenRefused = 0;
    int m_nIndexOpened = 0;
    int m_nIndexRefused = 0;
};

TEST_F(MutationTest, DamagedFilesGiveErrorsOrValidData) {
    std::mt19937 random(20240611);
    const char* names[] = {"data", "memo", "index"};
    int opened = 0;
    for (int file = 0; file < 3; ++file) {
        const std::string& good = m_good[file];
        for (int round = 0; round < 160; ++round) {
            std::string bytes = good;
            // Half the rounds aim at the headers, where lengths and counts live.
            size_t limit = round % 2 ? bytes.size() : std::min<size_t>(bytes.size(), 600);
            size_t pos = random() % limit;
            std::string what;
            switch (round % 4) {
                case 0:
                case 1:
                    bytes[pos] = static_cast<char>(random());
                    what = "byte";
                    break;
                case 2:
                    bytes.resize(pos);
                    what = "truncate";
                    break;
                default:
                    for (size_t i = pos; i < std::min(bytes.size(), pos + 4); ++i) {
                        bytes[i] = '\xff';
                    }
                    what = "ff run";
                    break;
            }
            SCOPED_TRACE(testing::Message() << names[file] << " " << what << " at " << pos);
            for (int i = 0; i < 3; ++i) {
                WriteAll(m_paths[i], i == file ? bytes : m_good[i]);
            }
            const bool readOnly = round % 3 == 0;
            ASSERT_TRUE(OpenAndWalk(readOnly, file != 0)) << "a walk did not end";
            ++opened;
        }
    }
    EXPECT_EQ(opened, 3 * 160);
    // Both outcomes occur, so the walks above ran on damaged files too.
    EXPECT_GT(m_nOpenRefused, 0);
    EXPECT_GT(m_nIndexOpened, 0);
    EXPECT_GT(m_nIndexRefused, 0);
}

}  // namespace
}  // namespace nbcb
