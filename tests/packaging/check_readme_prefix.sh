#!/usr/bin/env bash
# Follows the README's steps for an install into a prefix of one's own, word for word (its code
# block that starts with `cmake --install`, DIR a scratch folder, build-release this build), and
# checks that a desktop then takes a .tvx file for a Tarvex schedule and opens it in Tarvex; and
# that the install alone, without the README's two further commands, does not.
# Usage: check_readme_prefix.sh README BUILD_DIR APP_ID
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/check_common.sh"

readme=$1 build=$2 app_id=$3
type=application/x-tarvex-schedule

scratch_dir
prefix=$tmp/prefix

# The fenced block whose first line is the install.
steps=$(awk '/^```/ { if (inside) { exit } inside = 1; first = 1; next }
             inside && first && !/^cmake --install / { inside = 0; next }
             inside { first = 0; print }' "$readme")
if [ -z "$steps" ]; then
    echo "FAIL: $readme has no block of steps starting with 'cmake --install'" >&2
    exit 1
fi
echo "README's steps:"
echo "$steps"

xdg() {
    env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
        -u XDG_SESSION_DESKTOP HOME="$tmp/home" XDG_DATA_HOME="$tmp/home" \
        XDG_DATA_DIRS="$prefix/share" XDG_CONFIG_HOME="$tmp/config" XDG_CONFIG_DIRS="$tmp/config" \
        xdg-mime "$@"
}
mkdir -p "$tmp/home" "$tmp/config"
head -c 9504 /dev/zero >"$tmp/school.tvx"

run_step() {
    local line=$1
    line=${line//build-release/$build}
    line=${line//DIR/$prefix}
    # Each step's own remarks are shown; the data directories are the prefix's alone, as the
    # README asks of the session.
    if ! XDG_DATA_HOME="$tmp/home" XDG_DATA_DIRS="$prefix/share" bash -c "$line" \
        >"$tmp/step.log" 2>&1; then
        cat "$tmp/step.log" >&2
        fail "step failed: $1"
    fi
}

# The install alone: the type is not known yet.
run_step "$(head -n 1 <<<"$steps")"
got=$(cd "$tmp" && xdg query filetype school.tvx)
echo "after the install alone: $got"
[ "$got" != "$type" ] || fail "the type was known without the caches; the README's steps are not needed"

while IFS= read -r line; do
    [ -n "$line" ] && run_step "$line"
done < <(tail -n +2 <<<"$steps")
got=$(cd "$tmp" && xdg query filetype school.tvx)
echo "after the README's steps: $got"
[ "$got" = "$type" ] || fail "school.tvx is '$got', not $type"
got=$(xdg query default "$type")
[ "$got" = "$app_id.desktop" ] || fail "$type opens with '$got', not $app_id.desktop"

if [ $status -eq 0 ]; then echo "the README's prefix install registers the type"; fi
exit $status
