#pragma once
// The two texts our Brasswick provider and the client exchange, in the one
// layout the provider writes and reads, so the client can show and build
// them without a loaded provider.
//
// Project text: server, "::", branch, "::", repository. The server (host or
// host:port) and the branch hold no "::"; the repository is the rest and may
// hold anything.
//
//   CNBString text;
//   ConstructBranchRepositoryFormattedString("scm:7300", "main", "/src/app", &text);
//   // text == "scm:7300::main::/src/app"
//
// Login text: the user name's length in decimal, ":", the user name, then the
// password in the program's password encoding (never in the clear).

#include <cstdint>

#include "common/nb_string.h"

// The password encoding's strength and padded length in the login text.
inline constexpr int32_t kHVLoginPasswordStrength = 10;
inline constexpr int32_t kHVLoginPasswordMinimumLength = 16;

// False, with `text` empty, when the server or branch holds "::" or the branch
// or repository is empty.
bool ConstructBranchRepositoryFormattedString(const CNBString& server, const CNBString& branch,
                                              const CNBString& repository, CNBString* text);
// Splits a project text; false, with every output empty, for a text that is
// not of the layout. Every output may be null.
bool DestructBranchRepositoryFormattedString(const CNBString& text, CNBString* server,
                                             CNBString* branch, CNBString* repository);
// False, with `text` empty, for an empty user name or a password the
// encoding refuses.
bool ConstructUsernamePasswordFormattedString(const CNBString& user, const CNBString& password,
                                              CNBString* text);
// Splits a login text; false, with both outputs empty, for a text that is not
// of the layout or whose password does not decode. Outputs may be null.
bool DestructUsernamePasswordFormattedString(const CNBString& text, CNBString* user,
                                             CNBString* password);
