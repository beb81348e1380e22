#!/usr/bin/env bash
# The program installed with `cmake --install` into an empty prefix: every file at its
# place, the desktop entry, the metainfo and the scalable icon valid (every address the
# metainfo names reachable), the manual pages sound, fragora-stats completed in bash, zsh
# and fish, the follow unit's command at work for a user who never opened the window, and
# the program started from there lays out its folder from the installed data alone and
# opens its window, whose class on X11 is the desktop entry's StartupWMClass.
# Usage: installed_program_test.sh <build dir> <SQLite ODBC driver>
set -euo pipefail
build="$1"
driver="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" > /dev/null
id=org.fragora.Fragora
expected=(bin/fragora bin/fragora-stats share/fragora/Readme.txt share/fragora/Fragora.ttf
          "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml"
          share/man/man1/fragora.1.gz share/man/man1/fragora-stats.1.gz
          lib/systemd/user/fragora-follow.service "share/icons/hicolor/scalable/apps/$id.svg"
          share/bash-completion/completions/fragora-stats share/zsh/vendor-completions/_fragora-stats
          share/fish/vendor_completions.d/fragora-stats.fish)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for file in "${expected[@]}"; do
    [[ -s "$prefix/$file" ]] || fail "$file is not installed"
done
# A PNG's width and height are the big-endian words at bytes 16 and 20.
[[ "$(od -An -j16 -N8 -tu1 "$prefix/share/icons/hicolor/48x48/apps/$id.png" | tr -s ' ')" == \
    " 0 0 0 48 0 0 0 48" ]] || fail "the 48-pixel icon is not 48 pixels"
python3 -c '
import sys, xml.etree.ElementTree as tree
root = tree.parse(sys.argv[1]).getroot()
assert root.tag == "{http://www.w3.org/2000/svg}svg" and root.get("viewBox"), root.attrib
' "$prefix/share/icons/hicolor/scalable/apps/$id.svg" || fail "the scalable icon is no SVG picture"

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry"
grep -qx 'ExecStart=fragora-stats import ${FRAGORA_GAME_DIR} --follow' \
    "$prefix/lib/systemd/user/fragora-follow.service" || fail "the user service's program"
appstreamcli validate "$prefix/share/metainfo/$id.metainfo.xml" || fail "metainfo"

[[ "$("$prefix/bin/fragora" --version)" == Fragora\ * ]] || fail "--version"
[[ "$("$prefix/bin/fragora-stats" --version)" == fragora-stats\ * ]] || fail "fragora-stats --version"

# The manual pages render without a complaint of the formatter, and the one of
# fragora-stats names every command and option that its help lists.
for page in fragora fragora-stats; do
    warnings="$(LC_ALL=C MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1.gz" 2>&1 > /dev/null)"
    [[ -z "$warnings" ]] || fail "man page $page(1): $warnings"
done
help="$("$prefix/bin/fragora-stats" --help)"
# (The terminal's bold and underline are overstrikes with a backspace.)
manual="$(LC_ALL=C MANWIDTH=200 man -l "$prefix/share/man/man1/fragora-stats.1.gz" 2> /dev/null |
    sed $'s/.\b//g')"
for word in $(sed -n '/^Commands:/,/^Options:/s/^  \([a-z-]*\) .*/\1/p' <<< "$help") \
            $(grep -o -- '--[a-z-]*' <<< "$help" | sort -u) -h; do
    grep -q -- "$word" <<< "$manual" || fail "fragora-stats(1) does not mention $word"
done

# The follow unit's command, as systemd starts it for a user who never opened the window:
# a home folder with the game at the unit's default place, no program folder, no data
# source (the user's file of data sources is missing; the driver is registered). It imports
# the game's logs into the database it makes in the user's program folder, and ends on
# SIGTERM with status 0.
fresh="$work/fresh"
mkdir -p "$fresh" "$work/drivers"
printf '[SQLite3]\nDriver=%s\n' "$driver" > "$work/drivers/odbcinst.ini"
fresh_env=(env -i HOME="$fresh" PATH="$prefix/bin:/usr/bin:/bin" ODBCSYSINI="$work/drivers"
           ODBCINI="$fresh/.odbc.ini" TZ=Europe/Berlin)
