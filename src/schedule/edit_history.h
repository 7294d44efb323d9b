// The undo history of the schedule: every state the table went through, oldest first, as whole
// 9504-byte snapshots, with the file each state belongs to. Snapshots rather than commands keep
// every undo byte for byte whatever made the change (the page's own handlers, a file, a bulk edit),
// and a hundred of them take under a megabyte.
//
// The history also knows what each file held when it was last saved or opened, so that it can say
// whether a state differs from its file: undoing back to the last save is unmodified.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "schedule/program_table.h"

namespace tarvex {

// How many steps back the window can go.
constexpr std::size_t HISTORY_STEPS = 100;

// Where a step shows itself: the program it changed and the entries in it that differ.
struct EditFocus {
    unsigned program = 0;
    std::vector<unsigned> entries;  // increasing; empty when only the file changed
};

// What an undo or a redo brings back.
struct HistoryState {
    const ProgramTable* table = nullptr;  // valid until the history next changes
    std::string path;                     // the window's file then ("" before any)
    EditFocus focus;                      // the entries that step changed
};

enum class RecordResult {
    Nothing,  // the table and its file are as the history last left them
    Amended,  // only bytes no entry field reads changed: the current state took them, no step
    Step,     // a new undo step; anything that could be redone is gone
};

class EditHistory {
  public:
    // `start` is the table the window begins with, belonging to no file (its "file" holds it).
    explicit EditHistory(const ProgramTable& start, std::size_t steps = HISTORY_STEPS);

    // Called after every change of the table, with the window's file as it is now: a file opened
    // or imported arrives here with its new path, so that its undo gives the old one back.
    RecordResult Record(const ProgramTable& table, const std::string& path);

    // The table was written to `path` (a save, or a save under a new name, which renames the file
    // of every state that belonged to the file before it, since edits keep the name they were
    // saved under). `content` is what the file now holds.
    void Saved(const std::string& path, const ProgramTable& content);
    // The file at `path` was read and holds `content`; the step itself comes with Record.
    void Read(const std::string& path, const ProgramTable& content);

    bool CanUndo() const { return m_at > 0; }
    bool CanRedo() const { return m_at + 1 < m_states.size(); }
    std::size_t UndoSteps() const { return m_at; }
    std::size_t RedoSteps() const { return m_states.size() - 1 - m_at; }

    // One step back or forward; empty when there is none. The focus names the entries of that
    // step, in the program where it changed most.
    std::optional<HistoryState> Undo(unsigned preferredProgram = 0);
    std::optional<HistoryState> Redo(unsigned preferredProgram = 0);

    const ProgramTable& Current() const { return m_states[m_at].table; }
    const std::string& Path() const { return m_states[m_at].path; }
    // What the file at `path` held when last saved or read; the start table for "".
    const ProgramTable* Known(const std::string& path) const;
    // Whether the current state differs from its file, entry by entry as the page shows them.
    bool Modified() const;

    // The bytes the history holds: its snapshots and the file contents it knows.
    std::size_t MemoryBytes() const;

  private:
    struct State {
        ProgramTable table;
        std::string path;
    };
    void ForgetUnusedFiles();

    std::size_t m_steps;
    std::deque<State> m_states;
    std::size_t m_at = 0;
    std::map<std::string, ProgramTable> m_known;
};

// True when the two tables hold the same entries as the program page shows them: the same
// entries present, and every present one the same once unpacked.
bool SameEntries(const ProgramTable& a, const ProgramTable& b);

// The program and entries whose bytes differ between `a` and `b`: `preferred` when it differs at
// all, else the program with the most differing entries (the first of equals).
EditFocus ChangedEntries(const ProgramTable& a, const ProgramTable& b, unsigned preferred);

}  // namespace tarvex
