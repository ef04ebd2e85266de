#include "serverbase/codebase/cb_db_tbl_generic.h"

#include <cstdlib>
#include <cstring>

#include "common/db_record.h"
#include "common/files/fs_helpers.h"
#include "common/time/date_time.h"
#include "serverbase/codebase/cb_db_connection.h"
#include "serverbase/tables/current_db_connection_mgr.h"

namespace {

constexpr char kUnknownError[] = "An unknown error occurred in CCbDbTblGeneric::";

bool IsSeekMiss(int32_t rc) {
    return rc == nbcb::kSeekAfter || rc == nbcb::kSeekEof || rc == nbcb::kSeekEmpty;
}

}  // namespace

CCbTableLayout::CCbTableLayout(const CTableDesc& desc) {
    for (int32_t i = 0; i < desc.columnCount; ++i) {
        const CTableColumnDesc& c = desc.columns[i];
        fields.push_back({c.name, static_cast<int16_t>(c.type), c.width, c.decimals, 0});
    }
    fields.push_back({nullptr, 0, 0, 0, 0});
    for (int32_t i = 0; i < desc.tagCount; ++i) {
        const CTableTagDesc& t = desc.tags[i];
        tags.push_back({t.name, t.key, nullptr,
                        static_cast<int16_t>(t.unique ? nbcb::kErrUnique : 0),
                        static_cast<uint16_t>(t.descending ? 1 : 0)});
    }
    tags.push_back({nullptr, nullptr, nullptr, 0, 0});
}

CCbDbTblGeneric::CCbDbTblGeneric() {
    m_nBackEndKind = kBackEndNative;
}

CCbDbTblGeneric::CCbDbTblGeneric(const CTableDesc& desc) : CCbDbTblGeneric() {
    m_pDesc = &desc;
    m_strTableName.Assign(desc.tableName);
}

CCbDbTblGeneric::~CCbDbTblGeneric() {
    if (m_bOpen) {
        CloseTable();
    }
}

bool CCbDbTblGeneric::Guarded(const char* place, const std::function<bool()>& op) {
    try {
        return op();
    } catch (...) {
        CNBString text(kUnknownError);
        text.Append(place);
        SetLastError(text.GetText());
        return false;
    }
}

int32_t CCbDbTblGeneric::EngineCode() const {
    CCbDbConnection* connection = GetCbDbConnection();
    return connection != nullptr ? nbcb::error4code(&connection->GetCode4()) : 0;
}

void CCbDbTblGeneric::SetEngineError(const char* text, const CNBString& path) {
    CNBString sentence(text);
    sentence.AppendString(path);
    SetLastError(sentence.GetText(), EngineCode());
}

bool CCbDbTblGeneric::IsReadOnlyConnection() const {
    CCbDbConnection* connection = GetCbDbConnection();
    return connection != nullptr && connection->IsReadOnly();
}

// Initialisation

bool CCbDbTblGeneric::Initialize(CCurrentDBConnectionMgr* manager) {
    if (m_pDesc == nullptr) {
        return Initialize(manager, m_strTableName.GetText(), m_pFieldInfo, m_pTagInfo);
    }
    if (m_bInitialized) {
        return false;
    }
    m_pLayout = std::make_unique<CCbTableLayout>(*m_pDesc);
    return Initialize(manager, m_pDesc->tableName, m_pLayout->fields.data(),
                      m_pLayout->tags.data());
}

bool CCbDbTblGeneric::Initialize(CCurrentDBConnectionMgr* manager, const char* tableName,
                                 const nbcb::FIELD4INFO* fields, const nbcb::TAG4INFO* tags) {
    if (m_bInitialized) {
        return false;
    }
    m_bOpen = false;
    m_pManager = manager;
    m_strTableName.Assign(tableName);
    m_pFieldInfo = fields;
    m_pTagInfo = tags;
    m_bInitialized = true;
    return true;
}

void CCbDbTblGeneric::Uninitialize() {
    try {
        if (!m_bInitialized) {
            return;
        }
        CloseTable();
        m_bInitialized = false;
        m_bOpen = false;
        m_pManager = nullptr;
        m_pFieldInfo = nullptr;
        m_pTagInfo = nullptr;
        if (m_pDesc == nullptr) {
            m_strTableName.Empty();
        }
    } catch (...) {
    }
}

