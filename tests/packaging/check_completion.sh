#!/usr/bin/env bash
# The bash completions driven as bash drives them: COMP_WORDS and COMP_CWORD set, the function
# that `complete -p` names for the command called, COMPREPLY read back. A simulated unit
# publishes COM 7 in a directory of the test's own, so the COM numbers offered are known.
# Usage: check_completion.sh COMPLETION_DIR TARVEX_CLI TARVEX_UNIT [TARVEX]
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/check_common.sh"

dir=$1 cli=$2 unit=$3 window=${4:-}

work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unit_pid=
cleanup() {
    [ -n "$unit_pid" ] && kill "$unit_pid" 2>/dev/null && wait "$unit_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The files of a working folder, each kind once.
mkdir "$work/files" "$work/files/sub"
touch "$work/files/week.tvx" "$work/files/rows.csv" "$work/files/school.ics" \
    "$work/files/site.toml" "$work/files/notes.txt"
cd "$work/files" || exit 1

source "$dir/tarvex-cli"
source "$dir/tarvex-unit"
[ -n "$window" ] && source "$dir/tarvex"

# complete WORD... : what completing the last word offers, sorted, one a line; the first word is
# the program as typed (here its path), so the function runs the program it completes for. A word
# "@" stands for an empty one (the cursor after a blank).
complete_words() {
    local program=$1
    shift
    COMP_WORDS=("$program" "$@")
    [ "${COMP_WORDS[-1]}" = @ ] && COMP_WORDS[-1]=""
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    local function
    function=$(complete -p "$(basename "$program")" | sed -E 's/.*-F ([^ ]+).*/\1/')
    "$function" "$(basename "$program")" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

# expect "WHAT" "WORDS" "OFFERS..." : every one of OFFERS is offered (and with "only", nothing else).
expect() {
    local what=$1 words=$2 only=$3
    shift 3
    # shellcheck disable=SC2086
    local got
    got=$(complete_words $words)
    local want
    for want in "$@"; do
        grep -qxF -- "$want" <<<"$got" || fail "$what: '$want' not offered (got: $(tr '\n' ' ' <<<"$got"))"
    done
    if [ "$only" = only ]; then
        [ "$(grep -c . <<<"$got")" -eq $# ] || fail "$what: more than $* offered (got: $(tr '\n' ' ' <<<"$got"))"
    fi
}

"$unit" --com 7 --timeout 60 >"$work/unit.out" 2>&1 &
unit_pid=$!
for _ in $(seq 100); do [ -e "$XDG_RUNTIME_DIR/tarvex/COM7" ] && break; sleep 0.05; done
[ -e "$XDG_RUNTIME_DIR/tarvex/COM7" ] || fail "the unit did not publish COM7"

expect "commands" "$cli @" any show download set-clock ports export import diff check help
expect "a command's beginning" "$cli dow" only download
expect "download's options" "$cli download --" any --com --device --baud --timeout --quiet
expect "check's options" "$cli check --" any --program --help
expect "COM numbers" "$cli download week.tvx --com @" any 7
expect "baud rates" "$cli set-clock --baud @" only 9600 19200 115200
expect "a schedule file" "$cli show @" only week.tvx sub/
expect "a CSV file to import" "$cli import @" only rows.csv sub/
expect "export's output" "$cli export week.tvx -o @" only rows.csv sub/
expect "import's output" "$cli import rows.csv -o @" only week.tvx sub/
expect "programs" "$cli check week.tvx --program @" only 1 2 3 4
expect "help's topics" "$cli help @" any download set-clock
expect "tarvex-unit's options" "$unit --" any --stall --delay --double --com
expect "tarvex-unit's ends" "$unit --exit-after @" only download clock any
if "$cli" --help | grep -q '^  plan '; then
    expect "a calendar" "$cli plan week.tvx --calendar @" only school.ics site.toml sub/
fi
if [ -n "$window" ]; then
    expect "the window's file" "$window @" only week.tvx sub/
fi

[ $status -eq 0 ] && echo "completions in order"
exit $status
