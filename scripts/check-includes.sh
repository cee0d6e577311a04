#!/usr/bin/env bash
# Fails when a source file includes from a higher floor, and prints the offending lines.
# Floors, lowest first: src/core; src/cli and src/gui/common over it; the window folders
# (src/gui/editors, service, engineering, report, fleet) over common, none of them seeing another;
# src/gui/app on top, the only place that names windows. Every project include is rooted at src.
set -euo pipefail
cd "$(dirname "$0")/.."

bad=0

# allowed FILE: the include prefixes a file under that folder may name
allowed() {
    case "$1" in
        src/core/*) echo "core/" ;;
        src/cli/*) echo "core/ cli/" ;;
        src/gui/common/*) echo "core/ gui/common/" ;;
        src/gui/app/*) echo "core/ gui/" ;;
        src/gui/*/*)
            local folder=${1#src/gui/}
            folder=${folder%%/*}
            echo "core/ gui/common/ gui/$folder/" ;;
        *) echo "" ;;
    esac
}

while IFS= read -r -d '' file; do
    prefixes=$(allowed "$file")
    while IFS= read -r hit; do
        [ -z "$hit" ] && continue
        target=$(sed -E 's/^[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1/' <<<"$hit")
        ok=0
        for p in $prefixes; do
            [[ $target == "$p"* ]] && ok=1
        done
        if [ $ok -eq 0 ]; then
            echo "$file:${hit%%:*}: includes \"$target\" from a higher floor or a neighbour (allowed: $prefixes)"
            bad=1
        fi
    done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$file" || true)
done < <(find src \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if [ $bad -ne 0 ]; then
    echo "include check: failed"
    exit 1
fi
echo "include check: every include stays on its floor"