CCbDbConnection* CCbDbTblGeneric::GetCbDbConnection() const {
    if (m_pManager == nullptr || m_pManager->GetDBConnection() == nullptr ||
        m_pManager->GetDBConnection()->GetBackEndKind() != kBackEndNative) {
        return nullptr;
    }
    return dynamic_cast<CCbDbConnection*>(m_pManager->GetDBConnection());
}

// Binding

bool CCbDbTblGeneric::BindField(CNBField4& field, const char* columnName) {
    nbcb::FIELD4* handle = m_pData != nullptr ? nbcb::d4field(m_pData, columnName) : nullptr;
    field.Init(handle);
    field.Bind(this, columnName, handle != nullptr);
    return field.IsBound();
}

bool CCbDbTblGeneric::BindMemoField(CNBField4Memo& field, const char* columnName) {
    nbcb::FIELD4* handle = m_pData != nullptr ? nbcb::d4field(m_pData, columnName) : nullptr;
    field.Init(handle);
    field.Bind(this, columnName, handle != nullptr);
    return field.IsBound();
}

bool CCbDbTblGeneric::BindTag(nbcb::TAG4*& tag, const char* tagName) {
    tag = m_pData != nullptr ? nbcb::d4tag(m_pData, tagName) : nullptr;
    return tag != nullptr;
}

bool CCbDbTblGeneric::SelectTag(nbcb::TAG4* tag) {
    if (tag == nullptr) {
        return false;
    }
    nbcb::d4tagSelect(m_pData, tag);
    return true;
}

bool CCbDbTblGeneric::BindFields() {
    if (m_pDesc == nullptr) {
        return true;
    }
    bool ok = true;
    m_columns.clear();
    m_memoColumns.clear();
    m_columns.resize(static_cast<size_t>(m_pDesc->columnCount));
    m_memoColumns.resize(static_cast<size_t>(m_pDesc->columnCount));
    for (int32_t i = 0; i < m_pDesc->columnCount; ++i) {
        const CTableColumnDesc& column = m_pDesc->columns[i];
        if (column.type == 'M') {
            m_memoColumns[i] = std::make_unique<CNBField4Memo>();
            ok = BindMemoField(*m_memoColumns[i], column.name) && ok;
        } else {
            m_columns[i] = std::make_unique<CNBField4>();
            ok = BindField(*m_columns[i], column.name) && ok;
        }
    }
    m_tags.assign(static_cast<size_t>(m_pDesc->tagCount), nullptr);
    for (int32_t i = 0; i < m_pDesc->tagCount; ++i) {
        ok = BindTag(m_tags[i], m_pDesc->tags[i].name) && ok;
    }
    return ok;
}

bool CCbDbTblGeneric::BindStandardFields() {
    if (!BindFields()) {
        return false;
    }
    bool ok = BindTag(m_pTagRecordId, kRecordIdTag);
    ok = BindField(m_fldRecordId, kRecordIdColumn) && ok;
    if (IsProjectTable()) {
        ok = BindField(m_fldProjectId, kProjectIdColumn) && ok;
    }
    return ok;
}

CNBField4& CCbDbTblGeneric::Column(int32_t column) {
    if (column < 0 || static_cast<size_t>(column) >= m_columns.size() || !m_columns[column]) {
        throw CNBUnboundColumn();
    }
    return *m_columns[column];
}

CNBField4Memo& CCbDbTblGeneric::ColumnMemo(int32_t column) {
    if (column < 0 || static_cast<size_t>(column) >= m_memoColumns.size() ||
        !m_memoColumns[column]) {
        throw CNBUnboundColumn();
    }
    return *m_memoColumns[column];
}

nbcb::TAG4* CCbDbTblGeneric::Tag(int32_t tag) const {
    return tag >= 0 && static_cast<size_t>(tag) < m_tags.size() ? m_tags[tag] : nullptr;
}

bool CCbDbTblGeneric::IsProjectTable() {
    return m_pDesc != nullptr && m_pDesc->IsProjectTable();
}

// Opening, creating, packing

bool CCbDbTblGeneric::CheckOpenable(const char* verb) {
    CNBString text;
    if (!m_bInitialized || GetCbDbConnection() == nullptr) {
        text.Format(256, "Unable to %s table because CCbDbTblGeneric object was not initialized.",
                    verb);
        SetLastError(text.GetText());
        return false;
    }
    if (m_bOpen) {
        text.Format(256, "Unable to %s table because the table is already open.", verb);
        SetLastError(text.GetText());
        return false;
    }
    return true;
}

