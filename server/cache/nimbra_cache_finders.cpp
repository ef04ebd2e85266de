// Finders, name checks and private copies of the issue-project cache.
// Names of records are trimmed, cut to 32 characters and compared without
// regard to letter case.

#include <cstring>
#include <memory>

#include "common/log_hook.h"
#include "common/req_buffer.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/filters/defect_filter.h"
#include "model/items/scc_file_record.h"
#include "model/links/link_definition.h"
#include "model/lookup/nb_lookup.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"
#include "model/users/display_settings.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "server/cache/nimbra_db_cache.h"
#include "serverbase/locks/db_cache_lock.h"

namespace {

// Answers lookups by name, address or issue number, checks names before a record is saved, and
// hands out private copies of cached data. The finders hold a read lock while they walk a list;
// their bool result tells whether the lookup could be made, and an ID of 0 means that nothing
// matched. The name checks write the trimmed and cut name back into the record they are given and
// answer a code, and some of them rely on the caller for locking. Issue numbers go through an
// index that is built on demand, has its own mutex and must be kept in step with the issue list.
constexpr int32_t kNameMaxLength = 32;
// Callers see these answers as plain numbers, so the values must stay as they are. Checks that
// take the lock themselves can also answer 1 when they do not get it.
constexpr int32_t kNameAccepted = 0;
constexpr int32_t kLoginInUse = 5;
constexpr int32_t kNameInUse = 6;
constexpr int32_t kNameEmpty = 7;
constexpr int32_t kSameFirstAndLast = 11;

// Trimming comes before cutting so that leading blanks do not use up the 32 places: three blanks
// followed by 32 letters keep all 32 letters.
CNBString NormalizedName(const char* text) {
    CNBString name(text);
    name.Trim();
    name.Truncate(kNameMaxLength);
    return name;
}

// Nothing is trimmed or cut here. Text from outside has to pass through NormalizedName first if it
// is to match stored names that were.
bool SameName(const CNBString& a, const CNBString& b) {
    return a.CompareString(b, true) == 0;
}

// The last record of the list, walking back, that is not deleted and whose
// name matches; 0 when none.
template <class Record, class List>
int32_t FindLiveRecordIdByName(const List& list, const CNBString& name) {
    // Positions run from 1, and the loop ends when i reaches 0, which also works for an unsigned
    // index. Going backwards lets the record added last win when several share a name.
    for (ArrayIndexT i = list.GetCount(); i >= 1; --i) {
        const auto* record = static_cast<const Record*>(list.GetItemAt(i));
        if (record != nullptr && !record->IsDeleted() && SameName(record->GetName(), name)) {
            return record->GetRecordID();
        }
    }
    return 0;
}

// 0 when unchanged from stored; else the name normalised into the record,
// 7 empty, 6 when another record of the list has it.
template <class Record, class List>
int32_t ValidateRecordName(Record& record, const Record* stored, const List& list) {
    // A record whose name did not change passes even if another one already has the same name, so
    // its other fields can still be saved.
    if (stored != nullptr && stored->GetName() == record.GetName()) {
        return kNameAccepted;
    }
    const CNBString name = NormalizedName(record.GetName().GetText());
    // The shortened name is stored before the checks, so the caller's record is changed even when
    // the answer is a refusal.
    record.SetName(name.GetText());
    if (name.IsEmpty()) {
        return kNameEmpty;
    }
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        const auto* other = static_cast<const Record*>(list.GetItemAt(i));
        // The record's own cached version is skipped by ID, or a rename would clash with itself.
        // Deleted records give their names free.
        if (other != nullptr && other->GetRecordID() != record.GetRecordID() &&
            !other->IsDeleted() && SameName(other->GetName(), name)) {
            return kNameInUse;
        }
    }
    return kNameAccepted;
}

// A match of the criterion: empty matches everything.
bool MatchesCriterion(const CNBString& field, const char* criterion, bool startsWith) {
    if (criterion == nullptr || *criterion == '\0') {
        return true;
    }
    // Works on lowered copies because both inputs are constant.
    CNBString haystack(field);
    CNBString needle(criterion);
    haystack.MakeLower();
    needle.MakeLower();
    // strstr gives the first occurrence, so a match at the start is the one it reports and
    // comparing pointers is enough. For "Stone" and "to" it points one letter in: contained, but
    // not a start.
    const char* found = std::strstr(haystack.GetText(), needle.GetText());
    return found != nullptr && (!startsWith || found == haystack.GetText());
}

}  // namespace

