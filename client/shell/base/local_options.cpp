#include "client/shell/base/local_options.h"

#include "common/req_buffer.h"

namespace nb_local_options {

struct SEntryDefault {
    const char* prefix;
    const char* name;
    int16_t kind;
    int16_t provider;
};

// In entry order; the list report has no data provider.
constexpr SEntryDefault kEntries[CLocalOptions::kStyleSheetCount] = {
    {"NonDetail", "NonDetailReport.xslt", 3, -1},
    {"CustDetail", "CustomerDetailReport.xslt", 1, 4},
    {"DefectDetail", "DefectDetailReport.xslt", 1, 0},
    {"FilterDetail", "FilterDetailReport.xslt", 1, 8},
    {"ReportDetail", "ReportDetailReport.xslt", 1, 9},
    {"UserDetail", "UserDetailReport.xslt", 1, 1},
    {"UsrGrpDetail", "UserGroupDetailReport.xslt", 1, 2},
    {"TstCfgDetail", "TestConfigDetailReport.xslt", 1, 3},
    {"WrkBkDetail", "WorkbookDetailReport.xslt", 1, 10},
};
constexpr int16_t kServerScope = 2;

constexpr const char* kFlagNames[] = {"MultipleInstances", "ConnectLastServer", "AutoLogin"};

std::string Name(int32_t entry, const char* value) {
    return std::string(kEntries[entry].prefix) + value;
}

void ReadFlag(CNBKeyStore& store, const std::string& key, const char* name, int32_t& flag) {
    uint32_t value = 0;
    flag = store.GetDword(key, name, value) ? static_cast<int32_t>(value) : 0;
}

void ReadText(CNBKeyStore& store, const std::string& key, const std::string& name,
              void (CStyleSheet::*set)(const char*), CStyleSheet& sheet) {
    std::string text;
    if (store.GetText(key, name, text)) {
        (sheet.*set)(text.c_str());
    }
}

void ReadShort(CNBKeyStore& store, const std::string& key, const std::string& name,
               void (CStyleSheet::*set)(int16_t), CStyleSheet& sheet) {
    std::string bytes;
    if (store.GetBinary(key, name, bytes) && bytes.size() == 2) {
        const auto low = static_cast<uint8_t>(bytes[0]);
        const auto high = static_cast<uint8_t>(bytes[1]);
        (sheet.*set)(static_cast<int16_t>(low | (high << 8)));
    }
}

bool WriteShort(CNBKeyStore& store, const std::string& key, const std::string& name,
                int16_t value) {
    const auto bits = static_cast<uint16_t>(value);
    const char bytes[2] = {static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)};
    return store.SetBinary(key, name, std::string_view(bytes, 2));
}

}  // namespace nb_local_options

using namespace nb_local_options;

CLocalOptions::CLocalOptions() {
    SetDefaults();
}

void CLocalOptions::SetDefaults() {
    for (int32_t i = 0; i < kStyleSheetCount; ++i) {
        CStyleSheet& sheet = m_styleSheets[i];
        sheet.SetStyleName(kEntries[i].name);
        sheet.SetStyleDir("");
        sheet.SetReportKind(kEntries[i].kind);
        sheet.SetScope(kServerScope);
        sheet.SetDataProvider(kEntries[i].provider);
    }
}

bool CLocalOptions::Load(CNBKeyStore& store, const std::string& keyPath) {
    SetDefaults();
    const bool existed = store.KeyExists(keyPath);
    if (!store.CreateKey(keyPath) || !existed) {
        return false;
    }
    int32_t* const flags[] = {&m_nMultipleInstances, &m_nConnectLastServer, &m_nAutoLogin};
    for (size_t i = 0; i < std::size(flags); ++i) {
        ReadFlag(store, keyPath, kFlagNames[i], *flags[i]);
    }
    for (int32_t i = 0; i < kStyleSheetCount; ++i) {
        CStyleSheet& sheet = m_styleSheets[i];
        ReadText(store, keyPath, Name(i, "ReportName"), &CStyleSheet::SetStyleName, sheet);
        ReadText(store, keyPath, Name(i, "ReportDir"), &CStyleSheet::SetStyleDir, sheet);
        ReadShort(store, keyPath, Name(i, "ReportScope"), &CStyleSheet::SetScope, sheet);
        ReadShort(store, keyPath, Name(i, "ReportType"), &CStyleSheet::SetReportKind, sheet);
        if (i != kList) {
            ReadShort(store, keyPath, Name(i, "ReportDataType"), &CStyleSheet::SetDataProvider,
                      sheet);
        }
    }
    return true;
}

bool CLocalOptions::Save(CNBKeyStore& store, const std::string& keyPath) const {
    if (!store.CreateKey(keyPath)) {
        return false;
    }
    bool saved = true;
    const int32_t flags[] = {m_nMultipleInstances, m_nConnectLastServer, m_nAutoLogin};
    for (size_t i = 0; i < std::size(flags); ++i) {
        saved = store.SetDword(keyPath, kFlagNames[i], static_cast<uint32_t>(flags[i])) && saved;
    }
    for (int32_t i = 0; i < kStyleSheetCount; ++i) {
        const CStyleSheet& sheet = m_styleSheets[i];
        saved =
            store.SetText(keyPath, Name(i, "ReportName"), sheet.GetStyleName().GetText()) && saved;
        saved =
            store.SetText(keyPath, Name(i, "ReportDir"), sheet.GetStyleDir().GetText()) && saved;
        saved = WriteShort(store, keyPath, Name(i, "ReportScope"), sheet.GetScope()) && saved;
        saved = WriteShort(store, keyPath, Name(i, "ReportType"), sheet.GetReportKind()) && saved;
        if (i != kList) {
            saved =
                WriteShort(store, keyPath, Name(i, "ReportDataType"), sheet.GetDataProvider()) &&
                saved;
        }
    }
    return saved;
}

bool CLocalOptions::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(m_nMultipleInstances);
    buffer.WriteLong(m_nConnectLastServer);
    buffer.WriteLong(m_nAutoLogin);
    for (const CStyleSheet& sheet : m_styleSheets) {
        if (!sheet.WriteMembersToReqBuffer(buffer)) {
            return false;
        }
    }
    return true;
}

bool CLocalOptions::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    m_nMultipleInstances = buffer.ReadLong();
    m_nConnectLastServer = buffer.ReadLong();
    m_nAutoLogin = buffer.ReadLong();
    for (CStyleSheet& sheet : m_styleSheets) {
        if (!sheet.ReadMembersFromReqBuffer(buffer)) {
            return false;
        }
    }
    return true;
}
