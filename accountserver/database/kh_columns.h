/*
 * Moves the fields of account records to and from table rows, with one template per table serving
 * both directions. Each walk starts local copies from the record through WalkStart, passes them to
 * the archive column by column, and copies them back into the record only when Ar::kReading is
 * true. Writing therefore leaves the record unchanged. Because both directions run the same
 * archive calls, a column's name, kind and scramble strength cannot differ between reading and
 * writing. A new column needs all three parts: a local, an archive call and a setter.
 */
#pragma once
// The member lists of the account tables (kh_tables.h), one per table and
// shared by both back ends: each walks its record over the description's
// columns with the archive kinds of the row walkers
// (serverbase/codebase/cb_row_archive.h).

#include <cstdint>

#include "accountserver/database/kh_tables.h"
#include "accountserver/protocol/kh_log_message.h"
#include "accountserver/protocol/ldap_server.h"
#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "model/users/hv_user.h"
#include "model/users/user_oldv1.h"
#include "serverbase/tables/table_desc.h"

// One user row without its child lists: phones, emails, former passwords and former names are not
// walked here and have column lists of their own.
struct CKHUserColumns {
    using D = CKHUserDesc;

    // dateLogout is read here and written only by the table: its own
    // operation, or a conversion.
    template <class Ar>
    static void Columns(Ar& ar, CHVUser& r) {
        bool customer = WalkStart<Ar>(r.IsCustomer());
        // The column holds the opposite of the record's flag, so it is inverted here and again in
        // SetEnabled below. An enabled user gives disabled = false, and reading that false back
        // gives SetEnabled(true). Dropping one of the two inversions would swap enabled and
        // disabled accounts.
        bool disabled = !WalkStart<Ar>(r.IsEnabled());
        bool mustChange = WalkStart<Ar>(r.MustChangePassword());
        bool deleted = WalkStart<Ar>(r.IsDeleted());
        bool canChange = WalkStart<Ar>(r.CanChangePassword());
        int32_t ldapServer = WalkStart<Ar>(r.GetLdapServerId());
        CNBString first(WalkStart<Ar>(r.GetFirstName()));
        CNBString last(WalkStart<Ar>(r.GetLastName()));
        CNBString login(WalkStart<Ar>(r.GetLoginName()));
        CNBString password(WalkStart<Ar>(r.GetPassword()));
        CNBString company(WalkStart<Ar>(r.GetCompany()));
        CNBString address(WalkStart<Ar>(r.GetAddress()));
        CNBString denied(WalkStart<Ar>(r.GetCommandsDenied()));
        CNBString notes(WalkStart<Ar>(r.GetNotes()));
        // Cuts the local copy only, so after a write the record in memory still has its full
        // notes. This comes before the archive call, so it limits what is written and has no
        // effect on text that is read.
        notes.Truncate(D::kMaxNotesLength);
        CHVDateTime changed = WalkStart<Ar>(r.GetPasswordChanged());
        CHVDateTime modified = WalkStart<Ar>(r.GetModifiedDate());
        // Not started from the record, because a writing walk never passes it to the archive.
        CHVDateTime logout;
        ar.Byte(D::IsCustomer, customer);
        ar.Text(D::FirstName, first);
        ar.Text(D::LastName, last);
        // Login and password go through Scrambled, each with its own strength, while the names,
        // company, address and notes are plain text. The locals hold the readable form on both
        // sides of the call.
        ar.Scrambled(D::LoginName, login, kKHScrambleMinimumLength, kKHLoginNameStrength);
        ar.Scrambled(D::Password, password, kKHScrambleMinimumLength, kKHUserPasswordStrength);
        ar.Text(D::Company, company);
        ar.Text(D::Address, address);
        ar.Long(D::LDAPSrvID, ldapServer);
        ar.Byte(D::IsDisabled, disabled);
        ar.Text(D::CommDenied, denied);
        ar.DateTime(D::dtPwdChg, changed);
        ar.Byte(D::PwdMustChg, mustChange);
        ar.Byte(D::IsDeleted, deleted);
        ar.DateTime(D::dateModify, modified);
        ar.Byte(D::CanChngPwd, canChange);
        ar.Text(D::Notes, notes);
        // Decided at compile time: for a writing archive this block is dropped, setters included.
        // That is also what keeps dateLogout out of ordinary saves, so a save cannot overwrite the
        // logout time with an unset date.
        if constexpr (Ar::kReading) {
            ar.DateTime(D::dateLogout, logout);
            r.SetCustomer(customer);
            r.SetEnabled(!disabled);
            r.SetMustChangePassword(mustChange);
            r.SetDeleted(deleted);
            r.SetCanChangePassword(canChange);
            r.SetLdapServerId(ldapServer);
            r.SetFirstName(first.GetText());
            r.SetLastName(last.GetText());
            r.SetLoginName(login.GetText());
            r.SetPassword(password.GetText());
            r.SetCompany(company.GetText());
            r.SetAddress(address.GetText());
            r.SetCommandsDenied(denied.GetText());
            r.SetNotes(notes.GetText());
            r.SetPasswordChanged(changed);
            r.SetModifiedDate(modified);
            r.SetLastLogout(logout);
        }
    }
};