bool CCbDbTblGeneric::OpenTable(bool exclusive) {
    return OpenTable(exclusive ? kExclusiveAccess : CCbDbConnection::kKeepAccessMode);
}

bool CCbDbTblGeneric::OpenTable(int32_t accessMode) {
    return Guarded("OpenTable", [&] {
        ClearLastError();
        if (!CheckOpenable("open")) {
            return false;
        }
        CCbDbConnection& connection = *GetCbDbConnection();
        const bool readOnly = connection.IsReadOnly();
        CNBString dataPath;
        CNBString indexPath;
        connection.BuildDataFilePath(dataPath, m_strTableName.GetText());
        connection.BuildIndexFilePath(indexPath, m_strTableName.GetText());

        if (!CheckPathAccess(dataPath.GetText(), 'e')) {
            CNBString text("Unable to find the data file ");
            text.AppendString(dataPath);
            SetLastError(text.GetText(), nbcb::kErrFileNotFound);
            return false;
        }
        if (!CheckPathAccess(dataPath.GetText(), readOnly ? 'r' : 'w')) {
            SetLastError(CNBString(readOnly
                                       ? "Lacking proper 'read' permission to open the data file "
                                       : "Lacking proper 'write' permission to open the data file ")
                             .AppendString(dataPath)
                             .GetText());
            return false;
        }
        if (!connection.OpenDataFile(m_pData, dataPath.GetText(), accessMode) ||
            m_pData == nullptr) {
            const int32_t code = EngineCode();
            SetEngineError(code == nbcb::kErrFileNotFound ? "Unable to find the data file "
                                                          : "Unable to open the data file ",
                           dataPath);
            CloseFiles();
            return false;
        }
        bool ok = true;
        if (!CheckPathAccess(indexPath.GetText(), 'e')) {
            SetLastError(CNBString("Unable to find the index file ").AppendString(indexPath));
            ok = false;
        } else if (!CheckPathAccess(indexPath.GetText(), readOnly ? 'r' : 'w')) {
            SetLastError(
                CNBString(readOnly ? "Lacking proper 'read' permission to open the index file "
                                   : "Lacking proper 'write' permission to open the index file ")
                    .AppendString(indexPath)
                    .GetText());
            ok = false;
        } else {
            // The expected tags let the engine rebuild a stale or foreign index.
            m_pIndex = nbcb::i4open(m_pData, indexPath.GetText(), m_pTagInfo);
            if (m_pIndex == nullptr) {
                const int32_t code = EngineCode();
                SetEngineError(code == nbcb::kErrFileNotFound ? "Unable to find the index file "
                                                              : "Unable to open the index file ",
                               indexPath);
                ok = false;
            }
        }
        if (!ok) {
            CloseFiles();
            return false;
        }
        return FinishOpening();
    });
}

bool CCbDbTblGeneric::FinishOpening() {
    if (!BindStandardFields()) {
        SetLastError("An error occurred initializing the field and tag objects.", EngineCode());
        CloseFiles();
        return false;
    }
    if (!InitializeNextAvailableRecID()) {
        SetLastError("Unable to initialize the next available record ID.");
        CloseFiles();
        return false;
    }
    if (!InitializeNextAvailableValues()) {
        SetLastError("Unable to initialize the next available values.");
        CloseFiles();
        return false;
    }
    m_bOpen = true;
    return true;
}

void CCbDbTblGeneric::CloseFiles() {
    // The wrappers point into the file being closed: unbound, a later call
    // throws CNBUnboundColumn instead of reading freed memory.
    m_fldRecordId.Unbind();
    m_fldProjectId.Unbind();
    m_columns.clear();
    m_memoColumns.clear();
    m_tags.clear();
    if (m_pIndex != nullptr) {
        nbcb::i4close(m_pIndex);
        m_pIndex = nullptr;
    }
    if (m_pData != nullptr) {
        nbcb::d4close(m_pData);
        m_pData = nullptr;
    }
    m_pTagRecordId = nullptr;
}

void CCbDbTblGeneric::CloseTable() {
    if (!m_bOpen) {
        return;
    }
    m_bOpen = false;
    CloseFiles();
}

