/*
 * Builds sample account data and turns a database back into one string, so that two databases can
 * be compared with a plain string comparison. NewUser only builds a user in memory, and storing it
 * is up to the caller, whereas SeedLogAndLdapServers writes straight to the database. Dump reads
 * through the same CKeyholmDB interface and prints chosen fields in the order the lists return
 * them, so a changed order counts as a difference and a field it does not print goes unnoticed.
 */
#pragma once
// An account database's content as comparable text, and the users the
// conversion tests seed it with, for the converter's tests and the
// end-to-end conversion over the wire. Header-only.
//
//     EXPECT_EQ(nb_kh_db_dump::Dump(copy), nb_kh_db_dump::Dump(source));

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "accountserver/database/keyholm_db.h"
#include "accountserver/protocol/kh_db_options.h"
#include "accountserver/protocol/kh_log_message.h"
#include "accountserver/protocol/ldap_server.h"
#include "model/users/hv_user.h"

namespace nb_kh_db_dump {

// A user with phones, an e-mail, a former password and a former name.
inline std::unique_ptr<CHVUser> NewUser(const char* login, int phones) {
    auto user = std::make_unique<CHVUser>();
    user->SetFirstName("Ann");
    // The last name repeats the login, so it differs between users. Dump prints the last name but
    // not the first.
    user->SetLastName(login);
    user->SetLoginName(login);
    user->SetPassword("secret");
    user->SetNotes("");
    for (int i = 0; i < phones; ++i) {
        auto* phone = new CPhoneNumber;
        // Each phone gets its own type and number: with phones = 2 they are 5 with 555-0100 and 6
        // with 555-0101.
        phone->SetType(5 + i);
        phone->SetText(("555-010" + std::to_string(i)).c_str());
        user->AddPhone(phone);
    }
    auto* email = new CEmail;
    email->SetText((std::string(login) + "@example.org").c_str());
    user->AddEmail(email);
    auto* former = new COldPassword;
    former->SetPassword("older");
    // This is the moment of the call. Dump leaves the date out, so it plays no part in a
    // comparison.
    former->SetLastUsed(CHVDateTime(CHVBaseDateTime::kKindNow));
    user->GetOldPasswords().AddItem(former);
    // The login "ann" gets the former name "was-ann", which Dump shows after its own "was" label.
    user->AddOldUsername((std::string("was-") + login).c_str());
    return user;
}

// A log row marked deleted, one kept, and two LDAP servers, one secure.
inline bool SeedLogAndLdapServers(CKeyholmDB& db) {
    CHVDateTime old(CHVBaseDateTime::kKindNow);
    old.AddDays(-3);
    // The order matters: the deletion runs before the second entry is added, so it can only reach
    // the first. Its limit is that entry's own date, which relies on the limit being inclusive.
    // The first step that fails skips the rest.
    if (!db.GetKHMessageLogTblMgr().AddLogMessage(nullptr, 2, "removed entry", 0, "", &old,
                                                  nullptr) ||
        !db.DeleteLogMessagesUpTo(old) ||
        !db.GetKHMessageLogTblMgr().AddLogMessage(nullptr, 3, "kept entry", 7, "Administrator",
                                                  nullptr, nullptr)) {
        return false;
    }
    CHVLDAPServerList servers;
    for (const char* name : {"ldap-a", "ldap-b"}) {
        auto* server = new CHVLDAPServer;
        server->SetName(name);
        // Index 5 is the letter after "ldap-", so ldap-b becomes the secure one. A name added to
        // the loop needs at least six characters to be told apart this way.
        server->SetSecure(name[5] == 'b');
        servers.AddItem(server);
    }
    return db.SaveLDAPServerRecord(&servers, true);
}

// Everything a conversion carries, as comparable text: one line per user,
// phone, e-mail, former password and name, the options, each log row not
// marked deleted (lines starting "log ") and each LDAP server.
inline std::string Dump(CKeyholmDB& db) {
    std::ostringstream out;
    CHVUserList users;
    // A failed read marks the test as failed but does not stop the dump, which goes on with
    // whatever the list holds.
    EXPECT_TRUE(db.ReadAllUsersIntoUserList(&users));
    // These lists count from 1, so the loops run up to and including GetCount.
    for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
        const CHVUser* u = users.GetUserAt(i);
        // The record id is part of the line, so a copy has to keep the ids to compare equal. The
        // brackets make empty notes visible.
        out << "user " << u->GetRecordID() << ' ' << u->GetLoginName().GetText() << ' '
            << u->GetLastName().GetText() << ' ' << u->GetPassword().GetText() << " notes["
            << u->GetNotes().GetText() << "] deleted " << u->IsDeleted() << '\n';
        for (ArrayIndexT p = 1; p <= u->GetPhones().GetCount(); ++p) {
            const CPhoneNumber* phone = u->GetPhones().GetEntry(p);
            // The phone's own user id is printed, which shows a row attached to the wrong user
            // even when it is listed under the right one.
            out << "  phone " << phone->GetUserId() << ' ' << phone->GetType() << ' '
                << phone->GetText().GetText() << '\n';
        }
        for (ArrayIndexT e = 1; e <= u->GetEmails().GetCount(); ++e) {
            out << "  email " << u->GetEmails().GetEntry(e)->GetUserId() << ' '
                << u->GetEmails().GetEntry(e)->GetText().GetText() << '\n';
        }
        for (ArrayIndexT o = 1; o <= u->GetOldPasswords().GetCount(); ++o) {
            out << "  former " << u->GetOldPasswords().GetEntry(o)->GetUserId() << ' '
                << u->GetOldPasswords().GetEntry(o)->GetPassword().GetText() << '\n';
        }
        for (ArrayIndexT n = 1; n <= u->GetOldUserNames().GetCount(); ++n) {
            // No id is printed here; only the position below the user line tells whose former name
            // it is.
            out << "  was " << u->GetOldUserNames().GetAt(n)->GetText() << '\n';
        }
    }
    CKHDbOptions options;
    EXPECT_TRUE(db.ReadKHDbOptions(options));
    // Of the password options only the minimum length is compared.
    out << "options " << options.GetCommPassword().GetText() << ' '
        << options.GetPasswordOptions().m_nMinLength << '\n';
    CKHLogMessageList log;
    EXPECT_TRUE(db.ReadAllLogMessagesIntoList(&log));
    for (ArrayIndexT i = 1; i <= log.GetCount(); ++i) {
        const CKHLogMessage* m = log.GetMessageAt(i);
        CNBString when;
        m->GetLogDate().GetStorageText(when);
        // The stored date is included, so databases seeded at different moments differ in these
        // lines, while a copy must keep the dates. The row's id is not printed.
        out << "log " << m->GetLevel() << ' ' << m->GetUserName().GetText() << ' '
            << m->GetErrorNumber() << ' ' << m->GetText().GetText() << ' ' << when.GetText()
            << '\n';
    }
    CHVLDAPServerList servers;
    EXPECT_TRUE(db.ReadAllLDAPServers(&servers));
    for (ArrayIndexT i = 1; i <= servers.GetCount(); ++i) {
        // The secure flag ends the line as a number: 0 for the seeded ldap-a and 1 for ldap-b.
        out << "ldap " << servers.GetServerAt(i)->GetRecordID() << ' '
            << servers.GetServerAt(i)->GetName().GetText() << ' '
            << servers.GetServerAt(i)->IsSecure() << '\n';
    }
    return out.str();
}

}  // namespace nb_kh_db_dump
