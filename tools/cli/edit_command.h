// `tarvex-cli edit`: the window's bulk edits on the selected entries of one program of a schedule
// file, written to another file; a refusal writes nothing.
#pragma once

#include <ostream>
#include <string>

#include "cli_options.h"
#include "schedule/bulk_edit.h"

namespace tarvex {

// What one run of `edit` does, read from its options.
struct EditPlan {
    enum class Action { Change, Shift, CopyToProgram, CopyToDays, Delete };
    Action action = Action::Change;
    unsigned program = 0;      // 0..3
    EntrySelection selection;  // indexes 0..98
    EntryChange change;
    int shiftSeconds = 0;
    unsigned toProgram = 0;  // 0..3
    std::array<bool, 7> days{};
};

// Reads the edit's options into `plan`; empty when they are complete and valid, otherwise what is
// wrong, worded for a usage error. Called by the command line's parse and again by RunEdit.
std::string ReadEditPlan(const CliOptions& options, EditPlan& plan);

// Reads options.file, edits it and writes options.output as "保存" writes a file. What was done
// goes to `out`; a refusal (exit 3) or a file error to `err`, and then nothing is written.
int RunEdit(const CliOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tarvex
