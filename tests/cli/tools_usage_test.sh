#!/usr/bin/env bash
# Every tool asked for --help or -h prints its usage on standard output and ends well,
# and none takes a word beginning with '-' for the name of a file or folder: each runs
# in an empty folder that must stay empty.
#   tools_usage_test.sh TOOL...
set -u
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
for tool in "$@"; do
    name="$(basename "$tool")"
    for asked in --help -h; do
        out="$("$tool" "$asked" 2> /dev/null)"
        status=$?
        ((status == 0)) || fail "$name $asked: status $status"
        [[ "$out" == usage:* ]] || fail "$name $asked: no usage on standard output: $out"
    done
    "$tool" --no-such-option > /dev/null 2>&1 && fail "$name --no-such-option: status 0"
    [[ -z "$(ls -A)" ]] || fail "$name made $(ls -A | tr '\n' ' ')"
    rm -rf ./* ./.[!.]* 2> /dev/null
done
((failures == 0)) && echo "all $# tools: usage on --help and -h, no option taken for a name"
exit $((failures > 0))
