// User conflicts of a project upgrade: finding the global users a project
// user looks like, carrying out the chosen resolution on the two records,
// and the notes file an automatic resolution appends to.
//
// The search gives the list the pairwise walk over project users and global
// users would give, in its order, but looks each project user's candidates
// up by key (login and old names without case, the name pair, the last name
// with the address), so 10,000 by 10,000 users is not 10^8 comparisons.

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/codepage.h"
#include "common/files/nb_file.h"
#include "common/log_hook.h"
#include "common/time/date_time.h"
#include "model/users/hv_user.h"
#include "model/users/user.h"
#include "model/users/user_conflict.h"
#include "server/upgrade/conv_lib.h"
#include "serverbase/database/server_db_host.h"

namespace nb_conv_lib_users {

constexpr const char* kCrLf = "\r\n";

// Copies the text by its length into a string of its own. Callers pass the c_str() of that copy to
// setters and Append, so the source text can change during the call without affecting what is
// being written.
std::string Bytes(const CNBString& text) {
    return std::string(text.GetText(), static_cast<size_t>(text.GetLength()));
}

// A look-up key as a 64-bit FNV-1a hash of its texts, each with its
// length, so a pair cannot run into another. Equal texts give equal keys; a
// collision only adds a candidate the pair test then refuses.
class CKeyHash {
public:
    // With fold set, each byte goes through the code page's lower-case table, so "JDoe" and "jdoe"
    // give one key. Calls chain, and their order is part of the key.
    CKeyHash& Add(const CNBString& text, bool fold) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.GetText());
        const auto length = static_cast<uint32_t>(text.GetLength());
        for (uint32_t i = 0; i < length; ++i) {
            Mix(fold ? Cp1252ToLower(bytes[i]) : bytes[i]);
        }
        // The four length bytes follow the text, lowest first. The pair "ab", "c" feeds a b 2 0 0
        // 0 c 1 0 0 0, while "a", "bc" feeds a 1 0 0 0 b c 2 0 0 0; without the lengths both would
        // feed just a b c.
        for (int shift = 0; shift < 32; shift += 8) {
            Mix(static_cast<unsigned char>(length >> shift));
        }
        return *this;
    }
    uint64_t Value() const { return m_nHash; }

private:
    void Mix(unsigned char byte) {
        m_nHash ^= byte;
        m_nHash *= 1099511628211ULL;
    }

    uint64_t m_nHash = 14695981039346656037ULL;
};

// This key has to be at least as tolerant as LoginMatches. Two logins that the pair test takes as
// equal but that hash apart would never reach ConflictKind, and the conflict would be missed
// without any error.
uint64_t LoginKey(const CNBString& login) {
    return CKeyHash().Add(login, true).Value();
}

// A name pair, or a last name with an address.
uint64_t PairKey(const CNBString& first, const CNBString& second) {
    // Both texts are hashed byte for byte, without folding. The order of the arguments counts, so
    // the index and the search must both pass first name then last name, or last name then
    // address.
    return CKeyHash().Add(first, false).Add(second, false).Value();
}

// List positions start at 1, so GetEntry(1) is the first address. The result is null for a user
// without addresses, and callers test for that before using it.
const CEmail* FirstEmail(const CHVUser& user) {
    return user.GetEmails().GetCount() > 0 ? user.GetEmails().GetEntry(1) : nullptr;
}

// The test is one-sided: the project user's current login is compared with the global user's
// current and old logins, but the project user's own old logins play no part.
bool LoginMatches(const CHVUser& project, const CHVUser& global) {
    return project.GetLoginName().CompareString(global.GetLoginName(), true) == 0 ||
           global.HasOldUsername(project.GetLoginName().GetText());
}

// The kind one pair gives, 0 for none: the login first, then the names,
// then the last name with the address.
int32_t ConflictKind(const CHVUser& project, const CHVUser& global) {
    const bool firstEqual = project.GetFirstName().Equals(global.GetFirstName());
    const bool lastEqual = project.GetLastName().Equals(global.GetLastName());
    // The login test comes first, so a pair that agrees in login and in names is reported once,
    // with the combined kind, and not as a mere name match.
    if (LoginMatches(project, global)) {
        return firstEqual && lastEqual ? kUserConflictSameLoginAndNames : kUserConflictSameLogin;
    }
    if (firstEqual && lastEqual) {
        return kUserConflictSameNames;
    }
    // Only the project user's first address is tried, but against all of the global user's
    // addresses. Ann Lee and Anna Lee conflict here if Ann's first address is among Anna's. The
    // empty tests keep users with no last name or no address from matching each other on blanks.
    if (!firstEqual && lastEqual && !project.GetLastName().IsEmpty()) {
        const CEmail* email = FirstEmail(project);
        if (email != nullptr && !email->GetText().IsEmpty() &&
            global.GetEmails().ContainsAddress(email->GetText().GetText())) {
            return kUserConflictSameLastNameAndEmail;
        }
    }
    return 0;
}

