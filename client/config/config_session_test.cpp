// The session guard against a scripted peer: what reaches the server on
// each way out of a session, a refused save and a lost connection included.

#include "client/config/config_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/shell/plain_document_test_support.h"
#include "client/widgets/message_box_recorder.h"
#include "common/wire/backend.h"
#include "common/wire/message_factory.h"
#include "messages/message_registry.h"
#include "messages/relations/relation_messages.h"
#include "messages/session/logon_messages.h"
#include "messages/session/session_messages.h"
#include "model/fields/field_display_name.h"
#include "tests/support/scripted_peer.h"

namespace nb_config_session_test {

// The lock kind handed to each session below; Unlock() builds the expected log line from the same
// constant, so the two cannot drift apart.
constexpr int32_t kLabelsKind = NBKindCode("fldn");

// Start() has to run first in a test, since it makes the backend and the document the sessions
// need. The document holds a raw pointer to the backend, so it must not outlive it.
class ConfigSessionTest : public ::testing::Test {
protected:
    // refuseSaves: the peer answers each label save with a failure.
    void Start(bool refuseSaves) {
        ASSERT_TRUE(
            m_peer.Start([refuseSaves](CNBRequest& request, const CNBScriptedPeer::Note& note) {
                CNBScriptedPeer::Reply reply;
                if (request.GetType() == kMsgTypeUnlockItemToZaziz) {
                    auto& unlock = static_cast<CNBRequestUnlockItemToZaziz&>(request);
                    // The note adds a second log line after the request's type, so one unlock
                    // shows up as two entries: "67" and then "> kind record".
                    note(std::to_string(unlock.GetRecordType()) + " " +
                         std::to_string(unlock.GetRecordId()));
                } else if (refuseSaves && request.GetType() == kMsgTypeSaveFieldDisplayNameList) {
                    // The refusal is built from the request it answers. Its text matters to the
                    // test: the refusal case looks for "not locked by you" in the message box.
                    auto refused = std::make_unique<CNBRequestResponse>(request);
                    refused->CopyHeaderFrom(request);
                    refused->SetStatus(4);
                    refused->SetMessageText("The labels are not locked by you.");
                    reply.m_messages.push_back(std::move(refused));
                }
                return reply;
            }));
        m_pBackend = std::make_unique<CNBBackendServer>(&GetClientMessageFactory());
        ASSERT_TRUE(m_pBackend->Init(true));
        ASSERT_TRUE(m_pBackend->Connect("127.0.0.1", m_peer.GetPort()));
        CNBRequestLogon logon;
        std::unique_ptr<CNBRequest> response;
        // The logon is the first request in the peer's log, the entry that Sent() drops.
        ASSERT_TRUE(m_pBackend->TransactDefault(&logon, response));
        m_pDocument = std::make_unique<CNBPlainTestDocument>(m_pBackend.get());
    }
    // Runs even when Start() gave up early, hence the null check. The document goes before the
    // connection it points to, and the client disconnects before the peer is stopped.
    void TearDown() override {
        m_pDocument.reset();
        if (m_pBackend) {
            m_pBackend->Disconnect();
        }
        EXPECT_TRUE(m_peer.Stop());
    }

    // What the peer read after the logon: each type, an unlock with its
    // kind and record.
    std::vector<std::string> Sent() const {
        // Works on a copy, so the peer's log keeps growing over the whole test. The empty check is
        // needed because erasing begin() of an empty vector is undefined.
        std::vector<std::string> lines = m_peer.Received();
        if (!lines.empty()) {
            lines.erase(lines.begin());
        }
        return lines;
    }
    // The record is 0 because the sessions here leave lockRecord at its default.
    static std::string Unlock() { return "> " + std::to_string(kLabelsKind) + " 0"; }
    // A save that reaches the peer appears in Sent() as the single entry "177".
    bool SaveLabels() { return m_pDocument->SaveFieldLabels(m_labels); }

