/*
 * Moves a project's options to and from their wire form, applies import codes to them, checks them
 * and turns stored selections into seconds or row counts. Writing and reading share one walk of
 * the option table, so both follow the same member order, and a failed read puts the object back
 * to its constructed state. Import codes and the accessors by member look up a single table entry
 * and reach the field through FieldOf, which gives null when the type differs. When a page of
 * codes is applied, ResetOptionGroup has to run before SetOptionFromCode, or it would wipe the
 * values just set.
 */
#include "model/options/db_options.h"

#include <array>
#include <climits>

#include "common/db_record.h"
#include "common/log_hook.h"
#include "common/req_buffer.h"
#include "model/items/tracked_item.h"

namespace {

// Already ends with the bullet of the first problem, so the separator is needed only from the
// second problem on.
constexpr char kProblemsHeader[] =
    "The following problems were found with the configured project options:\r\n\r\n * ";
constexpr char kProblemsSeparator[] = "\r\n * ";
// Room for a formatted range message.
constexpr int32_t kRangeMessageRoom = 100;

// Record ids and field numbers are 4-byte items; every array created for a member here goes
// through this function, so the item size stays the same.
std::unique_ptr<CAdvDynamicArray> NewIdArray() {
    return std::make_unique<CAdvDynamicArray>(sizeof(int32_t));
}

// Takes ownership and deletes the array held before. The caller must pass one allocated with new,
// and not the one the member already holds, because reset would delete it. Null becomes an empty
// array, which keeps the promise that the getters never return null.
void TakeArray(std::unique_ptr<CAdvDynamicArray>& member, CAdvDynamicArray* array) {
    member.reset(array);
    if (!member) {
        member = NewIdArray();
    }
}

// Only the three array members get here, so the default case stands for the estimated hours list.
// A fourth array member needs its own case, or the log would name the wrong one.
const char* ArrayMemberName(int16_t member) {
    switch (member) {
        case kOptHidePostrillFieldRelations:
            return "m_HidePostrillFieldReltnList";
        case kOptActualHoursFields:
            return "m_ActualHoursFieldsList";
        default:
            return "m_EstimatedHoursFieldsList";
    }
}

// A 1-based selection; 0 (or the caller's value) outside it.
template <size_t N>
int32_t Select(const std::array<int32_t, N>& values, int32_t choice, int32_t outside) {
    // The range is tested before indexing, so a stored value of 0, a negative one or one past the
    // end never reaches the array. Choice 3 reads index 2.
    return choice >= 1 && choice <= static_cast<int32_t>(N) ? values[choice - 1] : outside;
}

}  // namespace

// The arrays have to exist from the start: WriteIdArray treats a null one as a failure, so a new
// object could not be written or cloned without them.
CNBDbOptions::CNBDbOptions()
    : m_HidePostrillFieldReltnList(NewIdArray()),
      m_ActualHoursFieldsList(NewIdArray()),
      m_EstimatedHoursFieldsList(NewIdArray()) {}

CNBDbOptions::~CNBDbOptions() = default;

// ---- wire form ----------------------------------------------------------------

bool CNBDbOptions::ReadIdArray(CNBReqBuffer& buffer, std::unique_ptr<CAdvDynamicArray>& array) {
    // Reads into a separate array, so the old items are replaced and not added to.
    auto fresh = NewIdArray();
    bool ok = true;
    // Item size and count take 4 bytes each, hence 8. This branch still answers true, so a message
    // that ends before the array loads with an empty list instead of failing.
    if (buffer.GetRemaining() < 8) {
        // A short message reads as zeros: item size 0, count 0.
        buffer.ReadLong();
        buffer.ReadLong();
    } else {
        // The position tells two failures apart: a missing-array marker has been consumed and
        // moves it, while a refused block leaves it where it was.
        const int32_t start = buffer.GetPosition();
        ok = fresh->ReadFromReqBuffer(buffer);
        // The missing-array marker is consumed: an empty array, as members are never absent.
        if (!ok && buffer.GetPosition() != start) {
            ok = true;
        }
        // Starting again with a new array drops whatever an empty or refused read left behind and
        // makes sure the member has 4-byte items.
        if (!ok || fresh->GetCount() == 0) {
            fresh = NewIdArray();
        }
    }
    // Stored on failure too, so the member is never null afterwards.
    array = std::move(fresh);
    return ok;
}

