#!/usr/bin/env bash
# Two builds of one commit, in two folders, must give one zip, byte for byte.
# When they do not, names the entries whose bytes, time or mode differ.
#
#   compare_zips.sh ZIP ZIP
set -uo pipefail
a=$1 b=$2
if cmp -s "$a" "$b"; then
  echo "1 passed, 0 failed: both builds wrote $(sha256sum "$a" | cut -c1-16)..."
  exit 0
fi
echo "DIFFERENT: $a and $b"
# zipinfo -v: each entry's CRC, size, time, attributes and extra fields.
diff <(zipinfo -v "$a" | grep -v '^Archive:' ) <(zipinfo -v "$b" | grep -v '^Archive:') | head -n 40
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$a" -d "$work/a" && unzip -q "$b" -d "$work/b"
diff -rq "$work/a" "$work/b"
echo "0 passed, 1 failed"
exit 1
