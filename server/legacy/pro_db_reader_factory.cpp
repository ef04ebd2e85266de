#include "server/legacy/pro_db_reader_factory.h"

#include <utility>

#include "server/legacy/pro_db_reader.h"

namespace nb_pro_db_reader_factory {

NBProDbReaderMaker& InstalledMaker() {
    static NBProDbReaderMaker maker;
    return maker;
}

}  // namespace nb_pro_db_reader_factory

std::unique_ptr<CVerIndependentNimbraProDB> CreateNimbraProDbReader(const char* version) {
    const NBProDbReaderMaker& maker = nb_pro_db_reader_factory::InstalledMaker();
    if (maker) {
        return maker(version);
    }
    // The readers of "2.0u", "3.0e", "4.0", "5.0" and "6.0" are not built yet.
    return nullptr;
}

NBProDbReaderMaker SetNimbraProDbReaderMaker(NBProDbReaderMaker maker) {
    return std::exchange(nb_pro_db_reader_factory::InstalledMaker(), std::move(maker));
}
