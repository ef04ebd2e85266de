#pragma once
// One case of a table of requests answered over loopback: what the case
// sends first and the request it makes, the status it must be answered and
// a look at the answer's body. RunRequestCase logs the Administrator on,
// runs the case and logs off.
//
//     {"Name", 267, [](CClient&) { return Make<CNBRequestCheckSpelling>(); }, 0, {}},

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <type_traits>

#include "tests/server/session_suite.h"

namespace nb_record_road_client {

// A case's step: a lambda that captures nothing, kept as a plain function
// (a std::function per lambda would cost each table's build dearly).
template <class R, class... Args>
class NBCaseStep {
public:
    NBCaseStep() = default;
    template <class F>
    NBCaseStep(F) : m_fn([](Args... args) -> R { return F{}(args...); }) {
        static_assert(std::is_empty_v<F>, "a case step captures nothing");
    }
    R operator()(Args... args) const { return m_fn(args...); }
    explicit operator bool() const { return m_fn != nullptr; }

private:
    R (*m_fn)(Args...) = nullptr;
};

using Build = NBCaseStep<std::unique_ptr<CNBRequest>, CClient&>;
using Check = NBCaseStep<void, CNBRequest&, CClient&>;

struct SRequestCase {
    const char* m_pName;
    int16_t m_nType;
    // Sends what the case needs first (a failure is noted in the client),
    // then makes the request.
    Build m_build;
    int32_t m_nStatus;
    // The answer's body; none when the status says it all.
    Check m_check;
    // The server ends the session after the answer: no logoff follows.
    bool m_bSessionEnds = false;
    // A page answer's own type; 0 when the answer has the request's type.
    int16_t m_nAnswerType = 0;
};

inline void PrintTo(const SRequestCase& c, std::ostream* out) {
    *out << c.m_pName;
}

template <class T>
std::unique_ptr<T> Make() {
    return std::make_unique<T>();
}
template <class T, class F>
std::unique_ptr<T> Make(F&& fill) {
    auto request = std::make_unique<T>();
    fill(*request);
    return request;
}

// prepare, when given, readies the logged-on client before the case.
inline void RunRequestCase(const SRequestCase& c,
                           const std::function<void(CClient&)>& prepare = {}) {
    std::unique_ptr<CClient> client = NBSessionSuite::LogOnAdmin();
    ASSERT_FALSE(client->Failed()) << client->Failure();
    if (prepare) {
        prepare(*client);
    }
    std::unique_ptr<CNBRequest> request = c.m_build(*client);
    ASSERT_FALSE(client->Failed()) << "set-up: " << client->Failure();
    std::unique_ptr<CNBRequest> answer;
    const int32_t status = client->Send(*request, answer);
    ASSERT_NE(answer, nullptr) << "no answer, back end status " << status;
    auto* response = dynamic_cast<CNBRequestResponse*>(answer.get());
    ASSERT_NE(status, 15) << "request " << c.m_nType << " is not served";
    EXPECT_EQ(status, c.m_nStatus)
        << (response != nullptr ? response->GetMessageText().GetText() : "");
    EXPECT_EQ(answer->GetType(), c.m_nAnswerType != 0 ? c.m_nAnswerType : c.m_nType);
    if (c.m_check && status == c.m_nStatus) {
        c.m_check(*answer, *client);
    }
    if (!c.m_bSessionEnds) {
        EXPECT_TRUE(client->LogOff()) << client->Failure();
    }
}

}  // namespace nb_record_road_client
