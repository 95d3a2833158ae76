#!/usr/bin/env bash
# Takes screenshots of the viewer under a virtual X server, for looking at what
# a user sees: bitmaps on white and on black, the status panels, a transparent
# animation while the background changes, a large JPEG fitted and zoomed, full
# screen, a held animation stepped both ways, the picture facts, the export
# dialog and its notice, a 12000 x 9000 photograph fitted whole and centred,
# the fourth type toggle with PNG, WebP and TIFF pictures, a turned view and
# the slideshow. Needs `scripts/install-deps.sh --with-xvfb` and a release build.
#   scripts/screenshots.sh [OUT_DIR] [VIEWER]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-screenshots}")
viewer=$(realpath "${2:-build/bin/pixolo}")
mkdir -p "$out"
work=$(mktemp -d)
trap 'kill "${viewer_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

# The pictures: one colour, a screenshot-like drawing whose corner is its most
# common colour, the bundled transparent animation, a 6000 x 4000 photograph.
pictures="$work/pictures"
mkdir -p "$pictures"
convert -size 320x200 xc:'#3366cc' BMP3:"$pictures/a-one-colour.bmp"
convert -size 400x260 xc:'#c0c0c0' -fill white -draw 'rectangle 20,40 380,240' \
  -fill '#000080' -draw 'rectangle 0,0 399,24' -fill black -draw 'rectangle 40,60 200,80' \
  BMP3:"$pictures/b-screenshot.bmp"
cp samples/pixolo-demo.gif "$pictures/c-animation.gif"
convert -seed 7 -size 600x400 plasma:fractal -blur 0x1 -resize '6000x4000!' -quality 90 "$pictures/d-photo.jpg"
# Beyond the three types: a camera-sized photograph, and the other pictures
# the fourth toggle lists (a PNG with transparency, a WebP, a 16-bit TIFF).
convert -seed 5 -size 400x300 plasma:fractal -blur 0x1 -resize '12000x9000!' -quality 85 "$pictures/e-large.jpg"
convert -size 300x200 radial-gradient:'#ff3030'-none PNG32:"$pictures/f-transparent.png"
convert -seed 9 -size 640x400 plasma:fractal PNG24:"$work/g.png"
cwebp -quiet -q 80 "$work/g.png" -o "$pictures/g-photo.webp"
convert -size 500x700 gradient:white-navy -depth 16 "$pictures/h-scan.tif"

export DISPLAY=:97
Xvfb "$DISPLAY" -screen 0 1280x900x24 -nolisten tcp &
xvfb_pid=$!
sleep 1
export XDG_CONFIG_HOME="$work/config" # the first run: the window as it first starts
export QT_QPA_PLATFORM=xcb

"$viewer" "$pictures/a-one-colour.bmp" &
viewer_pid=$!
window=""
for _ in $(seq 50); do
  window=$(xdotool search --onlyvisible --name '^Pixolo 1.1$' 2>/dev/null | head -1 || true)
  [[ -n "$window" ]] && break
  sleep 0.2
done
[[ -n "$window" ]] || { echo "the viewer's window did not appear" >&2; exit 1; }
sleep 1
xdotool windowfocus --sync "$window" 2>/dev/null || true

shot() { sleep "${2:-0.8}"; import -window root "$out/$1.png"; echo "$out/$1.png"; }
# Without a window manager a closed dialog leaves no window focused.
key() { xdotool windowfocus --sync "$window" 2>/dev/null || true; xdotool key --clearmodifiers "$@"; sleep 0.3; }
# The scroll box's free area, right of and below every small picture.
toggle_background() { xdotool mousemove --window "$window" 560 250 click 1; }

shot 01-one-colour-bmp-on-white
toggle_background
shot 02-one-colour-bmp-on-black
key Right
shot 03-screenshot-bmp-on-black
toggle_background
shot 04-screenshot-bmp-on-white
key Right
shot 05-gif-version-89a-status 1.5
toggle_background
shot 06-animation-background-switched-while-playing 0.3
shot 07-animation-still-playing-on-black 0.5
key space
shot 08-animation-held
key period
shot 09-held-one-frame-forwards
key period
shot 10-held-two-frames-forwards
key comma
shot 11-held-one-frame-back
key ctrl+i
shot 12-picture-facts 1.5
xdotool key Escape
key space
key Right
shot 13-jpeg-6000x4000-actual-size 2
key ctrl+0
shot 14-jpeg-fitted
key ctrl+1
key plus
shot 15-jpeg-zoomed-in-150-percent 1.5
key minus
key minus
key minus
key minus
shot 16-jpeg-zoomed-out-33-percent 1.5
key F11
shot 17-full-screen 1.5
xdotool key Escape
key ctrl+e
shot 18-export-dialog 1.5
xdotool key Return # exports d-photo.gif beside the photograph, as proposed
for _ in $(seq 100); do [[ -s "$pictures/d-photo.gif" ]] && break; sleep 0.2; done
shot 18b-export-written-notice 1
gifsicle --info "$pictures/d-photo.gif" | head -4
cp "$pictures/d-photo.gif" "$out/exported-d-photo.gif"
key F1
shot 19-help 1
xdotool key Return
# The photograph of a camera: fitted whole and centred, and the pictures
# after it fitted too.
key Right
key ctrl+0
shot 20-12000x9000-photo-fitted-centred 3
# The fourth toggle, right of BMPCheck: PNG, WebP and TIFF are listed.
xdotool mousemove --window "$window" 468 14 click 1
sleep 0.5
key Right
shot 21-png-with-transparency-fitted 1.5
key Right
shot 22-webp-fitted 1.5
key Right
shot 23-tiff-16-bit-fitted 1.5
key ctrl+r
shot 24-tiff-turned-90-degrees 1
key ctrl+1
for _ in 1 2 3 4; do key Left; done
key F5
shot 25-slideshow 1.5
xdotool key Escape