bool CCbDbTblGeneric::CreateTable() {
    return Guarded("CreateTable", [&] {
        ClearLastError();
        if (!CheckOpenable("create")) {
            return false;
        }
        if (m_pTagInfo == nullptr) {
            SetLastError("No tag information was specified.");
            return false;
        }
        CCbDbConnection& connection = *GetCbDbConnection();
        nbcb::Code4& c4 = connection.GetCode4();
        CNBString dataPath;
        CNBString indexPath;
        connection.BuildDataFilePath(dataPath, m_strTableName.GetText());
        connection.BuildIndexFilePath(indexPath, m_strTableName.GetText());

        nbcb::error4set(&c4, 0);
        m_pData = nbcb::d4create(&c4, dataPath.GetText(), m_pFieldInfo, nullptr);
        if (nbcb::error4code(&c4) != nbcb::kOk) {
            SetEngineError("Unable to create the data file ", dataPath);
            CloseFiles();
            return false;
        }
        if (m_pData == nullptr) {
            SetEngineError("Unable to create the data file (possibly a file descriptor error) ",
                           dataPath);
            return false;
        }
        m_pIndex = nbcb::i4create(m_pData, indexPath.GetText(), m_pTagInfo);
        if (m_pIndex == nullptr) {
            SetEngineError("Unable to create the index file ", indexPath);
            CloseFiles();
            return false;
        }
        return FinishOpening();
    });
}

bool CCbDbTblGeneric::PackDatabaseTable() {
    return Guarded("PackDatabaseTable", [&] {
        ClearLastError();
        if (m_bOpen) {
            SetLastError("The table is already open.");
            return false;
        }
        CCbDbConnection* connection = GetCbDbConnection();
        if (!m_bInitialized || connection == nullptr) {
            SetLastError(
                "Unable to open table because CCbDbTblGeneric object was not initialized.");
            return false;
        }
        CNBString dataPath;
        CNBString indexPath;
        connection->BuildDataFilePath(dataPath, m_strTableName.GetText());
        connection->BuildIndexFilePath(indexPath, m_strTableName.GetText());
        const struct {
            const CNBString& path;
            char mode;
            const char* text;
        } checks[] = {
            {dataPath, 'e', "Unable to find the data file "},
            {indexPath, 'e', "Unable to find the index file "},
            {dataPath, 'w', "Lacking proper 'write' permission to open the data file "},
            {indexPath, 'w', "Lacking proper 'write' permission to open the index file "},
        };
        for (const auto& check : checks) {
            if (!CheckPathAccess(check.path.GetText(), check.mode)) {
                SetLastError(CNBString(check.text).AppendString(check.path).GetText());
                return false;
            }
        }
        bool ok = false;
        if (!connection->OpenDataFile(m_pData, dataPath.GetText(), nbcb::kAccessDenyWrite) ||
            m_pData == nullptr) {
            // -200 stays the code: it is what starts repair.
            SetLastError("Unable to open the data file with an exclusive lock.", EngineCode());
        } else if ((m_pIndex = nbcb::i4open(m_pData, indexPath.GetText(), m_pTagInfo)) == nullptr) {
            SetLastError("Unable to open the index file.", EngineCode());
        } else if (nbcb::d4pack(m_pData) != nbcb::kOk) {
            SetLastError("Unable to compress the data file.", EngineCode());
        } else if (nbcb::d4memoCompress(m_pData) != nbcb::kOk) {
            SetLastError("Unable to compress the memo file.", EngineCode());
        } else {
            ok = true;
        }
        CloseFiles();
        return ok;
    });
}

bool CCbDbTblGeneric::DoTableFilesExist() {
    CCbDbConnection* connection = GetCbDbConnection();
    if (!m_bInitialized || connection == nullptr) {
        return false;
    }
    CNBString dataPath;
    CNBString indexPath;
    connection->BuildDataFilePath(dataPath, m_strTableName.GetText());
    connection->BuildIndexFilePath(indexPath, m_strTableName.GetText());
    return CheckPathAccess(dataPath.GetText(), 'e') || CheckPathAccess(indexPath.GetText(), 'e');
}

// Seeking

