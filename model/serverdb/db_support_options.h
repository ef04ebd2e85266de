#pragma once
// CConfigDbSupportOptions: the storage kinds a server can use, a bit set
// (1 native, 2 ODBC, 4 Oracle) kept beside its configurable server
// database. Wire form: one int32.

#include <cstdint>

#include "common/archive.h"

class CNBReqBuffer;

class CConfigDbSupportOptions {
public:
    explicit CConfigDbSupportOptions(bool all) : m_nSupportMask(all ? -1 : 0) {}
    virtual ~CConfigDbSupportOptions() = default;
    CConfigDbSupportOptions(const CConfigDbSupportOptions&) = default;
    CConfigDbSupportOptions& operator=(const CConfigDbSupportOptions&) = default;

    void SetAll() { m_nSupportMask = -1; }
    int32_t GetSupportMask() const { return m_nSupportMask; }
    void SetSupportMask(int32_t mask) { m_nSupportMask = mask; }

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
        return NBWriteMembers(*this, buffer);
    }
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) { return NBReadMembers(*this, buffer); }
    template <class Ar>
    void Members(Ar& ar) {
        ar.Long(m_nSupportMask);
    }

private:
    int32_t m_nSupportMask;
};
