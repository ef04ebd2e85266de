/*
 * Reads a bug file made of tagged big-endian blocks and reports why a load failed. CFenlarkStream
 * checks each request against the bytes left in the file, and the block readers fetch their
 * members through it in file order. LoadBugInfoFromFile checks the header, then passes the same
 * stream to the reader that each tag names until the end tag comes. SetSource has to come first,
 * because the mode and file name it stores shape the messages. m_bErrorReported tells LoadBugInfo
 * whether a failure still needs its general message.
 */
#include "server/upgrade/fenlark_file.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "common/files/nb_file.h"
#include "common/log_hook.h"
#include "messages/message_members.h"
#include "messages/message_texts.h"
#include "server/upgrade/fenlark_importer.h"

using namespace nb_bug_file_texts;

namespace {

// All bits set marks a date that is not set; ReadDateBE then leaves the value cleared.
constexpr uint32_t kNoMacDate = 0xFFFFFFFFu;

// NUL bytes of a file's text are read as blanks.
CNBString TextOf(std::string bytes) {
    // The string is built from a C string, which would end at the first NUL: "ab\0cd" becomes "ab
    // cd" instead of "ab".
    std::replace(bytes.begin(), bytes.end(), '\0', ' ');
    return CNBString(bytes.c_str());
}

// A reader's failure: logged with its name, its block left where it stopped.
bool BlockFailed(const char* reader) {
    LogUnexpectedError(kLogError, reader);
    return false;
}

// Any value but 0 counts as true. If the read fails the flag becomes false, because value keeps
// its 0.
bool ReadFlag(CFenlarkStream& stream, bool& flag) {
    int16_t value = 0;
    const bool read = stream.ReadInt16BE(value);
    flag = value != 0;
    return read;
}

}  // namespace

// ------------------------------------------------------------ the stream

CFenlarkStream::CFenlarkStream(CNBFile& file)
    : m_file(file), m_nLeft(std::max<int64_t>(0, file.GetLength() - file.Tell())) {}

// A request for more than is left is refused before anything is read, so the position stays put. A
// request for 0 bytes succeeds without touching the file.
bool CFenlarkStream::ReadBytes(void* bytes, int64_t n) {
    if (n < 0 || n > m_nLeft) {
        return false;
    }
    auto* at = static_cast<char*>(bytes);
    while (n > 0) {
        const auto chunk = static_cast<int32_t>(std::min<int64_t>(n, CNBFile::kCopyBlockBytes));
        const int32_t read = m_file.Read(at, chunk);
        // Setting the remainder to 0 makes every later request for a byte or more fail at the
        // check above.
        if (read != chunk) {
            // The file is shorter than it said.
            m_nLeft = 0;
            return false;
        }
        at += read;
        n -= read;
        m_nLeft -= read;
    }
    return true;
}

// Reads and drops the bytes, so the same bounds apply as for any read. A count of 0 succeeds and a
// negative one fails without reading.
bool CFenlarkStream::Skip(int64_t n) {
    char block[CNBFile::kCopyBlockBytes];
    while (n > 0) {
        const int64_t chunk = std::min<int64_t>(n, sizeof block);
        if (!ReadBytes(block, chunk)) {
            return false;
        }
        n -= chunk;
    }
    return n == 0;
}

// The high byte comes first: 0x01 0x02 gives 258, and 0xFF 0xFE gives -2. On failure value is left
// unchanged.
bool CFenlarkStream::ReadInt16BE(int16_t& value) {
    uint8_t bytes[2] = {};
    if (!ReadBytes(bytes, sizeof bytes)) {
        return false;
    }
    value = static_cast<int16_t>((bytes[0] << 8) | bytes[1]);
    return true;
}

bool CFenlarkStream::ReadInt32BE(int32_t& value) {
    uint8_t bytes[4] = {};
    if (!ReadBytes(bytes, sizeof bytes)) {
        return false;
    }
    // The bytes are widened to unsigned first, since a byte of 0x80 or more shifted by 24 would
    // run into the sign bit of an int.
    value = static_cast<int32_t>((static_cast<uint32_t>(bytes[0]) << 24) |
                                 (static_cast<uint32_t>(bytes[1]) << 16) |
                                 (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3]);
    return true;
}

