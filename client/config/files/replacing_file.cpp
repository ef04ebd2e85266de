/*
 * Sends writes to a temporary file beside the target and renames it into place on commit; a
 * non-empty target marks a file still pending, which the destructor deletes.
 */
#include "client/config/files/replacing_file.h"

#include <unistd.h>

#include <string>

CNBReplacingFile::~CNBReplacingFile() {
    if (!m_strTarget.IsEmpty()) {
        Delete();
    }
}

bool CNBReplacingFile::OpenBeside(const char* target) {
    const std::string path = target == nullptr ? std::string() : std::string(target);
    const size_t slash = path.rfind('/');
    // "a.txt" gives ".", "/a.txt" gives "/" and "/d/a.txt" gives "/d".
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : path.substr(0, slash);
    m_bWriteFailed = false;
    m_strTarget = "";
    if (path.empty() || !MakeTempPath(folder.c_str())) {
        return false;
    }
    if (!Open(kNBOpenEmpty)) {
        Delete();
        return false;
    }
    m_strTarget = path.c_str();
    return true;
}

int32_t CNBReplacingFile::Write(const void* memory, int32_t n) {
    const int32_t written = CNBFile::Write(memory, n);
    if (written != n) {
        m_bWriteFailed = true;
    }
    return written;
}

bool CNBReplacingFile::CommitReplace() {
    // The order counts: a failed write stops before Commit, and the file is closed before its
    // rename.
    if (m_strTarget.IsEmpty() || !IsOpen() || m_bWriteFailed || HasError() || Commit() != 0 ||
        !CloseFile()) {
        return false;
    }
    if (!MoveTo(m_strTarget.GetText(), true)) {
        return false;
    }
    // Empty again, so the destructor leaves the renamed file alone.
    m_strTarget = "";
    return true;
}