// A user with both names matching ends the search at once. Failing that, the e-mail address must
// match, and the names just rank the candidates: 3 for the last name, 2 for the first, 1 for
// neither. False means the lock was not obtained; an exception is logged and still answers true.
bool CNimbraDbCache::AttemptToFindUserIdByNameOrEmail(const char* first, const char* last,
                                                      const char* email, int32_t& idOut) {
    idOut = 0;
    try {
        CHVDbCacheLock lock(this);
        if (!lock.ReadLock()) {
            return false;
        }
        // The inputs are compared as passed, without the trimming and cutting the other finders
        // apply.
        const CNBString firstName(first);
        const CNBString lastName(last);
        const CNBString address(email);
        int32_t bestScore = 0;
        for (ArrayIndexT i = m_pUsers->GetCount(); i >= 1; --i) {
            const CUser* user = m_pUsers->GetUserAt(i);
            if (user == nullptr || user->IsDeleted()) {
                continue;
            }
            const bool firstMatches = SameName(user->GetFirstName(), firstName);
            const bool lastMatches = SameName(user->GetLastName(), lastName);
            if (firstMatches && lastMatches) {
                idOut = user->GetRecordID();
                return true;
            }
            // An empty address switches this fallback off, so users without an address cannot
            // match a search that gave none.
            CNBString userAddress;
            if (address.IsEmpty() || !user->GetEmailAddress(userAddress) ||
                !SameName(userAddress, address)) {
                continue;
            }
            const int32_t score = lastMatches ? 3 : firstMatches ? 2 : 1;
            // The strict comparison keeps the first candidate of equal score, which is the later
            // record since the walk runs backwards. With users 20 and 21 at one address and no
            // name matching, 21 scores 1 first and 20 with its own 1 does not replace it.
            if (score > bestScore) {
                bestScore = score;
                idOut = user->GetRecordID();
            }
        }
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::AttemptToFindUserIdByNameOrEmail", 0,
                           GetDatabaseDirectory());
        return true;
    }
}

// The walk goes on while no ID is set, so a filter of the right name that the scope rules out does
// not hide an earlier one that is allowed.
bool CNimbraDbCache::FindFilterIdByName(const char* name, const char* first, const char* last,
                                        bool flag, int32_t& idOut) {
    idOut = 0;
    CHVDbCacheLock lock(this);
    if (!lock.ReadLock()) {
        return false;
    }
    const CNBString wanted = NormalizedName(name);
    if (wanted.IsEmpty()) {
        return true;
    }
    // The owner is looked up at the first private filter of that name and at most once. The
    // separate flag is needed because the lookup may itself find nobody and set owner to 0.
    int32_t owner = -1;
    bool ownerLooked = false;
    for (ArrayIndexT i = m_pFilters->GetCount(); i >= 1 && idOut == 0; --i) {
        const CFilterBase* filter = m_pFilters->GetFilterAt(i);
        if (filter == nullptr || filter->IsDeleted() || !SameName(filter->GetName(), wanted)) {
            continue;
        }
        switch (filter->GetAccessStat()) {
            case kFilterSharedWithEveryone:
                idOut = filter->GetRecordID();
                break;
            case kFilterPrivate:
                if (!ownerLooked) {
                    ownerLooked = true;
                    // This call takes the read lock again while it is already held here, so the
                    // lock must allow nested reads. Passing no address limits the search to the
                    // names.
                    AttemptToFindUserIdByNameOrEmail(first, last, nullptr, owner);
                }
                // Requiring a positive ID keeps an unknown user, answered as 0, from matching a
                // filter whose owner is stored as 0.
                if (owner > 0 && filter->GetOwnerId() == owner) {
                    idOut = filter->GetRecordID();
                }
                break;
            case kFilterSharedWithUsers:
                // The flag chooses between the two shared groups: set, it admits filters shared
                // with customers and hides those shared with users; clear, the reverse.
                idOut = flag ? 0 : filter->GetRecordID();
                break;
            case kFilterSharedWithCustomers:
                idOut = flag ? filter->GetRecordID() : 0;
                break;
            default:
                break;
        }
    }
    return true;
}

bool CNimbraDbCache::FindUserGroupIdByName(const char* name, int32_t& idOut) {
    idOut = 0;
    CHVDbCacheLock lock(this);
    if (!lock.ReadLock()) {
        return false;
    }
    // True with an ID of 0 therefore means that the search ran and no live group has the name.
    idOut = FindLiveRecordIdByName<CUserGroup>(*m_pUserGroups, NormalizedName(name));
    return true;
}