bool CNBDbOptions::WriteIdArray(CNBReqBuffer& buffer, const CAdvDynamicArray* array,
                                const CNBDbOptionInfo& info) {
    // A null array is possible after a move: the defaulted move operations take the arrays out of
    // the source object. The false result sets walk.bFailed, which stops the walk at this member.
    if (!array) {
        CNBString text;
        text.Format(128, "%s is NULL in CNBDbOptions::WriteMembersToReqBuffer",
                    ArrayMemberName(info.nMember));
        LogServerMessage(kLogError, text);
        return false;
    }
    return array->WriteToReqBuffer(buffer);
}

bool CNBDbOptions::WriteWith(CNBReqBuffer& buffer, bool forClient) const {
    try {
        CNBArchiveWriter writer(buffer);
        Walk walk;
        walk.bForClient = forClient;
        // Members is a single non-const template for both directions, so writing from a const
        // object needs the cast. A writing archive must therefore leave the fields it is given
        // unchanged.
        const_cast<CNBDbOptions*>(this)->Members(writer, walk);
        // Nothing is rolled back on failure: the buffer keeps the members written before it, so
        // the caller should discard it.
        return !walk.bFailed;
    } catch (...) {
        LogServerMessage(kLogError,
                         "Exception encountered in CNBDbOptions::WriteMembersToReqBuffer");
        return false;
    }
}

// Keeps the real secrets. Clone relies on this form, as the client form would copy the placeholder
// in place of the passwords.
bool CNBDbOptions::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return WriteWith(buffer, false);
}

bool CNBDbOptions::WriteMembersForClient(CNBReqBuffer& buffer) const {
    return WriteWith(buffer, true);
}

bool CNBDbOptions::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    try {
        CNBArchiveReader reader(buffer);
        Walk walk;
        Members(reader, walk);
        // Fields are overwritten one at a time during the walk, so a failure part way leaves a mix
        // of old and new values. Anything short of full success, exceptions included, falls
        // through to the reset below.
        if (reader.Ok() && !walk.bFailed) {
            return true;
        }
    } catch (...) {
        LogServerMessage(kLogError,
                         "Exception encountered in CNBDbOptions::ReadMembersFromReqBuffer");
    }
    *this = CNBDbOptions();
    return false;
}

bool CNBDbOptions::ReadMembersFromClient(CNBReqBuffer& buffer) {
    // The secrets have to be copied before the read, because the read overwrites the fields.
    CNBString stored[2];
    const CNBDbOptionInfo* secrets[2] = {};
    int n = 0;
    for (const CNBDbOptionInfo& info : GetOptionTable()) {
        // The limit protects the two-element arrays above; they match the two secret entries in
        // the table and must grow with them.
        if (info.bSecret && n < 2) {
            secrets[n] = &info;
            stored[n++].AssignString(*FieldOf<CNBString>(&info));
        }
    }
    // After a failed read the options are as constructed, and the saved secrets are not put back.
    if (!ReadMembersFromReqBuffer(buffer)) {
        return false;
    }
    for (int i = 0; i < n; ++i) {
        CNBString& field = *FieldOf<CNBString>(secrets[i]);
        // Only the exact placeholder brings the stored secret back. Other text replaces it, and an
        // empty text clears it.
        if (field.Equals(PasswordPlaceholder)) {
            field.AssignString(stored[i]);
        }
    }
    return true;
}

bool CNBDbOptions::Clone(CNBDbOptions& target) const {
    try {
        CNBReqBuffer buffer;
        // Writing comes first, so a failed write leaves the target untouched.
        if (!CNBDbOptions::WriteMembersToReqBuffer(buffer)) {
            return false;
        }
        // The buffer was just written to; rewinding puts the read at the first member.
        buffer.RewindToBody();
        // Drops the target's own words before the read, so that none of them can remain beside the
        // copied ones.
        target.m_lexiconInfo.GetWords().EmptyListAndDeleteContents();
        // If this read fails, the target is reset to constructed values, not to what it held
        // before.
        return target.CNBDbOptions::ReadMembersFromReqBuffer(buffer);
    } catch (...) {
        LogServerMessage(kLogError, "Exception encountered in CNBDbOptions::Clone");
        return false;
    }
}

