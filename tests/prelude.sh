# shellcheck shell=bash
# The start every shell test shares, sourced from the test's own folder:
#   source "$(dirname "$0")/../prelude.sh"     (one level per folder)
#
#   $work               a scratch folder, removed when the test exits
#   stop_at_exit PID    a server of the test, stopped before the folder goes
#   fail MESSAGE        says the fault on stderr and ends the test
#   fault MESSAGE, ok   for checks that go on after a fault: each counts one,
#   tally               and tally prints the count; its status is the test's
#   loopback_certificate  writes key.pem and cert.pem (127.0.0.1, one day) here

work=$(mktemp -d)
stopped_at_exit=()
stop_at_exit() { stopped_at_exit+=("$1"); }
clean_up_test() {
  local pid
  for pid in "${stopped_at_exit[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap clean_up_test EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

failures=0
passed=0
fault() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { passed=$((passed + 1)); }
tally() {
  echo "$passed passed, $failures failed"
  [ "$failures" -eq 0 ]
}

loopback_certificate() {
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=127.0.0.1 \
    -addext subjectAltName=IP:127.0.0.1 -keyout key.pem -out cert.pem >/dev/null 2>&1
}
