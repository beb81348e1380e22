#!/usr/bin/env bash
# Fragora's set-up: `install` the Debian packages, `test` (install, build, run
# every test) and `run` (install, build, prepare the program directory, start).
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FRAGORA_BUILD_DIR:-$repo/build}"
programDir="${FRAGORA_PROGRAM_DIR:-$repo/program}"

packages=(cmake g++ make pkg-config qt6-base-dev unixodbc unixodbc-dev odbcinst libsqliteodbc
          sqlite3 fonts-dejavu-core libgtest-dev googletest tzdata xvfb xauth)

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
        build_all
        "$repo/tools/prepare_program_dir.sh" "$build" "$programDir"
        cd "$programDir"
        if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
            echo "No display found. Fragora is a desktop program; start it with a virtual display:"
            echo "    cd '$programDir' && xvfb-run -a '$build/app/Fragora'"
            exit 1
        fi
        exec "$build/app/Fragora"
        ;;
    *)
        echo "usage: $0 install|test|run" >&2
        exit 2
        ;;
esac