// The global users by each key a conflict can come from: each index a
// sorted run of (key, position), so a key's users come in list order.
class CGlobalUserIndex {
public:
    // A null list gives an empty index, which counts as complete, so the search then finds no
    // match for any project user. The index borrows the user pointers and must not outlive the
    // list it was built from.
    explicit CGlobalUserIndex(const CHVUserList* users) {
        const uint32_t count = users != nullptr ? users->GetCount() : 0;
        m_users.reserve(count);
        m_byLogin.reserve(count);
        m_byNames.reserve(count);
        m_byAddress.reserve(count);
        for (uint32_t i = 1; i <= count; ++i) {
            const CHVUser* user = users->GetUserAt(i);
            // A missing entry is stored too, so that a position stays equal to the list index
            // minus 1. It gets no keys, so Candidates can't return it; IsComplete reports it.
            m_users.push_back(user);
            if (user == nullptr) {
                continue;
            }
            const uint32_t position = i - 1;
            // The current login and the old ones share one index, so a single look-up covers both
            // halves of LoginMatches. A user can therefore appear several times under one key.
            m_byLogin.emplace_back(LoginKey(user->GetLoginName()), position);
            const CNBStringList& oldNames = user->GetOldUserNames();
            for (ArrayIndexT n = 1; n <= oldNames.GetCount(); ++n) {
                if (const CNBString* name = oldNames.GetAt(n)) {
                    m_byLogin.emplace_back(LoginKey(*name), position);
                }
            }
            m_byNames.emplace_back(PairKey(user->GetFirstName(), user->GetLastName()), position);
            const CEmailList& emails = user->GetEmails();
            for (ArrayIndexT e = 1; e <= emails.GetCount(); ++e) {
                if (const CEmail* email = emails.GetEntry(e)) {
                    // Each of the user's addresses gets its own entry, because the pair test
                    // accepts a project address found anywhere in the global user's list.
                    m_byAddress.emplace_back(PairKey(user->GetLastName(), email->GetText()),
                                             position);
                }
            }
        }
        // Collect does a binary search, so the three indexes must be sorted before the first
        // look-up. Pairs sort by key and then by position, which keeps users with the same key in
        // list order.
        for (Index* index : {&m_byLogin, &m_byNames, &m_byAddress}) {
            std::sort(index->begin(), index->end());
        }
    }

    // False for a missing entry of the list.
    bool IsComplete() const {
        return std::find(m_users.begin(), m_users.end(), nullptr) == m_users.end();
    }
    const CHVUser* At(uint32_t position) const { return m_users[position]; }

