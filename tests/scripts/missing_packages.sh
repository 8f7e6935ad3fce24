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
check "the line to install them is given, without the recommended packages" \
  grep -qxF "Install them with: sudo apt-get install --no-install-recommends $(sed -n 's/^Missing Debian packages: //p' "$work/err")" "$work/err"
# Where there is no sudo (a minimal Debian), the line runs through su. The
# stand-ins and the few programs install-deps calls make up the whole PATH.
mkdir "$work/nosudo"
ln -s "$work/bin/dpkg-query" "$work/bin/id" "$work/nosudo/"
ln -s "$(command -v bash)" "$(command -v grep)" "$work/nosudo/"
PATH=$work/nosudo "$source_dir/scripts/install-deps" 2>"$work/err-nosudo" >/dev/null
check "without sudo the line runs as root through su" \
  grep -qx "Install them as root with: su -c 'apt-get install --no-install-recommends .*'" "$work/err-nosudo"
if [ "$failed" -gt 0 ]; then
  echo "--- scripts/test said:"
  cat "$work/err"
  [ -e "$work/called" ] && { echo "--- called:"; cat "$work/called"; }
  echo "--- expected: $(echo $expected)"
fi
checks_end
