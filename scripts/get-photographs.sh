#!/bin/sh
# Makes the pictures that compare-palettes.sh measures, in folder $1, from Debian packages only:
# real photographs (python3-skimage, mate-backgrounds), some resized to cover small, ~1200 px wide
# and 4000x3000 sizes, and two screenshots of real GTK programs under Xvfb (needs eog, gtk-3-examples,
# xvfb-run, xdotool, ImageMagick; apt-get update first). Every output is an opaque 8-bit RGB PNG, so
# that every tool reads the same pixels.
set -eu
out=$(realpath "${1:?usage: get-photographs.sh DIR}")
mkdir -p "$out" && tmp=$(mktemp -d) && trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
im=${CONVERT:-/usr/bin/convert} # the real ImageMagick, not a wrapper that may stand before it
apt-get download python3-skimage mate-backgrounds >/dev/null
for d in *.deb; do dpkg -x "$d" x; done
sk=x/usr/lib/python3/dist-packages/skimage/data mate=x/usr/share/backgrounds/mate/nature
rgb() { src=$1 name=$2 && shift 2 && "$im" "$src" "$@" -alpha off -depth 8 -type TrueColor -strip "PNG24:$out/$name"; }
rgb "$sk/rocket.jpg" rocket-160x107.png -resize 160x120
rgb "$sk/chelsea.png" chelsea-451x300.png
rgb "$sk/astronaut.png" astronaut-512x512.png
rgb "$sk/coffee.png" coffee-600x400.png
rgb "$mate/Garden.jpg" garden-1200x750.png -resize 1200x
rgb "$mate/Dune.jpg" dune-1680x1050.png
# No packaged photograph is 4000x3000: take the central 4:3 part of a 2560x1600 one and enlarge it.
rgb "$mate/LadyBird.jpg" ladybird-4000x3000.png -gravity center -crop 2133x1600+0+0 +repage -resize '4000x3000!'

# Screenshots: one window each, grabbed by id so no desktop background is counted.
shoot() { # NAME PROGRAM ARGS...: screenshot of PROGRAM's first window
    name=$1 && shift
    cat >shot.sh <<SH
"\$@" & p=\$!
w=\$(xdotool search --sync --onlyvisible --pid \$p | head -1); sleep 3
import -window "\$w" "$tmp/$name"; kill \$p
SH
    xvfb-run -a -s "-screen 0 1600x1000x24" sh shot.sh "$@" 2>/dev/null
    rgb "$tmp/$name" "$name"
}
shoot screenshot-eog.png eog "$sk/text.png"
shoot screenshot-widgets.png gtk3-widget-factory # its spinners turn: a few pixels differ per run
for f in "$out"/*.png; do identify -format "%f %wx%h %k colours\n" "$f"; done
