// libFuzzer target: d4open, i4open and memo reads of a table one of whose
// three files (data, memo, index) is damaged by the input. The first input
// byte picks the file, the access (read-only or read-write with writes) and
// the form of the rest: either the file's whole new content, or edits of the
// valid file (3 bytes each: u16 LE offset, new byte), which reach deep
// states without a seed corpus.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/codebase/nbcb.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace nbcb;

const FIELD4INFO kFields[] = {{"idRecord", 'N', 10, 0, 0},
                              {"Name", 'C', 20, 0, 0},
                              {"Stamp", 'T', 8, 0, 0},
                              {"Notes", 'M', 10, 0, 0},
                              {nullptr, 0, 0, 0, 0}};
const TAG4INFO kTags[] = {{"tRecordId", "idRecord", nullptr, kErrUnique, 0},
                          {"tName", "Name", nullptr, 0, 0},
                          {nullptr, nullptr, nullptr, 0, 0}};

struct CTemplate {
    std::string m_paths[3];
    std::string m_good[3];
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const char* bytes, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes, static_cast<std::streamsize>(size));
}

// A small valid table, made once; its files are the seeds' starting point.
CTemplate& Template() {
    static CTemplate* made = [] {
        auto* t = new CTemplate;
        // Removed when the fuzzer exits.
        static NBTempFolder folder;
        if (!folder.Ok()) {
            abort();
        }
        t->m_paths[0] = folder.Path("T.NBT");
        t->m_paths[1] = folder.Path("T.FPT");
        t->m_paths[2] = folder.Path("T.NBI");
        Code4 c4;
        code4initLow(&c4, kInterfaceVersion);
        DATA4* data = d4create(&c4, t->m_paths[0].c_str(), kFields, nullptr);
        if (data == nullptr || i4create(data, t->m_paths[2].c_str(), kTags) == nullptr) {
            abort();
        }
        for (int id = 1; id <= 12; ++id) {
            d4appendStart(data, 0);
            d4blank(data);
            Field4(data, "idRecord").AssignLong(id);
            Field4(data, "Name").Assign(id % 2 ? "odd" : "even");
            f4assignDateTime(d4field(data, "Stamp"), "2022020202:02:02");
            std::string memo(static_cast<size_t>(id * 11), 'm');
            Field4memo(data, "Notes").Assign(memo.data(), static_cast<uint32_t>(memo.size()));
            d4append(data);
        }
        d4close(data);
        for (int i = 0; i < 3; ++i) {
            t->m_good[i] = ReadAll(t->m_paths[i]);
        }
        return t;
    }();
    return *made;
}

void Walk(DATA4* data, int32_t count, bool forward) {
    Field4 name(data, "Name");
    Field4 stamp(data, "Stamp");
    Field4memo notes(data, "Notes");
    int32_t steps = 0;
    for (int32_t rc = forward ? d4top(data) : d4bottom(data); rc == kOk && steps <= count + 2;
         rc = d4skip(data, forward ? 1 : -1), ++steps) {
        name.Str();
        stamp.Str();
        notes.Str();
        f4long(d4field(data, "idRecord"));
    }
    if (steps > count + 2) {
        abort();  // a damaged index made the walk loop
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    if (size == 0) {
        return 0;
    }
    CTemplate& t = Template();
    const int file = input[0] % 3;
    const bool readOnly = (input[0] / 3) % 2 == 0;
    const bool edits = (input[0] / 6) % 2 == 1;
    for (int i = 0; i < 3; ++i) {
        if (i != file) {
            WriteAll(t.m_paths[i], t.m_good[i].data(), t.m_good[i].size());
        } else if (!edits) {
            WriteAll(t.m_paths[i], reinterpret_cast<const char*>(input + 1), size - 1);
        } else {
            std::string bytes = t.m_good[i];
            for (size_t at = 1; at + 3 <= size; at += 3) {
                size_t offset = (input[at] | input[at + 1] << 8) % bytes.size();
                bytes[offset] = static_cast<char>(input[at + 2]);
            }
            WriteAll(t.m_paths[i], bytes.data(), bytes.size());
        }
    }
    Code4 c4;
    code4initLow(&c4, kInterfaceVersion);
    c4.m_bReadOnly = readOnly;
    DATA4* data = d4open(&c4, t.m_paths[0].c_str());
    if (data == nullptr) {
        return 0;
    }
    const int32_t count = d4recCountDo2(data, 0);
    Walk(data, count, true);
    if (i4open(data, t.m_paths[2].c_str(), kTags) != nullptr) {
        d4tagSelect(data, d4tag(data, "tName"));
        Walk(data, count, true);
        Walk(data, count, false);
        d4tagSelect(data, d4tag(data, "tRecordId"));
        for (int key = 0; key < 14; key += 3) {
            d4seekDouble(data, key);
            d4seekNextDouble(data, key);
        }
    }
    if (!readOnly && d4top(data) == kOk) {
        Field4memo(data, "Notes").Assign("rewritten");
        d4skip(data, 1);
        d4pack(data);
    }
    code4initUndo(&c4);
    return 0;
}
