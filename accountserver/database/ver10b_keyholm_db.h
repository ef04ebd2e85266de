#pragma once
// CVer10bKeyholmDB: the reader of a "1.0b" native account database. It puts
// a 1.0b table object into the managers of KHUSER, SERVOPTN, PHONEEMAILTYPE,
// PHONENUM, EMAIL, OLDPASSWORD and MSGLOG; 1.0b has no KHLDAPSERVER and no
// OLDUSERNAME.

#include "accountserver/database/ver_independent_keyholm_db.h"

class CVer10bKeyholmDB : public CVerIndependentKeyholmDB {
public:
    static constexpr char kVersion[] = "1.0b";

    CVer10bKeyholmDB() = default;
    ~CVer10bKeyholmDB() override;

    bool CreateVersionTables() override;
    const char* GetVersionString() override { return kVersion; }
};
