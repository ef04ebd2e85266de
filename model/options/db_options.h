#pragma once
// CNBDbOptions: the options of one project (name, mail, imports, numbering,
// the help-desk link, notification templates, signatures, audit trail, mail
// hyperlinks, attachments in the database, spell-check settings). The project
// cache keeps one; clients get a copy, edit it page by page with four-letter
// codes and send it back.
//
// One table (GetOptionTable) describes every member once: its place in the
// wire form, the option number and description of the project's option table,
// the import code and the page that resets it. The wire form, the import
// codes, the page resets and the option table layer all walk that table.
//
// Two members are secrets (the import mail password and the help-desk
// password). Servers exchange them as they are; a client receives them as
// PasswordPlaceholder (WriteMembersForClient), and a placeholder that comes
// back from a client keeps the stored value (ReadMembersFromClient, and the
// code IMPW). Both are stored in clear in the record.
//
//     CNBDbOptions options;
//     options.SetOptionFromCode(NBKindCode("NNUM"), "120");   // 0
//     CNBString problems;
//     if (!options.Validate(problems, &templates)) { ... }

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/archive.h"
#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "model/items/date_member.h"
#include "model/spelling/lexicon.h"

class CItemWithDBRecordIdList;
class CNBReqBuffer;

// The members by their place in the wire form.
enum NBDbOptionMember : int16_t {
    kOptProjectName = 1,
    kOptProjectDescription,
    kOptCreationDate,
    kOptMailEnabled,
    kOptMailImportEnabled,
    kOptMailImportHost,
    kOptMailImportAccount,
    kOptMailImportPassword,
    kOptMailImportInterval,
    kOptMailImportSendAck,
    kOptMailImportSeqInRef,  // 11
    kOptFenlarkInterval,
    kOptFenlarkInDirectory,
    kOptFenlarkAfterImport,
    kOptFenlarkMoveDirectory,
    kOptFenlarkSendAck,
    kOptFenlarkSeqInRef,
    kOptReturnEmailRule,
    kOptReturnEmailName,
    kOptReturnEmailAddress,  // 20
    kOptNumberAddedByUsers,
    kOptNumberFenlarkImport,
    kOptNumberEmailImport,
    kOptNumberPostrill,
    kOptNumberTextImport,
    kOptNextDefectNumber,
    kOptNextSequenceNumber,
    kOptColumnTextLimit,
    kOptPostrillPage,
    kOptPostrillEnabled,  // 30
    kOptPostrillSendAck,
    kOptPostrillSeqInRef,
    kOptVersionFormat,
    kOptLogHistory,
    kOptHideWebNavButton,
    kOptCustomFieldsOnMain,
    kOptSccCommentsTemplate,
    kOptWendmereEnabled,
    kOptWendmereServer,
    kOptWendmerePort,  // 40
    kOptWendmereDatabaseId,
    kOptWendmerePassword,
    kOptAddForceRelNotSet,
    kOptEditForceRelNotSet,
    kOptSendCloseNotification,
    kOptCloseMailUserType,
    kOptNoCloseNotifyOnAdd,
    kOptSccGetAllDirs,
    kOptVersionSortAdvanced,
    kOptNumberSoap,  // 50
    kOptStyleSheetInterval,
    kOptReportTimeZone,
    kOptReplaceWebGraphics,
    kOptShowInactiveStates,
    kOptPostrillRequiredFields,
    kOptPostrillDefaultValues,
    kOptMailImportWaitInitial,
    kOptMailImportWaitOther,
    kOptIncludeFixEvent,
    kOptFixEventId,  // 60
    kOptCloseTemplate,
    kOptChangeTemplate,
    kOptMailImportAckTemplate,
    kOptPostrillAckTemplate,
    kOptFenlarkAckTemplate,
    kOptHidePostrillFieldRelations,
    kOptActualHoursFields,
    kOptEstimatedHoursFields,
    kOptSignaturesRequired,
    kOptSignatureComponentOnly,  // 70
    kOptSignatureMeaningRequired,
    kOptMaxSignatureAttempts,
    kOptAuditTrailEnabled,
    kOptMaxAuditRows,
    kOptLogAllDefectData,
    kOptAuditTrailStart,
    kOptHyperlinkEnabled,
    kOptHyperlinkUrl,
    kOptHyperlinkLogin,
    kOptHyperlinkUserName,  // 80
    kOptHyperlinkOnce,
    kOptHyperlinkExpires,
    kOptHyperlinkValidFor,
    kOptHyperlinkPeriod,
    kOptWebSpellCheckOff,
    kOptEnabledEventsOnly,
    kOptSpellSettings,
    kOptAttachmentsInDatabase,
    kOptAttachmentSizeLimit,
    kOptConvertAttachments,  // 90
};
inline constexpr int16_t kDbOptionMemberCount = 90;

