/*
 * Lets a test watch and steer what the cache asks of its server. The constructor puts the object
 * in place of the current road and the destructor puts the old one back, so nested instances have
 * to end in reverse order. Calls from the cache land in two recorded lists, guarded by one mutex,
 * which the test reads through snapshots. The answers come from public fields that no lock covers,
 * so set them before another thread uses the road.
 */
#pragma once
// A fake server behind the cache's server road, installed while it lives:
// it keeps what is queued, answers the project's entry name and plays the
// account server's update state with the lists a test gives it.
//
//     NBFakeServerRoad server;                 // mail configured
//     cache.SendEmailMessageToUserList(&ids, 1, "Hi", "Body");
//     server.Queued().size();                  // 1

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/time/date_time.h"
#include "model/mail/mail_message.h"
#include "model/users/hv_user.h"
#include "server/cache/cache_server_road.h"

namespace nb_cache_test {

class NBFakeServerRoad : public CNBCacheServerRoad {
public:
    NBFakeServerRoad() : m_pPrevious(GetCacheServerRoad()) { SetCacheServerRoad(this); }
    ~NBFakeServerRoad() override { SetCacheServerRoad(m_pPrevious); }
    NBFakeServerRoad(const NBFakeServerRoad&) = delete;
    NBFakeServerRoad& operator=(const NBFakeServerRoad&) = delete;

    bool QueueMailMessage(std::unique_ptr<CNBMailMessage> message) override {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_queued.push_back(std::move(message));
        return true;
    }
    // Stores clones and then empties the caller's list, so the queue does not depend on that list
    // afterwards.
    bool QueueMailMessageList(CNBMailMessageList& messages) override {
        std::lock_guard<std::mutex> guard(m_mutex);
        for (ArrayIndexT i = 1; i <= messages.GetCount(); ++i) {
            m_queued.push_back(messages.GetMessageAt(i)->Clone());
        }
        messages.RemoveAll();
        return true;
    }
    bool IsEmailNotificationEnabled() override { return m_bMailConfigured; }
    // An empty entry name plays the project without an entry: the name is cleared and the answer
    // is false.
    bool GetProjectEntryName(int32_t /*projectId*/, CNBString& name) override {
        name.Assign(m_strEntryName.c_str());
        return !m_strEntryName.empty();
    }
    // Records the asked time even when the answer is no.
    bool IsUpdateNeeded(const CHVDateTime& since) override {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_sinceAsked.push_back(since);
        return m_pChanged != nullptr;
    }
    std::unique_ptr<CHVUserList> CloneChangedUserList(const CHVDateTime& /*since*/,
                                                      CHVDateTime& stampOut) override {
        stampOut = m_stamp;
        return m_pChanged ? m_pChanged->CreateCopy() : nullptr;
    }
    std::unique_ptr<CHVUserList> CloneUserList(CHVDateTime& stampOut) override {
        stampOut = m_stamp;
        return m_pAll ? m_pAll->CreateCopy() : nullptr;
    }

    // The pointers stay owned by this object. They remain valid while it lives, even if the queue
    // grows, because growth moves the owners and not the messages.
    std::vector<const CNBMailMessage*> Queued() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        std::vector<const CNBMailMessage*> out;
        for (const auto& message : m_queued) {
            out.push_back(message.get());
        }
        return out;
    }
    std::vector<CHVDateTime> SinceAsked() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_sinceAsked;
    }

    bool m_bMailConfigured = true;
    std::string m_strEntryName = "Entry";
    CHVDateTime m_stamp;
    // The update state's lists; null answers none.
    std::unique_ptr<CHVUserList> m_pChanged;
    std::unique_ptr<CHVUserList> m_pAll;

private:
    CNBCacheServerRoad* m_pPrevious;
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<CNBMailMessage>> m_queued;
    std::vector<CHVDateTime> m_sinceAsked;
};

}  // namespace nb_cache_test
