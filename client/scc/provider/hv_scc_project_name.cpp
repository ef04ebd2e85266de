#include "client/scc/provider/hv_scc_project_name.h"

#include <cstring>
#include <initializer_list>

#include "common/crypto/scramble.h"

namespace hv_project_name {
namespace {

constexpr char kSeparator[] = "::";

bool HoldsSeparator(const CNBString& text) {
    int32_t position = 0;
    return text.Find(kSeparator, position, false);
}

void Set(CNBString* out, const char* bytes, int32_t n) {
    if (out != nullptr) {
        out->AssignBytes(bytes, n);
    }
}

void EmptyAll(CNBString* a, CNBString* b, CNBString* c) {
    for (CNBString* out : {a, b, c}) {
        if (out != nullptr) {
            out->Empty();
        }
    }
}

}  // namespace
}  // namespace hv_project_name

bool ConstructBranchRepositoryFormattedString(const CNBString& server, const CNBString& branch,
                                              const CNBString& repository, CNBString* text) {
    if (text == nullptr) {
        return false;
    }
    text->Empty();
    if (branch.IsEmpty() || repository.IsEmpty() || hv_project_name::HoldsSeparator(server) ||
        hv_project_name::HoldsSeparator(branch)) {
        return false;
    }
    text->AppendString(server)
        .Append(hv_project_name::kSeparator)
        .AppendString(branch)
        .Append(hv_project_name::kSeparator);
    text->AppendString(repository);
    return true;
}

bool DestructBranchRepositoryFormattedString(const CNBString& text, CNBString* server,
                                             CNBString* branch, CNBString* repository) {
    hv_project_name::EmptyAll(server, branch, repository);
    int32_t first = 0;
    if (!text.Find(hv_project_name::kSeparator, first, false)) {
        return false;
    }
    const int32_t branchStart = first + 2;
    int32_t second = 0;
    if (!text.FindFrom(hv_project_name::kSeparator, branchStart, second, false)) {
        return false;
    }
    const int32_t repositoryStart = second + 2;
    if (second == branchStart || repositoryStart >= text.GetLength()) {
        return false;
    }
    const char* bytes = text.GetText();
    hv_project_name::Set(server, bytes, first);
    hv_project_name::Set(branch, bytes + branchStart, second - branchStart);
    hv_project_name::Set(repository, bytes + repositoryStart, text.GetLength() - repositoryStart);
    return true;
}

bool ConstructUsernamePasswordFormattedString(const CNBString& user, const CNBString& password,
                                              CNBString* text) {
    if (text == nullptr) {
        return false;
    }
    text->Empty();
    CNBString encoded;
    if (user.IsEmpty() || !ScrambleText(password.GetText(), encoded, kHVLoginPasswordMinimumLength,
                                        kHVLoginPasswordStrength)) {
        return false;
    }
    text->AppendInt(user.GetLength()).AppendChar(':').AppendString(user).AppendString(encoded);
    return true;
}

bool DestructUsernamePasswordFormattedString(const CNBString& text, CNBString* user,
                                             CNBString* password) {
    hv_project_name::EmptyAll(user, password, nullptr);
    const char* bytes = text.GetText();
    const int32_t length = text.GetLength();
    int32_t digits = 0;
    int64_t userLength = 0;
    while (digits < length && digits < 10 && bytes[digits] >= '0' && bytes[digits] <= '9') {
        userLength = userLength * 10 + (bytes[digits] - '0');
        ++digits;
    }
    if (digits == 0 || digits >= length || bytes[digits] != ':' || userLength <= 0 ||
        userLength > length - digits - 1) {
        return false;
    }
    const int32_t userStart = digits + 1;
    const int32_t passwordStart = userStart + static_cast<int32_t>(userLength);
    CNBString decoded;
    if (passwordStart == length ||
        !UnscrambleText(bytes + passwordStart, decoded, kHVLoginPasswordStrength)) {
        return false;
    }
    hv_project_name::Set(user, bytes + userStart, passwordStart - userStart);
    if (password != nullptr) {
        password->TakeString(decoded);
    }
    return true;
}