game_dir="$(sed -n 's/^Environment=FRAGORA_GAME_DIR=//p' "$prefix/lib/systemd/user/fragora-follow.service")"
game_dir="${game_dir//%h/$fresh}"
"$build/tools/generate_game_dir" "$game_dir" --seed 7 --end 2026-11-30 > /dev/null
exec_start="$(sed -n 's/^ExecStart=//p' "$prefix/lib/systemd/user/fragora-follow.service")"
read -ra command <<< "${exec_start//'${FRAGORA_GAME_DIR}'/$game_dir}"
"${fresh_env[@]}" FRAGORA_GAME_DIR="$game_dir" "${command[@]}" > "$work/follow.out" 2> "$work/follow.err" &
follower=$!
for _ in $(seq 600); do grep -q ' kills ' "$work/follow.out" && break; sleep 0.1; done
kill -TERM "$follower"
wait "$follower" || fail "the follow unit's command: status $?: $(cat "$work/follow.err")"
grep -qE '^[0-9-]+ [0-9:]+ logs [1-9][0-9]* kills [1-9][0-9]*$' "$work/follow.out" ||
    fail "the follow unit's command imported nothing: $(cat "$work/follow.out" "$work/follow.err")"
[[ -s "$fresh/.local/share/fragora/Fragora.MDB" ]] || fail "no database in the fresh user's folder"
# (unixODBC makes the file of the user's data sources, empty, when it first looks in it.)
[[ ! -s "$fresh/.odbc.ini" ]] || fail "the command line registered a data source"

# fragora-stats completed as each shell finds the installed completion; the nicknames
# come from the fresh user's database.
complete_command="$(dirname "$0")/complete_command.sh"
for shell in bash fish zsh; do
    for case in "fragora-stats wea|weapons" "fragora-stats players --sort l|last-seen" \
                "fragora-stats weapons --winner maj|Major"; do
        line="${case%|*}"
        if [[ $shell == zsh ]]; then
            completed="$("${fresh_env[@]}" "$complete_command" zsh \
                "$prefix/share/zsh/vendor-completions/_fragora-stats" "$line")"
        else
            completed="$("${fresh_env[@]}" XDG_DATA_DIRS="$prefix/share:/usr/share" \
                "$complete_command" "$shell" "$line")"
        fi
        grep -qx -- "${case#*|}" <<< "$completed" ||
            fail "$shell completes '$line' as: $completed"
    done
done

# A private ODBC configuration with the SQLite driver; the first start is marked done,
# so the main window is the first window. On Qt's offscreen platform nobody can answer
# a window, so the program ends there, saying which kind of window it reached: the main
# window means the folder was laid out and the database opened; a message box would
# mean a complaint.
mkdir -p "$work/odbc" "$work/data/fragora" "$work/current"
printf '[SQLite3]\nDriver=%s\n' "$driver" > "$work/odbc/odbcinst.ini"
printf '[Fragora]\nDriver=SQLite3\n' > "$work/odbc/odbc.ini"
printf '[FRAGORA]\r\nFIRST_START=0\r\n' > "$work/data/fragora/Fragora.INI"
(cd "$work/current" && ulimit -c 0 &&
    env -u FRAGORA_PROGRAM_DIR -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen \
        XDG_DATA_HOME="$work/data" ODBCSYSINI="$work/odbc" ODBCINI="$work/odbc/odbc.ini" \
        timeout 60 "$prefix/bin/fragora" 2> "$work/stderr") || true
grep -q "A modal dialog was shown" "$work/stderr" ||
    fail "the installed program did not reach its main window: $(cat "$work/stderr")"
cmp -s "$prefix/share/fragora/Readme.txt" "$work/data/fragora/Readme.txt" || fail "Readme.txt"
cmp -s "$prefix/share/fragora/Fragora.ttf" "$work/data/fragora/Fragora.ttf" || fail "Fragora.ttf"
[[ -s "$work/data/fragora/Fragora.MDB" ]] || fail "no database"
[[ -z "$(ls -A "$work/current")" ]] || fail "files in the current directory: $(ls -A "$work/current")"

# On a virtual X display the window's class is the one the desktop entry names as its
# StartupWMClass, so a dock matches the running window to its launcher.
wm_class="$(sed -n 's/^StartupWMClass=//p' "$prefix/share/applications/$id.desktop")"
Xvfb -displayfd 3 -nolisten tcp -ac -screen 0 1024x768x24 3> "$work/display" 2> /dev/null &
xvfb=$!
trap 'kill "$xvfb" ${program:-} 2> /dev/null; rm -rf "$work"' EXIT
for _ in $(seq 600); do [[ -s "$work/display" ]] && break; sleep 0.1; done
display=":$(cat "$work/display")"
cd "$work/current"
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" XDG_DATA_HOME="$work/data" \
    ODBCSYSINI="$work/odbc" ODBCINI="$work/odbc/odbc.ini" "$prefix/bin/fragora" \
    > /dev/null 2>&1 &
program=$!
cd - > /dev/null
shown=
for _ in $(seq 600); do
    if DISPLAY="$display" xdotool search --class "^$wm_class\$" > /dev/null 2>&1; then
        shown=1
        break
    fi
    sleep 0.1
done
[[ -n "$shown" ]] || fail "no window of class '$wm_class' (StartupWMClass) appeared"
echo "installed program: all checks passed"