bool CCbDbTblGeneric::SeekByTag(nbcb::TAG4* tag, double key, bool& found) {
    found = false;
    if (!SelectTag(tag)) {
        return false;
    }
    const int32_t rc = nbcb::d4seekDouble(m_pData, key);
    if (IsSeekMiss(rc)) {
        return true;
    }
    if (rc != nbcb::kSeekFound) {
        return false;
    }
    found = true;
    if (nbcb::d4deleted(m_pData) != 0) {
        return SeekToNextRecordByKey(key, found);
    }
    return true;
}

bool CCbDbTblGeneric::SeekByTag(nbcb::TAG4* tag, const char* key, bool& found) {
    return SeekByTag(tag, key != nullptr ? std::strtod(key, nullptr) : 0.0, found);
}

bool CCbDbTblGeneric::SeekToNextRecord(const char* key, bool& found) {
    return SeekToNextRecordByKey(key != nullptr ? std::strtod(key, nullptr) : 0.0, found);
}

bool CCbDbTblGeneric::SeekToNextRecordByKey(double key, bool& found) {
    bool skipped = false;
    for (;;) {
        const int32_t rc = nbcb::d4seekNextDouble(m_pData, key);
        if (rc == nbcb::kSeekFound) {
            found = true;
            if (nbcb::d4deleted(m_pData) != 0) {
                skipped = true;
                continue;
            }
            return true;
        }
        found = false;
        return IsSeekMiss(rc) || skipped;
    }
}

bool CCbDbTblGeneric::SeekByRecordID(int32_t recordId, bool& found) {
    return SeekByTag(m_pTagRecordId, static_cast<double>(recordId), found);
}

// Record ids

bool CCbDbTblGeneric::InitializeNextAvailableRecID() {
    return Guarded("InitializeNextAvailableRecID", [&] {
        m_nNextAvailableRecId = -1;
        m_bIdsWrapped = false;
        if (!SelectTag(m_pTagRecordId)) {
            return false;
        }
        const int32_t rc = nbcb::d4bottom(m_pData);
        if (rc == nbcb::kNoRecord) {
            m_nNextId = static_cast<uint32_t>(m_nMinRecId);
        } else if (rc != nbcb::kOk) {
            return false;
        } else {
            // Unsigned, as stored ids compare: the maximum plus one wraps.
            m_nNextId = uint64_t{static_cast<uint32_t>(m_fldRecordId.GetLong())} + 1;
            if (m_nNextId < static_cast<uint32_t>(m_nMinRecId)) {
                m_nNextId = static_cast<uint32_t>(m_nMinRecId);
            } else if (IsNextAfter(m_nNextId, m_nMaxRecId)) {
                m_bIdsWrapped = true;
                m_nNextId = static_cast<uint32_t>(m_nMinRecId);
            }
        }
        m_nNextAvailableRecId = static_cast<int32_t>(m_nNextId);
        return true;
    });
}

bool CCbDbTblGeneric::GetNextAvailableRecID(int32_t& recordId, bool& reused) {
    reused = false;
    if (!m_bIdsWrapped) {
        if (!IsNextAfter(m_nNextId, m_nMaxRecId)) {
            recordId = static_cast<int32_t>(m_nNextId++);
            m_nNextAvailableRecId = static_cast<int32_t>(m_nNextId);
            return true;
        }
        m_bIdsWrapped = true;
    }
    const uint64_t minimum = static_cast<uint32_t>(m_nMinRecId);
    if (IsNextAfter(m_nNextId, m_nMaxRecId)) {
        m_nNextId = minimum;
    }
    uint64_t candidate = m_nNextId;
    const uint64_t start = candidate;
    recordId = -1;
    SelectTag(m_pTagRecordId);
    for (;;) {
        const int32_t rc = nbcb::d4seekDouble(m_pData, static_cast<double>(candidate));
        if (rc == nbcb::kSeekFound) {
            if (nbcb::d4deleted(m_pData) != 0) {
                nbcb::d4recall(m_pData);
                reused = true;
                break;
            }
            candidate = IsNextAfter(candidate + 1, m_nMaxRecId) ? minimum : candidate + 1;
            if (candidate == start) {
                SetLastError(
                    "the maximum number of records have been reached for this database "
                    "table.");
                return false;
            }
            continue;
        }
        if (IsSeekMiss(rc)) {
            break;
        }
        SetLastError("Error seeking for the next available record ID", rc);
        return false;
    }
    recordId = static_cast<int32_t>(candidate);
    m_nNextId = candidate + 1;
    m_nNextAvailableRecId = static_cast<int32_t>(m_nNextId);
    return true;
}

