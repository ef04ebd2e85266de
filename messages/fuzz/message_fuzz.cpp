// libFuzzer target over every built class of the catalogue: the first two
// input bytes choose a class (and so its id and direction), the rest is the
// message body after the header. Whatever reads unrefused must write and
// read back to the same bytes.
//
//     cmake -DCMAKE_CXX_COMPILER=clang++ -DNIMBRA_FUZZ=ON ...
//     nimbra_messages_fuzz -max_total_time=60

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <vector>

#include "common/wire_test_builder.h"
#include "messages/message_check_test_support.h"

namespace {

struct NBFuzzState {
    CNBMessageFactory factory;
    std::vector<NBCatalogueClass> classes = NBBuiltClasses();
    NBFuzzState() { RegisterServerMessages(factory); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static NBFuzzState state;
    if (size < 2 || state.classes.empty()) {
        return 0;
    }
    const NBCatalogueClass& c = state.classes[(data[0] | data[1] << 8) % state.classes.size()];
    NBWireBuilder bytes;
    bytes.Byte('g').Long(1).Short(c.id).Long(c.response ? kMsgFlagResponse : 0);
    bytes.Raw(data + 2, size - 2);
    const std::string fault = NBCheckMessageBytes(state.factory, bytes.Bytes());
    if (!fault.empty()) {
        std::fprintf(stderr, "%s: %s\n", c.name.c_str(), fault.c_str());
        std::abort();
    }
    return 0;
}
