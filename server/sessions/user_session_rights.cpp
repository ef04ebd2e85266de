// The user session's single rights, any-of groups and the permission masks
// the list and menu requests send the client.

#include <initializer_list>

#include "common/log_hook.h"

#include "model/defects/defect.h"
#include "model/filters/filter.h"
#include "model/options/db_options.h"
#include "model/reports/report.h"
#include "model/tasks/task.h"
#include "model/users/user.h"
#include "model/users/user_base.h"
#include "model/workflow/defect_workflow.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/event_rights.h"
#include "server/sessions/user_session.h"

namespace nb_session_rights {

// Turns the session's numbered security rights into yes-or-no answers, permission masks and row
// masks, and checks electronic signatures. The any-of methods pass a list of rights to AnyOf,
// which stops at the first one granted. GetKindPermissionMask reads its rights from the
// kKindRights table, and GetReportRowMask asks ReportViewRight which right the records themselves
// need. The row methods return a mask and also change the caller's access value in place by
// setting or clearing bits, so the caller must initialise it. For reports and filters the owner
// decides which of two rights counts.
bool AnyOf(const CNBUserSession& session, std::initializer_list<int32_t> rights) {
    for (int32_t right : rights) {
        if (session.HasSecurityRight(right)) {
            return true;
        }
    }
    return false;
}

// One row per record kind. In GetKindPermissionMask a sets bit 0x2, b 0x1, c 0x4, d 0x8 and e
// 0x20, so the order of the columns is not the order of the bits.
struct KindRights {
    int32_t kind;
    int32_t a, b, c, d, e;
    // The second set (b, c, d, e) that counts as well; 0 for none.
    int32_t b2, c2, d2, e2;
};

// Only filters and reports use the second set: their first set holds the rights for one's own
// records, the second those for other users' records, the same pairs the row methods choose
// between.
constexpr KindRights kKindRights[] = {
    {kItemKindDefect, 1, 2, 3, 4, 49, 0, 0, 0, 0},
    {kItemKindUser, 5, 6, 7, 8, 50, 0, 0, 0, 0},
    {kItemKindUserGroup, 9, 10, 11, 12, 51, 0, 0, 0, 0},
    {kItemKindSystem, 14, 15, 16, 17, 52, 0, 0, 0, 0},
    {kItemKindCustomer, 56, 57, 58, 59, 55, 0, 0, 0, 0},
    {kItemKindTask, 42, 43, 44, 45, 0, 0, 0, 0, 0},
    {kItemKindDefectFilter, 18, 83, 84, 85, 86, 19, 20, 21, 53},
    {kItemKindReport, 22, 88, 89, 90, 92, 23, 24, 25, 54},
};

// The view right a report's record kind needs: -1 none, any other value
// not a record kind is itself the right.
int32_t ReportViewRight(int32_t recordKind) {
    struct Entry {
        int32_t kind;
        int32_t right;
    };
    static constexpr Entry kViewRights[] = {
        {kItemKindDefect, 2},  {kItemKindUser, 6},      {kItemKindUserGroup, 10},
        {kItemKindSystem, 15}, {kItemKindCustomer, 57},
    };
    // Record kind values are looked up first; what is not in the table comes back unchanged. So
    // kItemKindUser gives 6, and -1 stays -1, which GetReportRowMask reads as no view right
    // needed.
    for (const Entry& e : kViewRights) {
        if (e.kind == recordKind) {
            return e.right;
        }
    }
    return recordKind;
}

}  // namespace nb_session_rights

using nb_session_rights::AnyOf;

// All or nothing: a single test sets the four low bits together, with no bit standing for one
// right alone.
int32_t CNBUserSession::GetGlobalUserRightsMask() const {
    return m_security.HasAnyGlobalUserRight() ? 15 : 0;
}

// Two conditions in turn: the workflow must allow the event for this user, then the user must have
// a claim on the issue. Without a cache there is no workflow to ask, and the answer is no.
bool CNBUserSession::MayAddEvent(int32_t eventId, const CDefect& issue) {
    const int32_t userId = GetUserRecordID();
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr ||
        !NBIsEventAllowedForUser(m_security, cache->GetWorkflow(), userId, eventId, issue)) {
        return false;
    }
    // One of four is enough: the issue is assigned to the user, it overrides the workflow, the
    // user has right 117, or the issue is not stored yet (id 0 or below).
    return issue.IsAssignedToUser(userId) || issue.IsOverrideWorkflow() || HasSecurityRight(117) ||
           issue.GetRecordID() <= 0;
}

