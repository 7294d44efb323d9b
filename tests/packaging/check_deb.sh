#!/usr/bin/env bash
# Builds the Debian package into a scratch directory and checks its control fields and contents:
# the run-time dependencies an installed Tarvex needs to open its window and draw its Chinese
# texts, and the files a desktop looks for.
# Usage: check_deb.sh BUILD_DIR APP_ID PROGRAM...
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/check_common.sh"

build=$1 app_id=$2
shift 2
programs=("$@")

scratch_dir

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1; then
    cat "$tmp/cpack.log" >&2
    echo "FAIL: cpack -G DEB" >&2
    exit 1
fi
debs=("$tmp"/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    ls -l "$tmp" >&2
    echo "FAIL: expected one .deb in $tmp" >&2
    exit 1
fi
deb=${debs[0]}

echo "--- dpkg-deb -I $(basename "$deb")"
dpkg-deb -I "$deb"

field() { dpkg-deb -f "$deb" "$1"; }

[ "$(field Package)" = tarvex ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[[ "$(field Maintainer)" =~ ^.+\ \<.+@.+\>$ ]] || fail "Maintainer '$(field Maintainer)' is not 'Name <address>'"
[ -n "$(field Description)" ] || fail "no Description"

# Each dependency alternative as a bare package name, one per line.
depends=$(field Depends | tr ',|' '\n\n' | sed 's/([^)]*)//; s/^ *//; s/ *$//' | sed '/^$/d')
for pkg in libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6; do
    grep -qxF "$pkg" <<<"$depends" || fail "Depends does not name $pkg"
done
# The window's texts are Chinese: some CJK font must come along.
grep -qE '^fonts-(wqy-zenhei|wqy-microhei|arphic-uming|noto-cjk)$' <<<"$depends" ||
    fail "Depends names no CJK font"
# Every named package must exist in this system's package lists, so apt can satisfy it.
if command -v apt-cache >/dev/null && [ -n "$(apt-cache pkgnames libqt6core6 2>/dev/null)" ]; then
    while read -r pkg; do
        [ -n "$(apt-cache pkgnames "$pkg" | grep -xF "$pkg")" ] || fail "Depends names '$pkg', unknown to apt"
    done <<<"$depends"
fi

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
expect=(
    ./usr/share/applications/$app_id.desktop
    ./usr/share/metainfo/$app_id.metainfo.xml
    ./usr/share/mime/packages/$app_id.xml
    ./usr/share/icons/hicolor/scalable/apps/$app_id.svg
    ./usr/share/icons/hicolor/48x48/apps/$app_id.png
)
for p in "${programs[@]}"; do
    expect+=("./usr/bin/$p" "./usr/share/man/man1/$p.1.gz" "./usr/share/bash-completion/completions/$p")
done
for f in "${expect[@]}"; do
    grep -qxF "$f" <<<"$contents" || fail "package lacks $f"
done

# The nightly clock-set units, as the package unpacks them.
expect=(./usr/lib/systemd/system/tarvex-clock@.service ./usr/lib/systemd/system/tarvex-clock@.timer
    ./usr/lib/systemd/system/tarvex-site-clock.service ./usr/lib/systemd/system/tarvex-site-clock.timer)
for f in "${expect[@]}"; do
    grep -qxF "$f" <<<"$contents" || fail "package lacks $f"
done
if dpkg-deb -x "$deb" "$tmp/root"; then
    bash "$(dirname "$0")/check_systemd.sh" tree "$tmp/root/usr" /usr/bin ||
        fail "the packaged systemd units are not in order"
    bash "$(dirname "$0")/check_mime.sh" "$tmp/root/usr/share" "$app_id" ||
        fail "the packaged .tvx type is not in order"
else
    fail "dpkg-deb -x"
fi

# Every program the package installs has its manual page, as lintian sees the package (the
# tag is no-manual-page in the lintian here, binary-without-manpage in older ones).
if command -v lintian >/dev/null; then
    # (lintian's own remark on running as root goes to stderr; its findings to stdout.)
    if missing=$(lintian --tags no-manual-page,binary-without-manpage "$deb" 2>"$tmp/lintian.err"); then
        [ -z "$missing" ] || fail "lintian: $missing"
    else
        fail "lintian did not run: $missing $(cat "$tmp/lintian.err")"
    fi
else
    fail "lintian is not installed (scripts/deps installs it)"
fi

if [ $status -eq 0 ]; then echo "package in order"; fi
exit $status
