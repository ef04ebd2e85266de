#pragma once
// User conflicts of a project upgrade: a user of an old project that looks
// like a global user of the account server, and what the administrator (or
// the server, by rule) chose to do about it.
//
// Wire form of a conflict: the project user and the global user (each in
// CHVUser's member form), the resolution (int32 kind, texts login, first
// and last name, int32 merge mode), int32 conflict kind, text project.
// The list: int32 count (-1 for none), then each conflict.
//
// The two users carry passwords: what goes to the administration program is
// written with the client forms (WriteMembersForClient, WriteForClient), as
// CHVUser's own client form; servers copy the server form.

#include <cstdint>
#include <memory>
#include <type_traits>

#include "common/archive.h"
#include "common/nb_string.h"
#include "model/items/owning_list.h"
#include "model/users/hv_user.h"

class CNBReqBuffer;

// What a resolution does.
enum : int32_t {
    kUserResolutionNone = 0,
    // A new global user under the new names.
    kUserResolutionNewNames = 1,
    // Merged with the global user by the merge mode.
    kUserResolutionMerge = 2,
    // The project user added to the account server as it is.
    kUserResolutionAdd = 3,
};

// How two users look alike: 1 login and both names, 2 login only, 3 both
// names, 4 last name and e-mail address, 5 no global user matches.
enum : int32_t {
    kUserConflictSameLoginAndNames = 1,
    kUserConflictSameLogin = 2,
    kUserConflictSameNames = 3,
    kUserConflictSameLastNameAndEmail = 4,
    kUserConflictNoMatch = 5,
};

class CNBUserConflictResolution {
public:
    // int32, three texts' counts, int32.
    static constexpr int32_t kMinWireBytes = 4 + 3 * 4 + 4;

    CNBUserConflictResolution() = default;
    virtual ~CNBUserConflictResolution() = default;
    CNBUserConflictResolution(const CNBUserConflictResolution&) = default;
    CNBUserConflictResolution& operator=(const CNBUserConflictResolution&) = default;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
        return NBWriteMembers(*this, buffer);
    }
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) { return NBReadMembers(*this, buffer); }

    template <class Ar>
    void Members(Ar& ar) {
        ar.Long(m_nKind);
        ar.Text(m_strLoginName);
        ar.Text(m_strFirstName);
        ar.Text(m_strLastName);
        ar.Long(m_nMergeMode);
    }

    int32_t GetKind() const { return m_nKind; }
    void SetKind(int32_t kind) { m_nKind = kind; }
    const CNBString& GetLoginName() const { return m_strLoginName; }
    void SetLoginName(const char* text) { m_strLoginName.Assign(text); }
    const CNBString& GetFirstName() const { return m_strFirstName; }
    void SetFirstName(const char* text) { m_strFirstName.Assign(text); }
    const CNBString& GetLastName() const { return m_strLastName; }
    void SetLastName(const char* text) { m_strLastName.Assign(text); }
    // Kind 2: 1, 2 or 3.
    int32_t GetMergeMode() const { return m_nMergeMode; }
    void SetMergeMode(int32_t mode) { m_nMergeMode = mode; }

private:
    int32_t m_nKind = kUserResolutionNone;
    // Kind 1: the new names.
    CNBString m_strLoginName;
    CNBString m_strFirstName;
    CNBString m_strLastName;
    int32_t m_nMergeMode = 0;
};

class CNBUserConflict {
public:
    static constexpr int32_t kMinWireBytes =
        2 * CHVUser::kMinWireBytes + CNBUserConflictResolution::kMinWireBytes + 4 + 4;

    CNBUserConflict() = default;
    virtual ~CNBUserConflict() = default;
    CNBUserConflict(const CNBUserConflict&) = delete;
    CNBUserConflict& operator=(const CNBUserConflict&) = delete;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
        return NBWriteMembers(*this, buffer);
    }
    // Passwords as the placeholder, old passwords blank; the layout stays.
    bool WriteMembersForClient(CNBReqBuffer& buffer) const;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) { return NBReadMembers(*this, buffer); }

    template <class Ar>
    void Members(Ar& ar, bool forClient = false) {
        UserMember(ar, m_projectUser, forClient);
        UserMember(ar, m_globalUser, forClient);
        ar.Record(m_resolution);
        ar.Long(m_nKind);
        ar.Text(m_strProject);
    }

    [[nodiscard]] std::unique_ptr<CNBUserConflict> CreateCopy() const;
    void CopyFrom(const CNBUserConflict& other);

    // Stores the kind; kind 1 also the three names, kind 2 the merge mode.
    void SetResolution(int32_t kind, const char* loginName, const char* firstName,
                       const char* lastName, int32_t mergeMode);

    int32_t GetKind() const { return m_nKind; }
    void SetKind(int32_t kind) { m_nKind = kind; }
    // The description of the project the user comes from.
    const CNBString& GetProject() const { return m_strProject; }
    void SetProject(const char* text) { m_strProject.Assign(text); }
    CHVUser& GetProjectUser() { return m_projectUser; }
    const CHVUser& GetProjectUser() const { return m_projectUser; }
    // Empty for kind 5.
    CHVUser& GetGlobalUser() { return m_globalUser; }
    const CHVUser& GetGlobalUser() const { return m_globalUser; }
    CNBUserConflictResolution& GetResolution() { return m_resolution; }
    const CNBUserConflictResolution& GetResolution() const { return m_resolution; }

private:
    template <class Ar>
    static void UserMember(Ar& ar, CHVUser& user, bool forClient) {
        if constexpr (std::is_same_v<Ar, CNBArchiveWriter>) {
            if (forClient) {
                user.WriteMembersForClient(ar.Buffer());
            } else {
                user.WriteMembersToReqBuffer(ar.Buffer());
            }
        } else {
            ar.Record(user);
        }
    }

    int32_t m_nKind = 0;
    CNBString m_strProject;
    CHVUser m_projectUser;
    CHVUser m_globalUser;
    CNBUserConflictResolution m_resolution;
};

// Owned conflicts in the order found.
class CNBUserConflictList : public NBOwningList<CNBUserConflict> {
public:
    CNBUserConflictList() = default;

    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // A missing list as the count -1 alone.
    static bool WriteToReqBuffer(const CNBUserConflictList* list, CNBReqBuffer& buffer);
    // The same form with both users of every conflict in their client form.
    bool WriteForClient(CNBReqBuffer& buffer) const;
    // Empties the list, then reads it; false for -1 (nothing added), for any
    // other negative count or one the rest of the message cannot hold, and
    // for a conflict refused: the list is empty then.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);

    // This list made a copy of the other through the wire form.
    void CopyFrom(const CNBUserConflictList& other);
    [[nodiscard]] std::unique_ptr<CNBUserConflictList> CreateCopy() const;
    // Appended at the end; false for null.
    bool AddConflict(std::unique_ptr<CNBUserConflict> conflict) {
        return Append(std::move(conflict));
    }
};
