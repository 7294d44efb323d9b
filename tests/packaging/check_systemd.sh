#!/usr/bin/env bash
# Checks the nightly clock-set units as `cmake --install` or the Debian package puts them: the
# service template runs the installed tarvex-cli with the instance as COM number, the timer starts
# it every night, and systemd-analyze verify finds nothing to say about an instance of either (it
# exits 0 on unknown keys, so any remark fails).
# Usage: check_systemd.sh install BUILD_DIR   (installs the build into a scratch prefix)
#        check_systemd.sh tree ROOT /usr/bin    (a package unpacked at ROOT, ROOT/bin holding the
#                                                 programs the units will find in /usr/bin)
set -uo pipefail

how=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
case $how in
install)
    root=$tmp/usr
    installed_bin_dir=$root/bin
    if ! cmake --install "$2" --prefix "$root" >"$tmp/install.log" 2>&1; then
        cat "$tmp/install.log" >&2
        echo "FAIL: cmake --install into $root" >&2
        exit 1
    fi
    ;;
tree)
    root=$2 installed_bin_dir=$3
    ;;
*)
    echo "usage: check_systemd.sh install BUILD_DIR | tree ROOT INSTALLED_BIN_DIR" >&2
    exit 2
    ;;
esac
unit_dir=$root/lib/systemd/system
bin_dir=$root/bin
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}

service=$unit_dir/tarvex-clock@.service
timer=$unit_dir/tarvex-clock@.timer
for f in "$service" "$timer"; do
    [ -f "$f" ] || { echo "FAIL: $f not installed" >&2; exit 1; }
done

exec_start=$(sed -n 's/^ExecStart=//p' "$service")
expected="$installed_bin_dir/tarvex-cli set-clock --now --com %i --quiet"
[ "$exec_start" = "$expected" ] || fail "ExecStart is '$exec_start', expected '$expected'"
[ -x "$bin_dir/tarvex-cli" ] || fail "$bin_dir/tarvex-cli, which the service runs, is not installed"
grep -qx 'OnCalendar=.*' "$timer" || fail "the timer names no OnCalendar"
grep -qx 'WantedBy=timers.target' "$timer" || fail "the timer is not wanted by timers.target"

# systemd-analyze checks that ExecStart's program exists, so unpacked units get the unpacked
# program's path in a scratch copy.
scratch=$tmp/verify
mkdir "$scratch"
cp "$timer" "$scratch/"
sed "s#^ExecStart=$installed_bin_dir/#ExecStart=$bin_dir/#" "$service" >"$scratch/tarvex-clock@.service"

echo "--- systemd-analyze verify tarvex-clock@3.service tarvex-clock@3.timer"
out=$(cd "$scratch" && systemd-analyze verify --man=no "$scratch/tarvex-clock@3.service" \
    "$scratch/tarvex-clock@3.timer" 2>&1)
rc=$?
[ -n "$out" ] && echo "$out"
echo "(exit $rc)"
[ $rc -eq 0 ] || fail "systemd-analyze verify exited $rc"
[ -z "$out" ] || fail "systemd-analyze verify reported problems"

# And the check sees a fault: a misspelt key in the timer must draw a remark.
sed 's/^OnCalendar=/OnCalender=/' "$timer" >"$scratch/tarvex-clock@.timer"
out=$(cd "$scratch" && systemd-analyze verify --man=no "$scratch/tarvex-clock@3.timer" 2>&1)
[ -n "$out" ] || fail "systemd-analyze verify says nothing about a misspelt key: the check above proves nothing"

if [ $status -eq 0 ]; then echo "systemd units in order"; fi
exit $status
