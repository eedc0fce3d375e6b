# What every script needs. Sourced, not run.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$root/build
cache=${XDG_CACHE_HOME:-$HOME/.cache}/quillex
toolchain=$root/cmake/mingw-i686.cmake

say() { printf '%s\n' "$*" >&2; }

die() {
    say "error: $*"
    exit 1
}

# logged LOG COMMAND...: runs the command quietly, and shows the end of its output if it fails.
logged() {
    local log=$1
    shift
    "$@" >>"$log" 2>&1 && return
    tail -n 40 "$log" >&2
    die "$1 failed"
}

# wait_for WHAT COMMAND...: repeats the command until it succeeds, for at most 30 s.
wait_for() {
    local what=$1 deadline=$((SECONDS + 30))
    shift
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || die "timed out waiting for $what"
        sleep 0.05
    done
}

# make_once FOLDER FUNCTION: has the function fill a folder of the cache, unless that has been done.
make_once() {
    local folder=$1 make=$2
    [[ ! -e $folder/complete ]] || return 0
    mkdir -p "$cache"
    (
        flock -n 9 || { say "Waiting for another checkout's set-up" && flock 9; }
        [[ ! -e $folder/complete ]] || exit 0
        rm -rf "$folder"
        "$make" "$folder"
        touch "$folder/complete"
    ) 9>"$cache/lock"
}