// PHONENUM and EMAIL: user, type and the number or address.
template <class Desc, class Record>
struct CKHContactColumns {
    using D = Desc;

    // Desc must supply UserID, TypeID and kTextColumn, and Record the matching getters and
    // setters. kTextColumn is what lets one walk serve both tables, since each description names
    // its own text column. The text is stored unscrambled.
    template <class Ar>
    static void Columns(Ar& ar, Record& r) {
        int32_t user = WalkStart<Ar>(r.GetUserId());
        int32_t type = WalkStart<Ar>(r.GetType());
        CNBString text(WalkStart<Ar>(r.GetText()));
        ar.Long(D::UserID, user);
        ar.Long(D::TypeID, type);
        ar.Text(D::kTextColumn, text);
        if constexpr (Ar::kReading) {
            r.SetUserId(user);
            r.SetType(type);
            r.SetText(text.GetText());
        }
    }
};

struct CKHOldPasswordColumns {
    using D = CKHOldPasswordDesc;

    // The user id is the link to the owning user's row. The record must have it before a writing
    // walk, which takes whatever GetUserId() gives.
    template <class Ar>
    static void Columns(Ar& ar, COldPassword& r) {
        int32_t user = WalkStart<Ar>(r.GetUserId());
        CNBString password(WalkStart<Ar>(r.GetPassword()));
        CHVDateTime lastUsed = WalkStart<Ar>(r.GetLastUsed());
        ar.Long(D::UserID, user);
        // The strength comes from this table's description and not from kKHUserPasswordStrength,
        // which the user table uses, so the two are set separately.
        ar.Scrambled(D::Password, password, kKHScrambleMinimumLength, D::kPasswordStrength);
        ar.DateTime(D::dtLastUsed, lastUsed);
        if constexpr (Ar::kReading) {
            r.SetUserId(user);
            r.SetPassword(password.GetText());
            r.SetLastUsed(lastUsed);
        }
    }
};

struct CKHOldUsernameColumns {
    using D = CKHOldUsernameDesc;

    template <class Ar>
    static void Columns(Ar& ar, CHVOldUsername& r) {
        int32_t user = WalkStart<Ar>(r.GetUserId());
        CNBString name(WalkStart<Ar>(r.GetUserName()));
        ar.Long(D::UserID, user);
        // Uses the same minimum length and strength as LoginName in the user table, so current and
        // former names are scrambled with the same settings.
        ar.Scrambled(D::Username, name, kKHScrambleMinimumLength, kKHLoginNameStrength);
        if constexpr (Ar::kReading) {
            r.SetUserId(user);
            r.SetUserName(name.GetText());
        }
    }
};

struct CKHMessageLogColumns {
    using D = CKHMessageLogDesc;

