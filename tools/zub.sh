#!/usr/bin/env bash
# Set-up, build, run and test ZUB on Debian 12.
#   tools/zub.sh run    install what is missing, build, write the factory kicks, start ZUB
#   tools/zub.sh test   install what is missing, build, run the tests: a normal build, one with
#                       AddressSanitizer and UndefinedBehaviorSanitizer, one with ThreadSanitizer
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Each compiler process of the framework's modules takes up to about 2 GB.
memory_jobs=$(($(awk '/MemTotal/ {print $2}' /proc/meminfo) / 2097152))
jobs=$(($(nproc) < memory_jobs ? $(nproc) : memory_jobs))
((jobs > 0)) || jobs=1

packages=(
    cmake ninja-build g++ pkg-config ccache
    juce-modules-source fonts-manrope
    libasound2-dev libjack-jackd2-dev libcurl4-openssl-dev
    libfreetype-dev libfontconfig1-dev libx11-dev libxcomposite-dev libxcursor-dev
    libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth xdotool imagemagick x11-utils
)

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if ((${#missing[@]})); then
        local sudo=""
        [[ $(id -u) -eq 0 ]] || sudo="sudo"
        echo "Installing: ${missing[*]}"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
    fi
}

configure() { # build-folder, extra cmake arguments...
    local dir="$1"
    shift
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

run_tests() { # build-folder, optional command the tests run under
    local dir="$1"
    shift
    (cd "$dir" && "$@" xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs")
}

case "${1:-}" in
run)
    install_missing
    configure "$root/build"
    ninja -C "$root/build" -j "$jobs" ZUB_Standalone ZUB_VST3 zub_factory_kicks
    exec "$root/build/ZUB_artefacts/RelWithDebInfo/Standalone/ZUB"
    ;;
test)
    install_missing
    export CCACHE_BASEDIR="$root"
    configure "$root/build"
    ninja -C "$root/build" -j "$jobs"
    run_tests "$root/build"
    export ASAN_OPTIONS=halt_on_error=1:detect_leaks=0
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    configure "$root/build-sanitize" -DZUB_SANITIZE=ON
    ninja -C "$root/build-sanitize" -j "$jobs"
    run_tests "$root/build-sanitize"
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
    configure "$root/build-tsan" -DZUB_SANITIZE_THREAD=ON
    ninja -C "$root/build-tsan" -j "$jobs"
    # Without address randomisation: GCC 12's ThreadSanitizer fails at start on kernels that
    # randomise more address bits than it expects.
    run_tests "$root/build-tsan" setarch "$(uname -m)" -R
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
