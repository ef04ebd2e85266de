// libFuzzer target: the import file's index and record reader over the
// input as a whole file. The first byte picks the options and the buffer
// size; the records read at their indexed offsets must be the records with
// content that reading the file from its start gives.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/config/files/import_file.h"
#include "common/files/mem_file.h"

namespace {

struct FuzzRecord {
    int32_t result;
    std::string text;
    bool operator==(const FuzzRecord&) const = default;
};

FuzzRecord ReadFuzzRecord(CNBFile& file, const CNBTextRecordOptions& options, int64_t* offset,
                          std::vector<char>& buffer) {
    int32_t length = 0;
    const auto size = static_cast<int32_t>(buffer.size());
    const int32_t result =
        offset ? ReadTextRecordAt(file, *offset, options, buffer.data(), size, length)
               : ReadNextTextRecord(file, options, buffer.data(), size, length);
    // A memory file never fails a read; the text ends where length says.
    if ((result != kTextRecordLineEnd && result != kTextRecordEndOfFile &&
         result != kTextRecordTooLong) ||
        length < 1 || length > size || buffer[static_cast<size_t>(length) - 1] != '\0') {
        std::abort();
    }
    const size_t bytes = static_cast<size_t>(length) - 1;
    return {result == kTextRecordEndOfFile ? kTextRecordLineEnd : result,
            std::string(buffer.data(), bytes)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const uint8_t choice = data[0];
    const CNBTextRecordOptions options{static_cast<uint8_t>((choice & 4) ? ',' : 13),
                                       (choice & 1) != 0, (choice & 2) != 0};
    std::vector<char> buffer(static_cast<size_t>(2 + (choice >> 3)));
    CNBMemFile file;
    file.OpenCreate();
    if (size > 1 &&
        file.Write(data + 1, static_cast<int32_t>(size - 1)) != static_cast<int32_t>(size - 1)) {
        return 0;
    }
    std::vector<int64_t> index;
    if (!IndexTextRecords(file, options, index)) {
        std::abort();
    }
    std::vector<FuzzRecord> indexed;
    int64_t previous = -1;
    for (int64_t offset : index) {
        if (offset <= previous || offset >= file.GetLength()) {
            std::abort();
        }
        previous = offset;
        indexed.push_back(ReadFuzzRecord(file, options, &offset, buffer));
    }
    // From the start, one after another, less the records without content.
    std::vector<FuzzRecord> sequential;
    file.SeekToStart();
    while (file.Tell() < file.GetLength()) {
        FuzzRecord record = ReadFuzzRecord(file, options, nullptr, buffer);
        if (!record.text.empty() || record.result == kTextRecordTooLong) {
            sequential.push_back(record);
        }
    }
    if (indexed != sequential) {
        std::abort();
    }
    for (const FuzzRecord& record : indexed) {
        SplitTextRecordForPreview(record.text.data(), static_cast<int32_t>(record.text.size()), ',',
                                  options.m_bHandleQuotes);
    }
    return 0;
}
