#pragma once
// A benchmark's native server database: built in a folder of its own and
// opened with its host, removed with it.
//
//     static CBenchNativeServerDb<CNimbraServerDB> server(kServerUUID);
//     session.SetServerDB(&server.Db());

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/server_db_bench_host.h"
#include "model/mail/mail_message.h"
#include "serverbase/serverdb/server_db_builder.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/temp_folder.h"

template <class ServerDb>
class CBenchNativeServerDb {
public:
    // flush false: one sync at the end instead of one a row.
    explicit CBenchNativeServerDb(const char* serverUUID, bool flush = true)
        : m_host(m_folder.Root() + "/", serverUUID) {
        if (!m_folder.Ok()) {
            Fail("no temporary folder");
        }
        {
            CNBServerDbBuilder builder(false);
            if (!builder.BuildCodeBaseServerDbInDirectory(
                    (m_folder.Root() + "/NBServDb/").c_str())) {
                Fail("the server database could not be built");
            }
        }
        m_host.m_bFlush = flush;
        if (!m_db.Initialize(kConnectionTypeNative)) {
            Fail("the server database did not open");
        }
    }
    CBenchNativeServerDb(const CBenchNativeServerDb&) = delete;
    CBenchNativeServerDb& operator=(const CBenchNativeServerDb&) = delete;

    ServerDb& Db() { return m_db; }
    const std::string& Root() const { return m_folder.Root(); }

private:
    [[noreturn]] static void Fail(const char* what) {
        std::fprintf(stderr, "native server database: %s\n", what);
        std::abort();
    }

    // Removed after the database and its host are gone.
    NBTempFolder m_folder;
    CBenchServerDbHost m_host;
    ServerDb m_db;
};

// The administration benchmarks' mail queue: messages of the same sender and
// body to recipients "User r" at "user<r>@example.com"; varyTries gives
// message i i % 4 tries.
inline void FillBenchMailQueue(CNBMailMessageList& queue, int32_t mails, int32_t recipients,
                               bool varyTries) {
    for (int32_t i = 0; i < mails; ++i) {
        auto* message = new CNBMailMessage;
        message->SetSenderName("Nimbra");
        message->SetSenderAddr("nimbra@example.com");
        message->SetSubject(("Issue " + std::to_string(i) + " was changed").c_str());
        message->SetBody("A queued notification of the administration benchmark.");
        if (varyTries) {
            message->SetNumOfTries(static_cast<int16_t>(i % 4));
        }
        for (int32_t r = 0; r < recipients; ++r) {
            const std::string address = "user" + std::to_string(r) + "@example.com";
            message->AddRecipient(("User " + std::to_string(r)).c_str(), address.c_str(),
                                  kMailAddressInternet, 1);
        }
        queue.AddItem(message);
    }
}
