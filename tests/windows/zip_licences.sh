#!/usr/bin/env bash
# The zip carries the licence of everything in it: every program, library,
# plugin, translation and data file is named in licenses/README.txt, every
# text that file names is in the zip and is the licence it claims to be, and
# the notes on Qt say which source package was built, with which options.
#
#   zip_licences.sh ZIP QT_CONFIGURE_OPTION...
set -uo pipefail
zip=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work" || { echo "FAILED: cannot unpack $zip"; exit 1; }
folder=$(echo "$work"/Tinctora-*-win64)
readme=$folder/licenses/README.txt
. "$(dirname "$0")/../support/checks.sh"
holds() { grep -qF -- "$2" "$1"; }
[ -f "$readme" ] || { echo "FAILED: no licenses/README.txt in $zip"; echo "0 passed, 1 failed"; exit 1; }

# Each file is named as Windows writes it, from the folder of the programs.
while IFS= read -r file; do
  check "licenses/README.txt names $file" holds "$readme" "${file//\//\\}"
done < <(cd "$folder" && find . -type f -not -path './licenses/*' -not -name LICENSE.txt | sed 's|^\./||' | LC_ALL=C sort)

# Each text it names is there: a licence beside it, or a file of the program.
there() { [ -f "$folder/licenses/$1" ] || [ -f "$folder/$1" ]; }
while IFS= read -r text; do
  check "the zip holds $text" there "$text"
done < <(grep -oE '(\.\.\\)?[A-Za-z0-9-]+\.txt' "$readme" | grep -v '^\.\.' | LC_ALL=C sort -u)
check "licenses/README.txt names ..\\LICENSE.txt" holds "$readme" '..\LICENSE.txt'

check "LICENSE.txt is the project's licence" cmp -s <(tr -d '\r' <"$folder/LICENSE.txt") "$(dirname "$0")/../../LICENSE"
# The first lines of a licence text name it and its version.
titled() { head -n 3 "$1" | grep -qF -- "$2" && head -n 3 "$1" | grep -qF -- "$3"; }
check "LGPL-3.txt is the LGPL, version 3" \
  titled "$folder/licenses/LGPL-3.txt" "GNU LESSER GENERAL PUBLIC LICENSE" "Version 3,"
check "GPL-3.txt is the GPL, version 3" titled "$folder/licenses/GPL-3.txt" "GNU GENERAL PUBLIC LICENSE" "Version 3,"
exception() { grep -A2 "^GCC RUNTIME LIBRARY EXCEPTION" "$1" | grep -q "^Version 3.1,"; }
check "GCC-runtime.txt holds the GCC Runtime Library Exception 3.1" exception "$folder/licenses/GCC-runtime.txt"
check "MinGW-w64.txt covers winpthreads" holds "$folder/licenses/MinGW-w64.txt" "Files: mingw-w64-libraries/winpthreads/*"
check "Qt.txt is qtbase's copyright file" holds "$folder/licenses/Qt.txt" "Upstream-Name: qtbase-everywhere-src"
check "Qt.txt covers the FreeType built into Qt" holds "$folder/licenses/Qt.txt" "Files: src/3rdparty/freetype/*"
check "Qt-translations.txt is qttranslations' copyright file" \
  holds "$folder/licenses/Qt-translations.txt" "Upstream-Name: qttranslations-everywhere-src"
check "licenses/README.txt names the source package of Qt" \
  grep -qE 'apt-get source qt6-base=[0-9][^ ]*-[0-9]' "$readme"
check "licenses/README.txt gives Qt's configure options" holds "$readme" "configure -prefix PREFIX $* -qt-host-path /usr"
# Notepad of older Windows shows a text of LF line ends as one line.
crlf_only() { ! grep -qv $'\r$' "$@"; }
check "the texts have CR LF line ends" crlf_only "$folder"/licenses/*.txt "$folder/LICENSE.txt"

checks_end
