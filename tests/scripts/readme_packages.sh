#!/usr/bin/env bash
# The Windows documentation (docs/windows.md) names every Debian package
# that scripts/windows installs, as it is called there.
#
#   readme_packages.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
section=$(cat "$source_dir/docs/windows.md")
passed=0 failed=0
while IFS= read -r package; do
  if grep -qF "\`$package\`" <<<"$section"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: docs/windows.md does not name $package"
  fi
done < <("$source_dir/scripts/windows" --packages)
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
