/*
 * Looks through the programs of a table for entries that would not play as expected and returns
 * one Finding per problem. CheckSchedule runs CheckProgram on each program; that loads the program
 * into an EditorEntries and passes every entry in use to CheckEntry, which appends to a shared
 * output list. Findings therefore come in order of program, then entry, then the order of the
 * tests in CheckEntry. The table is only read, and the findings hold indexes and values, not
 * texts.
 */
#include "schedule/checks.h"

#include <iterator>

#include "schedule/entry_controls.h"
#include "schedule/entry_fields.h"

namespace tarvex {
namespace {

// Group play has something to play as soon as one track is not 0. With tracks 0, 0, 7, 0, 0 a
// group entry passes, while the same tracks under another command count as nothing to play.
bool NoTrack(const EditorEntry& e) {
    if (e.command == CMD_GROUP) {
        for (std::uint16_t track : e.tracks) {
            if (track != 0) {
                return false;
            }
        }
        return true;
    }
    // Every other command, also one outside the list, plays track 1 alone.
    return e.tracks[0] == 0;
}

// The values of an entry that no item of the page's selectors shows.
std::vector<UnshownItem> Unshown(const EditorEntry& e) {
    std::vector<UnshownItem> items;
    // `count` is the number of items in a selector, so 0 to count - 1 can be shown and a value
    // equal to `count` is the first one reported.
    const auto beyond = [&items](UnshownPart part, unsigned value, unsigned count) {
        if (value >= count) {
            items.push_back({part, value});
        }
    };
    beyond(UnshownPart::Hour, e.hour, HOUR_ITEMS);
    beyond(UnshownPart::Minute, e.minute, MINUTE_ITEMS);
    beyond(UnshownPart::Second, e.second, SECOND_ITEMS);
    beyond(UnshownPart::Type, e.type, TYPE_ITEMS);
    beyond(UnshownPart::Command, e.command, COMMAND_ITEMS);
    // The channel is looked at for FM entries only. FM_CHANNEL_MAX is itself a valid channel,
    // hence the added 1 to turn the highest value into a count.
    if (e.type == TYPE_FM) {
        beyond(UnshownPart::Channel, FieldValue(e, EntryField::Channel), FM_CHANNEL_MAX + 1u);
    }
    return items;
}

// Expects entry i to be in use, which CheckProgram makes sure of. The tests are independent, so
// one entry can yield several findings.
void CheckEntry(const EditorEntries& entries, unsigned p, unsigned i, std::vector<Finding>& out) {
    const EditorEntry& e = entries[i];
    // The returned reference points into `out` and lets the caller fill in the details of that
    // kind. It holds only until the next add, since growing the vector may move its elements.
    const auto add = [&](FindingKind kind) -> Finding& {
        Finding& f = out.emplace_back();
        f.program = p;
        f.entry = i;
        f.kind = kind;
        return f;
    };
    const unsigned days = DayMask(e);
    if (days == 0) {
        add(FindingKind::NoWeekday);
    } else {
        const std::uint32_t time = FieldValue(e, EntryField::Time);
        // Only earlier entries are compared, so each clashing pair is reported once, under the
        // later entry. If entries 2, 5 and 9 share a day and a time, 5 names 2, and 9 gives two
        // findings, naming 2 and 5.
        for (unsigned j = 0; j < i; ++j) {
            const EditorEntry& g = entries[j];
            const unsigned shared = days & DayMask(g);
            if (g.inUse != 0 && shared != 0 && FieldValue(g, EntryField::Time) == time) {
                Finding& f = add(FindingKind::SameTime);
                f.other = j;
                f.sharedDays = shared;
                f.hour = e.hour;
                f.minute = e.minute;
                f.second = e.second;
            }
        }
    }
    if (e.type == TYPE_MP3 && NoTrack(e)) {
        add(FindingKind::NothingToPlay).group = e.command == CMD_GROUP;
    }
    // Zones and power outputs count together: one bit set in either is enough to pass. Entries of
    // other types are not tested.
    if ((e.type == TYPE_MP3 || e.type == TYPE_FM) && FieldValue(e, EntryField::Zones) == 0 &&
        FieldValue(e, EntryField::Power) == 0) {
        add(FindingKind::PlaysNowhere);
    }
    // All values outside the selectors go into a single finding, however many there are.
    std::vector<UnshownItem> unshown = Unshown(e);
    if (!unshown.empty()) {
        add(FindingKind::UnshownValue).unshown = std::move(unshown);
    }
}

}  // namespace

// A position outside the programs gives an empty list, the same result as a program without
// findings.
std::vector<Finding> CheckProgram(const ProgramTable& table, unsigned p) {
    std::vector<Finding> out;
    if (p >= PROGRAM_COUNT) {
        return out;
    }
    EditorEntries entries;
    LoadProgram(table, p, entries);
    for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
        if (entries[i].inUse != 0) {
            CheckEntry(entries, p, i, out);
        }
    }
    return out;
}

std::vector<Finding> CheckSchedule(const ProgramTable& table) {
    std::vector<Finding> out;
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        std::vector<Finding> program = CheckProgram(table, p);
        // The move iterators hand over each finding's `unshown` list instead of copying it;
        // `program` is discarded right after.
        out.insert(out.end(), std::make_move_iterator(program.begin()),
                   std::make_move_iterator(program.end()));
    }
    return out;
}

}  // namespace tarvex
