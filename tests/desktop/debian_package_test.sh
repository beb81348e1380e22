#!/usr/bin/env bash
# The Debian package made by cpack from the build: its name, contents and declared
# dependencies, lintian without errors, and, where this test runs as root on a
# machine without Fragora installed, `apt-get install` of the package, a look at the
# installed fragora and fragora-stats, a command completed in bash, and its removal.
# Usage: debian_package_test.sh <build dir> <version>
set -euo pipefail
build="$1"
version="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" > "$work/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$work/cpack.log")"
deb="$work/fragora_${version}_$(dpkg --print-architecture).deb"
[[ -f "$deb" ]] || fail "no $deb: $(ls "$work")"

contents="$(dpkg-deb -c "$deb" | awk '{print $6}')"
for file in usr/bin/fragora usr/bin/fragora-stats usr/share/fragora/Fragora.ttf \
            usr/share/fragora/Readme.txt usr/share/applications/org.fragora.Fragora.desktop \
            usr/share/metainfo/org.fragora.Fragora.metainfo.xml \
            usr/share/man/man1/fragora.1.gz usr/share/man/man1/fragora-stats.1.gz \
            usr/share/doc/fragora/copyright usr/share/doc/fragora/changelog.gz \
            usr/lib/systemd/system/fragora-stats.service usr/lib/systemd/user/fragora-follow.service \
            usr/share/icons/hicolor/scalable/apps/org.fragora.Fragora.svg \
            usr/share/bash-completion/completions/fragora-stats \
            usr/share/zsh/vendor-completions/_fragora-stats \
            usr/share/fish/vendor_completions.d/fragora-stats.fish; do
    grep -qx "./$file" <<< "$contents" || fail "$file is not in the package"
done
# The libraries it links, and what it loads or starts without linking it.
depends="$(dpkg-deb -f "$deb" Depends)"
for package in libqt6widgets6 libqt6charts6 libodbc2 libsqliteodbc odbcinst unixodbc; do
    grep -qE "(^|, )$package( |,|$)" <<< "$depends" || fail "Depends lacks $package: $depends"
done

lintian --display-info --fail-on error "$deb" > "$work/lintian.log" 2>&1 || fail "lintian: $(cat "$work/lintian.log")"
# The program is built hardened, as Debian's own packages are.
for tag in hardening-no-bindnow hardening-no-fortify-functions hardening-no-relro; do
    ! grep -q "$tag" "$work/lintian.log" || fail "lintian: $(grep "$tag" "$work/lintian.log")"
done
# The licence is stated.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/fragora/copyright |
    grep -q '^License: GPL-3+$' || fail "the copyright file states no licence"

if [[ "$(id -u)" != 0 ]] || ! command -v apt-get > /dev/null; then
    echo "debian package: built and checked; installing it needs root and apt-get (skipped)"
    exit 0
fi
if dpkg-query -W -f='${Status}' fragora 2> /dev/null | grep -q "install ok installed"; then
    echo "debian package: built and checked; Fragora is installed already, left alone"
    exit 0
fi
# One install at a time on this machine, whoever else runs the test beside us.
mkdir -p /run/lock
exec 9> /run/lock/fragora-package-test.lock
flock 9
remove() { DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=600 fragora > /dev/null 2>&1 || true; }
trap 'remove; rm -rf "$work"' EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=600 "$deb" \
    > "$work/apt.log" 2>&1 || fail "apt-get install: $(cat "$work/apt.log")"

[[ "$(/usr/bin/fragora --version)" == "Fragora $version" ]] || fail "fragora --version"
[[ "$(/usr/bin/fragora-stats --version)" == "fragora-stats $version" ]] || fail "fragora-stats --version"
# fragora-stats makes a database and reads it through the SQLite driver the
# package depends on, registered by that driver's own package: the system's ODBC
# configuration, not one a test runner may have set up.
unset ODBCSYSINI ODBCINI
export FRAGORA_PROGRAM_DIR="$work/program"
mkdir "$FRAGORA_PROGRAM_DIR"
/usr/bin/fragora-stats init-db --database "$work/kills.db" > /dev/null || fail "init-db"
/usr/bin/fragora-stats --database "$work/kills.db" --format csv nicks > "$work/nicks.csv" ||
    fail "fragora-stats nicks"
[[ "$(cat "$work/nicks.csv")" == nick* ]] || fail "fragora-stats nicks: $(cat "$work/nicks.csv")"
# bash-completion finds the package's completion and completes a command with it.
completed="$("$(dirname "$0")/complete_command.sh" bash "fragora-stats wea")"
[[ "$completed" == weapons ]] || fail "bash completes 'fragora-stats wea' as '$completed'"
# The window, on Qt's offscreen platform, lays out its folder from the installed data
# and reaches its main window (where nobody can answer it, so it ends) on a data
# source of its own that names the driver as the driver's package registered it.
printf '[FRAGORA]\r\nFIRST_START=0\r\n' > "$FRAGORA_PROGRAM_DIR/Fragora.INI"
printf '[Fragora]\nDriver=SQLite3\n' > "$work/odbc.ini"
(cd "$work" && ulimit -c 0 &&
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen ODBCINI="$work/odbc.ini" \
        timeout 60 /usr/bin/fragora > /dev/null 2> "$work/stderr") || true
grep -q "A modal dialog was shown" "$work/stderr" ||
    fail "the installed program did not reach its main window: $(cat "$work/stderr")"
cmp -s /usr/share/fragora/Readme.txt "$FRAGORA_PROGRAM_DIR/Readme.txt" ||
    fail "the installed program did not lay out its folder"
echo "debian package: built, checked, installed, run and removed"
