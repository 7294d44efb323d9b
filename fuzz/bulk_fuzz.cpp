// Arbitrary bytes as what the bulk edits read from outside: the command line's number lists and
// time shifts, and a clipboard's text or records to paste. Nothing crashes; a list holds only
// numbers within its bounds, increasing; a shift stays within a day; a paste either places every
// entry it read at free numbers or changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "schedule/bulk_edit.h"
#include "schedule/program_table.h"

namespace {

using namespace tarvex;

void Lists(std::string_view text) {
    std::string error;
    const std::optional<std::vector<unsigned>> numbers = ParseNumberList(text, 1, 99, error);
    Require(numbers.has_value() == error.empty());
    if (numbers) {
        Require(!numbers->empty());
        for (std::size_t k = 0; k < numbers->size(); ++k) {
            Require((*numbers)[k] >= 1 && (*numbers)[k] <= 99);
            Require(k == 0 || (*numbers)[k - 1] < (*numbers)[k]);
        }
    }
    if (const std::optional<int> shift = ParseShift(text)) {
        Require(*shift > -86400 && *shift < 86400);
    }
}

void Paste(std::string_view text, unsigned program) {
    std::vector<DeviceEntry> records;
    if (std::optional<std::vector<DeviceEntry>> raw = RecordsFromBytes(text)) {
        records = *raw;
    } else if (RecordsFromText(text, records)) {
        return;
    }
    ProgramTable table;
    InitProgramTable(table);
    // Half the program taken, so that both outcomes of a long paste are reached.
    for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; i += 2) {
        table.Entry(program, i)[entry_byte::PRESENCE] = PRESENCE_MARK;
    }
    const ProgramTable before = table;
    const unsigned free = FreeNumbers(table, program);
    const BulkResult result = PlaceEntries(table, program, records);
    if (!result.Ok()) {
        Require(std::memcmp(table.bytes, before.bytes, TABLE_SIZE) == 0);
        Require(!BulkResultText(result).empty() && !BulkResultTextEnglish(result).empty());
        return;
    }
    Require(result.entries.size() == records.size());
    Require(FreeNumbers(table, program) == free - records.size());
    for (unsigned i : result.entries) {
        Require(!IsPresent(ReadEntry(before, program, i)) &&
                IsPresent(ReadEntry(table, program, i)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Lists(text);
    Paste(text, size % PROGRAM_COUNT);
    return 0;
}
