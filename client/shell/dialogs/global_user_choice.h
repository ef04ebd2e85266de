#pragma once
// Which global users or customers may still be taken into the open project:
// not deleted, of the kind asked for, and with a login name that no user or
// customer of the project has yet (without regard to case). The project's
// login names are folded once, so a check is one hash look-up rather than a
// search of the project's list per global account.
//
//     const CNBProjectLoginSet taken(lookup);
//     for (...) { if (NBIsGlobalUserOffered(*global, kItemKindUser, taken)) { ... } }

#include <cstdint>
#include <string>
#include <unordered_set>

class CHVLookup;
class CHVUser;
class CHVUserList;
class CNBLookup;
class CNBString;

class CNBProjectLoginSet {
public:
    // The login names of the lookup's users and customers; none without a
    // lookup or a user list.
    explicit CNBProjectLoginSet(const CNBLookup* lookup);

    bool Contains(const CNBString& login) const;
    // Windows-1252 lower case, byte by byte.
    static std::string Fold(const CNBString& login);

private:
    std::unordered_set<std::string> m_logins;
};

// Sorts the fetched accounts in the list's own order with the lookup as the
// comparison's context. The server sends them in that order already, so an
// ordered list is left as it is: a sort would keep it so, at ten times the
// comparisons, each reaching into two scattered records.
void NBSortGlobalUsers(CHVUserList& globals, CHVLookup* lookup);

// kind: 'user' offers global users, 'cust' global customers.
bool NBIsGlobalUserOffered(const CHVUser& global, int32_t kind, const CNBProjectLoginSet& taken);
