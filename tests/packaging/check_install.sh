#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks what a desktop and a software centre will look
# for there: the programs, the desktop entry, the icon in every size, the AppStream metainfo, and
# that the files name each other consistently.
# Usage: check_install.sh BUILD_DIR APP_ID SIZE,SIZE,... PROGRAM...
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/check_common.sh"

build=$1 app_id=$2 sizes=$3
shift 3
programs=("$@")

scratch_dir
prefix=$tmp/usr

install_into "$build" "$prefix"

for p in "${programs[@]}"; do
    exe=$prefix/bin/$p
    if [ ! -x "$exe" ]; then
        fail "program $p not installed as $exe"
        continue
    fi
    # An installed program must not lean on the build tree or on a library nobody ships.
    if ldd "$exe" | grep -q 'not found'; then
        ldd "$exe" >&2
        fail "$p has unresolved libraries"
    fi
    if ldd "$exe" | grep -qF "$build"; then
        fail "$p loads libraries from the build tree"
    fi
    # Its manual page where man finds it under the prefix, and its bash completion where
    # bash-completion looks for a command's own.
    [ -f "$prefix/share/man/man1/$p.1.gz" ] || fail "no manual page $prefix/share/man/man1/$p.1.gz"
    MANPATH=$prefix/share/man man -w "$p" >/dev/null 2>&1 || fail "man -w $p does not find its page under $prefix"
    [ -f "$prefix/share/bash-completion/completions/$p" ] ||
        fail "no completion $prefix/share/bash-completion/completions/$p"
done

desktop=$prefix/share/applications/$app_id.desktop
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
icons=$prefix/share/icons/hicolor

# The value of KEY in the [Desktop Entry] group.
desktop_value() {
    sed -n '/^\[Desktop Entry\]/,/^\[/{s/^'"$1"'=//p}' "$desktop" | head -n 1
}

if [ ! -f "$desktop" ]; then
    fail "desktop entry missing: $desktop"
else
    echo "--- desktop-file-validate $desktop"
    out=$(desktop-file-validate "$desktop" 2>&1)
    rc=$?
    [ -n "$out" ] && echo "$out"
    echo "(exit $rc)"
    [ $rc -eq 0 ] || fail "desktop-file-validate exited $rc"
    # It exits 0 on warnings and hints too, yet a hint such as a missing main category already
    # hides the entry in a menu's catch-all section: any remark fails.
    [ -z "$out" ] || fail "desktop-file-validate reported problems"

    for key in Name 'Name\[zh_CN\]' Comment 'Comment\[zh_CN\]' Icon Exec; do
        [ -n "$(desktop_value "$key")" ] || fail "desktop entry has no $key"
    done
    [ "$(desktop_value Categories)" = "Utility;Qt;" ] ||
        fail "Categories is '$(desktop_value Categories)', not 'Utility;Qt;'"

    exec_prog=$(desktop_value Exec | cut -d' ' -f1)
    [ -x "$prefix/bin/$exec_prog" ] || fail "Exec=$exec_prog is not an installed program"

    icon=$(desktop_value Icon)
    [ "$icon" = "$app_id" ] || fail "Icon=$icon, expected $app_id"
    svg=$icons/scalable/apps/$icon.svg
    if [ ! -f "$svg" ]; then
        fail "scalable icon missing: $svg"
    elif ! grep -q '<svg' "$svg"; then
        fail "$svg is not an SVG drawing"
    fi

    IFS=',' read -r -a size_list <<<"$sizes"
    for s in "${size_list[@]}"; do
        png=$icons/${s}x${s}/apps/$icon.png
        if [ ! -f "$png" ]; then
            fail "icon missing: $png"
            continue
        fi
        # PNG signature, then the IHDR chunk: width and height as big-endian 32-bit numbers.
        sig=$(od -An -tx1 -N8 "$png" | tr -d ' \n')
        [ "$sig" = 89504e470d0a1a0a ] || fail "$png is not a PNG file"
        read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
            awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
        [ "$w" = "$s" ] && [ "$h" = "$s" ] || fail "$png is ${w}x${h}, not ${s}x${s}"
    done
fi

if [ ! -f "$metainfo" ]; then
    fail "metainfo missing: $metainfo"
else
    echo "--- appstreamcli validate --no-net $metainfo"
    appstreamcli validate --no-net "$metainfo"
    rc=$?
    echo "(exit $rc)"
    [ $rc -eq 0 ] || fail "appstreamcli validate exited $rc"

    id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
    [ "$id" = "$app_id" ] || fail "metainfo id is '$id', expected $app_id"
    launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
    [ "$launchable" = "$(basename "$desktop")" ] ||
        fail "metainfo launches '$launchable', but the desktop entry is $(basename "$desktop")"
    for b in $(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "$metainfo"); do
        [ -x "$prefix/bin/$b" ] || fail "metainfo provides binary $b, which is not installed"
    done
fi

echo "--- the .tvx type"
bash "$(dirname "$0")/check_mime.sh" "$prefix/share" "$app_id" || fail "the .tvx type is not in order"

if [ $status -eq 0 ]; then echo "install tree in order"; fi
exit $status
