// Arbitrary bytes as a CSV file to import, and the same bytes as a table to export. Import may
// refuse, but never crash, and a refusal leaves the table untouched; whatever it accepts exports
// to a text that imports back to the same table and exports to the same text again. Any table
// exports to a text that imports, giving what the window makes of that table once each of its
// programs has been shown.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "schedule/program_table.h"
#include "schedule/schedule_csv.h"
#include "settled_table.h"

namespace {

using namespace tarvex;

bool Same(const ProgramTable& a, const ProgramTable& b) {
    return std::memcmp(a.bytes, b.bytes, TABLE_SIZE) == 0;
}

void ImportText(std::string_view text) {
    ProgramTable table;
    std::memset(table.bytes, 0x5A, TABLE_SIZE);
    const ProgramTable before = table;
    const std::optional<CsvError> error = ImportCsv(text, table);
    if (error) {
        Require(Same(table, before));
        Require(error->line >= 1);
        // Both wordings are made for any refusal.
        Require(!CsvErrorText(*error).empty() && !CsvErrorTextEnglish(*error).empty());
        return;
    }
    const std::string csv = ExportCsv(table);
    ProgramTable again;
    Require(!ImportCsv(csv, again).has_value());
    Require(Same(again, table));
    Require(ExportCsv(again) == csv);
}

void ExportTable(const std::uint8_t* data, std::size_t size) {
    ProgramTable table;
    InitProgramTable(table);
    std::memcpy(table.bytes, data, size < TABLE_SIZE ? size : TABLE_SIZE);
    const std::string csv = ExportCsv(table);
    ProgramTable back;
    Require(!ImportCsv(csv, back).has_value());
    Require(Same(back, Settled(table)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ImportText(std::string_view(reinterpret_cast<const char*>(data), size));
    ExportTable(data, size);
    return 0;
}
