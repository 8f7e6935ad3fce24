#!/usr/bin/env bash
# The Windows build must write exactly the bytes that the Linux build writes:
# runs tinctora-cli preview, convert and normalize of both builds on the same
# inputs, and cp932_table of both, and compares every file written, byte for
# byte, and every exit code.
#
#   compare_builds.sh LINUX_BUILD WINDOWS_BIN WINDOWS_CP932_TABLE INPUT...
# LINUX_BUILD is a build folder; WINDOWS_BIN the program folder of the
# Windows build. An INPUT folder stands for the files in it. The Windows
# programs run through WINDOWS_BIN/wine-run.
set -uo pipefail
linux=$1/bin windows=$2
linux_table=$1/tests/core/cp932_table windows_table=$3
shift 3
wine_run=$windows/wine-run
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

inputs=()
for input in "$@"; do
  if [ -d "$input" ]; then
    for f in "$input"/*; do [ -f "$f" ] && inputs+=("$f"); done
  else
    inputs+=("$input")
  fi
done

compared=0 differed=0
# Runs one command with both builds in fresh folders holding the input as
# in.ini; then the exit codes and every file either left must agree, and the
# standard output where it is a page (messages name paths, which differ).
both() {
  local name=$1 input=$2 out=/dev/null
  shift 2
  [ "$name" = preview-to-stdout ] && out=stdout
  local side
  for side in linux windows; do
    rm -rf "${work:?}/$side"
    mkdir -p "$work/$side"
    cp "$input" "$work/$side/in.ini"
  done
  (cd "$work/linux" && "$linux/tinctora-cli" "$@" >"$out" 2>/dev/null; echo $? >exit)
  (cd "$work/windows" && "$wine_run" "$windows/tinctora-cli.exe" "$@" >"$out" 2>/dev/null; echo $? >exit)
  compared=$((compared + 1))
  if ! diff -r "$work/linux" "$work/windows" >"$work/diff" 2>&1; then
    differed=$((differed + 1))
    echo "DIFFERENT: $name on $input"
    head -n 5 "$work/diff"
  fi
}

# A core-only build has no tinctora-cli: the table alone is compared.
# Otherwise the inputs must give at least one comparison besides the table.
least=2
if [ ! -f "$windows/tinctora-cli.exe" ]; then
  inputs=()
  least=1
fi
for input in "${inputs[@]}"; do
  both preview "$input" preview in.ini --output page.html
  both preview-to-stdout "$input" preview in.ini
  both normalize "$input" normalize in.ini --output out.ini
  both convert "$input" convert in.ini out.ini
done

# The codec's whole table.
"$linux_table" "$work/table-linux"
"$wine_run" "$windows_table" "$work/table-windows"
compared=$((compared + 1))
if ! cmp "$work/table-linux" "$work/table-windows"; then
  differed=$((differed + 1))
  echo "DIFFERENT: the CP932 table"
  diff "$work/table-linux" "$work/table-windows" | head -n 10
fi

echo "$((compared - differed)) passed, $differed failed"
[ "$differed" -eq 0 ] && [ "$compared" -ge "$least" ]