    // The positions of the global users that may conflict with the project
    // user, ascending and each once.
    void Candidates(const CHVUser& project, std::vector<uint32_t>& out) const {
        // The buffer is the caller's and is reused from one project user to the next, so it is
        // cleared first.
        out.clear();
        Collect(m_byLogin, LoginKey(project.GetLoginName()), out);
        Collect(m_byNames, PairKey(project.GetFirstName(), project.GetLastName()), out);
        if (const CEmail* email = FirstEmail(project)) {
            Collect(m_byAddress, PairKey(project.GetLastName(), email->GetText()), out);
        }
        // One global user can be found by several keys. If the login gives 7, the names 2 and 7,
        // and the address 2, the buffer holds 7, 2, 7, 2 and ends as 2, 7. Without this step the
        // same pair would be reported twice and the conflicts would not follow the list order.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

private:
    using Index = std::vector<std::pair<uint64_t, uint32_t>>;

    static void Collect(const Index& index, uint64_t key, std::vector<uint32_t>& out) {
        // Position 0 is the lowest there is, so the search lands on the first entry of the key's
        // run, or on the next larger key when there is none, in which case the loop adds nothing.
        auto at = std::lower_bound(index.begin(), index.end(), std::make_pair(key, uint32_t{0}));
        for (; at != index.end() && at->first == key; ++at) {
            out.push_back(at->second);
        }
    }

    std::vector<const CHVUser*> m_users;
    Index m_byLogin;
    Index m_byNames;
    Index m_byAddress;
};

// ---- the merges ----

const char* TransportName(int32_t type) {
    switch (type) {
        case 1:
            return "SMTP";
        case 2:
            return "MAPI";
        case 3:
            return "Other";
        default:
            return "";
    }
}

const char* PhoneTypeName(int32_t type) {
    // The range is checked before the table is read: type 1 reads element 0 and type 5 element 4.
    // Any other type gives an empty text and not null, so the caller can append it unchecked.
    static constexpr const char* kNames[] = {"Work", "Fax", "Home", "Pager", "Mobile"};
    return type >= 1 && type <= 5 ? kNames[type - 1] : "";
}

// Same type and text without case, or both missing or empty.
bool EntriesEqual(const CUserContactEntry* a, const CUserContactEntry* b) {
    // Blank entries are settled first, for two reasons: the comparison below may then dereference
    // both pointers, and two blank entries count as equal even when their types differ.
    const bool aEmpty = a == nullptr || a->GetText().IsEmpty();
    const bool bEmpty = b == nullptr || b->GetText().IsEmpty();
    if (aEmpty || bEmpty) {
        return aEmpty && bEmpty;
    }
    return a->GetType() == b->GetType() && a->GetText().CompareString(b->GetText(), true) == 0;
}

void NoteLine(CNBString& notes, const char* label, const CNBString& text) {
    notes.Append(label);
    notes.Append(Bytes(text).c_str());
    notes.Append(kCrLf);
}

// The losing side's text, when it has one that the winning value does not.
void NoteLost(CNBString& notes, const char* label, const CNBString& lost,
              const CNBString& winning) {
    if (!lost.IsEmpty() && !lost.Equals(winning)) {
        NoteLine(notes, label, lost);
    }
}

void NoteEmail(CNBString& notes, const CEmail& email) {
    notes.Append("Email: ");
    notes.Append(TransportName(email.GetType()));
    notes.Append(" ");
    notes.Append(Bytes(email.GetText()).c_str());
    notes.Append(kCrLf);
}

void NotePhone(CNBString& notes, const CPhoneNumber& phone) {
    notes.Append("Phone Number: ");
    notes.Append(PhoneTypeName(phone.GetType()));
    notes.Append(" ");
    notes.Append(Bytes(phone.GetText()).c_str());
    notes.Append(kCrLf);
}

void NoteCustomer(CNBString& notes, bool lost, bool winning) {
    // Only a difference is noted, with the value that is being given up. Callers must call this
    // before they set the flag, since afterwards both sides agree and nothing would be written.
    if (lost != winning) {
        notes.Append(lost ? "IsCustomer: TRUE" : "IsCustomer: FALSE");
        notes.Append(kCrLf);
    }
}

template <class Entry>
std::unique_ptr<Entry> CopyEntry(const Entry& entry) {
    // The record ID and user ID are copied along with the type and text, so an entry copied to the
    // other user still carries the IDs of its source. A copy is needed because emptying a list
    // deletes its entries.
    auto copy = std::make_unique<Entry>();
    copy->SetRecordID(entry.GetRecordID());
    copy->SetUserId(entry.GetUserId());
    copy->SetType(entry.GetType());
    copy->SetText(entry.GetText().GetText());
    return copy;
}

// A user's two phone slots; an entry beyond them stays where it is.
using Slots = std::vector<std::unique_ptr<CPhoneNumber>>;

// The result has two elements in every case, with null for a phone the user does not have. The
// slots are copies and the user's own list is left as it was, so nothing changes until PutSlots
// writes them back.
Slots TakeSlots(CHVUser& user) {
    Slots slots(2);
    CPhoneNumberList& phones = user.GetPhones();
    for (uint32_t i = 1; i <= 2 && i <= phones.GetCount(); ++i) {
        if (const CPhoneNumber* phone = phones.GetEntry(i)) {
            slots[i - 1] = CopyEntry(*phone);
        }
    }
    return slots;
}

void PutSlots(CHVUser& user, Slots& slots) {
    CPhoneNumberList& phones = user.GetPhones();
    std::vector<std::unique_ptr<CPhoneNumber>> rest;
    // Entries from the third on are copied before the list is emptied, as the originals are
    // deleted with it.
    for (uint32_t i = 3; i <= phones.GetCount(); ++i) {
        if (const CPhoneNumber* phone = phones.GetEntry(i)) {
            rest.push_back(CopyEntry(*phone));
        }
    }
    phones.EmptyListAndDeleteContents();
    // A null slot adds nothing: slots of null and B with a third entry C give the list B, C. Each
    // release hands the entry over to the user, so the caller's slots are null afterwards.
    for (auto& slot : slots) {
        if (slot) {
            user.AddPhone(slot.release());
        }
    }
    for (auto& phone : rest) {
        user.AddPhone(phone.release());
    }
}

bool HasText(const CUserContactEntry* entry) {
    return entry != nullptr && !entry->GetText().IsEmpty();
}

// Slot 2, then slot 1: the project takes the global entry, or loses its own
// when the global slot is empty; a replaced entry that differs is noted.
void ProjectTakesGlobalPhones(CHVUser& project, CHVUser& global, CNBString& notes) {
    // Both sides are worked on as copies, and only the project is written back. The global user is
    // only read here, and project phones from the third on are kept by PutSlots.
    Slots mine = TakeSlots(project);
    Slots theirs = TakeSlots(global);
    for (int slot = 1; slot >= 0; --slot) {
        if (mine[slot] && HasText(mine[slot].get()) &&
            !EntriesEqual(mine[slot].get(), theirs[slot].get())) {
            NotePhone(notes, *mine[slot]);
        }
        mine[slot] = theirs[slot] ? CopyEntry(*theirs[slot]) : nullptr;
    }
    PutSlots(project, mine);
}

// The project's first address goes; the global user's first one, when it
// has one, is appended instead.
void ProjectTakesGlobalEmail(CHVUser& project, const CHVUser& global, CNBString& notes) {
    CEmailList& emails = project.GetEmails();
    const CEmail* theirs = FirstEmail(global);
    if (emails.GetCount() > 0) {
        // This pointer leads into the project's list and dies when that list is emptied, so the
        // lost address has to be noted first. The global entry belongs to the other user's list
        // and remains valid.
        const CEmail* mine = emails.GetEntry(1);
        if (HasText(mine) && !EntriesEqual(mine, theirs)) {
            NoteEmail(notes, *mine);
        }
        std::vector<std::unique_ptr<CEmail>> rest;
        for (uint32_t i = 2; i <= emails.GetCount(); ++i) {
            if (const CEmail* email = emails.GetEntry(i)) {
                rest.push_back(CopyEntry(*email));
            }
        }
        emails.EmptyListAndDeleteContents();
        for (auto& email : rest) {
            project.AddEmail(email.release());
        }
    }
    // The new address goes to the end, not to the front: a project list of a, b and a global first
    // address x give b, x. With no global address the project keeps just b.
    if (theirs != nullptr) {
        project.AddEmail(CopyEntry(*theirs).release());
    }
}

// One text field: the side that loses takes the winner's text and its own
// is noted.
void TakeText(CNBString& notes, const char* label, const CNBString& winning, CNBString lost,
              const std::function<void(const char*)>& setLoser) {
    // An empty winning text also replaces the loser's. When "Ann" loses to an empty first name,
    // the field becomes empty and the line "First Name: Ann" in the notes is what remains of it.
    NoteLost(notes, label, lost, winning);
    setLoser(Bytes(winning).c_str());
}

// The frame of the three merges: both users needed, both global after it,
// an exception logged under the merge's name.
template <class Merge>
bool RunMerge(const char* place, CHVUser* projectUser, CHVUser* globalUser, Merge&& merge) {
    // The merge changes the records in place and nothing is rolled back. After an exception the
    // fields set so far keep their new values, the global flags are not set here, and the caller
    // gets false.
    try {
        if (projectUser == nullptr || globalUser == nullptr) {
            return false;
        }
        merge(*projectUser, *globalUser);
        projectUser->SetGlobal(true);
        globalUser->SetGlobal(true);
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, place);
        return false;
    }
}

}  // namespace nb_conv_lib_users

