#!/usr/bin/env bash
# Memory and CPU of our viewer and of eog showing the same animation, one after
# the other on a private virtual X server: resident size at fixed times, the
# peak, and the share of one core used while it plays (from 3 s to 33 s).
#   scripts/viewer-memory.sh FILE [ROUNDS]
# PIXOLO (default build/bin/pixolo) and CORES (default 12-13) may be set.
# A long animation whose every frame changes and has its own colours:
#   ffmpeg -f lavfi -i mandelbrot=s=800x600:rate=10 -frames:v 300 f%03d.png
#   ffmpeg -framerate 10 -i f%03d.png -gifflags -offsetting-transdiff -lavfi \
#     'split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1:dither=bayer' long.gif
set -euo pipefail
file=$(realpath "$1")
rounds=${2:-2}
pixolo=$(realpath "${PIXOLO:-$(dirname "$0")/../build/bin/pixolo}")
cores=${CORES:-12-13}
times=(3 10 33 60)
work=$(mktemp -d)
trap 'kill "${pid:-}" "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

# A display of our own, and settings kept away from the user's.
display=:$((60 + RANDOM % 30))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null &
xvfb_pid=$!
sleep 1
export DISPLAY=$display XDG_CONFIG_HOME=$work/config GSETTINGS_BACKEND=memory QT_QPA_PLATFORM=xcb
unset DBUS_SESSION_BUS_ADDRESS # else eog may hand the file to a running eog

kib() { awk -v k="$1:" '$1 == k { printf "%.0f", $2 / 1024 }' "/proc/$pid/status"; }
# Fields 14 and 15 of stat, counted after the name, which may hold spaces.
ticks() { sed 's/.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }'; }

echo "| viewer | round | RSS 3 s | RSS 10 s | RSS 33 s | RSS 60 s | peak | CPU 3-33 s |"
echo "|---|---|---|---|---|---|---|---|"
hz=$(getconf CLK_TCK)
for round in $(seq "$rounds"); do
  for viewer in pixolo eog; do
    cmd=("$pixolo" "$file")
    [[ $viewer == eog ]] && cmd=(eog "$file")
    start=$(date +%s.%N)
    taskset -c "$cores" "${cmd[@]}" >"$work/$viewer.log" 2>&1 &
    pid=$!
    row="| $viewer | $round |"
    for t in "${times[@]}"; do
      sleep "$(echo "$start $t $(date +%s.%N)" | awk '{ d = $1 + $2 - $3; print (d > 0 ? d : 0) }')"
      kill -0 "$pid" 2>/dev/null || { echo "$viewer ended early:" >&2; cat "$work/$viewer.log" >&2; exit 1; }
      [[ $t == 3 ]] && t0=$(ticks)
      [[ $t == 33 ]] && cpu=$(awk -v d="$(($(ticks) - t0))" -v hz="$hz" 'BEGIN { printf "%.1f", d * 100 / hz / 30 }')
      row+=" $(kib VmRSS) MiB |"
    done
    echo "$row $(kib VmHWM) MiB | $cpu % |"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
  done
done