bool CFenlarkStream::ReadDateBE(CHVDateTime& value) {
    int32_t seconds = 0;
    if (!ReadInt32BE(seconds)) {
        return false;
    }
    value.Clear();
    // Seconds from 2^31 on arrive as a negative int32_t, so they are cast back to unsigned for
    // both the comparison and the conversion.
    if (static_cast<uint32_t>(seconds) != kNoMacDate) {
        value.SetFromMacSeconds(static_cast<uint32_t>(seconds));
    }
    return true;
}

bool CFenlarkStream::ReadPascalString(CNBString& text, int32_t maxLength) {
    uint8_t length = 0;
    // The length is one byte, so at most 255. One above maxLength fails with the length byte
    // already consumed and text unchanged.
    if (!ReadBytes(&length, 1) || length > maxLength) {
        return false;
    }
    std::string bytes(length, '\0');
    if (!ReadBytes(bytes.data(), length)) {
        return false;
    }
    text = TextOf(std::move(bytes));
    return true;
}

bool CFenlarkStream::ReadString16BE(CNBString& text) {
    int16_t length = 0;
    // The length is checked against the bytes left before the string is allocated. Being signed,
    // it can be 32767 at most.
    if (!ReadInt16BE(length) || length < 0 || length > m_nLeft) {
        return false;
    }
    std::string bytes(static_cast<size_t>(length), '\0');
    if (!ReadBytes(bytes.data(), length)) {
        return false;
    }
    text = TextOf(std::move(bytes));
    return true;
}

// ------------------------------------------------------------ the blocks

bool CBugInfo::ReadMembersFromStream(CFenlarkStream& stream) {
    constexpr const char* kReader = "CBugInfo::ReadMembersFromStream";
    if (!stream.ReadInt16BE(m_nVersion) || m_nVersion < 1 || m_nVersion > 3) {
        return BlockFailed(kReader);
    }
    CNBString date;
    if (!stream.ReadPascalString(date)) {
        return BlockFailed(kReader);
    }
    m_dateFound.Clear();
    // A date that cannot be parsed does not fail the block; it is left cleared like an empty one.
    if (!date.IsEmpty() && !m_dateFound.ParseText(date.GetText())) {
        m_dateFound.Clear();
    }
    for (CNBString* text : {&m_strSummary, &m_strProduct, &m_strVersionFound, &m_strType,
                            &m_strSeverity, &m_strReproducible}) {
        if (!stream.ReadPascalString(*text)) {
            return BlockFailed(kReader);
        }
    }
    if (!stream.ReadString16BE(m_strDescription)) {
        return BlockFailed(kReader);
    }
    // Steps came with version 2 and the component with version 3. For a lower version the member
    // is not touched and no bytes are read for it.
    if (m_nVersion >= 2 && !stream.ReadString16BE(m_strSteps)) {
        return BlockFailed(kReader);
    }
    if (m_nVersion >= 3 && !stream.ReadPascalString(m_strComponent)) {
        return BlockFailed(kReader);
    }
    return true;
}

bool CComputerInfo::ReadMembersFromStream(CFenlarkStream& stream) {
    constexpr const char* kReader = "CComputerInfo::ReadMembersFromStream";
    int16_t version = 0;
    if (!stream.ReadInt16BE(version) || version != 1) {
        return BlockFailed(kReader);
    }
    for (CNBString* text :
         {&m_strModel, &m_strBrand, &m_strCpuType, &m_strCpuSpeed, &m_strHardDiskType,
          &m_strHardDiskSize, &m_strRam, &m_strOsName, &m_strOsVersion, &m_strVideo}) {
        if (!stream.ReadPascalString(*text)) {
            return BlockFailed(kReader);
        }
    }
    int16_t unused = 0;
    // The order of this chain is the file's layout. Each flag's text is read even when the flag is
    // false, and so is the unused number at the end, or the next tag would be read from the wrong
    // place.
    const bool read = ReadFlag(stream, m_bMultipleMonitors) && ReadFlag(stream, m_bHasCdRom) &&
                      stream.ReadPascalString(m_strCdRom) && ReadFlag(stream, m_bHasScanner) &&
                      stream.ReadPascalString(m_strScanner) && ReadFlag(stream, m_bHasModem) &&
                      stream.ReadPascalString(m_strModem) && ReadFlag(stream, m_bHasPrinter) &&
                      stream.ReadPascalString(m_strPrinter) &&
                      stream.ReadPascalString(m_strOtherHardware) && stream.ReadInt16BE(unused);
    return read || BlockFailed(kReader);
}

