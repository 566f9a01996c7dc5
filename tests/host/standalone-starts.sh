#!/usr/bin/env bash
# Starts the standalone program on the current X display, waits for its "ZUB" window and checks
# that it keeps running; optionally saves a screenshot of the window.
set -euo pipefail
program="$1"
screenshot="${2:-}"

home="$(mktemp -d)"
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
HOME="$home" "$program" >/dev/null 2>&1 &
pid=$!

window=""
for _ in $(seq 1 100); do
    window="$(xdotool search --name '^ZUB$' 2>/dev/null | head -n 1 || true)"
    [[ -n "$window" ]] && break
    kill -0 "$pid" 2>/dev/null || { echo "ZUB exited before showing its window"; exit 1; }
    sleep 0.1
done
[[ -n "$window" ]] || { echo "no ZUB window appeared"; exit 1; }

sleep 2
kill -0 "$pid" 2>/dev/null || { echo "ZUB exited after showing its window"; exit 1; }
if [[ -n "$screenshot" ]]; then
    import -window root "$screenshot"
fi
echo "ZUB window $window is up"