bool CNimbraDbCache::FindTestConfigIdByName(const char* name, int32_t& idOut) {
    idOut = 0;
    CHVDbCacheLock lock(this);
    if (!lock.ReadLock()) {
        return false;
    }
    idOut = FindLiveRecordIdByName<CSystem>(*m_pSystems, NormalizedName(name));
    return true;
}

// The number 0 stands for an issue without a number, so it is answered as absent without taking a
// lock.
bool CNimbraDbCache::DoesDefectNumberExist(int32_t number, bool& existsOut) {
    existsOut = false;
    if (number == 0) {
        return true;
    }
    CHVDbCacheLock lock(this);
    if (!lock.ReadLock()) {
        return false;
    }
    // Several readers can hold the read lock at once and each may find the index out of date, so
    // rebuilding and searching it need this mutex. It is taken after the cache lock.
    std::lock_guard<std::mutex> guard(m_defectNumberMutex);
    const auto count = static_cast<int64_t>(m_pDefects->GetCount());
    // The index counts as current while its count equals the size of the list. A count of -1
    // matches no size and so forces a rebuild. A changed number leaves the size alone, which is
    // why renumbering has to be reported through IndexDefectNumber or ForgetDefectNumbers.
    if (m_nIndexedDefectCount != count) {
        m_defectNumbers.clear();
        for (ArrayIndexT i = 1; i <= m_pDefects->GetCount(); ++i) {
            const auto* issue = static_cast<const CDefect*>(m_pDefects->GetItemAt(i));
            if (issue != nullptr && issue->GetDefectNum() != 0) {
                m_defectNumbers.emplace(issue->GetDefectNum(), issue->GetRecordID());
            }
        }
        m_nIndexedDefectCount = count;
    }
    const auto [first, last] = m_defectNumbers.equal_range(number);
    for (auto it = first; it != last && !existsOut; ++it) {
        const auto* issue = static_cast<const CDefect*>(m_pDefects->FindItemByRecordID(it->second));
        // A hit in the index is checked against the issue itself, since deleted issues are indexed
        // too and an entry may be older than the issue's present number.
        existsOut = issue != nullptr && !issue->IsDeleted() && issue->GetDefectNum() == number;
    }
    return true;
}

// Keeps a built index in step without a full walk. Adding record 60 with number 12 is old 0, new
// 12, change 1; removing it is old 12, new 0, change -1; renumbering has change 0. The change must
// equal that of the list size, or the next query rebuilds the index.
void CNimbraDbCache::IndexDefectNumber(int32_t recordId, int32_t oldNumber, int32_t newNumber,
                                       int32_t countChange) {
    std::lock_guard<std::mutex> guard(m_defectNumberMutex);
    // With no index built there is nothing to update, and adding a single entry would make a
    // partial index look usable.
    if (m_nIndexedDefectCount < 0) {
        return;
    }
    if (oldNumber != 0) {
        const auto [first, last] = m_defectNumbers.equal_range(oldNumber);
        for (auto it = first; it != last; ++it) {
            // Several records can share a number, so the entry is picked by record ID. Erasing
            // invalidates the iterator, hence the immediate break.
            if (it->second == recordId) {
                m_defectNumbers.erase(it);
                break;
            }
        }
    }
    if (newNumber != 0) {
        m_defectNumbers.emplace(newNumber, recordId);
    }
    m_nIndexedDefectCount += countChange;
}

void CNimbraDbCache::ForgetDefectNumbers() {
    std::lock_guard<std::mutex> guard(m_defectNumberMutex);
    m_defectNumbers.clear();
    // Zero would pass for a finished index of an empty list, so a negative value marks that none
    // exists.
    m_nIndexedDefectCount = -1;
}

int32_t CNimbraDbCache::ValidateUserRecordForSave(CUser& user) {
    CHVDbCacheLock lock(this);
    if (!lock.ReadLock()) {
        return 1;
    }
    // Passing no stored user makes all the names count as new. The lock taken above covers the
    // walk through the user list.
    return ValidateUserNames(user, nullptr);
}