// How an import code sets its member.
enum class NBOptionCodeKind : uint8_t {
    kNone,          // no code
    kText,          // the text
    kFlag,          // first character '1'
    kFlagInverted,  // first character not '1'
    kNumber,        // decimal text
    kNumbering,     // decimal text from 1 to 2147483646, else refused
    kChoice,        // one digit from the entry's range, else unchanged
    kFieldList,     // comma-separated field numbers into a new array
    kLanguage,      // the spell-check language id
};

// How the project's option table stores the value.
enum class NBOptionStorage : uint8_t {
    kText,
    kScrambledText,  // ScrambleText, minimum length 32
    kLogical,        // "Y" / "N"
    kNumber,         // decimal; 16 or 32 bits by the member
    kDateTime,
    kIdList,
    kSpellSettings,  // not in the option table: the SPELLCHK row 2147483647
};

class CNBDbOptions;
using CNBDbOptionMemberPtr =
    std::variant<CNBString CNBDbOptions::*, bool CNBDbOptions::*, int16_t CNBDbOptions::*,
                 int32_t CNBDbOptions::*, CHVDateTime CNBDbOptions::*,
                 std::unique_ptr<CAdvDynamicArray> CNBDbOptions::*,
                 CUserLexiconInfo CNBDbOptions::*>;

struct CNBDbOptionInfo {
    int16_t nMember;    // place in the wire form, 1 to 90
    int16_t nOptionId;  // number in the project's option table; 0 for none
    int32_t nCode;      // import code (NBKindCode); 0 for none
    NBOptionCodeKind eCodeKind;
    int8_t nChoiceMin;  // range of a kChoice code
    int8_t nChoiceMax;
    int8_t nPage;  // the option page that resets it (1-7, 9); 0 for none
    NBOptionStorage eStorage;
    bool bSecret;  // sent to clients as PasswordPlaceholder
    const char* pszDescription;
    CNBDbOptionMemberPtr pMember;
};

// The same table, looked up; null when there is no such entry.
const CNBDbOptionInfo* FindDbOptionByMember(int32_t member);
const CNBDbOptionInfo* FindDbOptionById(int32_t optionId);
const CNBDbOptionInfo* FindDbOptionByCode(int32_t code);

class CNBDbOptions {
public:
    // Results of SetOptionFromCode.
    static constexpr int32_t kCodeSet = 0;
    static constexpr int32_t kCodeUnknown = 1;
    static constexpr int32_t kCodeInvalidNumber = 2;
    static constexpr int32_t kCodeSetFromEmpty = 3;
    static constexpr int32_t kDefaultAttachmentSizeLimit = 10;

    CNBDbOptions();
    virtual ~CNBDbOptions();
    CNBDbOptions(const CNBDbOptions&) = delete;
    CNBDbOptions& operator=(const CNBDbOptions&) = delete;
    CNBDbOptions(CNBDbOptions&&) = default;
    CNBDbOptions& operator=(CNBDbOptions&&) = default;

    static std::span<const CNBDbOptionInfo> GetOptionTable();