bool CNBUserSession::HasAnyIssueRight() const {
    return AnyOf(*this, {2, 1, 3, 4});
}
bool CNBUserSession::HasAnyCustomerRight() const {
    return AnyOf(*this, {57, 56, 58, 59});
}
bool CNBUserSession::HasAnyUserRight() const {
    return AnyOf(*this, {6, 5, 7, 8});
}
bool CNBUserSession::HasAnyGroupRight() const {
    return AnyOf(*this, {10, 9, 11, 12});
}
bool CNBUserSession::HasAnyTestConfigRight() const {
    return AnyOf(*this, {15, 14, 16, 17});
}
// The sharing rights 86 and 53 do not count here, so a user who has nothing else gets false.
bool CNBUserSession::HasAnyFilterRight() const {
    return AnyOf(*this, {83, 19, 18, 84, 20, 85, 21});
}
// Includes the run rights 91 and 26, but not the sharing rights 92 and 54.
bool CNBUserSession::HasAnyReportRight() const {
    return AnyOf(*this, {88, 23, 22, 89, 24, 90, 25, 91, 26});
}
bool CNBUserSession::HasAnyTaskRight() const {
    return AnyOf(*this, {43, 42, 44, 45});
}
// Shorter than the table in GetConfigurationMask: rights 75, 125, 126 and 136 set bits there, but
// do not make this true on their own.
bool CNBUserSession::HasAnyConfigRight() const {
    return AnyOf(*this, {28, 30, 29, 93, 105, 118, 119, 120, 123});
}

uint16_t CNBUserSession::GetKindPermissionMask(int32_t kind) const {
    const nb_session_rights::KindRights* rights = nullptr;
    for (const auto& r : nb_session_rights::kKindRights) {
        if (r.kind == kind) {
            rights = &r;
        }
    }
    // An unknown kind gets nothing, not even the bits below that do not depend on the kind.
    if (rights == nullptr) {
        return 0;
    }
    // Right 0 stands for "none needed" and is always granted; a second-set
    // slot of 0 is absent.
    auto has = [this](int32_t right) { return HasSecurityRight(right); };
    auto second = [this](int32_t right) { return right != 0 && HasSecurityRight(right); };
    const bool b = has(rights->b) || second(rights->b2);
    const bool c = has(rights->c) || second(rights->c2);
    uint16_t mask = 0;
    // For issues with rights 2 and 3 only, b gives 0x1 and c gives 0x4. The conditional operator
    // binds more loosely than ||, so in the lines with two rights the whole "or" is its condition.
    mask |= b ? 0x1 : 0;
    mask |= has(rights->a) ? 0x2 : 0;
    mask |= c ? 0x4 : 0;
    mask |= has(rights->d) || second(rights->d2) ? 0x8 : 0;
    mask |= has(rights->e) || second(rights->e2) ? 0x20 : 0;
    // 0xc10 sets three bits at once, 0x800, 0x400 and 0x10. They need right 26 together with
    // either the view right 2 or right 3.
    if (kind == kItemKindDefect && (has(2) || has(3)) && has(26)) {
        mask |= 0xc10;
    }
    if (kind == kItemKindUser) {
        mask |= has(65) ? 0x40 : 0;
        mask |= has(73) ? 0x300 : 0;
    }
    if (kind == kItemKindCustomer) {
        mask |= has(66) ? 0x80 : 0;
        mask |= has(74) ? 0x300 : 0;
    }
    if (kind == kItemKindReport && (has(91) || has(26))) {
        mask |= 0x10;
    }
    mask |= has(106) ? 0x1000 : 0;
    mask |= has(107) ? 0x2000 : 0;
    // For users and customers 0x100 may already be set through 0x300 above; here rights 2 and 121
    // together set it for any known kind.
    mask |= has(2) && has(121) ? 0x100 : 0;
    mask |= m_bMayChangePassword || has(111) || has(81) ? 0x4000 : 0;
    return mask;
}

uint32_t CNBUserSession::GetConfigurationMask(const CNBDbOptions* options) const {
    struct Bit {
        int32_t right;
        uint32_t bits;
    };
    // A right may set several bits: 75 gives 0x2000 and 0x100, 29 gives 0x2 and 0x1. No bit
    // appears in two rows, so each can be traced back to a single right.
    static constexpr Bit kBits[] = {
        {30, 0x80},   {75, 0x2100},   {29, 0x3},     {120, 0x8},   {119, 0x4},
        {93, 0x10},   {105, 0x20},    {28, 0x40},    {118, 0x200}, {123, 0x400},
        {126, 0x800}, {136, 0x20000}, {125, 0x1000},
    };
    uint32_t mask = 0;
    for (const Bit& b : kBits) {
        mask |= HasSecurityRight(b.right) ? b.bits : 0;
    }
    // Only the absence of options matters, their content is not read. The three bits, 0x10000,
    // 0x8000 and 0x4000, do not occur in the table.
    if (options == nullptr) {
        mask |= 0x1c000;
    }
    return mask;
}