using nb_conv_lib_users::Bytes;
using nb_conv_lib_users::kCrLf;

bool CConvLib::FindUserConflicts(CUserList* projectUsers, CHVUserList* globalUsers,
                                 const char* projectDescription, CNBUserConflictList* conflicts) {
    // This test stands before the try block because the handler at the end empties the conflict
    // list and needs it to exist.
    if (conflicts == nullptr) {
        return false;
    }
    try {
        const nb_conv_lib_users::CGlobalUserIndex index(globalUsers);
        // A null project list or a gap in the global list makes the whole search fail, with no
        // users examined. A null global list is accepted and acts like an empty one.
        bool ok = projectUsers != nullptr && index.IsComplete();
        std::vector<uint32_t> candidates;
        const uint32_t count = ok ? projectUsers->GetCount() : 0;
        // Builds one conflict with copies of both users, so that resolving it later leaves the
        // records in the two lists as they are. Without a global user, that side keeps its initial
        // state. The conflict list takes ownership, and its answer decides whether the search goes
        // on.
        auto add = [&](const CUser& project, const CHVUser* global, int32_t kind) {
            auto conflict = std::make_unique<CNBUserConflict>();
            conflict->SetKind(kind);
            conflict->SetProject(projectDescription != nullptr ? projectDescription : "");
            conflict->GetProjectUser().CopyFrom(project);
            // The project's active flag is not in the global user's form.
            conflict->GetProjectUser().SetActive(project.IsActive());
            if (global != nullptr) {
                conflict->GetGlobalUser().CopyFrom(*global);
            }
            return conflicts->AddConflict(std::move(conflict));
        };
        for (uint32_t i = 1; ok && i <= count; ++i) {
            const CUser* project = projectUsers->GetUserAt(i);
            if (project == nullptr) {
                ok = false;
                break;
            }
            bool found = false;
            index.Candidates(*project, candidates);
            // The loop does not stop at the first hit, so one project user can produce several
            // conflicts, one for each global user it resembles. ConflictKind has the final word,
            // since a shared key only suggests a match.
            for (const uint32_t position : candidates) {
                const CHVUser* global = index.At(position);
                const int32_t kind = nb_conv_lib_users::ConflictKind(*project, *global);
                if (kind != 0) {
                    found = true;
                    // Once an addition has failed, the short circuit prevents further ones, and
                    // the outer loop ends through its own test of ok.
                    ok = ok && add(*project, global, kind);
                }
            }
            // Reached both when no key matched and when the pair test refused each candidate. The
            // project user still gets an entry, so that ApplyUserConflictResolution can add it as
            // a new global user.
            if (!found) {
                ok = ok && add(*project, nullptr, kUserConflictNoMatch);
            }
        }
        // The result is all or nothing: a failure removes everything in the list, including
        // conflicts the caller had there before the call.
        if (!ok) {
            conflicts->EmptyListAndDeleteContents();
        }
        return ok;
    } catch (...) {
        conflicts->EmptyListAndDeleteContents();
        LogUnexpectedError(kLogError, "CConvLib::FindUserConflicts");
        return false;
    }
}

