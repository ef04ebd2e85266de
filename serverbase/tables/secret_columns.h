#pragma once
// The two stored forms of secrets in table columns; no table stores one in
// clear. Both back ends' table classes call these, so neither can.
//
// Sealed: a secret the server must hand on in clear (RDBMS, mail and
// account-server passwords, the server users' login names). It is
// ScrambleText's authenticated form, padded to the column's minimum length:
//
//     CNBString stored, clear;
//     if (!SealSecretColumn(password, 64, kStrength, 255, stored)) { /* fail the write */ }
//     OpenSealedColumn(stored, kStrength, "RDBMSCNCTS", "Password", clear);
//
// Hashed: the local administrator password, which the server only ever
// compares. "$pbkdf2-sha256$<iterations>$<salt>$<hash>" with base64 salt
// (16 bytes) and PBKDF2-HMAC-SHA-256 (32 bytes); 91 characters for the
// present count. The count travels in the stored form, so it can rise
// without making old forms unreadable.

#include <cstdint>

#include "common/nb_string.h"

inline constexpr char kLoginPasswordHashPrefix[] = "$pbkdf2-sha256$";
inline constexpr int32_t kLoginPasswordIterations = 600000;

// The stored form of the clear text (none counts as empty). False, with
// `stored` empty, when it cannot be sealed or its form would not fit in a
// column of columnWidth characters: the write must fail rather than cut it.
bool SealSecretColumn(const char* clearText, int32_t minimumLength, int32_t strength,
                      int32_t columnWidth, CNBString& stored);

// The clear text of a sealed value (null and empty read as empty). A value
// that fails its check reads as empty, answers false and logs an Error that
// names the table and the column, never the stored text.
bool OpenSealedColumn(const char* stored, int32_t strength, const char* tableName,
                      const char* columnName, CNBString& clearText);

// A new salted hash of the password (none counts as empty). False, with
// `stored` empty, when the random source fails.
bool HashLoginPassword(const char* clearText, CNBString& stored);

// True only when the stored text is a hash of this form made from the same
// password; the comparison takes the same time wherever the hashes differ.
bool VerifyLoginPassword(const char* clearText, const char* stored);
