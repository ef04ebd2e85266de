// The member table of CNBDbOptions: wire order, option numbers, descriptions,
// import codes and option pages, in one place.

#include <array>

#include "model/items/tracked_item.h"
#include "model/options/db_options.h"

namespace {

using Code = NBOptionCodeKind;
using Store = NBOptionStorage;

}  // namespace

// member, option number, code, code kind, choice range, page, storage, secret,
// description, field.
#define NB_OPT(n, id, code, kind, page, store, desc, field)                     \
    CNBDbOptionInfo {                                                           \
        n, id, code, kind, 0, 0, page, store, false, desc, &CNBDbOptions::field \
    }
// Flags must name a bool field: SetOptionFromCode dereferences FieldOf<bool> without a null check.
// The page is what ResetOptionGroup compares: for "SMON" on page 3, ResetOptionGroup(3) clears
// m_bMailEnabled, and a later code text starting with '1' sets it again. A flag given page 0, such
// as "CHNG", is left alone by page resets.
#define NB_FLAG(n, id, code, page, desc, field) \
    NB_OPT(n, id, NBKindCode(code), Code::kFlag, page, Store::kLogical, desc, field)
// The field may be int16_t or int32_t, because SetNumber picks the width from the member pointer
// the entry holds. The page is fixed at 0, so a page reset keeps the number; a number that belongs
// to a page, like "FAMX", has to be written out as a full entry.
#define NB_NUMBER(n, id, code, desc, field) \
    NB_OPT(n, id, NBKindCode(code), Code::kNumber, 0, Store::kNumber, desc, field)
// The field must be a CNBString. bSecret is false here, so WriteMembersForClient sends the text as
// it is; a text that clients must not see needs NB_SECRET.
#define NB_TEXT(n, id, code, desc, field) \
    NB_OPT(n, id, NBKindCode(code), Code::kText, 0, Store::kText, desc, field)
// The range is checked against the first character of the code text only, so both bounds must be
// single digits. With 1 to 3 for "SMCU", the text "2" sets 2, while "0" or "4" leaves the field as
// it was.
#define NB_CHOICE(n, id, code, lo, hi, desc, field)                                     \
    CNBDbOptionInfo {                                                                   \
        n, id, NBKindCode(code), Code::kChoice, lo, hi, 0, Store::kNumber, false, desc, \
            &CNBDbOptions::field                                                        \
    }
// Takes the code as a plain number, not as four letters, so that a secret without an import code
// can pass 0. Setting bSecret is what makes the client form show the placeholder.
// ReadMembersFromClient keeps exactly two stored secrets, so a third entry of this kind needs more
// room there as well.
#define NB_SECRET(n, id, code, kind, store, desc, field)                    \
    CNBDbOptionInfo {                                                       \
        n, id, code, kind, 0, 0, 0, store, true, desc, &CNBDbOptions::field \
    }

