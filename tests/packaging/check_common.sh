# Sourced by the packaging checks. `fail` notes a failed check and lets the script go on to the
# next, so that one run names every fault; the script ends with `exit $status`. `scratch_dir`
# makes a folder `tmp` that goes when the script ends.
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}
scratch_dir() {
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
}
