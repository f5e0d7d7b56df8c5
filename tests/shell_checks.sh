# What the shell tests share, sourced by them: a scratch folder removed on exit, and checks that
# count their failures so that one run reports every failed check.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# Ends the test: exit code 1 after any failed check, else the line given.
finish() {
    if ((failures)); then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "$*"
}