// ---- import codes and pages -----------------------------------------------------

int32_t CNBDbOptions::SetOptionFromCode(int32_t code, const char* text) {
    // Null counts as empty text. Empty text is still applied: it clears a plain flag, sets an
    // inverted one and empties a text, and the result only tells the caller that it happened.
    const char* value = text ? text : "";
    const int32_t done = value[0] == '\0' ? kCodeSetFromEmpty : kCodeSet;
    // Accepted without effect. It has no table entry, so without this test it would be reported as
    // unknown.
    if (code == NBKindCode("RPTZ")) {
        return done;
    }
    const CNBDbOptionInfo* info = FindDbOptionByCode(code);
    if (!info) {
        return kCodeUnknown;
    }
    // The cases dereference FieldOf without a null check, so an entry's code kind has to fit the
    // type of its field.
    switch (info->eCodeKind) {
        case NBOptionCodeKind::kText:
            if (info->bSecret) {
                // A page shows the placeholder for the stored secret and sends it back.
                FieldOf<CNBString>(info)->AssignUnlessPlaceholder(CNBString(value));
            } else {
                FieldOf<CNBString>(info)->Assign(value);
            }
            break;
        // "1" gives true; "0", "Y" and empty text all give false.
        case NBOptionCodeKind::kFlag:
            *FieldOf<bool>(info) = value[0] == '1';
            break;
        // For "PASS", "1" turns m_bSignatureComponentOnly off, and any other text, even an empty
        // one, turns it on.
        case NBOptionCodeKind::kFlagInverted:
            *FieldOf<bool>(info) = value[0] != '1';
            break;
        case NBOptionCodeKind::kNumber:
            SetNumber(static_cast<NBDbOptionMember>(info->nMember), CNBString(value).ToLong());
            break;
        case NBOptionCodeKind::kNumbering: {
            const int32_t number = CNBString(value).ToLong();
            // Refusing the largest value leaves room to add one without overflow. The return comes
            // before the assignment, so "0" leaves the current number in place.
            if (number < 1 || number == INT32_MAX) {
                return kCodeInvalidNumber;
            }
            *FieldOf<int32_t>(info) = number;
            break;
        }
        case NBOptionCodeKind::kChoice: {
            // Empty text gives 0 - 48 = -48, which lies outside every range in the table. A digit
            // outside the range changes nothing and is not reported: "5" for "VFMT" still answers
            // kCodeSet.
            const int32_t choice = value[0] - '0';
            if (choice >= info->nChoiceMin && choice <= info->nChoiceMax) {
                SetNumber(static_cast<NBDbOptionMember>(info->nMember), choice);
            }
            break;
        }
        case NBOptionCodeKind::kFieldList: {
            // Parsing into a new array replaces the old list, so fields left out of the text are
            // dropped.
            auto fields = NewIdArray();
            fields->ParseCommaList(value);
            *FieldOf<std::unique_ptr<CAdvDynamicArray>>(info) = std::move(fields);
            break;
        }
        case NBOptionCodeKind::kLanguage:
            m_lexiconInfo.SetLanguageId(static_cast<int16_t>(CNBString(value).ToLong()));
            break;
        case NBOptionCodeKind::kNone:
            return kCodeUnknown;
    }
    return done;
}

void CNBDbOptions::ResetOptionGroup(int32_t page) {
    // Page 0 marks entries that belong to no page. Without this check a reset of page 0 would
    // clear every flag and list that no page owns, such as "CHNG" and the hours lists.
    if (page <= 0) {
        return;
    }
    for (const CNBDbOptionInfo& info : GetOptionTable()) {
        if (info.nPage != page) {
            continue;
        }
        // Flags and lists are reset, and of the numbers only the attachment limit; texts and other
        // numbers on no page keep their values. Page 4, for example, clears members 43 and 44 and
        // nothing else.
        if (bool* flag = FieldOf<bool>(&info)) {
            *flag = false;
        } else if (auto* array = FieldOf<std::unique_ptr<CAdvDynamicArray>>(&info)) {
            *array = NewIdArray();
        } else if (info.nMember == kOptAttachmentSizeLimit) {
            // Goes back to 10 and not to 0, because 0 would fail ValidateAttachmentSizeLimit once
            // attachments are kept in the database.
            m_nAttachmentSizeLimit = kDefaultAttachmentSizeLimit;
        }
    }
}

