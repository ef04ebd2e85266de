// libFuzzer target over the mail import: the input is a RETR answer as a
// POP3 server sends it (dot-stuffed lines, the end line), assembled and
// imported with a recording importer in place of the project.
//
//     cmake -DCMAKE_CXX_COMPILER=clang++ -DNIMBRA_FUZZ=ON ...
//     nimbra_mail_import_fuzz -max_total_time=60 server/app/mail/fuzz/corpus

#include <cstdio>
#include <cstdlib>

#include "common/log_hook.h"
#include "server/app/mail/fuzz/mail_import_check.h"

namespace {

void QuietMailImportLog(int32_t, const char*, int32_t, const char*, const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const NBLogHook previous = SetLogServerMessageHook(QuietMailImportLog);
    (void)previous;
    const std::string fault = nbmailfuzz::CheckMailImportBytes(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