bool CConvLib::ApplyUserConflictResolution(CNBUserConflict* conflict, int32_t mergeMode) {
    // Two kinds are decided here: the same login and names lead to a merge in the given mode, and
    // no match leads to an addition. Both overwrite the resolution kind the conflict carried.
    if (conflict == nullptr) {
        return false;
    }
    CNBUserConflictResolution& resolution = conflict->GetResolution();
    switch (conflict->GetKind()) {
        case kUserConflictSameLoginAndNames:
            resolution.SetKind(kUserResolutionMerge);
            resolution.SetMergeMode(mergeMode);
            break;
        case kUserConflictNoMatch:
            resolution.SetKind(kUserResolutionAdd);
            break;
        // For these partial matches the resolution already stored in the conflict is used as it
        // is, and mergeMode is ignored. The caller must have chosen it before the call.
        case kUserConflictSameLogin:
        case kUserConflictSameNames:
        case kUserConflictSameLastNameAndEmail:
            break;
        default:
            return false;
    }
    return ConvertUser(conflict);
}

bool CConvLib::ConvertUser(CNBUserConflict* conflict) {
    // Works on the two records inside the conflict and gathers its notes in memory. They reach the
    // file in one write near the end, so a resolution kind that is not handled returns without
    // leaving half a note there.
    try {
        if (conflict == nullptr) {
            return false;
        }
        CHVUser& project = conflict->GetProjectUser();
        CHVUser& global = conflict->GetGlobalUser();
        const CNBUserConflictResolution& resolution = conflict->GetResolution();
        CNBString notes("\r\n\r\nDatabase Conversion Conflicts between keyholm and project ");
        notes.Append(Bytes(conflict->GetProject()).c_str());
        notes.Append(kCrLf);
        // A new global user made from the project user.
        auto makeGlobalCopy = [&] {
            // The copy comes first because it replaces the global record's content; the ID and
            // flags set after it would otherwise be overwritten. Both records take their enabled
            // state from the project's active flag.
            global.CopyFrom(project);
            global.SetRecordID(-1);
            project.SetGlobal(true);
            global.SetGlobal(true);
            project.SetEnabled(project.IsActive());
            global.SetEnabled(project.IsActive());
        };
        bool result = false;
        switch (resolution.GetKind()) {
            case kUserResolutionNewNames: {
                notes.Append(
                    "This user was created during conversion to keyholm based on the Nimbra "
                    "user:\r\n");
                // The copy must precede the loop below, or it would put the project's values over
                // the new names in the global record.
                makeGlobalCopy();
                const struct {
                    const char* label;
                    const CNBString& value;
                    void (CUserBase::*set)(const char*);
                } names[] = {{"Username: ", resolution.GetLoginName(), &CUserBase::SetLoginName},
                             {"First Name: ", resolution.GetFirstName(), &CUserBase::SetFirstName},
                             {"Last Name: ", resolution.GetLastName(), &CUserBase::SetLastName}};
                // Each row writes one name from the resolution into both records, an empty one
                // included, so project and global user end up with the same login and names.
                for (const auto& name : names) {
                    nb_conv_lib_users::NoteLine(notes, name.label, name.value);
                    const std::string value = Bytes(name.value);
                    (project.*name.set)(value.c_str());
                    (global.*name.set)(value.c_str());
                }
                result = true;
                break;
            }
            case kUserResolutionMerge: {
                notes.Append("The following information ");
                notes.Append("was merged into the keyholm database:\r\n");
                // The project login is noted before the next step may replace it.
                nb_conv_lib_users::NoteLine(notes, "Nimbra Username: ", project.GetLoginName());
                // If the project has "jdoe" and the global user "john", both records get "jdoe" as
                // an old name and the project's login becomes "john". A search that includes this
                // global user can then still find it by "jdoe". Logins that differ only in case
                // are left alone.
                if (project.GetLoginName().CompareString(global.GetLoginName(), true) != 0) {
                    const std::string oldName = Bytes(project.GetLoginName());
                    project.AddOldUsername(oldName.c_str());
                    global.AddOldUsername(oldName.c_str());
                    project.SetLoginName(Bytes(global.GetLoginName()).c_str());
                }
                // Login and password come from the global user in all merge modes, even the one in
                // which the project's names win. The notes tell that the password changed but not
                // its value.
                if (!project.GetPassword().Equals(global.GetPassword())) {
                    notes.Append("Password changed\r\n");
                    project.SetPassword(Bytes(global.GetPassword()).c_str());
                }
                result = MergeUserRecords(resolution.GetMergeMode(), &project, &global, notes);
                break;
            }
            case kUserResolutionAdd:
                notes.Append("This user was added to the keyholm from the Nimbra project:");
                notes.Append(Bytes(project.GetLoginName()).c_str());
                notes.Append(kCrLf);
                makeGlobalCopy();
                result = true;
                break;
            default:
                return false;
        }
        // This has to follow the switch, because each resolution sets the global flags to true and
        // would undo the reset below. A login made up only of blanks trims to empty and counts as
        // missing.
        CNBString login(project.GetLoginName());
        login.Trim();
        project.SetLoginName(Bytes(login).c_str());
        if (login.IsEmpty()) {
            project.SetGlobal(false);
            global.SetGlobal(false);
            notes.Append("User has no log-in name so they must be set as a local user: ");
            notes.Append(Bytes(project.GetFirstName()).c_str());
            notes.Append(" ");
            notes.Append(Bytes(project.GetLastName()).c_str());
            notes.Append(kCrLf);
        }
        // The notes file is optional: without one the conversion has the same effect on the
        // records. A merge that returned false still has its notes written.
        if (m_pNotesFile && m_pNotesFile->IsOpen()) {
            m_pNotesFile->Write(notes.GetText(), notes.GetLength());
        }
        return result;
    } catch (...) {
        LogUnexpectedError(kLogError, "CConvLib::ConvertUser");
        return false;
    }
}

