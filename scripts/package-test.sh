#!/usr/bin/env bash
# Checks the two packages built by `make package` with lintian (any error or warning fails),
# installs them into this machine, runs what they installed (each program's --version, the demo
# offscreen), checks the man pages, desktop entry and AppStream metadata, and removes them again.
# Usage: package-test.sh BUILD-FOLDER
set -euo pipefail
build=${1:-build-package}
app_id=example.kavradio.kavprog

fail() {
    echo "package test: $*" >&2
    exit 1
}

one_deb() {
    local found
    found=$(find "$build" -maxdepth 1 -name "$1_*.deb" | sort)
    [ "$(printf '%s\n' "$found" | grep -c .)" -eq 1 ] || fail "expected one $1_*.deb in $build, found: ${found:-none}"
    printf '%s\n' "$found"
}
cli_deb=$(one_deb kavprog-cli)
gui_deb=$(one_deb kavprog)
version=$(dpkg-deb -f "$gui_deb" Version)

# What each package depends on: the command line pulls in no Qt, and the windows need the
# command line of their own version.
cli_depends=$(dpkg-deb -f "$cli_deb" Depends)
gui_depends=$(dpkg-deb -f "$gui_deb" Depends)
echo "kavprog-cli Depends: $cli_depends"
echo "kavprog Depends: $gui_depends"
if grep -qi qt <<<"$cli_depends"; then
    fail "kavprog-cli depends on Qt"
fi
grep -qF "kavprog-cli (= $version)" <<<"$gui_depends" || fail "kavprog does not depend on kavprog-cli (= $version)"

echo "lintian $(basename "$cli_deb") $(basename "$gui_deb")"
lintian --fail-on error,warning "$cli_deb" "$gui_deb" 2> >(grep -v 'running with root privileges' >&2) ||
    fail "lintian reports errors or warnings"

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
# A clean start: whatever an earlier run or a user left installed goes first.
$sudo dpkg -P kavprog kavprog-cli >/dev/null 2>&1 || true
echo "Installing $(basename "$cli_deb") $(basename "$gui_deb")"
$sudo dpkg -i "$cli_deb" "$gui_deb"
trap '$sudo dpkg -P kavprog kavprog-cli >/dev/null' EXIT

for p in kavprog-cli kav-radio-sim kavprog kavprog-eng; do
    test -x "/usr/bin/$p" || fail "missing from the packages: /usr/bin/$p"
    line=$("/usr/bin/$p" --version)
    echo "$line"
    [[ $line == "$p ${version%-*}"* ]] || fail "$p --version printed \"$line\""
    page=/usr/share/man/man1/$p.1.gz
    test -f "$page" || fail "missing from the packages: $page"
    zcat "$page" | grep -q "^\\.TH ${p^^} 1 \"[0-9]\\{4\\}-[0-9][0-9]-[0-9][0-9]\"" ||
        fail "$page has no dated title line"
done
zcat /usr/share/man/man1/kavprog-cli.1.gz | grep -q '^\.SS write$' || fail "kavprog-cli(1) lacks its commands"

for f in /usr/share/applications/$app_id.desktop \
    /usr/share/icons/hicolor/scalable/apps/kavprog.svg \
    /usr/share/metainfo/$app_id.metainfo.xml \
    /usr/share/doc/kavprog/copyright /usr/share/doc/kavprog/changelog.Debian.gz \
    /usr/share/doc/kavprog-cli/copyright /usr/share/doc/kavprog-cli/changelog.Debian.gz; do
    test -f "$f" || fail "missing from the packages: $f"
done
desktop-file-validate "/usr/share/applications/$app_id.desktop"
# The project's web address is not reachable from a build machine, so no download is tried.
appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml"

# The demo runs until it is stopped: still running after a few seconds is a pass.
home=$(mktemp -d)
runtime=$(mktemp -d)
log=$(mktemp)
status=0
HOME=$home XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=offscreen timeout 5 \
    /usr/bin/kavprog --simulate >"$log" 2>&1 || status=$?
if [ "$status" -ne 124 ]; then
    echo "the installed demo ended with status $status:"
    cat "$log"
    exit 1
fi
# It left nothing in the user's settings.
if [ -n "$(find "$home" -mindepth 1 -print -quit)" ]; then
    echo "the demo left files in HOME:"
    find "$home" -mindepth 1
    exit 1
fi
rm -rf "$home" "$runtime" "$log"
echo "package test passed: $(basename "$cli_deb") $(basename "$gui_deb")"
