#!/usr/bin/env bash
# Lays out the program directory: the empty database (never overwritten), the
# program's font, the readme, and the user data source "Fragora" that points at
# the database. Usage: prepare_program_dir.sh <build dir> <program dir>
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"
programDir="$2"
mkdir -p "$programDir"
programDir="$(cd "$programDir" && pwd)"

if [[ ! -e "$programDir/Fragora.MDB" ]]; then
    "$build/tools/make_database" "$programDir/Fragora.MDB"
fi

# A free font with a Macintosh-platform family name record, wide enough for the
# fixed pixel widths of the list columns at 10 points.
cp -f /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf "$programDir/Fragora.ttf"
cp -f "$repo/res/Readme.txt" "$programDir/Readme.txt"

template="$(mktemp)"
trap 'rm -f "$template"' EXIT
printf '[Fragora]\nDriver=SQLite3\nDatabase=%s/Fragora.MDB\nNoCreat=1\n' "$programDir" > "$template"
odbcinst -i -s -h -f "$template" > /dev/null
echo "Program directory ready: $programDir"
