#include "server/legacy/pro_db_reader_factory.h"

#include <cstring>
#include <utility>

#include "server/legacy/pro_db_reader.h"
#include "server/legacy/ver20_reader.h"
#include "server/legacy/ver30_reader.h"
#include "server/legacy/ver40_reader.h"
#include "server/legacy/ver50_reader.h"
#include "server/legacy/ver60_reader.h"

namespace nb_pro_db_reader_factory {

NBProDbReaderMaker& InstalledMaker() {
    static NBProDbReaderMaker maker;
    return maker;
}

template <class Reader>
std::unique_ptr<CVerIndependentNimbraProDB> Make() {
    return std::make_unique<Reader>();
}

struct ReaderEntry {
    const char* version;
    std::unique_ptr<CVerIndependentNimbraProDB> (*make)();
};

constexpr ReaderEntry kReaders[] = {
    {"2.0u", &Make<CVer20NimbraProDB>}, {"3.0e", &Make<CVer30NimbraProDB>},
    {"4.0", &Make<CVer40NimbraProDB>},  {"5.0", &Make<CVer50NimbraProDB>},
    {"6.0", &Make<CVer60NimbraProDB>},
};

}  // namespace nb_pro_db_reader_factory

std::unique_ptr<CVerIndependentNimbraProDB> CreateNimbraProDbReader(const char* version) {
    const NBProDbReaderMaker& maker = nb_pro_db_reader_factory::InstalledMaker();
    if (maker) {
        return maker(version);
    }
    if (version == nullptr) {
        return nullptr;
    }
    for (const auto& entry : nb_pro_db_reader_factory::kReaders) {
        if (std::strcmp(entry.version, version) == 0) {
            return entry.make();
        }
    }
    return nullptr;
}

NBProDbReaderMaker SetNimbraProDbReaderMaker(NBProDbReaderMaker maker) {
    return std::exchange(nb_pro_db_reader_factory::InstalledMaker(), std::move(maker));
}
