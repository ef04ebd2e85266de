// libFuzzer target over the mail decoders and encoders: the input is a whole
// mail as it comes from a mailbox.
//
//     cmake -DCMAKE_CXX_COMPILER=clang++ -DNIMBRA_FUZZ=ON ...
//     nimbra_mime_decode_fuzz -max_total_time=60 platform/mime/fuzz/corpus

#include <cstdio>
#include <cstdlib>

#include "platform/mime/fuzz/mime_decode_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fault = nbmimefuzz::CheckMimeBytes(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
