#pragma once
// CLocalOptions: the client's settings that belong to the computer rather
// than to a user or a project: several copies at once, connecting to the
// last server, the automatic logon, and the default report style sheet for
// printing each kind of record from a list window. The preferences own one
// and load and save it with their own values in the client's key.
//
//     CLocalOptions options;
//     CNBKeyStore store(GetProgramKey(NBProgram::kClient).m_hive);
//     options.Load(store, GetProgramKeyPath(NBProgram::kClient));
//     options.GetStyleSheet(CLocalOptions::kDefect).GetStyleName();
//
// Registry values, in the order written: "MultipleInstances",
// "ConnectLastServer", "AutoLogin" (32-bit numbers), then for each entry
// (prefixes "NonDetail", "CustDetail", "DefectDetail", "FilterDetail",
// "ReportDetail", "UserDetail", "UsrGrpDetail", "TstCfgDetail",
// "WrkBkDetail") prefix + "ReportName", "ReportDir" (strings), "ReportScope",
// "ReportType" and, except for the list report, "ReportDataType" (2 bytes,
// little-endian).

#include <array>
#include <cstdint>
#include <string>

#include "model/reports/style_sheet.h"
#include "platform/registry/key_store.h"

class CNBReqBuffer;

class CLocalOptions {
public:
    // The entries, in the order they are stored and sent.
    enum EStyleSheet : int32_t {
        kList,
        kCustomer,
        kDefect,
        kFilter,
        kReport,
        kUser,
        kUserGroup,
        kTestConfig,
        kWorkbook,
        kStyleSheetCount,
    };

    CLocalOptions();
    virtual ~CLocalOptions() = default;

    // The nine entries' defaults; the flags stay as they are.
    void SetDefaults();
    // The defaults, then what the key holds. False when the key cannot be
    // opened or did not exist (it is made then).
    bool Load(CNBKeyStore& store, const std::string& keyPath);
    // Every value; a failing write does not stop the others. True when all
    // were written.
    bool Save(CNBKeyStore& store, const std::string& keyPath) const;
    // The flags as int32, then each entry's members, in entry order.
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);

    int32_t m_nMultipleInstances = 0;
    int32_t m_nConnectLastServer = 0;
    int32_t m_nAutoLogin = 0;

    CStyleSheet& GetStyleSheet(EStyleSheet which) { return m_styleSheets[which]; }
    const CStyleSheet& GetStyleSheet(EStyleSheet which) const { return m_styleSheets[which]; }

private:
    std::array<CStyleSheet, kStyleSheetCount> m_styleSheets;
};