// Writing

bool CCbDbTblGeneric::InsertRecordInDatabase(CItemWithDBRecordId* record, int32_t recordId,
                                             int32_t context) {
    return Guarded("InsertRecordInDatabase", [&] {
        return InsertRecord(record, recordId,
                            [&](CItemWithDBRecordId* r) { return WriteEachField(r, context); });
    });
}

bool CCbDbTblGeneric::InsertRecordInDatabase(CItemWithDBRecordId* record, int32_t recordId,
                                             int32_t context1, int32_t context2) {
    return Guarded("InsertRecordInDatabase", [&] {
        return InsertRecord(record, recordId, [&](CItemWithDBRecordId* r) {
            return WriteEachField(r, context1, context2);
        });
    });
}

bool CCbDbTblGeneric::InsertRecord(CItemWithDBRecordId* record, int32_t recordId,
                                   const EachField& each) {
    if (record == nullptr) {
        SetLastError("No object information was specified.");
        return false;
    }
    if (recordId == -1) {
        SetLastError("an invalid record ID for an insert call");
        return false;
    }
    if (static_cast<uint32_t>(recordId) < static_cast<uint32_t>(m_nMinRecId)) {
        SetLastError("the Record ID is below the minimum allowed value");
        return false;
    }
    if (static_cast<uint32_t>(recordId) > 2147483647u) {
        SetLastError("the Record ID has exceeded the maximum value");
        return false;
    }
    MarkRecordModified();
    if (nbcb::d4appendStart(m_pData, 0) != nbcb::kOk) {
        SetLastError("AppendStart command failed", EngineCode());
        return false;
    }
    nbcb::d4blank(m_pData);
    if (!m_fldRecordId.AssignLong(recordId)) {
        SetLastError("Writing the record ID failed");
        return false;
    }
    if (IsProjectTable() && !SetRecordProjectID(m_nProjectId)) {
        SetLastError("Writing the project id failed");
        return false;
    }
    if (!each(record)) {
        SetLastError("Writing the record values failed");
        return false;
    }
    const int32_t rc = nbcb::d4append(m_pData);
    if (rc != nbcb::kOk) {
        SetLastError("Append command failed", rc);
        return false;
    }
    return true;
}

bool CCbDbTblGeneric::WriteRecordToDatabase(CItemWithDBRecordId* record, int32_t& recordId,
                                            int32_t context) {
    return Guarded("WriteRecordToDatabase", [&] {
        return WriteRecord(
            record, recordId, [&](CItemWithDBRecordId* r) { return WriteEachField(r, context); },
            [&](CItemWithDBRecordId* r, int32_t id) {
                return InsertRecordInDatabase(r, id, context);
            });
    });
}

bool CCbDbTblGeneric::WriteRecordToDatabase(CItemWithDBRecordId* record, int32_t& recordId,
                                            int32_t context1, int32_t context2) {
    return Guarded("WriteRecordToDatabase", [&] {
        return WriteRecord(
            record, recordId,
            [&](CItemWithDBRecordId* r) { return WriteEachField(r, context1, context2); },
            [&](CItemWithDBRecordId* r, int32_t id) {
                return InsertRecordInDatabase(r, id, context1, context2);
            });
    });
}

