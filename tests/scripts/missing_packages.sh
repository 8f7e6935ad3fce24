#!/usr/bin/env bash
# A new user who is not root runs scripts/test on a machine without any of
# the packages: one list names every package of every stage (the Windows
# stage's MinGW-w64 and Wine too) before anything is built, and the run ends.
# The system is played by stand-ins on PATH: dpkg-query knows no package,
# id says "not root", and cmake, ctest, apt-get and sudo note that they were
# called.
#
#   missing_packages.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat >"$work/bin/id" <<'STUB'
#!/bin/sh
if [ "$1" = -u ]; then echo 1000; else exec /usr/bin/id "$@"; fi
STUB
for program in cmake ctest apt-get sudo; do
  printf '#!/bin/sh\necho %s >>"%s/called"\nexit 1\n' "$program" "$work" >"$work/bin/$program"
done
chmod +x "$work/bin"/*
export PATH=$work/bin:$PATH

. "$(dirname "$0")/../support/checks.sh"

"$source_dir/scripts/test" >"$work/out" 2>"$work/err"
status=$?
lists=$(grep -c '^Missing Debian packages: ' "$work/err")
listed=$(sed -n 's/^Missing Debian packages: //p' "$work/err" | tr ' ' '\n' | LC_ALL=C sort)
base=$("$source_dir/scripts/install-deps" 2>&1 | sed -n 's/^Missing Debian packages: //p' | tr ' ' '\n')
windows=$("$source_dir/scripts/windows" --ci --packages)
expected=$(printf '%s\n%s\n' "$base" "$windows" | LC_ALL=C sort -u)

check "scripts/test ends with 1 (it ended with $status)" [ "$status" -eq 1 ]
check "one list of missing packages (there were $lists)" [ "$lists" -eq 1 ]
check "the list names the packages of every stage" [ "$listed" = "$expected" ]
check "the list names MinGW-w64 and Wine" \
  bash -c 'grep -qx g++-mingw-w64-x86-64-posix <<<"$0" && grep -qx wine <<<"$0"' "$listed"
check "nothing was built or installed first" [ ! -e "$work/called" ]
check "the line to install them is given" grep -q '^Install them with: sudo apt-get install ' "$work/err"
if [ "$failed" -gt 0 ]; then
  echo "--- scripts/test said:"
  cat "$work/err"
  [ -e "$work/called" ] && { echo "--- called:"; cat "$work/called"; }
  echo "--- expected: $(echo $expected)"
fi
checks_end
