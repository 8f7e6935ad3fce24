# Sourced by the shell tests. check WHAT COMMAND... runs COMMAND and counts
# it as passed or failed, naming WHAT when it fails; checks_end says how many
# and fails when one did.
passed=0 failed=0
check() {  # check WHAT COMMAND...
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what"
  fi
}
checks_end() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