bool CConvLib::MergeUserRecords(int32_t mergeMode, CHVUser* projectUser, CHVUser* globalUser,
                                CNBString& notes) {
    // Take the first names "Ann" in the project and "Anna" in the global user: modes 1 and 2 leave
    // "Anna" in both records, mode 3 leaves "Ann". If the global one is empty, mode 1 empties
    // both, while modes 2 and 3 leave "Ann" in both.
    switch (mergeMode) {
        case 1:
            return MergeKHRecordIntoNBRecord(projectUser, globalUser, notes);
        case 2:
            return MergeFillBlankKHFieldsFromNBRecord(projectUser, globalUser, notes);
        case 3:
            return MergeNBRecordIntoKHRecord(projectUser, globalUser, notes);
        default:
            return false;
    }
}

bool CConvLib::MergeKHRecordIntoNBRecord(CHVUser* projectUser, CHVUser* globalUser,
                                         CNBString& notes) {
    using namespace nb_conv_lib_users;
    // The project record does all the changing here; the global one is only read, apart from the
    // global flag that RunMerge sets.
    return RunMerge("CConvLib::MergeKHRecordIntoNBRecord", projectUser, globalUser,
                    [&](CHVUser& project, CHVUser& global) {
                        TakeText(notes, "First Name: ", global.GetFirstName(),
                                 project.GetFirstName(),
                                 [&](const char* t) { project.SetFirstName(t); });
                        TakeText(notes, "Last Name: ", global.GetLastName(), project.GetLastName(),
                                 [&](const char* t) { project.SetLastName(t); });
                        // Noted before the flag is set, since the two sides are equal from then
                        // on.
                        NoteCustomer(notes, project.IsCustomer(), global.IsCustomer());
                        project.SetCustomer(global.IsCustomer());
                        TakeText(notes, "Company: ", global.GetCompany(), project.GetCompany(),
                                 [&](const char* t) { project.SetCompany(t); });
                        TakeText(notes, "Address: ", global.GetAddress(), project.GetAddress(),
                                 [&](const char* t) { project.SetAddress(t); });
                        // The counterpart of the project's active flag is the global user's
                        // enabled flag, so one is set from the other.
                        project.SetActive(global.IsEnabled());
                        ProjectTakesGlobalEmail(project, global, notes);
                        ProjectTakesGlobalPhones(project, global, notes);
                        NoteLost(notes, "Notes: ", project.GetNotes(), global.GetNotes());
                        project.SetNotes(Bytes(global.GetNotes()).c_str());
                    });
}

