#pragma once
// Rows added to a stopped server's table, so that the servers find them
// when they start again (log entries, queued mail).
//
//     Servers().Stop();
//     CTableAppender log(Servers().Home().Path("NBServDb/MSGLOG.NBT"));
//     log.Append([](const auto& field) { field("Message").Assign("seeded"); });
//     Servers().Restart();

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/codebase/nbcb.h"

// Rows appended to a table no server holds, each given the next record id.
class CTableAppender {
public:
    explicit CTableAppender(const std::string& path) {
        nbcb::code4initLow(&m_c4, nbcb::kInterfaceVersion);
        m_c4.m_nAccessMode = nbcb::kAccessDenyReadWrite;
        m_pData = nbcb::d4open(&m_c4, path.c_str());
        if (m_pData == nullptr) {
            return;
        }
        nbcb::Field4 id(m_pData, "idRecord");
        for (int32_t rc = nbcb::d4top(m_pData); rc == nbcb::kOk; rc = nbcb::d4skip(m_pData, 1)) {
            m_nLastId = std::max(m_nLastId, id.Long());
        }
    }
    ~CTableAppender() {
        if (m_pData != nullptr) {
            nbcb::d4close(m_pData);
        }
        nbcb::code4initUndo(&m_c4);
    }
    bool Ok() const { return m_pData != nullptr && m_bOk; }

    // The new row's id; fill assigns its other columns by name.
    int32_t Append(
        const std::function<void(const std::function<nbcb::Field4(const char*)>&)>& fill) {
        if (m_pData == nullptr) {
            return 0;
        }
        nbcb::d4appendStart(m_pData, 0);
        nbcb::d4blank(m_pData);
        const int32_t id = ++m_nLastId;
        m_bOk = nbcb::Field4(m_pData, "idRecord").AssignLong(id) == nbcb::kOk && m_bOk;
        fill([&](const char* name) { return nbcb::Field4(m_pData, name); });
        m_bOk = nbcb::d4append(m_pData) == nbcb::kOk && m_bOk;
        return id;
    }
    nbcb::DATA4* Handle() const { return m_pData; }

private:
    nbcb::Code4 m_c4;
    nbcb::DATA4* m_pData = nullptr;
    int32_t m_nLastId = 0;
    bool m_bOk = true;
};
