/*
 * Reads, saves and resets the server options by walking one option table, whose entries give the
 * number, kind, default and record member of an option. The member's type picks the typed call,
 * and for strings the kind chooses between plain, sealed and hashed. Storage itself is left to the
 * derived Table class. The local administrator password is handled as a hash; while it has no row,
 * a hash of the initial password stands in, made on first use and cached under a mutex.
 * SetInitialAdminPassword must therefore run before the reads that are to reflect it.
 */
#pragma once
// The server options (SERVOPTN, server_options_tables.h) over an option
// table's typed reads and writes, for both back ends: Table is the table
// class and offers SetOptionValue, SetOptionLogical, SetOptionLong,
// SetOptionScrambled, GetOptionLogical, GetOptionShort, GetOptionString,
// GetOptionUnscrambled and ReadStoredOption (an option's stored text; false
// when its row is missing or cannot be reached).
//
//     class CCbDbTblServerOptions : public CCbDbTblOptionsGeneric,
//                                   public CServerOptionsColumns<CCbDbTblServerOptions>
//                                   {...};

#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <type_traits>
#include <variant>

#include "common/nb_string.h"
#include "model/serverdb/server_db_options.h"
#include "serverbase/tables/secret_columns.h"
#include "serverbase/tables/server_options_tables.h"

template <class Table>
class CServerOptionsColumns : public CServerOptionsTblGeneric {
public:
    // Emptying the cached hash makes the next InitialPasswordHash call derive one from the new
    // password; otherwise the former initial password would go on verifying while there is no row.
    // Both members change under one lock, so that function cannot pair the new password with the
    // old hash.
    void SetInitialAdminPassword(const char* password) {
        std::lock_guard<std::mutex> guard(m_initialHashMutex);
        m_strInitialPassword.Assign(password);
        m_strInitialHash.Empty();
    }

    // Every option back to its default, the administrator password included.
    void InsertServerOptionDefaults() {
        for (const CServerOptionInfo& info : GetServerOptionTable()) {
            WriteDefault(info);
        }
    }

    bool GetOptions(CServerDbOptions& options) override {
        for (const CServerOptionInfo& info : GetServerOptionTable()) {
            // The lambda receives the entry's pointer to member, and M is its exact type. A member
            // type outside these three branches would compile and be passed over without a word,
            // so a new type needs a branch both here and in SaveOptions.
            std::visit(
                [&](auto member) {
                    using M = decltype(member);
                    if constexpr (std::is_same_v<M, int16_t CServerDbOptions::*>) {
                        // defaultNumber serves two kinds: here it is narrowed to 16 bits, and for
                        // a logical option any value but 0 means true.
                        options.*member = Self().GetOptionShort(
                            info.number, static_cast<int16_t>(info.defaultNumber));
                    } else if constexpr (std::is_same_v<M, bool CServerDbOptions::*>) {
                        options.*member =
                            Self().GetOptionLogical(info.number, info.defaultNumber != 0);
                    } else if constexpr (std::is_same_v<M, CNBString CServerDbOptions::*>) {
                        CNBString& text = options.*member;
                        if (info.kind == CServerOptionKind::kSealed) {
                            Self().GetOptionUnscrambled(info.number, info.defaultText, text,
                                                        info.strength);
                        } else if (info.kind == CServerOptionKind::kHashed) {
                            // The record receives the stored hash and not a clear password.
                            // SaveOptions relies on this text coming back unchanged when the
                            // password was not edited.
                            GetLocalAdminPassword(text);
                        } else {
                            Self().GetOptionString(info.number, info.defaultText, text);
                        }
                    }
                },
                info.member);
        }
        return true;
    }

    bool SaveOptions(CServerDbOptions& options) override {
        // In each branch the write stands to the left of "&& ok", so the remaining options are
        // still written after one has failed, and one failure is enough to make the result false.
        // With the operands swapped, the first failure would skip the later writes.
        bool ok = true;
        for (const CServerOptionInfo& info : GetServerOptionTable()) {
            std::visit(
                [&](auto member) {
                    using M = decltype(member);
                    if constexpr (std::is_same_v<M, int16_t CServerDbOptions::*>) {
                        ok = Self().SetOptionLong(info.number, options.*member, info.description) &&
                             ok;
                    } else if constexpr (std::is_same_v<M, bool CServerDbOptions::*>) {
                        ok = Self().SetOptionLogical(info.number, options.*member,
                                                     info.description) &&
                             ok;
                    } else if constexpr (std::is_same_v<M, CNBString CServerDbOptions::*>) {
                        const CNBString& text = options.*member;
                        if (info.kind == CServerOptionKind::kSealed) {
                            ok = Self().SetOptionScrambled(
                                     info.number, text.GetText(), info.description,
                                     kServerOptionSealedMinimum, info.strength) &&
                                 ok;
                        } else if (info.kind == CServerOptionKind::kHashed) {
                            ok = WriteHashed(info, text) && ok;
                        } else {
                            ok = Self().SetOptionValue(info.number, text.GetText(),
                                                       info.description) &&
                                 ok;
                        }
                    }
                },
                info.member);
        }
        return ok;
    }

    // The result is the text to give to VerifyLoginPassword, not a password to show or send. The
    // pointer leads into target and is good only until target changes or goes away.
    const char* GetLocalAdminPassword(CNBString& target) override {
        target.Empty();
        if (!Self().ReadStoredOption(kServerOptionLocalAdminPassword, target)) {
            // No row yet: the initial password in its stored form, so that it
            // verifies as the stored one would.
            target = InitialPasswordHash();
        }
        return target.GetText();
    }