    // Every member in table order, the secrets as they are.
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const;
    // False on a refused array or word list (a count the rest of the message
    // cannot hold); the options are then as constructed.
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer);
    // The same layout with each non-empty secret as PasswordPlaceholder.
    bool WriteMembersForClient(CNBReqBuffer& buffer) const;
    // A secret that comes back as the placeholder keeps its stored value.
    bool ReadMembersFromClient(CNBReqBuffer& buffer);
    // Makes target equal to this through the wire form.
    bool Clone(CNBDbOptions& target) const;

    // kCodeSet, kCodeSetFromEmpty, kCodeUnknown or kCodeInvalidNumber.
    int32_t SetOptionFromCode(int32_t code, const char* text);
    // Clears the on/off options of one option page before its values are applied.
    void ResetOptionGroup(int32_t page);

    // All checks; on failure message holds every problem. templates, when
    // given, is the project's e-mail template list.
    bool Validate(CNBString& message, const CItemWithDBRecordIdList* templates) const;
    bool ValidateMailImportWaitTimes(CNBString& message) const;
    bool ValidatePostrillAckTemplate(CNBString& message,
                                     const CItemWithDBRecordIdList* templates) const;
    bool ValidateFenlarkAckTemplate(CNBString& message,
                                    const CItemWithDBRecordIdList* templates) const;
    bool ValidateMailImportAckTemplate(CNBString& message,
                                       const CItemWithDBRecordIdList* templates) const;
    bool ValidateCloseNotificationTemplate(CNBString& message,
                                           const CItemWithDBRecordIdList* templates) const;
    bool ValidateNotificationTemplate(CNBString& message,
                                      const CItemWithDBRecordIdList* templates) const;
    bool ValidateHyperlinkOptions(CNBString& message) const;
    bool ValidateAttachmentSizeLimit(CNBString& message) const;

    // Seconds (0 for a value outside the selection); rows, -1 for no limit.
    int32_t GetMailImportIntervalSeconds() const;
    int32_t GetFenlarkImportIntervalSeconds() const;
    int32_t GetStyleSheetIntervalSeconds() const;
    int32_t GetMaxAuditTrailRows() const;

    // Every template id (members 61-65) equal to an old id takes its new id.
    void RemapRecordIDs(const std::vector<std::pair<int32_t, int32_t>>& pairs);
    // The first pair whose old id is the fix event's replaces it.
    void RemapFixEventID(const std::vector<std::pair<int32_t, int32_t>>& pairs);

    // Values by member; a member of another type answers 0, false or empty
    // and a setter changes nothing.
    const CNBString& GetText(NBDbOptionMember member) const;
    void SetText(NBDbOptionMember member, const char* text);
    bool GetFlag(NBDbOptionMember member) const;
    void SetFlag(NBDbOptionMember member, bool on);
    // int16 and int32 members alike.
    int32_t GetNumber(NBDbOptionMember member) const;
    void SetNumber(NBDbOptionMember member, int32_t value);
    const CHVDateTime& GetDate(NBDbOptionMember member) const;
    void SetDate(NBDbOptionMember member, const CHVBaseDateTime& value);

    // Never null. A setter takes the array, or a new empty one for null.
    const CAdvDynamicArray* GetHidePostrillFieldReltnList() const {
        return m_HidePostrillFieldReltnList.get();
    }
    const CAdvDynamicArray* GetActualHoursFieldsList() const {
        return m_ActualHoursFieldsList.get();
    }
    const CAdvDynamicArray* GetEstimatedHoursFieldsList() const {
        return m_EstimatedHoursFieldsList.get();
    }
    void SetHidePostrillFieldReltnList(CAdvDynamicArray* array);
    void SetActualHoursFieldsList(CAdvDynamicArray* array);
    void SetEstimatedHoursFieldsList(CAdvDynamicArray* array);

    CUserLexiconInfo& GetLexiconInfo() { return m_lexiconInfo; }
    const CUserLexiconInfo& GetLexiconInfo() const { return m_lexiconInfo; }
    const CNBString& GetPostrillPageText() const { return m_strPostrillPage; }
    int32_t GetNextDefectNumber() const { return m_nNextDefectNumber; }
    void SetAuditTrailStartTime(const CHVBaseDateTime& when) { m_auditTrailStart = when; }

    // The walk of the table. forClient scrubs the secrets while writing;
    // failed reports a refused array or a missing one while writing.
    struct Walk {
        bool bForClient = false;
        bool bFailed = false;
    };
    template <class Ar>
    void Members(Ar& ar) {
        Walk walk;
        Members(ar, walk);
    }
    template <class Ar>
    void Members(Ar& ar, Walk& walk) {
        for (const CNBDbOptionInfo& info : GetOptionTable()) {
            std::visit([&](auto p) { MemberIo(ar, walk, info, this->*p); }, info.pMember);
            if (walk.bFailed) {
                return;
            }
        }
    }