bool CPersonalInfo::ReadMembersFromStream(CFenlarkStream& stream) {
    constexpr const char* kReader = "CPersonalInfo::ReadMembersFromStream";
    int16_t version = 0;
    if (!stream.ReadInt16BE(version) || version != 1) {
        return BlockFailed(kReader);
    }
    const bool read =
        stream.ReadPascalString(m_strFirstName) && stream.ReadPascalString(m_strLastName) &&
        stream.ReadPascalString(m_strCompany) && stream.ReadPascalString(m_strCompanyAddress) &&
        stream.ReadInt16BE(m_nPhoneType1) && stream.ReadPascalString(m_strPhone1) &&
        stream.ReadInt16BE(m_nPhoneType2) && stream.ReadPascalString(m_strPhone2) &&
        stream.ReadInt16BE(m_nEmailType) && stream.ReadPascalString(m_strEmail);
    // Runs after a failed read too, so the e-mail type ends up as 1, 2 or 3 in either case.
    NormaliseEmail();
    return read || BlockFailed(kReader);
}

namespace {

// The domains are shared by all CPersonalInfo objects, so they are read and written only under
// this lock.
std::mutex g_serviceDomainMutex;
std::string g_serviceDomain6;  // under g_serviceDomainMutex
std::string g_serviceDomain7;  // under g_serviceDomainMutex

}  // namespace

void CPersonalInfo::SetServiceDomains(const char* domain6, const char* domain7) {
    std::lock_guard<std::mutex> guard(g_serviceDomainMutex);
    g_serviceDomain6 = domain6 != nullptr ? domain6 : "";
    g_serviceDomain7 = domain7 != nullptr ? domain7 : "";
}

void CPersonalInfo::NormaliseEmail() {
    if (m_nEmailType == 6 || m_nEmailType == 7) {
        m_strEmail.Trim();
        int32_t at = 0;
        if (!m_strEmail.IsEmpty() && !m_strEmail.Find("@", at, false)) {
            std::lock_guard<std::mutex> guard(g_serviceDomainMutex);
            m_strEmail += (m_nEmailType == 6 ? g_serviceDomain6 : g_serviceDomain7).c_str();
        }
    }
    switch (m_nEmailType) {
        case 1:
        case 6:
        case 7:
            m_nEmailType = 1;
            break;
        case 2:
        case 8:
            m_nEmailType = 2;
            break;
        default:
            m_nEmailType = 3;
            break;
    }
}

// ------------------------------------------------------------ the file

void CFenlarkImporter::SetSource(int32_t userId, int16_t mode, const char* fileName) {
    m_nUserId = userId;
    m_nMode = mode;
    // The name may come from a peer and goes into log lines.
    m_strFileName = NBTextForLog(CNBString(fileName));
}

// In session mode the text is kept in m_strMessage, where a later report replaces an earlier one,
// and the error number and warning flag are not used. In the other modes the text goes to the
// server log.
void CFenlarkImporter::ReportError(const char* text, int32_t errorNumber, bool warning) {
    m_bErrorReported = true;
    if (m_nMode == kModeSession) {
        m_strMessage = kSessionOrFolderPrefix;
        m_strMessage += text;
        return;
    }
    CNBString line(m_nMode == kModeMail ? kMailPrefix : kSessionOrFolderPrefix);
    line += text;
    LogServerMessage(warning ? kLogWarning : kLogError, line.GetText(), errorNumber,
                     m_strDbDirectory.IsEmpty() ? nullptr : m_strDbDirectory.GetText());
}

