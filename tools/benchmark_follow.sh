#!/usr/bin/env bash
# What `fragora-stats import --follow` costs and how fast it is, against the game-server
# simulator: the delay from a flush of the server to its kills in the database (each of
# several flushes), and the processor time the follower uses while idle for a minute.
# Usage: tools/benchmark_follow.sh [BUILD_DIR] [IDLE_SECONDS]
set -euo pipefail
build="${1:-build}"
idle="${2:-60}"
stats="$build/cli/fragora-stats"
simulator="$build/tools/simulate_game_server"
work="$(mktemp -d)"
cleanup() {
    [[ -n "${follower:-}" ]] && kill "$follower" 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

export FRAGORA_PROGRAM_DIR="$work/program"
mkdir -p "$FRAGORA_PROGRAM_DIR" "$work/server/logs/kills"
"$stats" init-db --database "$work/kills.db" > /dev/null
kills() { sqlite3 -cmd ".timeout 5000" "$work/kills.db" "SELECT COUNT(*) FROM kill"; }
now_ms() { date +%s%3N; }

# One flush of 20 kills written by the simulator, then the wait for them.
"$stats" --database "$work/kills.db" import "$work/server" --follow --no-backup \
    > "$work/follow.out" 2> "$work/follow.err" &
follower=$!
sleep 1
for round in 1 2 3 4 5; do
    before=$(kills)
    start=$(now_ms)
    "$simulator" "$work/server" --kills 20 --kill-every-ms 1 --flush-every-ms 100000 --seed "$round" > /dev/null
    written=$(( $(now_ms) - start ))
    until (( $(kills) >= before + 20 )); do sleep 0.01; done
    echo "flush $round: kills in the database $(( $(now_ms) - start - written )) ms after the write"
done

ticks() { awk '{ print $14 + $15 }' "/proc/$follower/stat"; }
hertz=$(getconf CLK_TCK)
first=$(ticks)
sleep "$idle"
last=$(ticks)
echo "idle for $idle s: $(( (last - first) * 1000 / hertz )) ms of processor time"
kill -TERM "$follower"
wait "$follower" && status=0 || status=$?
follower=
echo "SIGTERM: exit status $status, $(wc -l < "$work/follow.out") import lines"
