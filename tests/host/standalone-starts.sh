#!/usr/bin/env bash
# Starts the standalone program on the current X display, once in each theme, waits for its "ZUB"
# window, checks that it keeps running, within bounded memory, and shows the 400 x 710 panel in
# that theme. User Kicks holds folders whose names the framework decodes as path steps. Optionally
# saves a screenshot of the window per theme (for screenshot.png: screenshot-light.png and
# screenshot-dark.png).
set -euo pipefail
program="$1"
screenshot="${2:-}"

# Without a window manager the framework draws its own frame: a 1 pixel border and a 26 pixel
# title bar around the editor.
frame_x=1
frame_y=27
panel_w=400
panel_h=710
# Far above what any build of the program takes; a walk that never ends passes it in seconds.
max_resident_kb=$((1024 * 1024))

pid=""
home=""
cleanup() {
    if [[ -n "$pid" ]]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    [[ -z "$home" ]] || rm -rf "$home"
    pid=""
    home=""
}
trap cleanup EXIT

# Fails unless the program still runs within bounded memory.
check_running() { # theme, what was awaited
    kill -0 "$pid" 2>/dev/null || { echo "ZUB exited $2 ($1)"; exit 1; }
    local resident
    resident="$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)"
    ((resident < max_resident_kb)) || { echo "ZUB took ${resident} kB $2 ($1)"; exit 1; }
}

# Pixel of a PNG as "r g b".
pixel() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:
}

# True when the pixel lies within a few levels of the colour (the grain overlay shifts it).
near() { # r g b r g b
    local d=0 i a b
    local -a v=("$@")
    for i in 0 1 2; do
        a=${v[$i]}
        b=${v[$((i + 3))]}
        ((a - b > d)) && d=$((a - b))
        ((b - a > d)) && d=$((b - a))
    done
    ((d <= 8))
}

run_theme() { # theme: light or dark
    local theme="$1" dark=0 fill
    [[ "$theme" == dark ]] && dark=1
    # The name box is filled with the palette's panel colour of the theme.
    if ((dark)); then fill="22 21 19"; else fill="32 33 29"; fi

    home="$(mktemp -d)"
    mkdir -p "$home/.config/Quarrow/ZUB"
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<ZUB_UI uiScale="1.0" uiDarkMode="%s" showTooltips="1"/>\n' \
        "$dark" >"$home/.config/Quarrow/ZUB/ui.xml"
    local name
    for name in $'\xc0\xae' $'\xc0\xae\xc0\xae' $'\xc0\xaf' $'\xe0\x80\xaf' $'\xe0\xae' $'\xe0'; do
        mkdir -p "$home/.config/Quarrow/ZUB/User Kicks/$name"
        : >"$home/.config/Quarrow/ZUB/User Kicks/$name/kick.wav"
    done
    HOME="$home" "$program" >/dev/null 2>&1 &
    pid=$!

    local window=""
    for _ in $(seq 1 100); do
        window="$(xdotool search --all --pid "$pid" --name '^ZUB$' 2>/dev/null | head -n 1 || true)"
        [[ -n "$window" ]] && break
        check_running "$theme" "before showing its window"
        sleep 0.1
    done
    [[ -n "$window" ]] || { echo "no ZUB window appeared ($theme)"; exit 1; }

    for _ in $(seq 1 20); do
        sleep 0.1
        check_running "$theme" "after showing its window"
    done

    local geometry width height
    geometry="$(xdotool getwindowgeometry --shell "$window")"
    width="$(sed -n 's/^WIDTH=//p' <<<"$geometry")"
    height="$(sed -n 's/^HEIGHT=//p' <<<"$geometry")"
    if ((width != panel_w + 2 * frame_x || height != panel_h + frame_y + frame_x)); then
        echo "ZUB window is ${width}x${height}, not the ${panel_w}x${panel_h} panel in its frame ($theme)"
        exit 1
    fi

    # Inside the name box, left of the favourite star. A slow build on a busy machine may paint
    # the window well after it is mapped, so the first paint is awaited.
    local shot seen painted=0
    shot="$(mktemp --suffix=.png)"
    for _ in $(seq 1 24); do
        import -window "$window" "$shot"
        seen="$(pixel "$shot" $((frame_x + 70)) $((frame_y + 127)))"
        # shellcheck disable=SC2086
        if near $seen $fill; then
            painted=1
            break
        fi
        sleep 0.5
    done
    if ((!painted)); then
        echo "the name box shows ($seen), not the $theme panel colour ($fill)"
        rm -f "$shot"
        exit 1
    fi

    if [[ -n "$screenshot" ]]; then
        chmod 644 "$shot"
        mv "$shot" "${screenshot%.png}-$theme.png"
    else
        rm -f "$shot"
    fi
    echo "ZUB window $window is up in the $theme theme"
    cleanup
}

run_theme light
run_theme dark
