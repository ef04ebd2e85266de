/*
 * Moves a picture between disk, message and memory as a name plus raw bytes. Reading a message
 * runs Members through NBReadMembers, which calls back into TakeBytes for the bytes; m_bRefused
 * carries a refusal out to the answer. Exceptions stop here and become false.
 */
#include "common/files/nb_bitmap.h"

#include <climits>
#include <cstring>

#include "common/files/fs_helpers.h"
#include "common/files/nb_file.h"
#include "common/req_buffer.h"

bool CNBBitmap::TakeBytes(CNBReqBuffer& buffer, int32_t size) {
    Free();
    if (!buffer.CanHold(size, 1)) {
        return false;
    }
    // Free has run already, so a size of 0 leaves the image with no block at all.
    if (size > 0) {
        Allocate(size);
        buffer.ReadBytes(m_pData, size);
    }
    return true;
}

bool CNBBitmap::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    try {
        m_bRefused = false;
        bool ok = NBReadMembers(*this, buffer);
        return ok && !m_bRefused;
    } catch (...) {
        Free();
        m_strName.Empty();
        return false;
    }
}

bool CNBBitmap::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    try {
        return NBWriteMembers(*this, buffer);
    } catch (...) {
        return false;
    }
}

bool CNBBitmap::LoadFromFile(CNBFile& file) {
    if (!file.OpenRead()) {
        return false;
    }
    bool loaded = false;
    try {
        int64_t length = file.GetLength();
        CNBBuffer bytes;
        // The length is tested first because the cast below would cut a larger one.
        if (length <= INT32_MAX &&
            (length == 0 || file.ReadIntoBuffer(bytes, static_cast<int32_t>(length)) == length)) {
            // The name is worked out before TakeFrom, so a failure up to here leaves the image as
            // it was.
            CNBString name;
            GetFileNamePart(file.GetPathText(), name);
            TakeFrom(bytes);
            m_strName.AssignString(name);
            loaded = true;
        }
    } catch (...) {
        file.SetError(kNBFileErrorMemory);
    }
    file.Close();
    return loaded;
}

bool CNBBitmap::LoadFromPath(const char* path) {
    m_strName.Empty();
    CNBFile file(path);
    return LoadFromFile(file);
}

bool CNBBitmap::CopyFrom(const CNBBitmap& other) {
    if (&other == this) {
        return true;
    }
    try {
        m_strName.AssignString(other.m_strName);
        // Without the qualifier this would call itself.
        CNBBuffer::CopyFrom(other);
        return true;
    } catch (...) {
        Free();
        return false;
    }
}