    bool GetWarnAboutNoAdminPassword() override {
        // The default is true, so the warning stays on until a row turns it off.
        return Self().GetOptionLogical(kServerOptionWarnNoAdminPassword, true);
    }
    bool SetWarnAboutNoAdminPassword(bool flag) override {
        // Taking the description from the option table gives the row the same one that SaveOptions
        // and the defaults write.
        return Self().SetOptionLogical(kServerOptionWarnNoAdminPassword, flag,
                                       ServerOption(kServerOptionWarnNoAdminPassword).description);
    }
    bool GetWarnAboutNoLocalAdminPassword() override {
        return Self().GetOptionLogical(kServerOptionWarnNoLocalAdminPassword, true);
    }
    bool SetWarnAboutNoLocalAdminPassword(bool flag) override {
        return Self().SetOptionLogical(
            kServerOptionWarnNoLocalAdminPassword, flag,
            ServerOption(kServerOptionWarnNoLocalAdminPassword).description);
    }

private:
    // The cast is right only when Table itself derives from CServerOptionsColumns<Table>; nothing
    // checks this at run time.
    Table& Self() { return static_cast<Table&>(*this); }

    // Finds an entry by its number with a linear search. The callers pass constants, so the
    // exception means that a constant has no entry in the table and not that stored data is bad.
    static const CServerOptionInfo& ServerOption(int32_t number) {
        for (const CServerOptionInfo& info : GetServerOptionTable()) {
            if (info.number == number) {
                return info;
            }
        }
        throw std::out_of_range("server option");
    }

    // Looks only at the prefix, which typed text can have too. WriteHashed therefore also verifies
    // the value before it keeps it as a hash.
    static bool IsStoredLoginPassword(const CNBString& value) {
        return value.StartsWith(CNBString(kLoginPasswordHashPrefix), false);
    }

    bool WriteHashed(const CServerOptionInfo& info, const CNBString& value) {
        // What GetOptions handed out comes back as it is: the stored form, or,
        // without a row, a hash of the initial password. Anything else is a new
        // password, also one that merely looks like a stored form.
        CNBString stored;
        const bool hasRow = Self().ReadStoredOption(info.number, stored);
        // With a row, equal text means an unchanged password, and nothing is written. Without one,
        // the cached hash is kept as it is, and so is a hash of the initial password with another
        // salt, such as one made by another table object. The plain comparison comes first because
        // verifying costs a full derivation. Hashing an unchanged form again would make the hash
        // text itself the password and lock out the real one.
        if (hasRow ? value == stored
                   : value == InitialPasswordHash() ||
                         (IsStoredLoginPassword(value) &&
                          VerifyLoginPassword(m_strInitialPassword.GetText(), value.GetText()))) {
            return hasRow || Self().SetOptionValue(info.number, value.GetText(), info.description);
        }
        stored.Empty();
        // If hashing fails, the && skips the write, so the existing row is not replaced by an
        // empty text.
        return HashLoginPassword(value.GetText(), stored) &&
               Self().SetOptionValue(info.number, stored.GetText(), info.description);
    }

    // Goes by the entry's kind, as there is no record here whose member type could decide. Kind
    // and member type must agree in the option table, or a default would be written in one form
    // and read in another.
    bool WriteDefault(const CServerOptionInfo& info) {
        switch (info.kind) {
            case CServerOptionKind::kShort:
                return Self().SetOptionLong(info.number, info.defaultNumber, info.description);
            case CServerOptionKind::kLogical:
                return Self().SetOptionLogical(info.number, info.defaultNumber != 0,
                                               info.description);
            case CServerOptionKind::kText:
                return Self().SetOptionValue(info.number, info.defaultText, info.description);
            case CServerOptionKind::kSealed:
                return Self().SetOptionScrambled(info.number, info.defaultText, info.description,
                                                 kServerOptionSealedMinimum, info.strength);
            case CServerOptionKind::kHashed: {
                // An empty result means that hashing failed; the option is then left unwritten
                // instead of getting an empty hash.
                const CNBString stored = InitialPasswordHash();
                return !stored.IsEmpty() &&
                       Self().SetOptionValue(info.number, stored.GetText(), info.description);
            }
        }
        return false;
    }

    // The initial password's stored form, made once per table: hashing takes a
    // fifth of a second, and reads without the row run under the
    // server-database lock (the start-up's options read makes it first).
    CNBString InitialPasswordHash() {
        // The lock is held during the derivation as well: of two threads asking at once, the
        // second waits and gets the same hash with the same salt. std::mutex is not recursive, so
        // this must not be called with the lock already held.
        std::lock_guard<std::mutex> guard(m_initialHashMutex);
        // Empty means not made yet or failed the last time, so a failure is not remembered and the
        // next call tries again.
        if (m_strInitialHash.IsEmpty()) {
            HashLoginPassword(m_strInitialPassword.GetText(), m_strInitialHash);
        }
        // The copy is made while the lock is still held, so a later SetInitialAdminPassword does
        // not disturb the caller's text.
        return m_strInitialHash;
    }

    std::mutex m_initialHashMutex;
    CNBString m_strInitialPassword;  // under m_initialHashMutex
    CNBString m_strInitialHash;      // under m_initialHashMutex
};
