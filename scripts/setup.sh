#!/usr/bin/env bash
# Installs the Debian 12 packages a task needs, by group, and only those missing, so a second
# run takes seconds. Usage: setup.sh [GROUP...]; without a group, everything CI needs.
#   run      build the programs and start them
#   test     run, and what the tests need (GoogleTest, pdftotext, the fonts the windows are
#            measured in)
#   package  run, and what makes and checks the Debian packages (dpkg-shlibdeps, lintian,
#            AppStream and desktop entry validators)
#   format   clang-format alone
#   lint     run, clang-format and clang-tidy
#   fuzz     the compilers without Qt, clang and its libFuzzer runtime
#   ci       all of the above, and Xvfb and ImageMagick for looking at the windows by hand
set -euo pipefail

base=(build-essential cmake ninja-build git make pkg-config)
run=(
  "${base[@]}"
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev qt6-qpa-plugins libgl-dev
)
test=(libgtest-dev libgmock-dev poppler-utils fonts-liberation fontconfig)
package=(dpkg-dev file lintian appstream desktop-file-utils)
format=(clang-format)
lint=(clang-tidy)
fuzz=(clang libclang-rt-14-dev)
ci_only=(xvfb xauth imagemagick)

packages=()
for group in "${@:-ci}"; do
  case $group in
    run) packages+=("${run[@]}") ;;
    test) packages+=("${run[@]}" "${test[@]}") ;;
    package) packages+=("${run[@]}" "${package[@]}") ;;
    format) packages+=("${format[@]}") ;;
    lint) packages+=("${run[@]}" "${format[@]}" "${lint[@]}") ;;
    fuzz) packages+=("${base[@]}" "${fuzz[@]}") ;;
    ci) packages+=("${run[@]}" "${test[@]}" "${package[@]}" "${format[@]}" "${lint[@]}" "${fuzz[@]}"
                   "${ci_only[@]}") ;;
    *) echo "setup.sh: no group $group (run, test, package, format, lint, fuzz, ci)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | awk 'NF && !seen[$0]++')

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