    CNBScriptedPeer m_peer;
    std::unique_ptr<CNBBackendServer> m_pBackend;
    std::unique_ptr<CNBPlainTestDocument> m_pDocument;
    CNBMessageBoxRecorder m_boxes;
    CFieldDisplayNameList m_labels;
};

// The blocks share one log, so each expected list repeats the entries before it and adds what its
// own block sent.
TEST_F(ConfigSessionTest, EachWayOutSendsExactlyOneSaveOrUnlock) {
    Start(false);
    { CNBConfigSession session(*m_pDocument, kLabelsKind); }
    EXPECT_EQ(Sent(), (std::vector<std::string>{"67", Unlock()}));

    {
        CNBConfigSession session(*m_pDocument, kLabelsKind);
        EXPECT_TRUE(session.Save([&] { return SaveLabels(); }));
        EXPECT_TRUE(session.IsEnded());
        // A second save or an unlock after it sends nothing.
        EXPECT_FALSE(session.Save([&] { return SaveLabels(); }));
        session.Unlock();
    }
    // One "177" for two saves, an unlock and the destructor: the first Save() set the ended flag
    // and the other calls return on it.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"67", Unlock(), "177"}));

    {
        CNBConfigSession session(*m_pDocument, kLabelsKind);
        session.Unlock();
    }
    // The unlock by hand adds one pair of entries; the destructor that follows adds none.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"67", Unlock(), "177", "67", Unlock()}));

    // A save that throws is not followed by an unlock.
    EXPECT_THROW(
        {
            CNBConfigSession session(*m_pDocument, kLabelsKind);
            session.Save([]() -> bool { throw std::runtime_error("lost"); });
        },
        std::runtime_error);
    // Still the five entries from above (2 + 1 + 2). Save() marks the session ended before it runs
    // the callable, so the destructor finds nothing to do while the exception unwinds.
    EXPECT_EQ(Sent().size(), 5u);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(ConfigSessionTest, ARefusedSaveIsFollowedByTheUnlockOnlyWhenAsked) {
    Start(true);
    for (const bool unlockAfterRefusal : {false, true}) {
        SCOPED_TRACE(unlockAfterRefusal);
        // The second pass starts with the first pass's entry in the log, so the count taken here,
        // 0 and then 1, marks where its own entries begin.
        const size_t before = Sent().size();
        m_boxes.Clear();
        {
            CNBConfigSession session(*m_pDocument, kLabelsKind);
            EXPECT_FALSE(session.Save([&] { return SaveLabels(); }, unlockAfterRefusal));
            EXPECT_TRUE(session.IsEnded());
        }
        std::vector<std::string> sent = Sent();
        // The cast gives the iterator arithmetic a signed offset.
        sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(before));
        // With the flag set, Save() itself unlocks after the refusal, and the destructor must not
        // add a second pair.
        EXPECT_EQ(sent, unlockAfterRefusal ? (std::vector<std::string>{"177", "67", Unlock()})
                                           : std::vector<std::string>{"177"});
        // The refusal is shown once, by the request road.
        ASSERT_EQ(m_boxes.Texts().size(), 1u);
        EXPECT_NE(m_boxes.Texts()[0].find("not locked by you"), std::string::npos);
    }
}

TEST_F(ConfigSessionTest, NothingIsSentOnceTheConnectionIsLost) {
    Start(false);
    bool saved = false;
    {
        CNBConfigSession session(*m_pDocument, kLabelsKind);
        // From here the session has to see the connection as lost, although the peer is still
        // running and would log a request.
        m_pDocument->MarkLoggingOff();
        // The callable would set saved and return true, so running it would break both this check
        // and the one on saved below. The unlock asked for after a refusal must not go out either.
        EXPECT_FALSE(session.Save([&] { return saved = true; }, true));
        EXPECT_TRUE(session.IsEnded());
    }
    { CNBConfigSession session(*m_pDocument, kLabelsKind); }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(Sent().empty());
}

}  // namespace nb_config_session_test
