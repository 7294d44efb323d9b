#!/usr/bin/env bash
# Writes a program's manual page from its own --help, so that the page and the help cannot
# disagree: the help's text under DESCRIPTION, for tarvex-cli every command's help under COMMANDS
# (the commands as `tarvex-cli --help` lists them), then the page's own sections from EXTRA (roff).
# Usage: manpage.sh PROGRAM_PATH NAME VERSION SUMMARY EXTRA OUT
set -euo pipefail

program=$1 name=$2 version=$3 summary=$4 extra=$5 out=$6

# Help text as roff that shows it line for line: backslashes escaped, a line that would read as
# a request (a leading dot or quote) guarded.
roff_lines() {
    sed -e 's/\\/\\e/g' -e "s/^\\([.']\\)/\\\\\\&\\1/" -e 's/^-/\\-/' -e 's/ -/ \\-/g'
}

verbatim() {
    echo ".PP"
    echo ".nf"
    roff_lines
    echo ".fi"
}

help=$("$program" --help)
upper=$(tr '[:lower:]' '[:upper:]' <<<"$name")

{
    echo ".TH \"$upper\" \"1\" \"\" \"Tarvex $version\" \"User Commands\""
    echo ".SH NAME"
    echo "$name \\- $summary"
    echo ".SH SYNOPSIS"
    echo ".nf"
    grep -m1 '^Usage:' <<<"$help" | sed 's/^Usage: *//' | roff_lines
    echo ".fi"
    echo ".SH DESCRIPTION"
    verbatim <<<"$help"
    if [ "$name" = tarvex-cli ]; then
        echo ".SH COMMANDS"
        # "  show FILE           print ..." in the tool's list of commands.
        commands=$(awk '/^Commands:/ { on = 1; next } on && /^$/ { exit }
                        on && /^  [a-z]/ { print $1 }' <<<"$help")
        for command in $commands; do
            [ "$command" = help ] && continue
            echo ".SS \"$command\""
            "$program" help "$command" | verbatim
        done
    fi
    cat "$extra"
} >"$out"