// Takes no lock itself, so the caller has to keep the user list steady meanwhile. The answer
// belongs to the first clashing user in list order, with the login compared before the names.
int32_t CNimbraDbCache::ValidateUserNames(CUser& user, const CUser* stored) {
    if (stored != nullptr && SameName(stored->GetLoginName(), user.GetLoginName()) &&
        SameName(stored->GetFirstName(), user.GetFirstName()) &&
        SameName(stored->GetLastName(), user.GetLastName())) {
        return kNameAccepted;
    }
    const CNBString login = NormalizedName(user.GetLoginName().GetText());
    const CNBString first = NormalizedName(user.GetFirstName().GetText());
    const CNBString last = NormalizedName(user.GetLastName().GetText());
    user.SetLoginName(login.GetText());
    user.SetFirstName(first.GetText());
    user.SetLastName(last.GetText());
    // One of the two names is enough; the refusal needs both to be empty after trimming.
    if (first.IsEmpty() && last.IsEmpty()) {
        return kNameEmpty;
    }
    // An empty login may be shared by many users, and an unchanged one is not questioned again
    // when just the person's name was edited.
    const bool checkLogin =
        !login.IsEmpty() && (stored == nullptr || !SameName(stored->GetLoginName(), login));
    for (ArrayIndexT i = 1; i <= m_pUsers->GetCount(); ++i) {
        const CUser* other = m_pUsers->GetUserAt(i);
        // Deleted users are compared as well, so their logins and names still count as taken here,
        // unlike in the other name checks.
        if (other == nullptr || other->GetRecordID() == user.GetRecordID()) {
            continue;
        }
        if (checkLogin && SameName(other->GetLoginName(), login)) {
            return kLoginInUse;
        }
        if (SameName(other->GetFirstName(), first) && SameName(other->GetLastName(), last)) {
            return kSameFirstAndLast;
        }
    }
    return kNameAccepted;
}

// Scope and owner belong to the unchanged test because either can create a clash under the same
// name, for instance when a private filter becomes shared.
int32_t CNimbraDbCache::ValidateFilterName(CFilter& filter, const CFilter* stored) {
    if (stored != nullptr && SameName(stored->GetName(), filter.GetName()) &&
        stored->GetAccessStat() == filter.GetAccessStat() &&
        stored->GetOwnerId() == filter.GetOwnerId()) {
        return kNameAccepted;
    }
    const CNBString name = NormalizedName(filter.GetName().GetText());
    filter.SetName(name.GetText());
    if (name.IsEmpty()) {
        return kNameEmpty;
    }
    CHVDbCacheLock lock(this);
    if (!lock.ReadLock()) {
        return 1;
    }
    for (ArrayIndexT i = 1; i <= m_pFilters->GetCount(); ++i) {
        const CFilterBase* other = m_pFilters->GetFilterAt(i);
        if (other == nullptr || other->GetRecordID() == filter.GetRecordID() ||
            other->IsDeleted() || !SameName(other->GetName(), name)) {
            continue;
        }
        // Private filters of different owners may share a name.
        if (other->GetAccessStat() == kFilterPrivate && filter.GetAccessStat() == kFilterPrivate &&
            other->GetOwnerId() != filter.GetOwnerId()) {
            continue;
        }
        // Reached when at least one of the two filters is shared, or when both are private to the
        // same owner.
        return kNameInUse;
    }
    return kNameAccepted;
}

// No lock is taken here or in the helper, so the list must not change during the call; the same
// holds for the group check below.
int32_t CNimbraDbCache::ValidateTestConfigName(CSystem& config, const CSystem* stored) {
    return ValidateRecordName(config, stored, *m_pSystems);
}

int32_t CNimbraDbCache::ValidateUserGroupName(CUserGroup& group, const CUserGroup* stored) {
    return ValidateRecordName(group, stored, *m_pUserGroups);
}

