// The mail-import fuzz target's entry over its checked-in corpus, every cut
// of each corpus answer and a fixed-seed mutation run, so the gcc build
// under the sanitizers meets the same hostile input.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "server/app/mail/fuzz/mail_import_check.h"

namespace {

// Binary mode keeps CR LF and NUL bytes as stored. The listing order of a directory is
// unspecified, and the mutation test draws from one random stream, so which changes a file meets
// depends on that order.
std::vector<std::string> MailImportCorpus() {
    std::vector<std::string> answers;
    for (const auto& entry : std::filesystem::directory_iterator(NIMBRA_MAIL_IMPORT_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        answers.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return answers;
}

// An empty result means the bytes passed; other text describes what went wrong and is what the
// assertions print.
std::string CheckAnswer(const std::string& answer) {
    return nbmailfuzz::CheckMailImportBytes(reinterpret_cast<const uint8_t*>(answer.data()),
                                            answer.size());
}

TEST(MailImportFuzz, CorpusAndItsCutsPass) {
    nb_log_test::LogCapture quiet;
    const std::vector<std::string> corpus = MailImportCorpus();
    // Without a minimum, an empty corpus folder would let the loop run zero times and the test
    // pass.
    ASSERT_GE(corpus.size(), 5u);
    for (const std::string& answer : corpus) {
        // Every cut would write temporary files for each: a stride keeps it short.
        for (size_t cut = 0; cut <= answer.size(); cut += 1 + answer.size() / 64) {
            // An answer under 64 bytes is cut at every length, the full one included. One of 640
            // bytes gets a step of 1 + 10 = 11, so 59 cuts from 0 to 638.
            ASSERT_EQ(CheckAnswer(answer.substr(0, cut)), "") << "cut at " << cut << ":\n"
                                                              << answer;
        }
    }
}

TEST(MailImportFuzz, SeededMutationsPass) {
    nb_log_test::LogCapture quiet;
    std::mt19937 random(4711);
    // The NUL token needs its length spelled out, as a view built from the bare literal would be
    // empty.
    static constexpr std::string_view kTokens[] = {"\r\n",
                                                   "\r\n.\r\n",
                                                   "..",
                                                   "\r\n\r\n",
                                                   "--b1\r\n",
                                                   "--b1--",
                                                   std::string_view("\0", 1),
                                                   "Subject: ",
                                                   "From: \"",
                                                   "name=\"../",
                                                   "begin 644 ../x\r\n",
                                                   "end\r\n",
                                                   "\n",
                                                   "\r"};
    for (const std::string& original : MailImportCorpus()) {
        for (int round = 0; round < 60; ++round) {
            std::string answer = original;
            const int changes = 1 + static_cast<int>(random() % 5);
            // An erase can leave nothing, and the modulo by answer.size() below must not see zero.
            for (int i = 0; i < changes && !answer.empty(); ++i) {
                const size_t at = random() % answer.size();
                switch (random() % 4) {
                    case 0:
                        answer[at] = static_cast<char>(random());
                        break;
                    case 1:
                        // The count may run past the end; erase then stops at the last byte.
                        answer.erase(at, 1 + random() % 16);
                        break;
                    case 2:
                        answer.insert(at, kTokens[random() % std::size(kTokens)]);
                        break;
                    default:
                        // substr returns a copy, so inserting a piece of the answer into itself
                        // reads no moved bytes.
                        answer.insert(at, answer.substr(random() % answer.size(), random() % 64));
                        break;
                }
            }
            ASSERT_EQ(CheckAnswer(answer), "") << "round " << round << ":\n" << answer;
        }
    }
}

}  // namespace
