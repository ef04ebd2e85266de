// Pack and memo compression: the table rewritten into new files that
// replace the old ones.

#include <memory>
#include <string>
#include <vector>

#include "platform/codebase/data4_internal.h"

namespace nbcb {

using internal::CNBPackFile;
using internal::Crc32;
using internal::EncodePackRecord;
using internal::FinishPacks;
using internal::PackFileOf;
using internal::PackIntentPath;
using internal::PutLe;

namespace {

struct CTempFiles {
    CNBFileSystem& fs;
    std::vector<std::string> paths;
    bool bKeep = false;
    ~CTempFiles() {
        if (!bKeep) {
            for (const std::string& path : paths) {
                fs.Remove(path);
            }
        }
    }
};

// The intent file of a pack without a log: the record framed by its length
// and CRC, synced with its name.
int32_t WriteIntent(CNBFileSystem& fs, const std::string& dataPath,
                    const std::vector<CNBPackFile>& record) {
    const std::string body = EncodePackRecord(record);
    std::string bytes;
    PutLe(bytes, body.size(), 4);
    PutLe(bytes, Crc32(body.data(), body.size()), 4);
    bytes += body;
    std::unique_ptr<CNBFile> file;
    return CreateFileWithHeader(fs, PackIntentPath(dataPath), false, bytes.data(), bytes.size(),
                                file);
}

// Rewrites the table into temporary files (dropping deleted records when
// `dropDeleted`), copying only the memos its records use, rebuilds every
// tag, and renames the new files over the old ones.
int32_t RewriteTable(DATA4* d, bool dropDeleted) {
    if (ReadOnly(d)) {
        return kErrReadOnly;
    }
    for (auto& index : d->m_indexes) {
        if (index->m_file->IsInMemory()) {
            return kErrReadOnly;
        }
    }
    if (NeedsRecovery(d->m_pCode)) {
        return kErrData;
    }
    if (d->m_pCode->m_pLog && d->m_pCode->m_pLog->m_bTranActive) {
        return kErrTran;
    }
    int32_t rc = Settle(d);
    if (rc != kOk) {
        return rc;
    }
    CNBFileSystem& fs = TableFs(d->m_pCode);
    CTempFiles temp{fs, {}};
    const std::string dataTemp = d->m_strPath + ".pack";
    const std::string memoPath = SiblingPath(d->m_strPath, ".FPT");
    const std::string memoTemp = memoPath + ".pack";

    std::unique_ptr<CNBDataFile> data;
    temp.paths.push_back(dataTemp);
    rc = CNBDataFile::Create(fs, dataTemp, d->m_file->Fields(), false, data);
    if (rc == kOk) {
        rc = data->Lock(d->m_lockKind);
    }
    std::unique_ptr<CNBMemoFile> memo;
    if (rc == kOk && d->m_memo) {
        temp.paths.push_back(memoTemp);
        rc = CNBMemoFile::Create(fs, memoTemp, false, memo, data->FileId());
    }
    if (rc != kOk) {
        return rc;
    }

    std::vector<char> record(d->m_file->RecordLength());
    std::string bytes;
    for (uint32_t r = 1; r <= Count(d); ++r) {
        rc = d->m_file->ReadRecord(r, record.data());
        if (rc != kOk) {
            return rc;
        }
        if (dropDeleted && record[0] == kRecordDeleted) {
            continue;
        }
        for (FIELD4* field : d->m_memoFields) {
            char* text = record.data() + field->m_desc.m_nOffset;
            uint32_t block = 0;
            if (!ReadMemoBlock(field->m_desc, text, block)) {
                return kErrData;
            }
            if (block == 0) {
                continue;
            }
            rc = d->m_memo->Read(block, bytes);
            uint32_t moved = 0;
            if (rc == kOk) {
                rc = memo->Write(moved, bytes.data(), bytes.size());
            }
            if (rc != kOk) {
                return rc;
            }
            WriteMemoBlock(field->m_desc, text, moved);
        }
        uint32_t recno = 0;
        rc = data->AppendRecord(record.data(), recno);
        if (rc != kOk) {
            return rc;
        }
    }
    rc = data->Flush();
    if (rc == kOk) {
        rc = data->Sync();
    }
    if (rc == kOk && memo) {
        rc = memo->Flush();
        if (rc == kOk) {
            rc = memo->Sync();
        }
    }
    if (rc != kOk) {
        return rc;
    }

    std::vector<std::unique_ptr<CNBIndexFile>> indexes;
    for (auto& index : d->m_indexes) {
        std::vector<CNBIndexTagInfo> infos;
        for (int t = 0; t < index->m_file->TagCount(); ++t) {
            infos.push_back(index->m_file->TagInfo(t));
        }
        const std::string indexTemp = index->m_strPath + ".pack";
        temp.paths.push_back(indexTemp);
        indexes.emplace_back();
        rc = CNBIndexFile::Create(fs, indexTemp, data->FileId(), infos, false, indexes.back());
        if (rc == kOk) {
            rc = BuildTags(d, *indexes.back(), *data);
        }
        if (rc == kOk) {
            rc = indexes.back()->Flush(true);
        }
        if (rc != kOk) {
            return rc;
        }
    }

    // The new files named in a durable record before the first rename, so
    // that a crash leaves the old files or, finished by recovery or the next
    // open, the new ones.
    std::vector<CNBPackFile> packed;
    if (memo) {
        packed.push_back({memoTemp, memoPath});
    }
    packed.push_back({dataTemp, d->m_strPath});
    for (auto& index : d->m_indexes) {
        packed.push_back({index->m_strPath + ".pack", index->m_strPath});
    }
    for (CNBPackFile& file : packed) {
        if (rc == kOk) {
            rc = PackFileOf(fs, file.m_strTemp, file.m_nSize, file.m_nId);
        }
    }
    const std::string folder = DirectoryOf(d->m_strPath);
    if (rc == kOk) {
        rc = fs.SyncDirectory(folder);
    }
    CNBLog* log = d->m_pCode->m_pLog.get();
    if (rc == kOk) {
        rc = log != nullptr ? log->AppendPack(packed) : WriteIntent(fs, d->m_strPath, packed);
    }
    if (rc != kOk) {
        return rc;
    }
    temp.bKeep = true;
    rc = FinishPacks(fs, {packed});
    if (rc == kOk && log == nullptr) {
        rc = fs.Remove(PackIntentPath(d->m_strPath));
        if (rc == kOk) {
            rc = fs.SyncDirectory(folder);
        }
    }
    if (log != nullptr) {
        log->EndDirect();
        // Left open, the log's record has recovery finish the renames.
        log->m_bBroken = log->m_bBroken || rc != kOk;
    }
    if (rc != kOk) {
        return rc;  // the next open or recovery finishes the files on disk
    }
    d->m_file = std::move(data);
    d->m_memo = std::move(memo);
    for (size_t i = 0; i < indexes.size(); ++i) {
        INDEX4& index = *d->m_indexes[i];
        index.m_file = std::move(indexes[i]);
        for (auto& tag : index.m_tags) {
            tag->m_cursor.Bind(index.m_file.get(), tag->m_nTag);
        }
    }
    ApplyCacheBudget(d);
    MoveTo(d);
    d->m_file->BlankRecord(d->m_record.data());
    d->m_stored = d->m_record;
    d->m_nRecNo = 0;
    d->m_bEof = false;
    d->m_bBof = false;
    return kOk;
}

}  // namespace

// A rewrite puts new files under the log, which a bulk load's writes bypass.
int32_t d4pack(DATA4* d) {
    if (d == nullptr) {
        return kErrParam;
    }
    if (d->m_bBulk) {
        return Fail(d, kErrTran);
    }
    return Fail(d, RewriteTable(d, true));
}

int32_t d4memoCompress(DATA4* d) {
    if (d == nullptr) {
        return kErrParam;
    }
    if (d->m_bBulk) {
        return Fail(d, kErrTran);
    }
    if (!d->m_memo) {
        return kOk;
    }
    return Fail(d, RewriteTable(d, false));
}

}  // namespace nbcb
