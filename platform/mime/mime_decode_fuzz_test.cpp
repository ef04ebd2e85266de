// The fuzz target's entry over its checked-in corpus, every cut of each
// corpus mail and a fixed-seed mutation run, so the gcc build under the
// sanitizers meets the same hostile input.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/mime/fuzz/mime_decode_check.h"

namespace {

// Reads each corpus file in binary so that line ends and NUL bytes arrive unchanged. The
// directory's order is unspecified, so callers can't rely on which mail comes first.
std::vector<std::string> MimeCorpus() {
    std::vector<std::string> mails;
    for (const auto& entry : std::filesystem::directory_iterator(NIMBRA_MIME_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        mails.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return mails;
}

std::string CheckMail(const std::string& mail) {
    return nbmimefuzz::CheckMimeBytes(reinterpret_cast<const uint8_t*>(mail.data()), mail.size());
}

}  // namespace

TEST(MimeDecodeFuzz, CorpusAndEveryCutPass) {
    const std::vector<std::string> corpus = MimeCorpus();
    // Without a minimum, an empty corpus folder would let the loops below run zero times and the
    // test pass.
    ASSERT_GE(corpus.size(), 5u);
    for (const std::string& mail : corpus) {
        // The bound is inclusive: a mail of n bytes gives n + 1 inputs, from no bytes at all to
        // the whole mail.
        for (size_t cut = 0; cut <= mail.size(); ++cut) {
            ASSERT_EQ(CheckMail(mail.substr(0, cut)), "") << "cut at " << cut << " of:\n" << mail;
        }
    }
}

TEST(MimeDecodeFuzz, SeededMutationsPass) {
    // One generator serves all the mails, so adding, removing or reordering corpus files changes
    // the mutations of those that follow.
    std::mt19937 random(71);
    // Pieces of syntax that random bytes would seldom form: delimiters, encoded words, block
    // markers and headers. The NUL token needs its length, or it would be an empty view.
    static constexpr std::string_view kTokens[] = {"\r\n",
                                                   "--outer",
                                                   "--b--",
                                                   "=",
                                                   "=?utf-8?B?",
                                                   "?=",
                                                   "begin 644 x\r\n",
                                                   "end\r\n",
                                                   std::string_view("\0", 1),
                                                   "\r\n\r\n",
                                                   "Content-Type: multipart/mixed; boundary=b\r\n",
                                                   "Content-Transfer-Encoding: base64\r\n",
                                                   "filename*0*=''%"};
    for (const std::string& original : MimeCorpus()) {
        for (int round = 0; round < 400; ++round) {
            std::string mail = original;
            const int changes = 1 + static_cast<int>(random() % 6);
            // Between one and six changes are made. An erase can empty the mail, and the loop must
            // then stop, since the modulo below would divide by zero.
            for (int i = 0; i < changes && !mail.empty(); ++i) {
                const size_t at = random() % mail.size();
                switch (random() % 4) {
                    case 0:
                        mail[at] = static_cast<char>(random());
                        break;
                    case 1:
                        // Takes out 1 to 16 bytes; erase stops at the end of the string if fewer
                        // are left.
                        mail.erase(at, 1 + random() % 16);
                        break;
                    case 2:
                        mail.insert(at, kTokens[random() % std::size(kTokens)]);
                        break;
                    default:
                        // Repeats up to 63 bytes of the mail elsewhere in it, which can double
                        // boundaries or headers. substr makes a copy, so the insertion doesn't
                        // read from the string it is changing.
                        mail.insert(at, mail.substr(random() % mail.size(), random() % 64));
                        break;
                }
            }
            ASSERT_EQ(CheckMail(mail), "") << "round " << round << " of:\n" << mail;
        }
    }
}
