#!/usr/bin/env bash
# Checks the nightly clock-set units as `cmake --install` or the Debian package puts them: the
# service template runs the installed tarvex-cli with the instance as COM number, the timer starts
# it every night, and systemd-analyze verify finds nothing to say about an instance of either (it
# exits 0 on unknown keys, so any remark fails).
# Usage: check_systemd.sh install BUILD_DIR   (installs the build into a scratch prefix)
#        check_systemd.sh tree ROOT /usr/bin    (a package unpacked at ROOT, ROOT/bin holding the
#                                                 programs the units will find in /usr/bin)
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/check_common.sh"

how=$1
scratch_dir
case $how in
install)
    root=$tmp/usr
    installed_bin_dir=$root/bin
    install_into "$2" "$root"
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

service=$unit_dir/tarvex-clock@.service
timer=$unit_dir/tarvex-clock@.timer
site_service=$unit_dir/tarvex-site-clock.service
site_timer=$unit_dir/tarvex-site-clock.timer
for f in "$service" "$timer" "$site_service" "$site_timer"; do
    [ -f "$f" ] || { echo "FAIL: $f not installed" >&2; exit 1; }
done

# The instance is a unit of the site file or a COM number.
exec_start=$(sed -n 's/^ExecStart=//p' "$service")
expected="$installed_bin_dir/tarvex-cli site set-clock %i --or-com --site /etc/tarvex/site.toml --quiet"
[ "$exec_start" = "$expected" ] || fail "ExecStart is '$exec_start', expected '$expected'"
site_exec=$(sed -n 's/^ExecStart=//p' "$site_service" | tr '\n' '|')
expected="-$installed_bin_dir/tarvex-cli site set-clock --site /etc/tarvex/site.toml --quiet|"
expected+="$installed_bin_dir/tarvex-cli site download --planned --site /etc/tarvex/site.toml --quiet|"
[ "$site_exec" = "$expected" ] || fail "the site service runs '$site_exec', expected '$expected'"
grep -qx 'OnCalendar=\*-\*-\* 04:30:00' "$site_timer" || fail "the site timer does not run at 04:30"
grep -qx 'Persistent=true' "$site_timer" || fail "the site timer is not Persistent"
grep -qx 'WantedBy=timers.target' "$site_timer" || fail "the site timer is not wanted by timers.target"

# What the clock unit's instance may be, run as the service would run it (with a site file of
# the test's own): a unit name and a COM number reach their transfer, anything else is refused
# at once with a message naming it.
if [ -x "$bin_dir/tarvex-cli" ]; then
    printf 'name = "s"\n[[unit]]\nname = "hall"\naddress = "%s"\nschedule = "x.tvx"\n' \
        "$tmp/no-such-tty" >"$tmp/site.toml"
    for instance in bogus COM77 /dev/ttyS0 "tcp://127.0.0.1:1"; do
        out=$(XDG_STATE_HOME=$tmp/state "$bin_dir/tarvex-cli" site set-clock "$instance" --or-com \
            --site "$tmp/site.toml" --quiet --timeout 1 2>&1)
        rc=$?
        [ $rc -eq 2 ] || fail "instance '$instance' exited $rc, not 2: $out"
        case $out in *"is neither a unit of"*"nor a COM number"*) ;;
            *) fail "instance '$instance' is refused without saying why: $out" ;; esac
    done
    for instance in hall COM38 38; do
        out=$(XDG_STATE_HOME=$tmp/state "$bin_dir/tarvex-cli" site set-clock "$instance" --or-com \
            --site "$tmp/site.toml" --quiet --timeout 1 2>&1)
        rc=$?
        case $out in *"is neither"*) fail "instance '$instance' was refused: $out" ;; esac
        [ $rc -eq 4 ] || [ $rc -eq 1 ] || fail "instance '$instance' exited $rc: $out"
    done
fi
[ -x "$bin_dir/tarvex-cli" ] || fail "$bin_dir/tarvex-cli, which the service runs, is not installed"
grep -qx 'OnCalendar=.*' "$timer" || fail "the timer names no OnCalendar"
grep -qx 'WantedBy=timers.target' "$timer" || fail "the timer is not wanted by timers.target"

# systemd-analyze checks that ExecStart's program exists, so unpacked units get the unpacked
# program's path in a scratch copy.
scratch=$tmp/verify
mkdir "$scratch"
cp "$timer" "$site_timer" "$scratch/"
for unit in tarvex-clock@ tarvex-site-clock; do
    sed "s#^\\(ExecStart=-\\?\\)$installed_bin_dir/#\\1$bin_dir/#" "$unit_dir/$unit.service" \
        >"$scratch/$unit.service"
done

echo "--- systemd-analyze verify tarvex-clock@3 and tarvex-site-clock (service and timer)"
out=$(cd "$scratch" && systemd-analyze verify --man=no "$scratch/tarvex-clock@3.service" \
    "$scratch/tarvex-clock@3.timer" "$scratch/tarvex-site-clock.service" \
    "$scratch/tarvex-site-clock.timer" 2>&1)
rc=$?
[ -n "$out" ] && echo "$out"
echo "(exit $rc)"
[ $rc -eq 0 ] || fail "systemd-analyze verify exited $rc"
[ -z "$out" ] || fail "systemd-analyze verify reported problems"

# Hardened: systemd-analyze security rates each service 4.0 or lower, while the network (for
# units behind serial servers) and the serial devices stay reachable.
for unit in tarvex-clock@3.service tarvex-site-clock.service; do
    rating=$(cd "$scratch" && systemd-analyze security --offline=true --no-pager "$scratch/$unit" 2>&1 |
        sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
    echo "systemd-analyze security $unit: ${rating:-no rating}"
    if [ -z "$rating" ] || ! awk -v r="$rating" 'BEGIN { exit !(r <= 4.0) }'; then
        fail "$unit is rated '${rating}', above 4.0"
    fi
    template=$scratch/${unit/@3/@}
    grep -q '^RestrictAddressFamilies=.*AF_INET' "$template" || fail "$unit cannot reach the network"
    grep -q '^DeviceAllow=char-ttyUSB rw' "$template" || fail "$unit cannot open USB serial devices"
    grep -q '^SupplementaryGroups=dialout' "$template" || fail "$unit is not in the group dialout"
    grep -q '^PrivateNetwork=yes' "$template" && fail "$unit has no network"
done

# And the check sees a fault: a misspelt key in the timer must draw a remark.
sed 's/^OnCalendar=/OnCalender=/' "$timer" >"$scratch/tarvex-clock@.timer"
out=$(cd "$scratch" && systemd-analyze verify --man=no "$scratch/tarvex-clock@3.timer" 2>&1)
[ -n "$out" ] || fail "systemd-analyze verify says nothing about a misspelt key: the check above proves nothing"

if [ $status -eq 0 ]; then echo "systemd units in order"; fi
exit $status