// The order of the entries is the wire layout, because Members visits them front to back; moving
// or inserting one changes what both ends of a message must expect. The first number of an entry
// must equal its position plus one and match NBDbOptionMember, since FindDbOptionByMember indexes
// by it. Option numbers need no order, but a number or code used twice would hide the later entry
// from the lookups, which stop at the first match.
std::span<const CNBDbOptionInfo> CNBDbOptions::GetOptionTable() {
    // Built once, on the first call, and kept until the program ends. The array size is fixed by
    // kDbOptionMemberCount: an entry too many fails to compile, but one too few compiles and
    // leaves a zeroed entry at the end, whose null member pointer Members would then follow.
    // Change the count, the enum and the table together.
    static const std::array<CNBDbOptionInfo, kDbOptionMemberCount> table = {
        NB_TEXT(1, 1, "PNAM", "Project Name", m_strProjectName),
        NB_TEXT(2, 2, "PDES", "Project Description", m_strProjectDescription),
        NB_OPT(3, 3, 0, Code::kNone, 0, Store::kDateTime, "Creation Date", m_creationDate),
        NB_FLAG(4, 10, "SMON", 3, "Enable sending of mail", m_bMailEnabled),
        NB_FLAG(5, 11, "IMON", 5, "Import defects via email", m_bMailImportEnabled),
        NB_TEXT(6, 12, "IMHO", "Import Email POP3 host", m_strMailImportHost),
        NB_TEXT(7, 13, "IMAC", "Import Email account name", m_strMailImportAccount),
        NB_SECRET(8, 14, NBKindCode("IMPW"), Code::kText, Store::kScrambledText,
                  "Import Email password", m_strMailImportPassword),
        NB_NUMBER(9, 15, "IMIN", "Import Email look interval", m_nMailImportInterval),
        NB_FLAG(10, 16, "IMAK", 5, "Import Email send acknowldgmnt", m_bMailImportSendAck),
        NB_FLAG(11, 17, "IMSN", 5, "Import Email seq in ref field", m_bMailImportSeqInRef),
        NB_NUMBER(12, 18, "FKIN", "Fenlark Import look interval", m_nFenlarkInterval),
        NB_OPT(13, 19, 0, Code::kNone, 0, Store::kText, "Fenlark Import look in directory",
               m_strFenlarkInDirectory),
        NB_NUMBER(14, 20, "FKAI", "Fenlark Import after importing", m_nFenlarkAfterImport),
        NB_OPT(15, 21, 0, Code::kNone, 0, Store::kText, "Fenlark Import move directory",
               m_strFenlarkMoveDirectory),
        NB_FLAG(16, 22, "FKAK", 6, "Fenlark Import send acknowldgmnt", m_bFenlarkSendAck),
        NB_FLAG(17, 23, "FKSN", 6, "Fenlark Import seq in ref field", m_bFenlarkSeqInRef),
        NB_CHOICE(18, 65, "SMRA", 0, 2, "Notification return email rule", m_nReturnEmailRule),
        NB_TEXT(19, 66, "SMAN", "Return email name", m_strReturnEmailName),
        NB_TEXT(20, 24, "SMAA", "Return Email address", m_strReturnEmailAddress),
        NB_FLAG(21, 28, "DND1", 2, "Number defects added by NB users", m_bNumberAddedByUsers),
        NB_FLAG(22, 29, "DND2", 2, "Number defects in Fenlark import", m_bNumberFenlarkImport),
        NB_FLAG(23, 30, "DND3", 2, "Number defects in email import", m_bNumberEmailImport),
        NB_FLAG(24, 31, "DND4", 2, "Number defects for Postrill", m_bNumberPostrill),
        NB_FLAG(25, 38, "DND5", 2, "Number defects in text import", m_bNumberTextImport),
        NB_OPT(26, 32, NBKindCode("NNUM"), Code::kNumbering, 0, Store::kNumber,
               "Next defect number", m_nNextDefectNumber),
        NB_OPT(27, 34, NBKindCode("NSEQ"), Code::kNumbering, 0, Store::kNumber,
               "Next sequence number", m_nNextSequenceNumber),
        NB_OPT(28, 33, 0, Code::kNone, 0, Store::kNumber, "Column text limit for truncation",
               m_nColumnTextLimit),
        NB_TEXT(29, 4, "PXPG", "Postrill web page", m_strPostrillPage),
        NB_FLAG(30, 35, "PXON", 7, "Postrill enabled", m_bPostrillEnabled),
        NB_FLAG(31, 36, "PXAK", 7, "Postrill send acknowldgmnt", m_bPostrillSendAck),
        NB_FLAG(32, 37, "PXSN", 7, "Postrill seq in ref field", m_bPostrillSeqInRef),
        NB_CHOICE(33, 54, "VFMT", 0, 1, "Version field format", m_nVersionFormat),
        NB_FLAG(34, 55, "HDIL", 9, "Log historical defect info", m_bLogHistory),
        NB_FLAG(35, 56, "HNAV", 1, "Hide web nav button if no access", m_bHideWebNavButton),
        NB_OPT(36, 57, 0, Code::kNone, 0, Store::kNumber, "# of custom fields on main win",
               m_nCustomFieldsOnMain),
        NB_OPT(37, 58, 0, Code::kNone, 0, Store::kText, "SCC check in comments template",
               m_strSccCommentsTemplate),
        NB_OPT(38, 59, 0, Code::kNone, 0, Store::kLogical, "Wendmere integration enabled",
               m_bWendmereEnabled),
        NB_OPT(39, 60, 0, Code::kNone, 0, Store::kText, "Wendmere server IP", m_strWendmereServer),
        NB_OPT(40, 61, 0, Code::kNone, 0, Store::kNumber, "Wendmere server port", m_nWendmerePort),
        NB_OPT(41, 62, 0, Code::kNone, 0, Store::kNumber, "Wendmere database ID",
               m_nWendmereDatabaseId),
        NB_SECRET(42, 63, 0, Code::kNone, Store::kScrambledText, "Wendmere password",
                  m_strWendmerePassword),
        NB_FLAG(43, 67, "WFAN", 4, "Add: force fld rel to <not set>", m_bAddForceRelNotSet),
        NB_FLAG(44, 68, "WFEN", 4, "Edit: Force fld rel to <not set>", m_bEditForceRelNotSet),
        NB_FLAG(45, 70, "SMCN", 3, "Send Close notification", m_bSendCloseNotification),
        NB_CHOICE(46, 71, "SMCU", 1, 3, "Limit Close email by user type", m_nCloseMailUserType),
        NB_FLAG(47, 72, "SMCA", 3, "Don't send close notify on add", m_bNoCloseNotifyOnAdd),
        NB_OPT(48, 73, 0, Code::kNone, 0, Store::kLogical, "SCC get for all dirs at once",
               m_bSccGetAllDirs),
        NB_FLAG(49, 74, "VSRT", 2, "Version sorting advanced logic", m_bVersionSortAdvanced),
        NB_FLAG(50, 75, "DND6", 2, "Number defects added by SOAP", m_bNumberSoap),
        NB_NUMBER(51, 76, "SSIN", "Interval look for stylesheets", m_nStyleSheetInterval),
        NB_NUMBER(52, 77, "GMTT", "Time zone used in report output", m_nReportTimeZone),
        NB_FLAG(53, 84, "REGR", 1, "Replace web graphics if renamed", m_bReplaceWebGraphics),
        NB_FLAG(54, 97, "SIWF", 1, "Show inactive states and events", m_bShowInactiveStates),
        NB_FLAG(55, 85, "PXRF", 7, "Postrill enforce req flds", m_bPostrillRequiredFields),
        NB_FLAG(56, 86, "PXDV", 7, "Postrill use def vals", m_bPostrillDefaultValues),
        NB_NUMBER(57, 87, "IMWI", "Email Import Time To Wait Initial Response",
                  m_nMailImportWaitInitial),
        NB_NUMBER(58, 88, "IMWO", "Email Import Time To Wait Other Response",
                  m_nMailImportWaitOther),
        NB_OPT(59, 89, 0, Code::kNone, 0, Store::kLogical, "Include Option To Enter Fix Event",
               m_bIncludeFixEvent),
        NB_OPT(60, 90, 0, Code::kNone, 0, Store::kNumber, "Fix Event Record ID", m_nFixEventId),
        NB_NUMBER(61, 93, "CDNT", "Close Defect notification template", m_nCloseTemplate),
        NB_NUMBER(62, 94, "NLNT", "Change Defect notification template", m_nChangeTemplate),
        NB_NUMBER(63, 91, "IMNT", "Email Import Ack template", m_nMailImportAckTemplate),
        NB_NUMBER(64, 92, "PXNT", "Postrill Ack template", m_nPostrillAckTemplate),
        NB_NUMBER(65, 98, "FKNT", "Fenlark Ack Template", m_nFenlarkAckTemplate),
        NB_OPT(66, 69, NBKindCode("PXFR"), Code::kFieldList, 7, Store::kIdList,
               "Hide Postrill field rel list", m_HidePostrillFieldReltnList),
        NB_OPT(67, 95, NBKindCode("ACHR"), Code::kFieldList, 0, Store::kIdList,
               "Actual Hours Fields", m_ActualHoursFieldsList),
        NB_OPT(68, 96, NBKindCode("ESHR"), Code::kFieldList, 0, Store::kIdList,
               "Estimated Hours Fields", m_EstimatedHoursFieldsList),
        NB_FLAG(69, 99, "ESIG", 9, "Electronic Signatures Required", m_bSignaturesRequired),
        NB_OPT(70, 100, NBKindCode("PASS"), Code::kFlagInverted, 0, Store::kLogical,
               "Only signature component required", m_bSignatureComponentOnly),
        NB_FLAG(71, 101, "REAS", 9, "Signature meaning is required", m_bSignatureMeaningRequired),
        NB_NUMBER(72, 102, "MAXL", "Max number of signature attempts", m_nMaxSignatureAttempts),
        NB_FLAG(73, 103, "LDAT", 9, "Enable detailed audit trail", m_bAuditTrailEnabled),
        NB_NUMBER(74, 104, "MAXR", "Max number of audit trail rows", m_nMaxAuditRows),
        NB_FLAG(75, 114, "CHNG", 0, "Log all defect data", m_bLogAllDefectData),
        NB_OPT(76, 105, 0, Code::kNone, 0, Store::kDateTime, "Date audit trail enabled",
               m_auditTrailStart),
        NB_FLAG(77, 106, "HLEN", 3, "Hyperlink Enabled", m_bHyperlinkEnabled),
        NB_TEXT(78, 107, "HLCU", "Hyperlink CGI URL", m_strHyperlinkUrl),
        NB_FLAG(79, 108, "HLRL", 3, "Hyperlink require user login", m_bHyperlinkLogin),
        NB_FLAG(80, 109, "HLUL", 3, "Hyperlink provide uname on login", m_bHyperlinkUserName),
        NB_FLAG(81, 110, "HLUO", 3, "Use hyperlink only once", m_bHyperlinkOnce),
        NB_FLAG(82, 111, "HLDA", 3, "Disable hyperlink after", m_bHyperlinkExpires),
        NB_NUMBER(83, 112, "HLDN", "HLink valid for", m_nHyperlinkValidFor),
        NB_NUMBER(84, 113, "HLDP", "HLink valid period", m_nHyperlinkPeriod),
        NB_FLAG(85, 115, "DSPL", 1, "Disable spell checking on web client", m_bWebSpellCheckOff),
        NB_FLAG(86, 116, "OSEE", 1, "Only Show Enbld Evts in Wkflw menu", m_bEnabledEventsOnly),
        // Kept in the spell-check settings table, not in the option table.
        NB_OPT(87, 0, NBKindCode("DICS"), Code::kLanguage, 0, Store::kSpellSettings, "",
               m_lexiconInfo),
        NB_FLAG(88, 117, "FADB", 1, "Store File Attachments in Database", m_bAttachmentsInDatabase),
        CNBDbOptionInfo{89, 118, NBKindCode("FAMX"), Code::kNumber, 0, 0, 1, Store::kNumber, false,
                        "File attachment size limit for database",
                        &CNBDbOptions::m_nAttachmentSizeLimit},
        NB_FLAG(90, 119, "FACR", 1, "Convert file attachments on restart", m_bConvertAttachments),
    };
    // The span refers to the static array without copying it, so callers can hold the span or a
    // pointer to an entry for as long as they like.
    return table;
}

