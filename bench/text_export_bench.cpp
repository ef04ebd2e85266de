// The text export of 100,000 issues by 20 columns from a record list as the
// server's answer brings it (texts, pop-up-free numbers, values with tabs,
// CRs and quotes among them), headings on, each against a baseline in the
// same run:
// - BM_TextExportWrite: the export's formatter and buffered writer, the
//   lookup turning the numbers into texts, into a file.
//   Baseline BM_Baseline_HandLoop: a hand-written loop over the same cells
//   building the same bytes, then one fwrite (goal: within 2x).
// The bytes of the two are compared once before the runs.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/offscreen_bench_main.h"
#include "client/config/files/replacing_file.h"
#include "client/config/interchange/text_export.h"
#include "client/issues/defect_links_test_support.h"
#include "common/files/nb_file.h"
#include "common/req_buffer.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/record_list.h"

namespace {

// Measures writing a large record list to a tab-separated text file, with the client's export code
// on one side and a hand-written loop on the other. Both work on one shared CTextBenchWorld, which
// holds the document with its lookup, the list, the exported columns and the output path. main
// first has TextBenchSameBytes() export once and compare the file with TextBenchHandBytes(), and
// goes no further if they differ. After the runs it destroys the world, which removes the file,
// and reports the ratio of the two times.
constexpr int32_t kTextBenchRows = 100000;
constexpr int32_t kTextBenchColumns = 20;
// Every fifth column a number, the others texts.
bool TextBenchIsNumber(int32_t column) {
    // Counted from 0, these are columns 4, 9, 14 and 19, which leaves 16 text columns. The list
    // builder and the hand loop both ask here, so a cell is read back as the kind it was stored
    // as.
    return column % 5 == 4;
}

std::string TextBenchValue(int32_t row, int32_t column) {
    std::string text = "Value " + std::to_string(row) + " of column " + std::to_string(column);
    // Spreads the special cases along rows and columns alike. In row 1, column 0 gives 1 and gets
    // a line break, column 1 gives 2 and gets a lone quote, and column 2 gives 3 and becomes "<not
    // set>". A value gets at most one of these features.
    switch ((row + column) % 16) {
        case 0:
            text += "\twith a tab";
            break;
        case 1:
            text += "\r\nsecond line";
            break;
        case 2:
            text += " said \"so";
            break;
        case 3:
            text = "<not set>";
            break;
        default:
            break;
    }
    return text;
}

struct CTextBenchWorld {
    // release() passes ownership of the helper's document to this pointer.
    std::unique_ptr<CDBDoc> document{nb_defect_links_test::LinkProject({}).release()};
    CNBRecordList list;
    CNBTemplateEntries entries;
    std::string path;