bool CConvLib::MergeFillBlankKHFieldsFromNBRecord(CHVUser* projectUser, CHVUser* globalUser,
                                                  CNBString& notes) {
    using namespace nb_conv_lib_users;
    return RunMerge(
        "CConvLib::MergeFillBlankKHFieldsFromNBRecord", projectUser, globalUser,
        [&](CHVUser& project, CHVUser& global) {
            // An empty global text is filled from the project; otherwise the
            // project takes the global one.
            auto fill = [&](const char* label, const CNBString& mine, const CNBString& theirs,
                            void (CHVUser::*set)(const char*)) {
                const std::string projectText = Bytes(mine);
                // When the global text is filled nothing is noted, because no text is lost and the
                // project already has the value. In the other case the note comes before the
                // setter, as mine may refer to the field being replaced.
                if (theirs.IsEmpty()) {
                    (global.*set)(projectText.c_str());
                    return;
                }
                NoteLost(notes, label, mine, theirs);
                (project.*set)(Bytes(theirs).c_str());
            };
            fill("First Name: ", project.GetFirstName(), global.GetFirstName(),
                 &CHVUser::SetFirstName);
            fill("Last Name: ", project.GetLastName(), global.GetLastName(), &CHVUser::SetLastName);
            // A flag has no blank state that could be filled, so the global value wins, as in mode
            // 1.
            NoteCustomer(notes, project.IsCustomer(), global.IsCustomer());
            project.SetCustomer(global.IsCustomer());
            fill("Company: ", project.GetCompany(), global.GetCompany(), &CHVUser::SetCompany);
            fill("Address: ", project.GetAddress(), global.GetAddress(), &CHVUser::SetAddress);
            project.SetActive(global.IsEnabled());

            const CEmail* mine = FirstEmail(project);
            // The project's address moves over only when the global user's first entry has no
            // text. A global list of blank, g and a project address p give g, p: the blank entry
            // is dropped, the others are kept, and p goes to the end. The project's list is not
            // touched in this branch.
            if (!HasText(FirstEmail(global)) && HasText(mine)) {
                CEmailList& emails = global.GetEmails();
                std::vector<std::unique_ptr<CEmail>> rest;
                for (uint32_t i = 2; i <= emails.GetCount(); ++i) {
                    if (const CEmail* email = emails.GetEntry(i)) {
                        rest.push_back(CopyEntry(*email));
                    }
                }
                emails.EmptyListAndDeleteContents();
                for (auto& email : rest) {
                    global.AddEmail(email.release());
                }
                global.AddEmail(CopyEntry(*mine).release());
            } else {
                ProjectTakesGlobalEmail(project, global, notes);
            }

            Slots theirs = TakeSlots(global);
            Slots own = TakeSlots(project);
            // Next walks through the project's phones and never goes back, so each number fills at
            // most one blank slot. With global slots blank, G and project slots P1, P2, the first
            // becomes P1, G stays, and P2 is not used.
            size_t next = 0;
            for (auto& slot : theirs) {
                if (HasText(slot.get())) {
                    continue;
                }
                while (next < own.size() && !HasText(own[next].get())) {
                    ++next;
                }
                if (next == own.size()) {
                    break;
                }
                slot = CopyEntry(*own[next++]);
            }
            // The filled slots must be stored first, because the call after this reads the global
            // phones again. In the example above the project then gets P1, G and P2 is noted as
            // lost; in the reverse order it would lose P1 to the blank slot.
            PutSlots(global, theirs);
            ProjectTakesGlobalPhones(project, global, notes);

            const std::string projectNotes = Bytes(project.GetNotes());
            if (global.GetNotes().IsEmpty()) {
                global.SetNotes(projectNotes.c_str());
            } else {
                NoteLost(notes, "Notes: ", project.GetNotes(), global.GetNotes());
                project.SetNotes(Bytes(global.GetNotes()).c_str());
            }
        });
}

