#!/usr/bin/env bash
# .ci/skips on a ctest log holding each kind of skip: GoogleTest's with and without a reason,
# Qt Test's, allowed and not. It must list all five with their verdicts, count them, and fail.
#   check_skips.sh SKIPS_SCRIPT LOG
set -uo pipefail
script=$1
log=$2
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
mkdir -p "$build/Testing/Temporary"
cp "$log" "$build/Testing/Temporary/LastTest.log"

out=$("$script" "$build")
status=$?
expected="  ScheduleFile.AnUnreadableFileFailsToOpen: root reads every file [allowed]
  CliPortsAccessTest.ADeviceOfAnotherUserIsReported: needs root to hand a device to another user [NOT ALLOWED IN CI]
  SerialAdapterTest.TalksToARealAdapter: (no reason given) [NOT ALLOWED IN CI]
  ui_page3_hints_test: Page3HintsTest::hintsOfNodes(a node of group dialout) giving a device node another owner and group needs root, as in CI [NOT ALLOWED IN CI]
  ui_page3_hints_test: Page3HintsTest::hintsOfRealAdapters() needs real hardware: no USB serial adapter plugged in [allowed]
=== 5 skipped, 3 of them for a reason CI does not accept"
if [ "$out" != "$expected" ]; then
    echo "unexpected report:"
    echo "$out"
    echo "expected:"
    echo "$expected"
    exit 1
fi
if [ "$status" -eq 0 ]; then
    echo "a skip CI does not accept passed"
    exit 1
fi

# Only the allowed ones: the report passes.
grep -v -e 'cli_unit_test.cpp:417' -e 'adapter_test.cpp:12' -e 'page3_hints_test.cpp(341)' \
    -e 'needs root to hand' -e 'hintsOfNodes' "$log" |
    awk '!/^\[  SKIPPED \] (CliPortsAccessTest|SerialAdapterTest)/' \
        >"$build/Testing/Temporary/LastTest.log"
if ! out=$("$script" "$build"); then
    echo "allowed skips failed the report:"
    echo "$out"
    exit 1
fi
case "$out" in
*"=== 2 skipped, 0 of them"*) ;;
*)
    echo "unexpected report of the allowed skips:"
    echo "$out"
    exit 1
    ;;
esac
echo "skip report as expected"
