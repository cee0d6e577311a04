#!/usr/bin/env bash
# Writes a program's man page from its own help texts, so the page cannot drift from them: the
# program's --help, and for a program with commands (kavprog-cli) each command's --help too.
# Usage: manpage.sh PATH-TO-PROGRAM OUTPUT
# The date is SOURCE_DATE_EPOCH's, else the last commit's, else the newest changelog entry's, so
# the same sources always give the same page.
set -euo pipefail
program=$1
out=$2
name=$(basename "$program")
top=$(cd "$(dirname "$0")/.." && pwd)

# Help text as troff: backslashes doubled, lines starting with . or ' protected.
as_troff() {
    sed -e 's/\\/\\e/g' -e "s/^\([.']\)/\\\\\&\1/"
}

epoch=${SOURCE_DATE_EPOCH:-$(git -C "$top" log -1 --format=%ct 2>/dev/null || true)}
if [ -z "$epoch" ]; then
    epoch=$(date -u -d "$(sed -n 's/^ -- .*>  //p' "$top/packaging/changelog" | head -n 1)" +%s)
fi
date=$(date -u -d "@$epoch" +%Y-%m-%d)

# The one-line summary and what else to read, for each program.
case $name in
kavprog)
    summary="read, edit and write the configuration of KAV UHF CB radios"
    see_also="kavprog-eng kavprog-cli kav-radio-sim" ;;
kavprog-eng)
    summary="KAV radio programmer with the engineering and service tools"
    see_also="kavprog kavprog-cli kav-radio-sim" ;;
kavprog-cli)
    summary="read, write, compare and report KAV radio configurations"
    see_also="kavprog kav-radio-sim" ;;
kav-radio-sim)
    summary="virtual KAV radio on a pseudo-terminal"
    see_also="kavprog kavprog-cli" ;;
*)
    echo "manpage.sh: no summary for $name" >&2
    exit 1 ;;
esac

version=$("$program" --version | awk '{ print $1, $2 }')
help=$("$program" --help)
# The synopsis is the usage line and the lines under it that start with the program's name.
synopsis=$(printf '%s\n' "$help" | awk -v p="$name" '
    NR == 1 { sub(/^usage: */, ""); print; next }
    { line = $0; sub(/^ */, "", line) }
    index(line, p) == 1 { print line; next }
    { exit }')
rest=$(printf '%s\n' "$help" | tail -n +"$(($(printf '%s\n' "$synopsis" | wc -l) + 1))" |
    sed -e '/./,$!d')
commands=$(printf '%s\n' "$help" | sed -n '/^commands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }')

{
    printf '.TH %s 1 "%s" "%s" "User Commands"\n' "${name^^}" "$date" "$version"
    printf '.SH NAME\n%s \\- %s\n' "$name" "$summary"
    printf '.SH SYNOPSIS\n.nf\n'
    printf '%s\n' "$synopsis" | as_troff
    printf '.fi\n.SH DESCRIPTION\n.nf\n'
    printf '%s\n' "$rest" | as_troff
    printf '.fi\n'
    if [ -n "$commands" ]; then
        printf '.SH COMMANDS\n'
        for c in $commands; do
            printf '.SS %s\n.nf\n' "$c"
            "$program" "$c" --help | as_troff
            printf '.fi\n'
        done
    fi
    case $name in
    kavprog | kavprog-eng | kavprog-cli)
        printf '.SH FILES\n.TP\n.I ~/.local/share/Kav/history\n'
        printf 'a copy of every completed read, the newest 200\n'
        printf '.TP\n.I ~/.config/Kav/ports\n'
        printf 'links COMn to serial devices, ahead of the built-in COM names\n' ;;
    esac
    printf '.SH SEE ALSO\n'
    set -- $see_also
    while [ $# -gt 1 ]; do
        printf '.BR %s (1),\n' "$1"
        shift
    done
    printf '.BR %s (1)\n' "$1"
} >"$out"
