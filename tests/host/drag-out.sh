#!/usr/bin/env bash
# Drags the processed kick out of the standalone program's waveform pad with the pointer and drops
# it on an XDND target window, which must receive a valid file URL of a 24-bit WAV file.
#   drag-out.sh ZUB-PROGRAM XDND-TARGET
set -euo pipefail
program="$1"
target_tool="$2"
. "$(dirname "${BASH_SOURCE[0]}")/zub-under-x.sh"

# Bits per sample of a WAV file, read from its "fmt " chunk.
wav_bits() { # file
    local file="$1" offset=12 id size
    [[ "$(head -c 4 "$file")" == "RIFF" && "$(dd if="$file" bs=1 skip=8 count=4 2>/dev/null)" == "WAVE" ]] ||
        return 1
    while :; do
        id="$(dd if="$file" bs=1 skip="$offset" count=4 2>/dev/null)"
        size="$(od -An -tu4 -j $((offset + 4)) -N 4 "$file" | tr -d ' ')"
        [[ -n "$size" ]] || return 1
        if [[ "$id" == "fmt " ]]; then
            od -An -tu2 -j $((offset + 22)) -N 2 "$file" | tr -d ' '
            return 0
        fi
        offset=$((offset + 8 + size + (size & 1)))
    done
}

start_zub "$program"
read -r pad_x pad_y < <(panel_point 200 424)
radius=$((107 * zub_scale / 100))

# The target window beside ZUB, on whichever side has room.
eval "$(xdotool getdisplaygeometry --shell)"
target_size=240
target_x=$((zub_x + zub_width + 20))
((target_x + target_size <= WIDTH)) || target_x=$((zub_x - target_size - 20))
((target_x >= 0)) || fail "the screen has no room beside the ZUB window"
target_y=$((pad_y - target_size / 2))
((target_y >= 0)) || target_y=0

"$target_tool" "$target_x" "$target_y" "$target_size" "$target_size" "$work/received" 30 >"$work/target.out" &
target_pid=$!
helper_pids+=("$target_pid")
wait_for_file "$work/target.out" 10 || fail "the XDND target window did not come up"

# Press on the pad, leave the disc (which starts the drag), cross to the target and release there.
xdotool mousemove "$pad_x" "$pad_y"
sleep 0.3
xdotool mousedown 1
sleep 0.3
xdotool mousemove $((pad_x + 20)) "$pad_y"
sleep 0.1
xdotool mousemove $((pad_x + radius + 20)) "$pad_y"
# Leaving the disc renders and writes the kick before the drag begins; a sanitised build is slow.
sleep 2
end_x=$((target_x + target_size / 2))
end_y=$((target_y + target_size / 2))
for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((pad_x + radius + 20 + (end_x - pad_x - radius - 20) * step / 8)) "$end_y"
    sleep 0.15
done
xdotool mousemove $((end_x + 3)) $((end_y + 3))
sleep 0.3
xdotool mouseup 1

status=0
wait "$target_pid" || status=$?
helper_pids=()
((status == 0)) || fail "the XDND target reported status $status"

received="$(head -n 1 "$work/received")"
[[ "$(wc -l <"$work/received")" -eq 1 ]] || fail "expected one dropped file, got: $(cat "$work/received")"
[[ -f "$received" ]] || fail "the dropped path is not a file: $received"
[[ "$received" == *.wav ]] || fail "the dropped file is not a .wav: $received"
bits="$(wav_bits "$received")" || fail "the dropped file is not a WAV file: $received"
((bits == 24)) || fail "the dropped WAV has $bits bits per sample"
zub_still_running
echo "received a 24-bit WAV: $received"
