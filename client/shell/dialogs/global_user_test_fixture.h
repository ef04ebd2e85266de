#pragma once
// Global accounts for the dialogs' tests, screenshots and benchmarks, as
// the server's list would bring them.
//
//     const NBGlobalUserSpec specs[] = {{11, "Bob", "Zed", "bob", false, true, false, nullptr}};
//     std::unique_ptr<CHVUserList> list = NBMakeGlobalUsers(specs);

#include <cstdint>
#include <memory>
#include <span>

#include "model/users/hv_user.h"

struct NBGlobalUserSpec {
    int32_t id;
    const char* first;
    const char* last;
    const char* login;
    bool customer;
    bool active;
    bool deleted;
    const char* mail;  // null: no address
};

inline std::unique_ptr<CHVUser> NBMakeGlobalUser(const NBGlobalUserSpec& spec) {
    auto user = std::make_unique<CHVUser>();
    user->SetRecordID(spec.id);
    user->SetFirstName(spec.first);
    user->SetLastName(spec.last);
    user->SetLoginName(spec.login);
    user->SetCustomer(spec.customer);
    user->SetActive(spec.active);
    user->SetDeleted(spec.deleted);
    if (spec.mail != nullptr) {
        auto* mail = new CEmail;
        mail->SetText(spec.mail);
        user->AddEmail(mail);
    }
    return user;
}

// An owning list in the given order.
inline std::unique_ptr<CHVUserList> NBMakeGlobalUsers(std::span<const NBGlobalUserSpec> specs) {
    auto list = std::make_unique<CHVUserList>();
    for (const NBGlobalUserSpec& spec : specs) {
        list->AppendItem(reinterpret_cast<ListValue>(NBMakeGlobalUser(spec).release()));
    }
    return list;
}