#undef NB_OPT
#undef NB_FLAG
#undef NB_NUMBER
#undef NB_TEXT
#undef NB_CHOICE
#undef NB_SECRET

// Needs no search, because an entry sits at its member number minus one. The null result can be
// handed straight to FieldOf, which passes null on; the getters and setters by member depend on
// that.
const CNBDbOptionInfo* FindDbOptionByMember(int32_t member) {
    const auto table = CNBDbOptions::GetOptionTable();
    // Members count from 1, so 0 and 91 are both refused. The size is cast to a signed type to
    // keep the comparison signed; compared as unsigned, a negative member would turn into a huge
    // number.
    if (member < 1 || member > static_cast<int32_t>(table.size())) {
        return nullptr;
    }
    // Member 4 reads index 3, the "SMON" entry.
    return &table[static_cast<size_t>(member - 1)];
}

// Searches from the front, since option numbers do not follow the table order: option 65 belongs
// to member 18, while option 24 belongs to member 20.
const CNBDbOptionInfo* FindDbOptionById(int32_t optionId) {
    // Zero marks an entry without an option number. Without this check it would match the
    // spell-check settings, member 87, which are not kept in the option table.
    if (optionId == 0) {
        return nullptr;
    }
    // Iterating by reference matters: the address returned is that of the static entry. A copy
    // made for the loop would be gone once the function returns.
    for (const CNBDbOptionInfo& info : CNBDbOptions::GetOptionTable()) {
        if (info.nOptionId == optionId) {
            return &info;
        }
    }
    return nullptr;
}

// Compares the packed form of the four letters, as NBKindCode produces it, so callers must pack a
// code the same way before asking.
const CNBDbOptionInfo* FindDbOptionByCode(int32_t code) {
    // Many entries have no code and hold 0. Without this check a code of 0 would find the first of
    // them, the creation date.
    if (code == 0) {
        return nullptr;
    }
    for (const CNBDbOptionInfo& info : CNBDbOptions::GetOptionTable()) {
        if (info.nCode == code) {
            return &info;
        }
    }
    return nullptr;
}