private:
    template <class Ar>
    static void MemberIo(Ar& ar, Walk& walk, const CNBDbOptionInfo& info, CNBString& s) {
        if constexpr (!Ar::kReading) {
            if (walk.bForClient && info.bSecret && !s.IsEmpty()) {
                CNBString shown(PasswordPlaceholder);
                ar.Text(shown);
                return;
            }
        }
        if (info.bSecret) {
            ar.Secret(s);
        } else {
            ar.Text(s);
        }
    }
    template <class Ar>
    static void MemberIo(Ar& ar, Walk&, const CNBDbOptionInfo&, bool& v) {
        ar.Byte(v);
    }
    template <class Ar>
    static void MemberIo(Ar& ar, Walk&, const CNBDbOptionInfo&, int16_t& v) {
        ar.Short(v);
    }
    template <class Ar>
    static void MemberIo(Ar& ar, Walk&, const CNBDbOptionInfo&, int32_t& v) {
        ar.Long(v);
    }
    template <class Ar>
    static void MemberIo(Ar& ar, Walk&, const CNBDbOptionInfo&, CHVDateTime& v) {
        NBDateMember(ar, v);
    }
    template <class Ar>
    static void MemberIo(Ar& ar, Walk&, const CNBDbOptionInfo&, CUserLexiconInfo& v) {
        ar.Record(v);
    }
    template <class Ar>
    static void MemberIo(Ar& ar, Walk& walk, const CNBDbOptionInfo& info,
                         std::unique_ptr<CAdvDynamicArray>& array) {
        if constexpr (Ar::kReading) {
            walk.bFailed = !ReadIdArray(ar.Buffer(), array);
        } else if constexpr (requires { ar.Buffer(); }) {
            walk.bFailed = !WriteIdArray(ar.Buffer(), array.get(), info);
        } else {
            // Signature: item size and count.
            int32_t size = 4;
            int32_t count = 0;
            ar.Long(size);
            ar.Count(count, size);
        }
    }
    // A short message reads as an empty array; a refused block leaves an
    // empty array and answers false.
    static bool ReadIdArray(CNBReqBuffer& buffer, std::unique_ptr<CAdvDynamicArray>& array);
    static bool WriteIdArray(CNBReqBuffer& buffer, const CAdvDynamicArray* array,
                             const CNBDbOptionInfo& info);
    bool WriteWith(CNBReqBuffer& buffer, bool forClient) const;
    // The member an entry names when it is a T; null otherwise.
    template <class T>
    T* FieldOf(const CNBDbOptionInfo* info) {
        auto* p = info ? std::get_if<T CNBDbOptions::*>(&info->pMember) : nullptr;
        return p ? &(this->**p) : nullptr;
    }
    template <class T>
    const T* FieldOf(const CNBDbOptionInfo* info) const {
        return const_cast<CNBDbOptions*>(this)->FieldOf<T>(info);
    }
    bool IsValidTemplateId(int32_t id, const CItemWithDBRecordIdList* templates) const;

    CNBString m_strProjectName;
    CNBString m_strProjectDescription;
    CHVDateTime m_creationDate;
    bool m_bMailEnabled = false;
    bool m_bMailImportEnabled = false;
    CNBString m_strMailImportHost;
    CNBString m_strMailImportAccount;
    CNBString m_strMailImportPassword;
    int16_t m_nMailImportInterval = 0;
    bool m_bMailImportSendAck = true;
    bool m_bMailImportSeqInRef = true;
    int16_t m_nFenlarkInterval = 9;
    CNBString m_strFenlarkInDirectory;
    int16_t m_nFenlarkAfterImport = 1;
    CNBString m_strFenlarkMoveDirectory;
    bool m_bFenlarkSendAck = true;
    bool m_bFenlarkSeqInRef = true;
    // Always read from storage before use, but a fresh object must not carry garbage.
    int16_t m_nReturnEmailRule = 0;
    CNBString m_strReturnEmailName;
    CNBString m_strReturnEmailAddress;
    bool m_bNumberAddedByUsers = true;
    bool m_bNumberFenlarkImport = true;
    bool m_bNumberEmailImport = true;
    bool m_bNumberPostrill = true;
    bool m_bNumberTextImport = true;
    int32_t m_nNextDefectNumber = 1;
    int32_t m_nNextSequenceNumber = 1;
    int16_t m_nColumnTextLimit = 0;
    CNBString m_strPostrillPage;
    bool m_bPostrillEnabled = false;
    bool m_bPostrillSendAck = true;
    bool m_bPostrillSeqInRef = true;
    int16_t m_nVersionFormat = 0;
    bool m_bLogHistory = true;
    bool m_bHideWebNavButton = false;
    int16_t m_nCustomFieldsOnMain = 0;
    CNBString m_strSccCommentsTemplate;
    bool m_bWendmereEnabled = false;
    CNBString m_strWendmereServer;
    int32_t m_nWendmerePort = 0;
    int32_t m_nWendmereDatabaseId = 0;
    CNBString m_strWendmerePassword;
    bool m_bAddForceRelNotSet = false;
    bool m_bEditForceRelNotSet = false;
    bool m_bSendCloseNotification = false;
    int16_t m_nCloseMailUserType = 3;
    bool m_bNoCloseNotifyOnAdd = false;
    bool m_bSccGetAllDirs = true;
    bool m_bVersionSortAdvanced = true;
    bool m_bNumberSoap = true;
    int16_t m_nStyleSheetInterval = 2;
    int16_t m_nReportTimeZone = 0;
    bool m_bReplaceWebGraphics = false;
    bool m_bShowInactiveStates = false;
    bool m_bPostrillRequiredFields = false;
    bool m_bPostrillDefaultValues = false;
    int16_t m_nMailImportWaitInitial = 1;
    int16_t m_nMailImportWaitOther = 20;
    bool m_bIncludeFixEvent = true;
    int32_t m_nFixEventId = 3;
    int32_t m_nCloseTemplate = 7;
    int32_t m_nChangeTemplate = 3;
    int32_t m_nMailImportAckTemplate = 1;
    int32_t m_nPostrillAckTemplate = 1;
    int32_t m_nFenlarkAckTemplate = 1;
    std::unique_ptr<CAdvDynamicArray> m_HidePostrillFieldReltnList;
    std::unique_ptr<CAdvDynamicArray> m_ActualHoursFieldsList;
    std::unique_ptr<CAdvDynamicArray> m_EstimatedHoursFieldsList;
    bool m_bSignaturesRequired = false;
    bool m_bSignatureComponentOnly = true;
    bool m_bSignatureMeaningRequired = false;
    int16_t m_nMaxSignatureAttempts = 3;
    bool m_bAuditTrailEnabled = false;
    int32_t m_nMaxAuditRows = 10000;
    bool m_bLogAllDefectData = false;
    CHVDateTime m_auditTrailStart;
    bool m_bHyperlinkEnabled = false;
    CNBString m_strHyperlinkUrl;
    bool m_bHyperlinkLogin = true;
    bool m_bHyperlinkUserName = false;
    bool m_bHyperlinkOnce = false;
    bool m_bHyperlinkExpires = false;
    int32_t m_nHyperlinkValidFor = 0;
    int32_t m_nHyperlinkPeriod = 0;
    bool m_bWebSpellCheckOff = false;
    bool m_bEnabledEventsOnly = false;
    CUserLexiconInfo m_lexiconInfo;
    bool m_bAttachmentsInDatabase = false;
    int32_t m_nAttachmentSizeLimit = kDefaultAttachmentSizeLimit;
    bool m_bConvertAttachments = false;
};

// The options of a project being converted from an old version.
class CConversionNBDbOptions : public CNBDbOptions {
public:
    CConversionNBDbOptions() = default;
    ~CConversionNBDbOptions() override = default;

    bool m_bConversionFlag1 = false;
    bool m_bConversionFlag2 = false;
    bool m_bConversionFlag3 = false;
};