    CTextBenchWorld() {
        CNBRecordList built;
        for (int32_t column = 0; column < kTextBenchColumns; ++column) {
            // Column ids start at 1 while the loop counts from 0; the same ids go into entries
            // and, in the hand loop, into the heading lookup.
            built.AddColumn(column + 1, TextBenchIsNumber(column) ? 0 : 13);
            entries.push_back({column + 1, 1});
        }
        for (int32_t row = 1; row <= kTextBenchRows; ++row) {
            auto cells = std::make_unique<CNBRecordListCells>();
            for (int32_t column = 0; column < kTextBenchColumns; ++column) {
                // A number cell holds its value directly, such as 1 * 7 + 4 = 11 in row 1, column
                // 4; a text cell owns its string.
                cells->push_back(TextBenchIsNumber(column)
                                     ? CNBRecordListCell::FromValue(row * 7 + column)
                                     : CNBRecordListCell::Own(std::make_unique<CNBString>(
                                           TextBenchValue(row, column).c_str())));
            }
            built.AddRow(row, 0, std::move(cells), true, 0, 0);
        }
        // As the answer brings it: read from the wire form.
        CNBReqBuffer buffer;
        // The buffer has to be rewound after writing, so that reading starts at the body. Only the
        // list read back is kept; the built one ends with the constructor.
        built.WriteToReqBuffer(buffer);
        buffer.RewindToBody();
        list.ReadFromReqBuffer(buffer);
        // A writable array, because mkdtemp fills in the X's in place.
        char folder[] = "/tmp/text-export-bench-XXXXXX";
        path = std::string(mkdtemp(folder)) + "/export.txt";
    }
    // The file goes before its folder, as rmdir removes only an empty one. The folder is the path
    // up to its last slash.
    ~CTextBenchWorld() {
        std::remove(path.c_str());
        rmdir(path.substr(0, path.rfind('/')).c_str());
    }
};

// Holding the world in a pointer that callers can reach lets main destroy it at a chosen moment,
// before static objects are destroyed at exit.
std::unique_ptr<CTextBenchWorld>& WorldSlot() {
    static std::unique_ptr<CTextBenchWorld> world;
    return world;
}

// Builds the world on first use, which is the byte comparison in main, so no benchmark pays for
// it. A call after the slot is reset would build a new one.
CTextBenchWorld& World() {
    if (!WorldSlot()) {
        WorldSlot() = std::make_unique<CTextBenchWorld>();
    }
    return *WorldSlot();
}

bool TextBenchExport(CTextBenchWorld& world) {
    CNBTextExportFormatter format(kItemKindDefect, world.entries, *world.document->GetLookup(),
                                  CNBTextExportOptions{});
    CNBReplacingFile file;
    // The steps stop at the first failure, so the commit is reached only when the file was opened
    // and the whole export written. The callback's number is ignored.
    return file.OpenBeside(world.path.c_str()) &&
           NBWriteTextExport(file, world.list, format, [](int32_t) {}) && file.CommitReplace();
}

// The same bytes by hand: the heading from the lookup once, then each cell
// straight from the list.
std::string TextBenchHandBytes(CTextBenchWorld& world) {
    std::string out;
    const CNBLookup& lookup = *world.document->GetLookup();
    CNBString name;
    for (int32_t column = 0; column < kTextBenchColumns; ++column) {
        // A column whose name is not found leaves its heading empty, but its tab is still written,
        // so the columns stay aligned.
        if (lookup.GetFieldName(kItemKindDefect, column + 1, name, false)) {
            out.append(name.GetText(), static_cast<size_t>(name.GetLength()));
        }
        if (column + 1 < kTextBenchColumns) {
            out.push_back('\t');
        }
    }
    out += "\r\n";
    char number[16];
    for (int32_t row = 1; row <= world.list.GetRowCount(); ++row) {
        const CNBRecordListCells* cells = nullptr;
        world.list.GetRowInfo(row, nullptr, nullptr, &cells, nullptr, nullptr);
        for (int32_t column = 0; column < kTextBenchColumns; ++column) {
            const CNBRecordListCell& cell = (*cells)[static_cast<size_t>(column)];
            if (TextBenchIsNumber(column)) {
                // The append reads the digits only after its arguments are evaluated, so snprintf
                // has filled the buffer by then and its result is the length. The largest value,
                // 700,019, fits easily.
                out.append(number, static_cast<size_t>(std::snprintf(number, sizeof number, "%d",
                                                                     cell.GetValue())));
            } else {
                const CNBString& text = *cell.GetObject<CNBString>();
                const std::string_view value(text.GetText(), static_cast<size_t>(text.GetLength()));
                // "<not set>" is written as an empty cell; the tab after it still follows.
                if (value != "<not set>") {
                    const bool cr = value.find('\r') != std::string_view::npos;
                    size_t quotes = 0;
                    if (cr) {
                        out.push_back('"');
                    }
                    for (const char c : value) {
                        // A tab inside a value would look like a column separator, so it becomes a
                        // space. Only the value's own quotes are counted, not the pair put around
                        // a value with a CR.
                        out.push_back(c == '\t' ? ' ' : c);
                        quotes += c == '"';
                    }
                    if (cr) {
                        out.push_back('"');
                    }
                    // Evens out an odd number of quotes: a value ending in said "so is written as
                    // said "so".
                    if (quotes % 2 != 0) {
                        out.push_back('"');
                    }
                }
            }
            // Tabs stand between columns only; the last one is followed by the line end.
            if (column + 1 < kTextBenchColumns) {
                out.push_back('\t');
            }
        }
        out += "\r\n";
    }
    return out;
}

void BM_TextExportWrite(benchmark::State& state) {
    CTextBenchWorld& world = World();
    for (auto _ : state) {
        if (!TextBenchExport(world)) {
            state.SkipWithError("the export failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kTextBenchRows);
}
BENCHMARK(BM_TextExportWrite)->Unit(benchmark::kMillisecond);

void BM_Baseline_HandLoop(benchmark::State& state) {
    CTextBenchWorld& world = World();
    for (auto _ : state) {
        // Building the bytes is timed along with opening, writing and closing the file, since the
        // export also formats its cells inside its loop.
        const std::string bytes = TextBenchHandBytes(world);
        std::FILE* file = std::fopen(world.path.c_str(), "wb");
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
            state.SkipWithError("the write failed");
        }
        if (file != nullptr) {
            std::fclose(file);
        }
    }
    state.SetItemsProcessed(state.iterations() * kTextBenchRows);
}
BENCHMARK(BM_Baseline_HandLoop)->Unit(benchmark::kMillisecond);

// Both write the same bytes, or the comparison means nothing.
bool TextBenchSameBytes() {
    CTextBenchWorld& world = World();
    if (!TextBenchExport(world)) {
        return false;
    }
    std::FILE* file = std::fopen(world.path.c_str(), "rb");
    std::string written;
    char block[65536];
    size_t n = 0;
    // A file that cannot be opened leaves the text empty, so the comparison below fails and does
    // not pass by accident.
    while (file != nullptr && (n = std::fread(block, 1, sizeof block, file)) > 0) {
        written.append(block, n);
    }
    if (file != nullptr) {
        std::fclose(file);
    }
    return written == TextBenchHandBytes(world);
}

}  // namespace

// runs is declared before the call because the last lambda and the runner both use it by
// reference.
int main(int argc, char** argv) {
    CNBRunsKept runs;
    return NBRunOffscreenBenchmarks(
        argc, argv,
        [] {
            if (!TextBenchSameBytes()) {
                std::fprintf(stderr, "text_export_bench: the two write different bytes\n");
                std::exit(1);
            }
        },
        [&runs] {
            // Frees the document and removes the exported file before the result is reported;
            // nothing after this needs the world.
            WorldSlot().reset();
            // The names must match the registered benchmark functions, or their times are not
            // found.
            runs.Ratio("text_export_bench", "write", runs.RealSeconds("BM_TextExportWrite"),
                       runs.RealSeconds("BM_Baseline_HandLoop"), "<=", 2);
        },
        &runs);
}
