#!/usr/bin/env bash
# The manual pages as built: each renders without a warning from groff (man -l, every warning
# on), lexgrog reads its NAME line (what apropos and mandb index), and every option of the
# program's help and, for tarvex-cli, every command and each command's options stand in it.
# Usage: check_man.sh MAN_DIR PROGRAM_PATH...
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/check_common.sh"

man_dir=$1
shift

options_of() {
    grep -E '^ +-' | grep -oE -- '--?[a-zA-Z][a-zA-Z0-9-]*' | sort -u
}

for program in "$@"; do
    name=$(basename "$program")
    page=$man_dir/$name.1.gz
    if [ ! -f "$page" ]; then
        fail "no page $page"
        continue
    fi
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=all -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$name(1) renders with warnings: $warnings"
    lexgrog "$page" >/dev/null || fail "lexgrog cannot read the NAME of $name(1)"
    text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null)
    for option in $("$program" --help 2>/dev/null | options_of); do
        grep -qF -- "$option" <<<"$text" || fail "$name(1) lacks $option"
    done
    if [ "$name" = tarvex-cli ]; then
        commands=$("$program" --help | awk '/^Commands:/ { on = 1; next } on && /^$/ { exit }
                                          on && /^  [a-z]/ { print $1 }')
        [ -n "$commands" ] || fail "tarvex-cli --help lists no commands"
        for command in $commands; do
            [ "$command" = help ] && continue
            grep -qE "^   $command\$" <<<"$text" || fail "tarvex-cli(1) has no section for $command"
            for option in $("$program" help "$command" | options_of); do
                grep -qF -- "$option" <<<"$text" || fail "tarvex-cli(1) lacks $command's $option"
            done
        done
        grep -q "EXIT STATUS" <<<"$text" || fail "tarvex-cli(1) has no EXIT STATUS"
        grep -q "tarvex-clock@.timer" <<<"$text" || fail "tarvex-cli(1) does not name the nightly timer"
    fi
    [ $status -eq 0 ] && echo "$name(1) in order"
done
exit $status