bool CCbDbTblGeneric::WriteRecord(
    CItemWithDBRecordId* record, int32_t& recordId, const EachField& each,
    const std::function<bool(CItemWithDBRecordId*, int32_t)>& insert) {
    MarkRecordModified();
    recordId = -1;
    if (record == nullptr) {
        SetLastError("No object information was specified.");
        return false;
    }
    int32_t id = record->GetRecordID();
    // Until the row is stored whole, a failed column must not leave the
    // earlier ones (or a recall) in the buffer for the next reposition, and
    // a recalled id stays the next one offered.
    struct DropUnstored {
        nbcb::DATA4* data = nullptr;
        CCbDbTblGeneric* recalledBy = nullptr;
        uint32_t recalledId = 0;
        ~DropUnstored() {
            if (data != nullptr) {
                nbcb::d4refreshRecord(data);
            }
            if (recalledBy != nullptr) {
                recalledBy->m_nNextId = recalledId;
                recalledBy->m_nNextAvailableRecId = static_cast<int32_t>(recalledId);
            }
        }
    } unstored;
    if (id == -1) {
        bool reused = false;
        if (!GetNextAvailableRecID(id, reused)) {
            return false;
        }
        if (!reused) {
            if (!insert(record, id)) {
                return false;
            }
            recordId = id;
            return true;
        }
        unstored.data = m_pData;
        unstored.recalledBy = this;
        unstored.recalledId = static_cast<uint32_t>(id);
        // The recalled record keeps nothing of the deleted row but its id.
        nbcb::d4blank(m_pData);
        if (!m_fldRecordId.AssignLong(id)) {
            SetLastError("Writing the record ID failed");
            return false;
        }
        if (IsProjectTable() && !SetRecordProjectID(m_nProjectId)) {
            SetLastError("Writing the project id failed");
            return false;
        }
    } else {
        bool found = false;
        if (!SeekByRecordID(id, found)) {
            SetLastError("Error seeking for the record ID", EngineCode());
            return false;
        }
        if (!found) {
            if (!m_bInsertWithGivenId) {
                SetLastError("Unable to find the record in the database");
                return false;
            }
            if (static_cast<uint64_t>(static_cast<uint32_t>(id)) >= m_nNextId) {
                m_nNextId = uint64_t{static_cast<uint32_t>(id)} + 1;
                m_nNextAvailableRecId = static_cast<int32_t>(m_nNextId);
            }
            if (!insert(record, id)) {
                return false;
            }
            recordId = id;
            return true;
        }
        unstored.data = m_pData;
    }
    if (!each(record)) {
        SetLastError("Writing the record values failed");
        return false;
    }
    if (!StoreAtOnce(id)) {
        return false;
    }
    unstored.data = nullptr;
    unstored.recalledBy = nullptr;
    recordId = id;
    return true;
}

bool CCbDbTblGeneric::StoreAtOnce(int32_t recordId) {
    if (m_pDesc == nullptr || !m_pDesc->HasOtherUniqueTag()) {
        return true;
    }
    SelectTag(m_pTagRecordId);
    const int32_t rc = nbcb::d4seekDouble(m_pData, static_cast<double>(recordId));
    if (rc < 0) {
        SetLastError("Writing the record values failed", rc);
        return false;
    }
    return true;
}

bool CCbDbTblGeneric::ReadCurrentRecord(CItemWithDBRecordId* record) {
    try {
        return ReadEachField(record);
    } catch (...) {
        SetLastError("An unknown error occurred in CCbDbTblGeneric::ReadCurrentRecord");
        return false;
    }
}

// Deleting

bool CCbDbTblGeneric::DeleteCurrentRecordFromDatabase(int32_t recordId) {
    return Guarded("DeleteCurrentRecordFromDatabase", [&] {
        if (GetRecordID() != recordId) {
            return false;
        }
        MarkRecordModified();
        nbcb::d4delete(m_pData);
        return true;
    });
}

bool CCbDbTblGeneric::DeleteRecordFromDatabase(int32_t recordId) {
    return Guarded("DeleteRecordFromDatabase", [&] {
        if (recordId == -1) {
            SetLastError("Record ID was invalid.");
            return false;
        }
        bool found = false;
        if (!SeekByRecordID(recordId, found)) {
            SetLastError("Error seeking for the record ID", EngineCode());
            return false;
        }
        if (!found) {
            SetLastError("Unable to find the record in the database");
            return false;
        }
        MarkRecordModified();
        nbcb::d4delete(m_pData);
        return true;
    });
}

bool CCbDbTblGeneric::DeleteCurrentRecord() {
    if (!m_bInitialized) {
        return false;
    }
    MarkRecordModified();
    return nbcb::d4delete(m_pData) == nbcb::kOk;
}

bool CCbDbTblGeneric::DeleteAllRecords() {
    // A closed table or an engine error must not read as "nothing to delete".
    if (m_pData == nullptr) {
        SetLastError("The table is not open.");
        return false;
    }
    int32_t rc = nbcb::d4top(m_pData);
    if (rc == nbcb::kNoRecord) {
        return true;
    }
    while (rc == nbcb::kOk && nbcb::d4eof(m_pData) == 0) {
        if (nbcb::d4deleted(m_pData) == 0 && !DeleteCurrentRecord()) {
            return false;
        }
        rc = nbcb::d4skip(m_pData, 1);
    }
    if (rc != nbcb::kOk && rc != nbcb::kSkipEof) {
        SetLastError("Unable to delete all records", rc);
        return false;
    }
    return true;
}

