# Shared by the end-to-end scripts: starts the standalone program on the current X display with a
# fresh HOME and finds its window. Source it, then call start_zub PROGRAM.
# Sets: home, zub_pid, zub_window, zub_x, zub_y, zub_width, zub_height, zub_scale, panel_x, panel_y
# (the screen position of the instrument panel's top-left corner).

work="$(mktemp -d)"
home="$work/home"
mkdir -p "$home"
zub_pid=""
helper_pids=()

cleanup() {
    for p in "${helper_pids[@]}" $zub_pid; do
        kill "$p" 2>/dev/null || true
        wait "$p" 2>/dev/null || true
    done
    [[ -n "${ZUB_KEEP_WORK:-}" ]] || rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

start_zub() { # program
    HOME="$home" "$1" >"$work/zub.log" 2>&1 &
    zub_pid=$!

    zub_window=""
    for _ in $(seq 1 150); do
        zub_window="$(xdotool search --all --pid "$zub_pid" --name '^ZUB$' 2>/dev/null | head -n 1 || true)"
        [[ -n "$zub_window" ]] && break
        kill -0 "$zub_pid" 2>/dev/null || fail "ZUB exited before showing its window"
        sleep 0.1
    done
    [[ -n "$zub_window" ]] || fail "no ZUB window appeared"
    sleep 1.5

    eval "$(xdotool getwindowgeometry --shell "$zub_window")"
    zub_x=$X zub_y=$Y zub_width=$WIDTH zub_height=$HEIGHT
    # The panel is 400 by 710 at 75 % or 100 %, centred in the window above its bottom border.
    if ((zub_width < 350)); then zub_scale=75; else zub_scale=100; fi
    local panel_width=$((400 * zub_scale / 100)) panel_height=$((710 * zub_scale / 100))
    local border=$(((zub_width - panel_width) / 2))
    panel_x=$((zub_x + border))
    panel_y=$((zub_y + zub_height - panel_height - border))
}

# Screen position of a point given in panel coordinates.
panel_point() { # x y
    echo "$((panel_x + $1 * zub_scale / 100)) $((panel_y + $2 * zub_scale / 100))"
}

wait_for_file() { # file seconds
    for _ in $(seq 1 $(($2 * 10))); do
        [[ -s "$1" ]] && return 0
        sleep 0.1
    done
    return 1
}

zub_still_running() {
    kill -0 "$zub_pid" 2>/dev/null || fail "ZUB exited: $(tail -n 20 "$work/zub.log")"
}