// All three criteria must match, and an empty one lets everybody through. Status is 0 on success,
// 11 when the result list was not empty, and 255 when the lock, a copy or anything else failed.
// After a failure midway the list may already hold some copies.
bool CNimbraDbCache::FindCustomersBySearchCriteria(CUserList& result, const char* first,
                                                   const char* last, const char* company,
                                                   bool includeUsers, bool includeCustomers,
                                                   int32_t& status, bool startsWith) {
    try {
        CHVDbCacheLock lock(this);
        if (!lock.ReadLock()) {
            status = 255;
            return false;
        }
        if (result.GetCount() != 0) {
            status = 11;
            return false;
        }
        for (ArrayIndexT i = 1; i <= m_pUsers->GetCount(); ++i) {
            const CUser* user = m_pUsers->GetUserAt(i);
            if (user == nullptr || user->IsDeleted()) {
                continue;
            }
            // A person is either a customer or a user, so with both flags clear nobody qualifies.
            const bool qualifies = user->IsCustomer() ? includeCustomers : includeUsers;
            if (!qualifies || !MatchesCriterion(user->GetFirstName(), first, startsWith) ||
                !MatchesCriterion(user->GetLastName(), last, startsWith) ||
                !MatchesCriterion(user->GetCompany(), company, startsWith)) {
                continue;
            }
            std::unique_ptr<CUser> copy = user->CreateCopy();
            if (!copy) {
                status = 255;
                return false;
            }
            // The list receives copies, never the cached users, so the caller can keep them after
            // the lock is gone.
            result.AddItem(copy.release());
        }
        result.SortWithLookup(&GetLookup());
        status = 0;
        return true;
    } catch (...) {
        LogUnexpectedError(kLogSevereError, "CNimbraDbCache::FindCustomersBySearchCriteria", 0,
                           GetDatabaseDirectory());
        status = 255;
        return false;
    }
}

namespace {

// A copy of a cached manager or list, read back from its wire form.
template <class T>
std::unique_ptr<T> CopyThroughBuffer(const T& source) {
    // Reading must consume the members in the order in which they were written, so a member
    // missing from either side is lost in the copy.
    auto copy = std::make_unique<T>();
    CNBReqBuffer buffer;
    if (!source.WriteToReqBuffer(buffer)) {
        return nullptr;
    }
    // Writing leaves the buffer at its end; reading has to begin at the start of the body again.
    buffer.RewindToBody();
    // The explicit move is needed because inside the conditional expression the pointer would
    // otherwise have to be copied, which unique_ptr forbids.
    return copy->ReadFromReqBuffer(buffer) ? std::move(copy) : nullptr;
}

}  // namespace

// A copy under a read lock; null when the lock or the copy failed.
template <class T>
std::unique_ptr<T> CNimbraDbCache::CopyUnderReadLock(const T& source) {
    try {
        CHVDbCacheLock lock(this);
        // The copy is complete before the lock's destructor runs, so no writer can change the
        // source halfway through.
        return lock.ReadLock() ? CopyThroughBuffer(source) : nullptr;
    } catch (...) {
        LogUnexpectedError(kLogSevereError, "CNimbraDbCache::GetSystemNotifyRulesCopy", 0,
                           GetDatabaseDirectory());
        return nullptr;
    }
}

// The caller owns the result, and changes made to it do not reach the cached rules.
std::unique_ptr<CNotifyRulesManager> CNimbraDbCache::GetSystemNotifyRulesCopy() {
    return CopyUnderReadLock(*m_pNotifyRules);
}

std::unique_ptr<CAutoAssignRulesManager> CNimbraDbCache::GetSystemAutoAssignRulesCopy() {
    return CopyUnderReadLock(*m_pAutoAssignRules);
}

std::unique_ptr<CLinkDefinitionList> CNimbraDbCache::GetLinkDefinitionsCopy() {
    return CopyUnderReadLock(*m_pLinkDefinitions);
}

bool CNimbraDbCache::GetUserDisplaySettings(int32_t userId, CUserDisplaySettings& settingsOut) {
    CHVDbCacheLock lock(this);
    // Without the lock the list is not touched; the null pointer then fails the cast below just as
    // an unknown user does.
    const auto* user = lock.ReadLock() ? m_pUsers->FindItemByRecordID(userId) : nullptr;
    if (const auto* cached = dynamic_cast<const CUser*>(user)) {
        CNBReqBuffer buffer;
        if (cached->GetDisplaySettings().WriteMembersToReqBuffer(buffer)) {
            buffer.RewindToBody();
            return settingsOut.ReadMembersFromReqBuffer(buffer);
        }
    }
    // Reached when the lock, the user or the writing failed, so that the caller is not left with
    // settings from an earlier use.
    settingsOut.ResetAll();
    return false;
}

bool CNimbraDbCache::GetSCCIProjectPathsCopy(SCCIProjectPathRecordList& list) {
    // The caller's list is emptied first, so old entries do not mix with the copied ones. No lock
    // is taken here, and there is no failure answer.
    list.EmptyListAndDeleteContents();
    list.CopyFrom(m_pSccProjectPaths.get());
    return true;
}
