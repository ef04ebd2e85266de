#pragma once
// The bug file the stand-alone bug reporter writes: a creator code ("fnlk",
// or "FNLK" once the server imported it), version 1, then tagged blocks until
// "****". Numbers are big-endian; a short string is a length byte and its
// bytes, a long string an int16 length and its bytes (NUL bytes read as
// blanks); a date counts seconds since 1904-01-01, 0xFFFFFFFF for none.
//
// The file comes from outside: every length is checked against the bytes the
// file has left before anything is read or allocated.
//
//     CNBFile file(path);
//     CFenlarkStream stream(file);       // file opened for reading
//     CBugInfo bug;
//     bug.ReadMembersFromStream(stream);

#include <cstdint>
#include <vector>

#include "common/nb_string.h"
#include "common/time/date_time.h"

class CNBFile;

// Four-character codes, first character most significant.
inline constexpr int32_t FenlarkCode(const char (&code)[5]) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) |
                                static_cast<uint32_t>(static_cast<uint8_t>(code[3])));
}
inline constexpr int32_t kFenlarkNewCode = FenlarkCode("fnlk");
inline constexpr int32_t kFenlarkImportedCode = FenlarkCode("FNLK");
inline constexpr int32_t kFenlarkEndTag = FenlarkCode("****");
inline constexpr int32_t kFenlarkBugTag = FenlarkCode("binf");
inline constexpr int32_t kFenlarkComputerTag = FenlarkCode("cinf");
inline constexpr int32_t kFenlarkPersonalTag = FenlarkCode("pinf");
inline constexpr int32_t kFenlarkAttachmentTag = FenlarkCode("ainf");

// Reads of an open file that know how many bytes it has left; each answers
// false, reading nothing, when the file ends first.
class CFenlarkStream {
public:
    explicit CFenlarkStream(CNBFile& file);

    bool ReadInt16BE(int16_t& value);
    bool ReadInt32BE(int32_t& value);
    // Unset for 0xFFFFFFFF.
    bool ReadDateBE(CHVDateTime& value);
    // At most maxLength bytes (a longer length is refused unread).
    bool ReadPascalString(CNBString& text, int32_t maxLength = 255);
    // A negative length is refused.
    bool ReadString16BE(CNBString& text);
    bool ReadBytes(void* bytes, int64_t n);
    bool Skip(int64_t n);
    int64_t GetBytesLeft() const { return m_nLeft; }

private:
    CNBFile& m_file;
    int64_t m_nLeft = 0;
};

// "binf": versions 1 to 3; steps to reproduce from 2, the component in 3.
class CBugInfo {
public:
    // False (logged) for another version or a read past the end; what was
    // read stays.
    bool ReadMembersFromStream(CFenlarkStream& stream);

    int16_t m_nVersion = 0;
    CHVDate m_dateFound;
    CNBString m_strSummary;
    CNBString m_strProduct;
    CNBString m_strVersionFound;
    CNBString m_strType;
    CNBString m_strSeverity;
    CNBString m_strReproducible;
    CNBString m_strDescription;
    CNBString m_strSteps;
    CNBString m_strComponent;
};

// "cinf", version 1.
class CComputerInfo {
public:
    bool ReadMembersFromStream(CFenlarkStream& stream);

    CNBString m_strModel;
    CNBString m_strBrand;
    CNBString m_strCpuType;
    CNBString m_strCpuSpeed;
    CNBString m_strHardDiskType;
    CNBString m_strHardDiskSize;
    CNBString m_strRam;
    CNBString m_strOsName;
    CNBString m_strOsVersion;
    CNBString m_strVideo;
    bool m_bMultipleMonitors = false;
    bool m_bHasCdRom = false;
    CNBString m_strCdRom;
    bool m_bHasScanner = false;
    CNBString m_strScanner;
    bool m_bHasModem = false;
    CNBString m_strModem;
    bool m_bHasPrinter = false;
    CNBString m_strPrinter;
    CNBString m_strOtherHardware;
};

// "pinf", version 1. After a read the mail address and its type are
// normalised: the two online services (types 6 and 7) get their domain
// unless the address holds "@"; then 1, 6, 7 become 1 (internet mail), 2
// and 8 become 2 (MAPI) and any other type 3.
class CPersonalInfo {
public:
    // The issue server's settings that name the two services' mail domains
    // ("@" and the domain); while one is unset a bare name stays as it is.
    static constexpr const char* kServiceDomain6Setting = "OnlineServiceMailDomain6";
    static constexpr const char* kServiceDomain7Setting = "OnlineServiceMailDomain7";
    // What the reads from now on append; the importer sets them from the settings.
    static void SetServiceDomains(const char* domain6, const char* domain7);

    bool ReadMembersFromStream(CFenlarkStream& stream);
    void NormaliseEmail();
    bool IsAnonymous() const {
        return m_strFirstName.IsEmpty() && m_strLastName.IsEmpty() && m_strEmail.IsEmpty();
    }

    CNBString m_strFirstName;
    CNBString m_strLastName;
    CNBString m_strCompany;
    CNBString m_strCompanyAddress;
    int16_t m_nPhoneType1 = 0;
    CNBString m_strPhone1;
    int16_t m_nPhoneType2 = 0;
    CNBString m_strPhone2;
    int16_t m_nEmailType = 0;
    CNBString m_strEmail;
};

// "ainf": the one attached file (the last block counts).
class CFenlarkAttachment {
public:
    CNBString m_strFileName;
    int16_t m_nKind = 0;
    int32_t m_nTypeCode = 0;
    int32_t m_nCreatorCode = 0;
    CHVDateTime m_created;
    CHVDateTime m_modified;
    int32_t m_nSize = 0;
    // Empty when the file carried none or it was refused.
    std::vector<char> m_data;
    bool m_bPresent = false;
};

// What LoadBugInfo reads; a missing block leaves its fields empty.
struct SFenlarkBugFile {
    CBugInfo bug;
    CPersonalInfo personal;
    CComputerInfo computer;
    CFenlarkAttachment attachment;
};
