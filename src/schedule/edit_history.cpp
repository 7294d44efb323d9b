/*
 * Keeps whole-table states in a deque with m_at as the current one, and steps through them without
 * altering them. Record cuts off the states after m_at before it appends, while Undo and Redo just
 * move m_at. Beside the states, m_known holds the last content of each file, which Modified
 * compares with the current state. Saved and Read update that content, and files no state refers
 * to are dropped again when a state is recorded or a save is noted.
 */
#include "schedule/edit_history.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace tarvex {
namespace {

bool SameBytes(const ProgramTable& a, const ProgramTable& b) {
    return std::memcmp(a.bytes, b.bytes, TABLE_SIZE) == 0;
}

bool SameEntryBytes(const ProgramTable& a, const ProgramTable& b, unsigned p, unsigned i) {
    return std::memcmp(a.Entry(p, i), b.Entry(p, i), ENTRY_SIZE) == 0;
}

}  // namespace

// Compares in stages: equal bytes settle an entry at once, two absent entries match whatever their
// bytes, and only two present ones are unpacked.
bool SameEntries(const ProgramTable& a, const ProgramTable& b) {
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
            if (SameEntryBytes(a, b, p, i)) {
                continue;
            }
            const DeviceEntry ra = ReadEntry(a, p, i);
            const DeviceEntry rb = ReadEntry(b, p, i);
            if (IsPresent(ra) != IsPresent(rb)) {
                return false;
            }
            if (!IsPresent(ra)) {
                continue;
            }
            // Both start zeroed, so a member that unpacking might leave alone cannot make memcmp
            // see a difference.
            EditorEntry ea{};
            EditorEntry eb{};
            UnpackEntry(ra, ea);
            UnpackEntry(rb, eb);
            if (std::memcmp(&ea, &eb, sizeof ea) != 0) {
                return false;
            }
        }
    }
    return true;
}

// Compares raw bytes, unlike SameEntries, so an entry can be listed although its shown fields are
// equal. With no difference at all, the focus is the preferred program, or 0 if that is out of
// range, with no entries.
EditFocus ChangedEntries(const ProgramTable& a, const ProgramTable& b, unsigned preferred) {
    std::vector<unsigned> changed[PROGRAM_COUNT];
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
            if (!SameEntryBytes(a, b, p, i)) {
                changed[p].push_back(i);
            }
        }
    }
    EditFocus focus;
    focus.program = preferred < PROGRAM_COUNT ? preferred : 0;
    if (preferred < PROGRAM_COUNT && !changed[preferred].empty()) {
        focus.entries = changed[preferred];
        return focus;
    }
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        // Strictly greater, so of programs with equally many changes the lowest wins: counts 0, 2,
        // 2, 1 choose program 1.
        if (changed[p].size() > focus.entries.size()) {
            focus.program = p;
            focus.entries = changed[p];
        }
    }
    return focus;
}

// At least one step is kept even when 0 is asked for. The start table is also known under the
// empty path, so a new history is unmodified.
EditHistory::EditHistory(const ProgramTable& start, std::size_t steps)
    : m_steps(std::max<std::size_t>(steps, 1)) {
    m_states.push_back({start, std::string()});
    m_known.emplace(std::string(), start);
}

// A new path makes a step even when the table is byte for byte the same, since undo must bring
// back the old path.
RecordResult EditHistory::Record(const ProgramTable& table, const std::string& path) {
    State& current = m_states[m_at];
    if (path == current.path) {
        if (SameBytes(table, current.table)) {
            return RecordResult::Nothing;
        }
        // The page rewrites a program's unused bytes when it first shows it after an open: no
        // operator's change, and no step for the operator to undo.
        if (SameEntries(table, current.table)) {
            current.table = table;
            return RecordResult::Amended;
        }
    }
    m_states.erase(m_states.begin() + static_cast<std::ptrdiff_t>(m_at) + 1, m_states.end());
    m_states.push_back({table, path});
    // The current state is kept on top of the steps: 100 steps need 101 states. Dropping the
    // oldest shifts the indexes, so m_at is set only afterwards.
    while (m_states.size() > m_steps + 1) {
        m_states.pop_front();
    }
    m_at = m_states.size() - 1;
    ForgetUnusedFiles();
    return RecordResult::Step;
}

// With paths A, B, B, C and the current state on the first B, saving as D gives A, D, D, C.
void EditHistory::Saved(const std::string& path, const ProgramTable& content) {
    const std::string old = m_states[m_at].path;
    if (path != old) {
        // The run of states around the current one that belonged to the old file now belongs to
        // the new one; states before an open or after it keep their own file.
        std::size_t first = m_at;
        while (first > 0 && m_states[first - 1].path == old) {
            --first;
        }
        std::size_t last = m_at;
        while (last + 1 < m_states.size() && m_states[last + 1].path == old) {
            ++last;
        }
        for (std::size_t k = first; k <= last; ++k) {
            m_states[k].path = path;
        }
    }
    // Done for an unchanged path too; this is what makes a plain save count as the new reference
    // for Modified.
    m_known[path] = content;
    ForgetUnusedFiles();
}

// The content stays known only if a state has this path by the next Record or Saved, as both drop
// unused files.
void EditHistory::Read(const std::string& path, const ProgramTable& content) {
    m_known[path] = content;
}

// The state left behind stays in the deque for Redo. The returned table points into the deque, not
// to a copy.
std::optional<HistoryState> EditHistory::Undo(unsigned preferredProgram) {
    if (!CanUndo()) {
        return std::nullopt;
    }
    const State& from = m_states[m_at];
    --m_at;
    const State& to = m_states[m_at];
    return HistoryState{&to.table, to.path, ChangedEntries(from.table, to.table, preferredProgram)};
}

std::optional<HistoryState> EditHistory::Redo(unsigned preferredProgram) {
    if (!CanRedo()) {
        return std::nullopt;
    }
    const State& from = m_states[m_at];
    ++m_at;
    const State& to = m_states[m_at];
    return HistoryState{&to.table, to.path, ChangedEntries(from.table, to.table, preferredProgram)};
}

const ProgramTable* EditHistory::Known(const std::string& path) const {
    const auto known = m_known.find(path);
    return known != m_known.end() ? &known->second : nullptr;
}

// A path with no known content counts as modified.
bool EditHistory::Modified() const {
    const ProgramTable* known = Known(Path());
    return known == nullptr || !SameEntries(*known, Current());
}

std::size_t EditHistory::MemoryBytes() const {
    std::size_t bytes = sizeof *this + m_states.size() * sizeof(State);
    for (const State& state : m_states) {
        bytes += state.path.capacity();
    }
    for (const auto& [path, content] : m_known) {
        bytes += sizeof path + path.capacity() + sizeof content;
    }
    return bytes;
}

// Runs after the states and their paths have changed, so a file whose last state was just cut off
// or renamed goes as well.
void EditHistory::ForgetUnusedFiles() {
    std::set<std::string> used;
    for (const State& state : m_states) {
        used.insert(state.path);
    }
    used.insert(std::string());  // the start table, which a new window's state compares with
    for (auto known = m_known.begin(); known != m_known.end();) {
        known = used.count(known->first) != 0 ? std::next(known) : m_known.erase(known);
    }
}

}  // namespace tarvex