    // The integer types of the locals follow the column kinds: a 16-bit level for Short and a
    // 32-bit error number for Long. The message is not shortened here, unlike a user's notes, and
    // like the user name it is stored as plain text.
    template <class Ar>
    static void Columns(Ar& ar, CKHLogMessage& r) {
        CHVDateTime logged = WalkStart<Ar>(r.GetLogDate());
        int16_t level = WalkStart<Ar>(r.GetLevel());
        CNBString text(WalkStart<Ar>(r.GetText()));
        int32_t errorNumber = WalkStart<Ar>(r.GetErrorNumber());
        CNBString user(WalkStart<Ar>(r.GetUserName()));
        ar.DateTime(D::LogDate, logged);
        ar.Short(D::LogLevel, level);
        ar.Text(D::Message, text);
        ar.Long(D::ErrorNum, errorNumber);
        ar.Text(D::UserName, user);
        if constexpr (Ar::kReading) {
            r.SetLogDate(logged);
            r.SetLevel(level);
            r.SetText(text.GetText());
            r.SetErrorNumber(errorNumber);
            r.SetUserName(user.GetText());
        }
    }
};

// The secure flag's column may be missing from a file: the table walks it
// on its own.
struct CKHLDAPServerColumns {
    using D = CKHLDAPServerDesc;

    // A reading walk leaves the record's secure flag as it was, because no call here touches it;
    // the table has to set it in its separate step.
    template <class Ar>
    static void Columns(Ar& ar, CHVLDAPServer& r) {
        int32_t order = WalkStart<Ar>(r.GetOrder());
        bool disabled = WalkStart<Ar>(r.IsDisabled());
        CNBString name(WalkStart<Ar>(r.GetName()));
        CNBString base(WalkStart<Ar>(r.GetBase()));
        CNBString host(WalkStart<Ar>(r.GetHost()));
        int16_t port = WalkStart<Ar>(r.GetPort());
        CNBString backupHost(WalkStart<Ar>(r.GetBackupHost()));
        int16_t backupPort = WalkStart<Ar>(r.GetBackupPort());
        bool anonymous = WalkStart<Ar>(r.IsAnonymousLogin());
        CNBString user(WalkStart<Ar>(r.GetUserName()));
        CNBString dn(WalkStart<Ar>(r.GetUserDN()));
        CNBString password(WalkStart<Ar>(r.GetPassword()));
        bool activeDirectory = WalkStart<Ar>(r.IsActiveDirectory());
        CNBString userAttribute(WalkStart<Ar>(r.GetUserNameAttribute()));
        CNBString emailAttribute(WalkStart<Ar>(r.GetEmailAttribute()));
        ar.Long(D::UOrder, order);
        ar.Byte(D::Disabled, disabled);
        ar.Text(D::Name, name);
        ar.Text(D::Base, base);
        ar.Text(D::Host, host);
        ar.Short(D::Port, port);
        ar.Text(D::BkHost, backupHost);
        ar.Short(D::BkPort, backupPort);
        ar.Byte(D::AnonLogin, anonymous);
        // Three credentials with three strength constants: those for the user name and the DN
        // belong to this table's description, while the password shares the one used for user
        // passwords. Changing that shared constant affects both tables.
        ar.Scrambled(D::Username, user, kKHScrambleMinimumLength, D::kUserNameStrength);
        ar.Scrambled(D::UserDN, dn, kKHScrambleMinimumLength, D::kUserDNStrength);
        ar.Scrambled(D::Password, password, kKHScrambleMinimumLength, kKHUserPasswordStrength);
        ar.Byte(D::IsAD, activeDirectory);
        ar.Text(D::AttrUName, userAttribute);
        ar.Text(D::AttrEmail, emailAttribute);
        if constexpr (Ar::kReading) {
            r.SetOrder(order);
            r.SetDisabled(disabled);
            r.SetName(name.GetText());
            r.SetBase(base.GetText());
            r.SetHost(host.GetText());
            r.SetPort(port);
            r.SetBackupHost(backupHost.GetText());
            r.SetBackupPort(backupPort);
            r.SetAnonymousLogin(anonymous);
            r.SetUserName(user.GetText());
            r.SetUserDN(dn.GetText());
            r.SetPassword(password.GetText());
            r.SetActiveDirectory(activeDirectory);
            r.SetUserNameAttribute(userAttribute.GetText());
            r.SetEmailAttribute(emailAttribute.GetText());
        }
    }
};
