#pragma once
// A file written whole or not at all: the bytes go to a new temporary file in
// the target's folder, which CommitReplace renames over the target. Until
// then the target keeps its old contents; a file never committed is removed
// when the object goes, so a failed write leaves nothing half written.
//
//     CNBReplacingFile file;
//     if (!file.OpenBeside(path) || !WriteTemplate(file, list) || !file.CommitReplace()) {
//         Show(kTemplateWriteError);            // file.GetErrorText() for the log
//     }

#include "common/files/nb_file.h"

class CNBReplacingFile : public CNBFile {
public:
    CNBReplacingFile() = default;
    ~CNBReplacingFile() override;

    // A new temporary file in the target's folder, open for writing.
    bool OpenBeside(const char* target);
    // Counts the write as failed when fewer bytes went out than asked.
    int32_t Write(const void* memory, int32_t n) override;
    // Flushes and renames over the target; false, and the target untouched,
    // when any write failed or the rename did.
    bool CommitReplace();

private:
    CNBString m_strTarget;
    bool m_bWriteFailed = false;
};
