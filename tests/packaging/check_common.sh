# Sourced by the packaging checks. `fail` notes a failed check and lets the script go on to the
# next, so that one run names every fault; the script ends with `exit $status`. `scratch_dir`
# makes a folder `tmp` that goes when the script ends; `install_into BUILD PREFIX` installs a
# build there, or shows why not and ends the check.
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}
scratch_dir() {
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
}
install_into() {
    if ! cmake --install "$1" --prefix "$2" >"$tmp/install.log" 2>&1; then
        cat "$tmp/install.log" >&2
        echo "FAIL: cmake --install into $2" >&2
        exit 1
    fi
}