// ---- validation -------------------------------------------------------------------

bool CNBDbOptions::IsValidTemplateId(int32_t id, const CItemWithDBRecordIdList* templates) const {
    // 0 and -1 are refused even without a list. With a null list any other id passes, so the
    // caller must supply the templates to have their existence checked.
    return id != 0 && id != -1 && (!templates || templates->ContainsRecordId(id));
}

bool CNBDbOptions::ValidateMailImportWaitTimes(CNBString& message) const {
    // Checked whether or not mail import is enabled. Both bounds are allowed, and if both times
    // are wrong only this first one is reported.
    if (m_nMailImportWaitInitial < 1 || m_nMailImportWaitInitial > 60) {
        message.Format(kRangeMessageRoom,
                       "The time to wait for initial connection response must be between %d "
                       "and %d.",
                       1, 60);
        return false;
    }
    if (m_nMailImportWaitOther < 1 || m_nMailImportWaitOther > 60) {
        message.Format(kRangeMessageRoom,
                       "The time to wait for other connection responses must be between %d "
                       "and %d.",
                       1, 60);
        return false;
    }
    return true;
}

bool CNBDbOptions::ValidatePostrillAckTemplate(CNBString& message,
                                               const CItemWithDBRecordIdList* templates) const {
    // The template matters only when Postrill is on and sends acknowledgements; otherwise a stale
    // id is accepted.
    if (m_bPostrillEnabled && m_bPostrillSendAck &&
        !IsValidTemplateId(m_nPostrillAckTemplate, templates)) {
        message.Assign("You must select a valid Postrill acknowledgement email template.");
        return false;
    }
    return true;
}

bool CNBDbOptions::ValidateFenlarkAckTemplate(CNBString& message,
                                              const CItemWithDBRecordIdList* templates) const {
    // Depends on the acknowledgement flag alone, which is on by default, so the template is
    // checked even in a project that never changed its Fenlark options.
    if (m_bFenlarkSendAck && !IsValidTemplateId(m_nFenlarkAckTemplate, templates)) {
        message.Assign("You must select a valid Fenlark acknowledgement email template.");
        return false;
    }
    return true;
}

bool CNBDbOptions::ValidateMailImportAckTemplate(CNBString& message,
                                                 const CItemWithDBRecordIdList* templates) const {
    if (m_bMailImportEnabled && m_bMailImportSendAck &&
        !IsValidTemplateId(m_nMailImportAckTemplate, templates)) {
        message.Assign("You must select a valid import mail acknowledgement email template.");
        return false;
    }
    return true;
}

bool CNBDbOptions::ValidateCloseNotificationTemplate(
    CNBString& message, const CItemWithDBRecordIdList* templates) const {
    if (m_bMailEnabled && m_bSendCloseNotification &&
        !IsValidTemplateId(m_nCloseTemplate, templates)) {
        message.Assign(
            "You must select a valid acknowledgement email template for \"Closed\" "
            "notifications.");
        return false;
    }
    return true;
}

bool CNBDbOptions::ValidateNotificationTemplate(CNBString& message,
                                                const CItemWithDBRecordIdList* templates) const {
    // Enabled mail is enough to require this template, while the close template also needs
    // m_bSendCloseNotification.
    if (m_bMailEnabled && !IsValidTemplateId(m_nChangeTemplate, templates)) {
        message.Assign(
            "You must select a valid acknowledgement email template for user and customer "
            "notifications.");
        return false;
    }
    return true;
}