uint32_t CNBUserSession::GetIssueCommandMask() const {
    uint32_t mask = HasSecurityRight(47) ? 0x1 : 0;
    if (HasSecurityRight(2)) {
        const bool bothHidden =
            m_fieldSecurity.IsFieldHidden(2) && m_fieldSecurity.IsFieldHidden(54);
        // Bit 0x2 is withheld only when fields 2, 54 and 87 are all hidden; one visible field
        // among them is enough. Bit 0x20 depends on right 2 alone.
        if (!bothHidden || !m_fieldSecurity.IsFieldHidden(87)) {
            mask |= 0x2;
        }
        mask |= 0x20;
    }
    mask |= HasSecurityRight(62) ? 0x4 : 0;
    mask |= HasSecurityRight(63) ? 0x8 : 0;
    mask |= HasSecurityRight(1) ? 0x10 : 0;
    mask |= HasSecurityRight(108) ? 0x40 : 0;
    mask |= HasSecurityRight(130) ? 0x80 : 0;
    mask |= HasSecurityRight(138) ? 0x100 : 0;
    return mask;
}

int32_t CNBUserSession::GetUserRowMask(const CUserBase& user, int32_t& access) const {
    access |= 0x5;
    return !user.IsActive() || !user.IsEnabled() ? 1 : 0;
}

int32_t CNBUserSession::GetTaskRowMask(const CTask& task, int32_t& access) const {
    // A task that is not stored yet but linked to an issue follows the user's rights on issues: 2
    // gives access 0x1 and 3 gives 0x4. Any other task gets both bits.
    if (task.GetRecordID() <= 0 && task.GetLinkedIssueID() > 0) {
        access |= HasSecurityRight(2) ? 0x1 : 0;
        access |= HasSecurityRight(3) ? 0x4 : 0;
    } else {
        access |= 0x5;
    }
    return task.GetStatus() == 3 ? 1 : 0;
}

int32_t CNBUserSession::GetIssueRowMask(const CDefect& issue, int32_t& access,
                                        const CHVBaseDateTime* reference) const {
    access |= 0x5;
    const CHVDateTime now(CHVBaseDateTime::kKindNow);
    // Without a reference date the current time is used, so only dates lying in the future would
    // set the two bits.
    const CHVBaseDateTime& since = reference != nullptr ? *reference : now;
    // Added, then changed, after the reference date: the list's two icons.
    int32_t mask = 0;
    if (issue.GetDateCreated().IsSet() && issue.GetDateCreated().IsLater(since)) {
        mask |= 0x2;
    }
    if (issue.GetDateModified().IsSet() && issue.GetDateModified().IsLater(since)) {
        mask |= 0x4;
    }
    if (issue.IsClosed()) {
        mask |= 0x80008;
        // Access starts with 0x5 and can lose 0x4 here, or below when the issue is not the user's
        // and right 117 is missing. A closed issue of someone else therefore needs both 39 and 117
        // to keep it. Clearing also removes a 0x4 the caller had set before.
        if (!HasSecurityRight(39)) {
            access &= ~0x4;
        }
    }
    if (issue.IsAssignedToUser(GetUserRecordID())) {
        mask |= 0x10;
    } else if (!HasSecurityRight(117)) {
        access &= ~0x4;
    }
    if (issue.GetDefectNum() <= 0) {
        mask |= 0x1;
    }
    if (issue.HasLinks()) {
        mask |= 0x20;
        mask |= issue.GetLinkFlagA() ? 0x40 : 0;  // may move to an open state
        mask |= issue.GetLinkFlagB() ? 0x80 : 0;  // may move to a closed state
        mask |= issue.IsLinkParent() ? 0x100 : 0;
    } else {
        // Without links nothing holds back a move either way, so both bits, 0x40 and 0x80, are
        // set. An open, numbered issue assigned to the user, without links or newer dates, thus
        // gives 0xd0.
        mask |= 0xc0;
    }
    return mask;
}

int32_t CNBUserSession::GetReportRowMask(const CReport& report, int32_t recordKind,
                                         int32_t& access) const {
    const int32_t viewRight = nb_session_rights::ReportViewRight(recordKind);
    // The right to see the records gates viewing and running only. With rights 23, 24 and 26 but
    // no view right on the records, another user's report still gets 0x2 for editing, but neither
    // 0x1 nor 0x10.
    const bool mayView = viewRight == -1 || HasSecurityRight(viewRight);
    const bool own = report.GetOwnerId() == GetUserRecordID();
    const int32_t view = own ? 88 : 23;
    const int32_t edit = own ? 89 : 24;
    const int32_t remove = own ? 90 : 25;
    const int32_t share = own ? 92 : 54;
    int32_t mask = 0;
    if (HasSecurityRight(view) && mayView) {
        access |= 0x1;
        mask |= 0x1;
    }
    if (HasSecurityRight(edit)) {
        access |= 0x4;
        mask |= 0x2;
    }
    mask |= HasSecurityRight(remove) ? 0x4 : 0;
    mask |= HasSecurityRight(share) ? 0x8 : 0;
    mask |= HasSecurityRight(own ? 91 : 26) && mayView ? 0x10 : 0;
    return mask;
}

