#!/usr/bin/env bash
# Fragora's set-up: `install` the Debian packages, `test` (install, build, run
# every test) and `run` (install, build the program alone, start it).
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FRAGORA_BUILD_DIR:-$repo/build}"

packages=(cmake g++ make pkg-config qt6-base-dev unixodbc unixodbc-dev odbcinst libsqliteodbc
          sqlite3 fonts-dejavu-core libgtest-dev googletest tzdata xvfb xauth
          qt6-charts-dev libqt6opengl6-dev desktop-file-utils appstream
          dbus-daemon dbus-bin at-spi2-core python3-pyatspi xdotool man-db
          libmicrohttpd-dev chromium chromium-driver python3-selenium dpkg-dev file lintian)
# The shells whose completion of fragora-stats the tests try.
packages+=(bash-completion zsh fish)
# The tests' throw-away PostgreSQL server and its ODBC driver. A machine that
# cannot install them still builds and tests, with the PostgreSQL half skipped
# (loudly); under CI that is an error.
server_packages=(postgresql odbc-postgresql)
export FRAGORA_REQUIRE_POSTGRES="${FRAGORA_REQUIRE_POSTGRES:-${CI:+1}}"

install_packages() {
    local missing=() missing_server=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [[ "${1:-}" == with-server ]]; then
        for p in "${server_packages[@]}"; do
            dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
                missing_server+=("$p")
        done
    fi
    if ((${#missing[@]} + ${#missing_server[@]})); then
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
    fi
    if ((${#missing[@]})); then
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
    if ((${#missing_server[@]})); then
        apt-get install -y -qq --no-install-recommends "${missing_server[@]}" ||
            [[ "${FRAGORA_REQUIRE_POSTGRES:-}" != 1 ]]
    fi
}

build_all() {
    cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
    cmake --build "$build" -j "$(nproc)"
}

case "${1:-}" in
    install) install_packages with-server ;;
    test)
        install_packages with-server
        build_all
        "$repo/tools/with_postgres.sh" ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
        ;;
    run)
        install_packages
        # Only what `cmake --install` installs is built (no tests or tools), and
        # quietly: a second run with nothing changed starts at once. The build's
        # output is shown only when it fails.
        [[ -f "$build/CMakeCache.txt" ]] ||
            cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
        [[ -x "$build/app/fragora" ]] || echo "Building Fragora (the first time takes a few minutes)..."
        if ! cmake --build "$build" -j "$(nproc)" --target installed_files > "$build/run-build.log" 2>&1; then
            cat "$build/run-build.log" >&2
            exit 1
        fi
        # The program lays out its own folder and says itself when there is no display.
        exec "$build/app/fragora"
        ;;
    -h | --help) echo "usage: $0 install|test|run" ;;
    *)
        echo "usage: $0 install|test|run" >&2
        exit 2
        ;;
esac