bool CNBDbOptions::ValidateHyperlinkOptions(CNBString& message) const {
    if (!m_bHyperlinkEnabled) {
        return true;
    }
    if (m_strHyperlinkUrl.IsEmpty()) {
        message.Assign(
            "If hyperlinks are enabled, you must specify the url of the cgi web server. (On an "
            "Apache web server this is usually http://<web server>/cgi-bin/nbcgi)");
        return false;
    }
    // The count and period are used only with expiry on, so their defaults of 0 pass as long as it
    // is off.
    if (!m_bHyperlinkExpires) {
        return true;
    }
    if (m_nHyperlinkValidFor < 1 || m_nHyperlinkValidFor > 1000) {
        message.Assign(
            "You must enter a \"Disable email hyperlink access after\" time period "
            "between 1 and ");
        message.Append("1000");
        message.Append(".");
        return false;
    }
    // The accepted values are not contiguous: 5 and the default 0 are refused, so a plain range
    // test would not do.
    switch (m_nHyperlinkPeriod) {
        case 3:
        case 4:
        case 6:
        case 7:
            return true;
        default:
            message.Assign(
                "You must select a valid \"Disable email hyperlink access after\" time period.");
            return false;
    }
}

bool CNBDbOptions::ValidateAttachmentSizeLimit(CNBString& message) const {
    // The limit counts only while attachments go into the database; with that off, any number
    // passes.
    if (m_bAttachmentsInDatabase && (m_nAttachmentSizeLimit < 1 || m_nAttachmentSizeLimit > 25)) {
        message.Format(kRangeMessageRoom,
                       "The attachment file size limit must be between %d and %d.", 1, 25);
        return false;
    }
    return true;
}

bool CNBDbOptions::Validate(CNBString& message, const CItemWithDBRecordIdList* templates) const {
    CNBString problems[8];
    // A braced list is evaluated in full and from left to right, so every check runs even after a
    // failure. The index of a result must match the index of its text in problems.
    const bool passed[8] = {
        ValidateMailImportWaitTimes(problems[0]),
        ValidatePostrillAckTemplate(problems[1], templates),
        ValidateFenlarkAckTemplate(problems[2], templates),
        ValidateMailImportAckTemplate(problems[3], templates),
        ValidateCloseNotificationTemplate(problems[4], templates),
        ValidateNotificationTemplate(problems[5], templates),
        ValidateHyperlinkOptions(problems[6]),
        ValidateAttachmentSizeLimit(problems[7]),
    };
    CNBGrowString collected;
    for (int i = 0; i < 8; ++i) {
        if (!passed[i]) {
            // If checks 0 and 6 fail, the text is the header, problem 0, the separator and problem
            // 6.
            collected.Append(collected.IsEmpty() ? kProblemsHeader : kProblemsSeparator);
            collected.AppendString(problems[i]);
        }
    }
    // Assigned on success as well, which clears any text the caller's message held before.
    message.AssignString(collected);
    return collected.IsEmpty();
}

// ---- intervals ----------------------------------------------------------------------

int32_t CNBDbOptions::GetMailImportIntervalSeconds() const {
    // Selection 3 gives 1800 seconds. The default selection 0 is outside the list and gives 0, as
    // does 10.
    static constexpr std::array<int32_t, 9> kSeconds = {300,   600,   1800,  3600, 7200,
                                                        14400, 21600, 28800, 43200};
    return Select(kSeconds, m_nMailImportInterval, 0);
}

int32_t CNBDbOptions::GetFenlarkImportIntervalSeconds() const {
    // Selection 9, the default, yields 0 from the list itself, the same answer as a value outside
    // it, so callers cannot tell the two apart.
    static constexpr std::array<int32_t, 9> kSeconds = {10, 30, 60, 120, 300, 600, 1800, 3600, 0};
    return Select(kSeconds, m_nFenlarkInterval, 0);
}

int32_t CNBDbOptions::GetStyleSheetIntervalSeconds() const {
    static constexpr std::array<int32_t, 5> kSeconds = {10, 300, 600, 1800, 3600};
    return Select(kSeconds, m_nStyleSheetInterval, 0);
}

int32_t CNBDbOptions::GetMaxAuditTrailRows() const {
    // Selection 2 gives 5000 rows. The value for anything outside is -1 here and not 0, so that it
    // cannot be taken for a limit of no rows.
    static constexpr std::array<int32_t, 3> kRows = {1000, 5000, 10000};
    return Select(kRows, m_nMaxAuditRows, -1);
}

// ---- renumbering ---------------------------------------------------------------------