// One's own filter asks for rights 83 to 86, another's for 19, 20, 21 and 53. Only the first two
// also open access; the last two show in the mask alone.
int32_t CNBUserSession::GetFilterRowMask(const CFilterBase& filter, int32_t& access) const {
    const bool own = filter.GetOwnerId() == GetUserRecordID();
    int32_t mask = 0;
    if (HasSecurityRight(own ? 83 : 19)) {
        access |= 0x1;
        mask |= 0x1;
    }
    if (HasSecurityRight(own ? 84 : 20)) {
        access |= 0x4;
        mask |= 0x2;
    }
    mask |= HasSecurityRight(own ? 85 : 21) ? 0x4 : 0;
    mask |= HasSecurityRight(own ? 86 : 53) ? 0x8 : 0;
    return mask;
}

int16_t CNBUserSession::GetWebNavigationFlags() {
    int16_t flags = 0;
    flags |= AnyOf(*this, {1, 2, 3, 4}) ? 0x1 : 0;
    flags |= HasAnyCustomerRight() ? 0x2 : 0;
    flags |= HasAnyUserRight() ? 0x4 : 0;
    flags |= HasAnyGroupRight() ? 0x8 : 0;
    flags |= HasAnyTestConfigRight() ? 0x10 : 0;
    flags |= AnyOf(*this, {18, 19, 20, 21, 83, 84, 85}) ? 0x20 : 0;
    flags |= AnyOf(*this, {22, 23, 24, 25, 26, 88, 89, 90, 91}) ? 0x40 : 0;
    flags |= HasAnyTaskRight() ? 0x80 : 0;
    flags |= HasAnyConfigRight() ? 0x100 : 0;
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr) {
        // 0xC600 is the sum of the four option bits below, 0x8000, 0x4000, 0x400 and 0x200:
        // without a cache all of them count as set.
        return static_cast<int16_t>(flags | 0xC600);
    }
    const CNBDbOptions& options = cache->GetDbOptions();
    flags |= options.GetFlag(kOptHideWebNavButton) ? 0x4000 : 0;
    // 0x8000 is the sign bit of the 16-bit result, so the flags become negative; callers should
    // test bits, not compare sizes.
    flags |= options.GetFlag(kOptReplaceWebGraphics) ? static_cast<int16_t>(0x8000) : 0;
    flags |= options.GetFlag(kOptWebSpellCheckOff) ? 0x200 : 0;
    flags |= options.GetFlag(kOptEnabledEventsOnly) ? 0x400 : 0;
    return flags;
}

std::unique_ptr<CElectronicSignature> CNBUserSession::ValidateElectronicSignature(
    const CElectronicSignature* signature, const char* logFormat, uint8_t& status) {
    // Failure is assumed first, so the early returns without a cache or a valid signature need not
    // set the status.
    status = 16;
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr) {
        return nullptr;
    }
    const CNBDbOptions& options = cache->GetDbOptions();
    const bool required =
        options.GetFlag(kOptSignaturesRequired) && options.GetFlag(kOptAuditTrailEnabled);
    if (!required) {
        status = 0;
        // With no signature given this returns null and status 0. Callers have to judge by the
        // status, as a null result does not mean refusal.
        return signature != nullptr ? signature->CreateCopy(false) : nullptr;
    }
    // A required signature is always one this session was issued: no kind of
    // signature and no kind of client passes unchecked.
    std::unique_ptr<CElectronicSignature> issued;
    const bool exempt =
        signature != nullptr && signature->GetCompletionFlag() == 10 && signature->GetReservedB() == 17;
    // Signatures with flag 10 and reserved value 17, and those from SOAP sessions, are not looked
    // up. As issued then stays null, they are refused below whenever signatures are required.
    if (signature != nullptr && !exempt && !IsSoapSession()) {
        issued = m_issuedSignatures.TakeSignature(signature->GetSignatureText());
    }
    if (issued == nullptr) {
        CUser* user = GetCurrentUser();
        CNBString text;
        // logFormat must take exactly one string, the login name, or "Unknown" when the session
        // has no current user.
        text.Format(300, logFormat, user != nullptr ? user->GetLoginName().GetText() : "Unknown");
        LogServerMessage(kLogUnusualActivity, text.GetText());
        return nullptr;
    }
    // The result is the signature the session issued; just these two values are taken over from
    // the client's copy. The signature cannot be null here, since issued is only filled when one
    // was given.
    issued->SetCompletionFlag(signature->GetCompletionFlag());
    issued->SetReservedB(signature->GetReservedB());
    status = 0;
    return issued;
}