// Moving and reading

bool CCbDbTblGeneric::IsDeleted() {
    return nbcb::d4deleted(m_pData) != 0;
}

bool CCbDbTblGeneric::Top() {
    return nbcb::d4top(m_pData) == nbcb::kOk;
}

bool CCbDbTblGeneric::Bottom() {
    return nbcb::d4bottom(m_pData) == nbcb::kOk;
}

bool CCbDbTblGeneric::Skip(int32_t count) {
    return nbcb::d4skip(m_pData, count) == nbcb::kOk;
}

bool CCbDbTblGeneric::Eof() {
    return nbcb::d4eof(m_pData) != 0;
}

bool CCbDbTblGeneric::Bof() {
    return nbcb::d4bof(m_pData) != 0;
}

int32_t CCbDbTblGeneric::RecordCount() {
    return nbcb::d4recCountDo2(m_pData, 0);
}

int32_t CCbDbTblGeneric::GetUndeletedRecordCount() {
    if (nbcb::d4top(m_pData) != nbcb::kOk) {
        return 0;
    }
    int32_t count = 0;
    while (nbcb::d4eof(m_pData) == 0) {
        if (nbcb::d4deleted(m_pData) == 0) {
            ++count;
        }
        if (nbcb::d4skip(m_pData, 1) != nbcb::kOk) {
            break;
        }
    }
    return count;
}

int32_t CCbDbTblGeneric::GetRecordID() {
    int32_t id = -1;
    Guarded("GetRecordID", [&] {
        id = m_fldRecordId.GetLong();
        return true;
    });
    return id;
}

int32_t CCbDbTblGeneric::GetRecordProjectID() {
    int32_t id = 0;
    Guarded("GetRecordProjectID", [&] {
        id = IsProjectTable() ? m_fldProjectId.GetLong() : 0;
        return true;
    });
    return id;
}

bool CCbDbTblGeneric::SetRecordProjectID(int32_t projectId) {
    return IsProjectTable() && m_fldProjectId.AssignLong(projectId);
}

void CCbDbTblGeneric::Recall() {
    nbcb::d4recall(m_pData);
}

bool CCbDbTblGeneric::FlushIfModified() {
    return m_bModified ? Flush() : true;
}

bool CCbDbTblGeneric::Flush() {
    const int32_t rc = nbcb::d4flush(m_pData);
    m_bModified = false;
    return rc == nbcb::kOk;
}

bool CCbDbTblGeneric::SetBulkLoad(bool on) {
    return m_pData != nullptr && nbcb::d4bulkLoad(m_pData, on ? 1 : 0) == nbcb::kOk;
}

CHVBaseDateTime* CCbDbTblGeneric::ReadDateTimeField(CNBField4& field, CHVBaseDateTime* target) {
    if (target != nullptr) {
        field.GetDateTime(*target);
    }
    return target;
}

CHVBaseDateTime* CCbDbTblGeneric::ReadDateField(CNBField4& field, CHVBaseDateTime* target) {
    if (target == nullptr) {
        return target;
    }
    CNBString text;
    field.GetString(text);
    CHVDateTime stored;
    // The trimmed text must still hold the whole storage form.
    if (text.GetLength() == 16 && stored.SetFromStorageText(text.GetText(), true)) {
        target->SetDateAndSeconds(
            static_cast<int16_t>(stored.GetYear()), static_cast<int16_t>(stored.GetMonth()),
            static_cast<int16_t>(stored.GetDay()), target->IsSet() ? target->GetSecondsOfDay() : 0);
    }
    return target;
}

bool CCbDbTblGeneric::WriteDateTimeField(CNBField4& field, const CHVBaseDateTime& value) {
    return field.AssignDateTime(value);
}

bool CCbDbTblGeneric::SeekToFirstAfterRecordID(int32_t recordId) {
    return Guarded("SeekToFirstAfterRecordID", [&] {
        if (!SelectTag(m_pTagRecordId)) {
            return false;
        }
        const int32_t rc = nbcb::d4seekDouble(m_pData, static_cast<double>(recordId) + 1.0);
        return rc == nbcb::kSeekFound || IsSeekMiss(rc);
    });
}
