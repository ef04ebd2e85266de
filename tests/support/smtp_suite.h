#pragma once
// A test suite whose cases share one aiosmtpd (tests/support/smtp_fixture.h),
// started before the first case and ended after the last; each case starts
// with no mails and an empty command log.
//
//     class SmtpPlainTest : public NBSmtpSuite<NBSmtpFixture::Mode::Plain> {};
//     TEST_F(SmtpPlainTest, Delivers) { ... Smtp().Port() ... Smtp().ReadMails() ... }

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/smtp_fixture.h"

template <NBSmtpFixture::Mode kMode>
class NBSmtpSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_smtp = std::make_unique<NBSmtpFixture>();
        s_strError = s_smtp->Start(kMode) ? std::string() : s_smtp->Error();
    }
    static void TearDownTestSuite() { s_smtp.reset(); }
    void SetUp() override {
        ASSERT_TRUE(s_strError.empty()) << s_strError;
        s_smtp->Clear();
    }
    static NBSmtpFixture& Smtp() { return *s_smtp; }

private:
    inline static std::unique_ptr<NBSmtpFixture> s_smtp;
    inline static std::string s_strError;
};
