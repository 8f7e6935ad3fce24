#!/usr/bin/env bash
# The README's Windows section names every Debian package that
# scripts/windows installs, as it is called there.
#
#   readme_packages.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
section=$(sed -n '/^## Windows$/,/^## /p' "$source_dir/README.md")
passed=0 failed=0
while IFS= read -r package; do
  if grep -qF "\`$package\`" <<<"$section"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: the README's Windows section does not name $package"
  fi
done < <("$source_dir/scripts/windows" --packages)
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
