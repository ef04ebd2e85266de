#pragma once
// One row of an options table (a server's SERVOPTN, a project's NBDBOPTN:
// keyed by idRecord, the value in OptValue) set while no server holds the
// table, so that the servers find it when they start again.
//
//     Servers().Stop();
//     NBSetOptionRow(Servers().Home().Path("NBServDb/SERVOPTN.NBT"), 25, "Y");
//     Servers().Restart();

#include <cstdint>
#include <string>

#include "platform/codebase/nbcb.h"

// False when the table cannot be opened or has no live row of the number.
inline bool NBSetOptionRow(const std::string& table, int32_t number, const char* value) {
    nbcb::Code4 c4;
    nbcb::code4initLow(&c4, nbcb::kInterfaceVersion);
    c4.m_nAccessMode = nbcb::kAccessDenyReadWrite;
    nbcb::DATA4* data = nbcb::d4open(&c4, table.c_str());
    bool set = false;
    if (data != nullptr) {
        nbcb::Field4 id(data, "idRecord");
        nbcb::Field4 text(data, "OptValue");
        for (int32_t rc = nbcb::d4top(data); rc == nbcb::kOk && !set; rc = nbcb::d4skip(data, 1)) {
            if (!nbcb::d4deleted(data) && id.Long() == number) {
                set = text.Assign(value) == nbcb::kOk;
            }
        }
        set = nbcb::d4close(data) == nbcb::kOk && set;
    }
    nbcb::code4initUndo(&c4);
    return set;
}
