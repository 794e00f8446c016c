# Shared by the tool tests (sourced): a fresh work folder and a counter of failed checks.
failures=0
# check DESCRIPTION COMMAND...: runs the command and counts it as failed when it fails.
check() {
  local what=$1; shift
  if ! "$@"; then echo "FAILED: $what"; failures=$((failures + 1)); fi
}
# enter_fresh_folder DIR: an empty DIR, made the current folder.
enter_fresh_folder() { rm -rf "$1" && mkdir -p "$1" && cd "$1" || exit 1; }
