#!/usr/bin/env bash
# Fragora's set-up: `install` the Debian packages, `test` (install, build, run
# every test) and `run` (install, build the program alone, start it).
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FRAGORA_BUILD_DIR:-$repo/build}"

packages=(cmake g++ make pkg-config qt6-base-dev unixodbc unixodbc-dev odbcinst libsqliteodbc
          sqlite3 fonts-dejavu-core libgtest-dev googletest tzdata xvfb xauth
          qt6-charts-dev libqt6opengl6-dev)

install_packages() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if ((${#missing[@]})); then
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

build_all() {
    cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
    cmake --build "$build" -j "$(nproc)"
}

case "${1:-}" in
    install) install_packages ;;
    test)
        install_packages
        build_all
        ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
        ;;
    run)
        install_packages
        cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
        cmake --build "$build" -j "$(nproc)" --target fragora
        # The program lays out its own folder and says itself when there is no display.
        exec "$build/app/fragora"
        ;;
    *)
        echo "usage: $0 install|test|run" >&2
        exit 2
        ;;
esac
