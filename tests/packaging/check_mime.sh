#!/usr/bin/env bash
# Checks, in an installed data directory (PREFIX/share or a package's unpacked usr/share), that a
# desktop takes a .tvx file for a Tarvex schedule and opens it in Tarvex: the shared-mime-info
# package with its glob and its English and Chinese comments, the desktop entry that handles the
# type, and what xdg-mime says once update-mime-database and update-desktop-database have built
# the caches there, with the XDG data directories pointing only at it.
# Usage: check_mime.sh SHARE_DIR APP_ID
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/check_common.sh"

share=$1 app_id=$2
type=application/x-tarvex-schedule

scratch_dir

package=$share/mime/packages/$app_id.xml
desktop=$share/applications/$app_id.desktop
[ -f "$package" ] || { echo "FAIL: MIME package missing: $package" >&2; exit 1; }
[ -f "$desktop" ] || { echo "FAIL: desktop entry missing: $desktop" >&2; exit 1; }

grep -qF "<mime-type type=\"$type\">" "$package" || fail "$package does not define $type"
grep -qF '<glob pattern="*.tvx"/>' "$package" || fail "$package has no glob *.tvx"
grep -qE '<comment>[^<]+</comment>' "$package" || fail "$package has no English comment"
grep -qE '<comment xml:lang="zh_CN">[^<]+</comment>' "$package" ||
    fail "$package has no Chinese comment"

entry() { sed -n '/^\[Desktop Entry\]/,/^\[/{s/^'"$1"'=//p}' "$desktop" | head -n 1; }
[ "$(entry Exec)" = "tarvex %f" ] || fail "Exec is '$(entry Exec)', not 'tarvex %f'"
[ "$(entry MimeType)" = "$type;" ] || fail "MimeType is '$(entry MimeType)', not '$type;'"

# The caches a desktop's install step builds, with the data directories as the queries below see
# them (else it warns that the tree is not among them); a package file it cannot read, or any
# other remark, is an error here.
mkdir -p "$tmp/home" "$tmp/config"
if ! out=$(XDG_DATA_HOME="$tmp/home" XDG_DATA_DIRS="$share" update-mime-database "$share/mime" 2>&1) ||
    [ -n "$out" ]; then
    echo "$out" >&2
    fail "update-mime-database did not take $package"
fi
if ! update-desktop-database "$share/applications"; then
    fail "update-desktop-database failed"
fi

# What a file manager asks, with no desktop detected and nothing of this machine's in view.
head -c 9504 /dev/zero >"$tmp/x.tvx"
xdg() {
    env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
        -u XDG_SESSION_DESKTOP HOME="$tmp/home" XDG_DATA_HOME="$tmp/home" \
        XDG_DATA_DIRS="$share" XDG_CONFIG_HOME="$tmp/config" XDG_CONFIG_DIRS="$tmp/config" \
        xdg-mime "$@"
}
got=$(cd "$tmp" && xdg query filetype x.tvx)
echo "xdg-mime query filetype x.tvx: $got"
[ "$got" = "$type" ] || fail "x.tvx is '$got', not $type"
got=$(xdg query default "$type")
echo "xdg-mime query default $type: $got"
[ "$got" = "$app_id.desktop" ] || fail "$type opens with '$got', not $app_id.desktop"

if [ $status -eq 0 ]; then echo "MIME type in order"; fi
exit $status