bool CConvLib::MergeNBRecordIntoKHRecord(CHVUser* projectUser, CHVUser* globalUser,
                                         CNBString& notes) {
    using namespace nb_conv_lib_users;
    // The direction is reversed here: the global user's values are the ones replaced and noted,
    // and the project record is only read, apart from the global flag that RunMerge sets.
    return RunMerge("CConvLib::MergeNBRecordIntoKHRecord", projectUser, globalUser,
                    [&](CHVUser& project, CHVUser& global) {
                        TakeText(notes, "First Name: ", project.GetFirstName(),
                                 global.GetFirstName(),
                                 [&](const char* t) { global.SetFirstName(t); });
                        TakeText(notes, "Last Name: ", project.GetLastName(), global.GetLastName(),
                                 [&](const char* t) { global.SetLastName(t); });
                        NoteCustomer(notes, global.IsCustomer(), project.IsCustomer());
                        global.SetCustomer(project.IsCustomer());
                        global.SetEnabled(project.IsActive());

                        const CEmail* mine = FirstEmail(project);
                        CEmailList& emails = global.GetEmails();
                        if (mine != nullptr) {
                            // The whole global list is about to go, not just its first entry, so
                            // every address in it is compared. An entry equal to the project's
                            // first address is not noted, as it survives.
                            for (uint32_t i = 1; i <= emails.GetCount(); ++i) {
                                const CEmail* email = emails.GetEntry(i);
                                if (HasText(email) && !EntriesEqual(email, mine)) {
                                    NoteEmail(notes, *email);
                                }
                            }
                        }
                        // The global user ends up with at most one address, the project's first.
                        // With global x, y and project y, z of the same type, x is noted and y
                        // alone remains.
                        std::unique_ptr<CEmail> kept = HasText(mine) ? CopyEntry(*mine) : nullptr;
                        emails.EmptyListAndDeleteContents();
                        if (kept) {
                            global.AddEmail(kept.release());
                        }

                        Slots own = TakeSlots(project);
                        const CPhoneNumberList& phones = global.GetPhones();
                        for (uint32_t i = 1; i <= phones.GetCount(); ++i) {
                            const CPhoneNumber* phone = phones.GetEntry(i);
                            // A global number is lost only if it equals neither of the project's
                            // two, whatever its position. A missing project slot equals no entry
                            // that has text, so it never hides a loss.
                            if (HasText(phone) && !EntriesEqual(phone, own[0].get()) &&
                                !EntriesEqual(phone, own[1].get())) {
                                NotePhone(notes, *phone);
                            }
                        }
                        // The list is emptied only after the loop has read it. The project's
                        // numbers then go in from copies, without the blank ones, so the global
                        // user has at most two phones.
                        global.GetPhones().EmptyListAndDeleteContents();
                        for (auto& slot : own) {
                            if (HasText(slot.get())) {
                                global.AddPhone(slot.release());
                            }
                        }

                        NoteLost(notes, "Notes: ", global.GetNotes(), project.GetNotes());
                        global.SetNotes(Bytes(project.GetNotes()).c_str());
                    });
}

CNBString CConvLib::GetNotesFilePath() {
    CNBString path;
    GetServerDbHost().GetAppDirectory(path);
    // The empty case is handled first, as there is no last character to look at, and it leads to
    // the current directory. Otherwise a slash is added only if it is missing: "/srv/app" and
    // "/srv/app/" give the same path.
    if (path.IsEmpty()) {
        path.Assign("./");
    } else if (path.GetText()[path.GetLength() - 1] != '/') {
        path.AppendChar('/');
    }
    path.Append(kUserConflictNotesFileName);
    return path;
}

bool CConvLib::OpenNotesFile() {
    // A file from an earlier call is closed before anything else, so if the new one can't be
    // opened, no notes file is left at all.
    CloseNotesFile();
    const CNBString path = GetNotesFilePath();
    auto file = std::make_unique<CNBFile>(path.GetText());
    struct stat status {};
    const bool exists = ::stat(path.GetText(), &status) == 0;
    // An existing file is opened and positioned at its end, so earlier notes are kept and new ones
    // follow them; a missing one is created. The member is set only after this succeeds, which
    // lets IsNotesFileOpen stand for a file ready to be appended to.
    if (exists ? !file->OpenReadWrite() || !file->SeekFromEnd(0) : !file->OpenCreate()) {
        return false;
    }
    m_pNotesFile = std::move(file);
    return true;
}

bool CConvLib::IsNotesFileOpen() const {
    return m_pNotesFile && m_pNotesFile->IsOpen();
}

void CConvLib::WriteNotesHeader() {
    // Without an open file the call does nothing. It belongs after OpenNotesFile and before the
    // first ConvertUser, so that the notes of this run fall below their header.
    if (!IsNotesFileOpen()) {
        return;
    }
    CNBString header;
    // The empty lines set this run apart from the notes of earlier ones; a new file starts
    // directly with the hyphens.
    if (m_pNotesFile->GetLength() > 0) {
        header.Append("\r\n\r\n\r\n");
    }
    const std::string hyphens = std::string(85, '-') + kCrLf;
    header.Append(hyphens.c_str());
    header.Append(hyphens.c_str());
    CNBString when;
    CHVDateTime(CHVBaseDateTime::kKindNow).FormatLocalLongDateTime(when, true, false);
    header.Append("User conflict notes for upgrade started on ");
    header.Append(Bytes(when).c_str());
    header.Append(".");
    header.Append(kCrLf);
    header.Append("Note: If there are no conflicts to report, this section will be empty.");
    header.Append(kCrLf);
    header.Append(hyphens.c_str());
    header.Append(hyphens.c_str());
    m_pNotesFile->Write(header.GetText(), header.GetLength());
}

void CConvLib::CloseNotesFile() {
    // Can be called repeatedly or without a file. Resetting the pointer makes ConvertUser and
    // WriteNotesHeader skip their writes until the next successful open.
    if (m_pNotesFile) {
        m_pNotesFile->Close();
        m_pNotesFile.reset();
    }
}
