#pragma once
// CNBBitmap: a picture file as it lies on disk, its bytes uninterpreted (the
// buffer's block, exactly the image's size) and the file's name without its
// folder, so a record can hold an image and send it to the other end.
//
// Wire form: the name (int32 byte count, bytes), int32 size, size raw bytes.

#include <cstdint>

#include "common/archive.h"
#include "common/nb_buffer.h"
#include "common/nb_string.h"

class CNBFile;
class CNBReqBuffer;

class CNBBitmap : public CNBBuffer {
public:
    CNBBitmap() = default;
    ~CNBBitmap() override = default;
    CNBBitmap(const CNBBitmap& other) = default;
    CNBBitmap& operator=(const CNBBitmap& other) = default;

    // Reads the same three fields back. A size that is negative or that the
    // rest of the message cannot hold is refused without allocating: the
    // image is left without bytes or name and the answer is false.
    virtual bool ReadFromReqBuffer(CNBReqBuffer& buffer);
    virtual bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // For records that hold an image as a member (CNBArchive Record()).
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) { return ReadFromReqBuffer(buffer); }
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const { return WriteToReqBuffer(buffer); }

    template <class Ar>
    void Members(Ar& ar) {
        ar.Text(m_strName);
        int32_t size = m_nSize;
        bool sizePresent = true;
        if constexpr (Ar::kReading) {
            // A short read would give the size 0: a cut message, not an empty image.
            sizePresent = ar.Buffer().CanHold(1, 4);
        }
        ar.Long(size);
        // The raw bytes have no archive kind of their own.
        if constexpr (Ar::kReading) {
            m_bRefused = !sizePresent || !TakeBytes(ar.Buffer(), size);
            if (m_bRefused) {
                Free();
                m_strName.Empty();
            }
        } else if constexpr (requires { ar.Buffer(); }) {
            ar.Buffer().AppendBytes(m_pData, m_pData ? size : 0);
        }
    }

    // Opens the file for reading (on failure false, the image unchanged),
    // reads it whole and closes it; the bytes become the file's and the name
    // the file-name part of its path. False, unchanged, when it cannot be
    // read whole.
    bool LoadFromFile(CNBFile& file);
    // Empties the name, then LoadFromFile of a CNBFile on the path.
    bool LoadFromPath(const char* path);
    // The other image's name and exactly its bytes (none when it has none).
    bool CopyFrom(const CNBBitmap& other);

    const CNBString& GetName() const { return m_strName; }
    void SetName(const char* name) { m_strName = name; }

private:
    // Exactly size bytes from the buffer, checked against what is left.
    bool TakeBytes(CNBReqBuffer& buffer, int32_t size);

    CNBString m_strName;
    bool m_bRefused = false;
};