namespace {

// The "ainf" block. False when it ran past the end (the tag loop then finds
// the file corrupt); data the limit refuses is skipped unallocated.
bool ReadAttachmentBlock(CFenlarkStream& stream, CFenlarkAttachment& attachment, int64_t maxBytes,
                         bool& refused) {
    attachment = CFenlarkAttachment();
    // Set before the fields are read, so an attachment that is refused or cut short still shows as
    // present.
    attachment.m_bPresent = true;
    int16_t unused = 0;
    int32_t length = 0;
    if (!stream.ReadPascalString(attachment.m_strFileName) ||
        !stream.ReadInt16BE(attachment.m_nKind) || !stream.ReadInt16BE(unused) ||
        !stream.ReadInt32BE(attachment.m_nTypeCode) ||
        !stream.ReadInt32BE(attachment.m_nCreatorCode) ||
        !stream.ReadDateBE(attachment.m_created) || !stream.ReadDateBE(attachment.m_modified) ||
        !stream.ReadInt32BE(attachment.m_nSize) || !stream.ReadInt32BE(length)) {
        return false;
    }
    refused = length < 0 || length > stream.GetBytesLeft() || length > maxBytes;
    if (refused) {
        // Only data within the file but over the limit can be skipped. With a limit of 1000 and
        // 8000 bytes left, a length of 5000 is skipped and the load goes on; 9000 or a negative
        // length returns false.
        return length >= 0 && length <= stream.GetBytesLeft() && stream.Skip(length);
    }
    attachment.m_data.resize(static_cast<size_t>(length));
    if (!stream.ReadBytes(attachment.m_data.data(), length)) {
        attachment.m_data.clear();
        return false;
    }
    return true;
}

}  // namespace

bool CFenlarkImporter::LoadBugInfo(const char* path, SFenlarkBugFile& out) {
    CNBFile file(path);
    bool loaded = false;
    // An exception, such as a failed allocation, counts as a failed load, and the file is closed
    // on that path as well.
    try {
        if (file.OpenRead()) {
            loaded = LoadBugInfoFromFile(file, out);
        }
    } catch (...) {
        loaded = false;
    }
    file.Close();
    if (!loaded && !m_bErrorReported) {
        ReportError(kUnexpectedInLoad, 0, false);
    }
    return loaded;
}

bool CFenlarkImporter::LoadBugInfoFromFile(CNBFile& file, SFenlarkBugFile& out) {
    CFenlarkStream stream(file);
    int32_t code = 0;
    int16_t version = 0;
    if (!stream.ReadInt32BE(code) || !stream.ReadInt16BE(version) || version != 1 ||
        (code != kFenlarkNewCode && code != kFenlarkImportedCode)) {
        // Setting the flag without a message also keeps LoadBugInfo from adding its general one.
        if (m_nMode == kModeMail) {
            // Simply not a bug file: the mail keeps it as an attachment.
            m_bErrorReported = true;
        } else {
            ReportError(kNotValidFormat, 0, false);
        }
        return false;
    }
    // Blocks may come in any order. A continue goes on to the next tag, while a break leaves the
    // switch, meets the break below it and ends at the corrupt message.
    for (;;) {
        int32_t tag = 0;
        if (!stream.ReadInt32BE(tag)) {
            break;
        }
        switch (tag) {
            case kFenlarkEndTag:
                return true;
            case kFenlarkBugTag:
                // The result is not looked at: the reader has logged its failure, and the next tag
                // is read from where it stopped.
                out.bug.ReadMembersFromStream(stream);
                continue;
            case kFenlarkComputerTag:
                out.computer.ReadMembersFromStream(stream);
                continue;
            case kFenlarkPersonalTag:
                out.personal.ReadMembersFromStream(stream);
                continue;
            case kFenlarkAttachmentTag: {
                bool refused = false;
                const bool read =
                    ReadAttachmentBlock(stream, out.attachment, m_nMaxAttachmentBytes, refused);
                // Being refused and being unreadable are separate results. Data over the limit
                // gives this message and the load goes on, while a length beyond the end gives the
                // corrupt message as well.
                if (refused) {
                    ReportError(kAttachmentTooLarge, 0, false);
                }
                if (read) {
                    continue;
                }
                break;
            }
            default:
                break;
        }
        break;
    }
    // Reached when the file ends without an end tag, at an unknown tag, or when an attachment ran
    // past the end. Blocks read before that stay in out although the load returns false.
    CNBString text(kCorruptHead);
    text += m_strFileName;
    text += kCorruptTail;
    ReportError(text.GetText(), 0, false);
    return false;
}