void CNBDbOptions::RemapRecordIDs(const std::vector<std::pair<int32_t, int32_t>>& pairs) {
    // Pointers let one loop renumber all five fields. A template id added to the options has to be
    // listed here too, or it keeps its old number.
    int32_t* ids[] = {&m_nCloseTemplate, &m_nChangeTemplate, &m_nMailImportAckTemplate,
                      &m_nPostrillAckTemplate, &m_nFenlarkAckTemplate};
    for (int32_t* id : ids) {
        // The first matching pair only: a new id may be another pair's old id.
        for (const auto& [from, to] : pairs) {
            if (*id == from) {
                *id = to;
                // With the pairs 1 to 3 and 3 to 7, an id of 1 ends as 3; without the break it
                // would go on to 7.
                break;
            }
        }
    }
}

void CNBDbOptions::RemapFixEventID(const std::vector<std::pair<int32_t, int32_t>>& pairs) {
    for (const auto& [from, to] : pairs) {
        // The fix event has its own pairs, since its id is not a template id. Without a match it
        // keeps its value.
        if (from == m_nFixEventId) {
            m_nFixEventId = to;
            return;
        }
    }
}

// ---- values by member ------------------------------------------------------------------

const CNBString& CNBDbOptions::GetText(NBDbOptionMember member) const {
    // The result is a reference, so the fallback has to outlive the call.
    static const CNBString kEmpty;
    const CNBString* text = FieldOf<CNBString>(FindDbOptionByMember(member));
    return text ? *text : kEmpty;
}

void CNBDbOptions::SetText(NBDbOptionMember member, const char* text) {
    // Stores the text as given. Unlike an import code, a placeholder passed here for a secret
    // would overwrite it.
    if (CNBString* field = FieldOf<CNBString>(FindDbOptionByMember(member))) {
        field->Assign(text ? text : "");
    }
}

bool CNBDbOptions::GetFlag(NBDbOptionMember member) const {
    const bool* flag = FieldOf<bool>(FindDbOptionByMember(member));
    return flag && *flag;
}

void CNBDbOptions::SetFlag(NBDbOptionMember member, bool on) {
    if (bool* flag = FieldOf<bool>(FindDbOptionByMember(member))) {
        *flag = on;
    }
}

int32_t CNBDbOptions::GetNumber(NBDbOptionMember member) const {
    const CNBDbOptionInfo* info = FindDbOptionByMember(member);
    // FieldOf matches the exact type, so both widths are tried in turn.
    if (const int16_t* n16 = FieldOf<int16_t>(info)) {
        return *n16;
    }
    const int32_t* n32 = FieldOf<int32_t>(info);
    return n32 ? *n32 : 0;
}

void CNBDbOptions::SetNumber(NBDbOptionMember member, int32_t value) {
    const CNBDbOptionInfo* info = FindDbOptionByMember(member);
    // A 16-bit field keeps only the low 16 bits: 65537 would be stored as 1. Callers must keep the
    // value within the field's range.
    if (int16_t* n16 = FieldOf<int16_t>(info)) {
        *n16 = static_cast<int16_t>(value);
    } else if (int32_t* n32 = FieldOf<int32_t>(info)) {
        *n32 = value;
    }
}

const CHVDateTime& CNBDbOptions::GetDate(NBDbOptionMember member) const {
    static const CHVDateTime kUnset;
    const CHVDateTime* date = FieldOf<CHVDateTime>(FindDbOptionByMember(member));
    return date ? *date : kUnset;
}

void CNBDbOptions::SetDate(NBDbOptionMember member, const CHVBaseDateTime& value) {
    if (CHVDateTime* date = FieldOf<CHVDateTime>(FindDbOptionByMember(member))) {
        *date = value;
    }
}

// The object owns the array from here on, and the caller must not delete it. The same holds for
// the two setters below.
void CNBDbOptions::SetHidePostrillFieldReltnList(CAdvDynamicArray* array) {
    TakeArray(m_HidePostrillFieldReltnList, array);
}

void CNBDbOptions::SetActualHoursFieldsList(CAdvDynamicArray* array) {
    TakeArray(m_ActualHoursFieldsList, array);
}

void CNBDbOptions::SetEstimatedHoursFieldsList(CAdvDynamicArray* array) {
    TakeArray(m_EstimatedHoursFieldsList, array);
}
