#!/usr/bin/env bash
# Makes the inputs that compare-animations.sh codes, from pictures that Debian
# ships, so that anyone can make them again:
#   screen/  100 PNG frames, a window of text whose timer ticks and whose cursor moves
#   pattern/ 100 PNG frames of ffmpeg's moving test pattern (testsrc2)
#   pan/     100 PNG frames panning and zooming over a photograph (every pixel moves)
#   long.gif 380 frames coded by ffmpeg: a photograph inset moving over another
# All 640x360 at 25 frames a second except long.gif (480x270). Needs ffmpeg,
# ImageMagick, apt-get download and dpkg.
#   scripts/make-sequences.sh DIR
set -euo pipefail
dir=$(realpath -m "${1:?usage: make-sequences.sh DIR}")
mkdir -p "$dir"/{pkg,screen,pattern,pan}
cd "$dir"
# The system's own convert, not a wrapper earlier in PATH.
im=/usr/bin/convert
ff=(ffmpeg -hide_banner -loglevel error -y)

# Real photographs: scikit-image's sample data.
if [ ! -e pkg/data/coffee.png ]; then
  (cd pkg && apt-get download python3-skimage >/dev/null && dpkg -x python3-skimage_*.deb x)
  ln -sfn x/usr/lib/python3/dist-packages/skimage/data pkg/data
fi
photos=pkg/data

# 1. Screen recording: everything still but a ticking timer and the cursor,
# with antialiased text as a real desktop would show it. Frames are 8-bit RGB
# as a screen's are: ffmpeg turns 16-bit PNGs into 8 bits off by one at times,
# which would blur the PSNR of every coder against them.
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
mono=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
$im -size 640x360 xc:'#2d5f8a' \
  -fill '#f0f0f0' -draw 'rectangle 40,30 600,330' \
  -fill '#3c3c3c' -draw 'rectangle 40,30 600,54' \
  -fill '#e04040' -draw 'circle 586,42 592,42' \
  -fill white -font "$font" -pointsize 13 -annotate +52+47 'build.log - Terminal' \
  -fill '#dcdcdc' -draw 'rectangle 40,54 170,330' \
  -fill '#202020' -pointsize 12 \
  -annotate +52+80 'Projects' -annotate +52+100 'Downloads' -annotate +52+120 'Music' \
  -annotate +52+140 'Pictures' -annotate +52+160 'Videos' \
  -fill '#2060c0' -draw 'roundrectangle 480,290 590,320 6,6' \
  -fill white -annotate +508+310 'Cancel' \
  -fill '#101010' -font "$mono" -pointsize 11 \
  -annotate +182+74 "$(head -n 14 /usr/share/common-licenses/GPL-3 | cut -c1-56)" \
  screen/base.png
for i in $(seq 0 99); do
  cx=$((100 + i * 4))
  cy=$(awk -v i="$i" 'BEGIN { printf "%d", 180 + 110 * sin(i / 12) }')
  $im screen/base.png -fill '#006000' -font "$mono" -pointsize 14 \
    -annotate +182+290 "$(printf 'Elapsed 00:%02d.%02d  items %d' $((i * 4 / 100)) $((i * 4 % 100)) $((i * 37)))" \
    -fill black -stroke white -strokewidth 1 \
    -draw "translate $cx,$cy polygon 0,0 0,17 4,13 7,20 10,19 7,12 12,12" \
    "$(printf 'PNG24:screen/f%03d.png' "$i")"
done
rm screen/base.png

# 2. A test pattern that moves almost everywhere.
"${ff[@]}" -f lavfi -i testsrc2=s=640x360:r=25 -frames:v 100 -start_number 0 pattern/f%03d.png

# 3. Pan and zoom over a photograph, cropped to 16:9 and enlarged first so
# that zoompan's whole-pixel steps are a quarter of an output pixel.
"${ff[@]}" -i "$photos/coffee.png" -vf "crop=600:338,scale=2400:1352:flags=lanczos,\
zoompan=z='1.2+0.6*on/99':x='(iw-iw/zoom)*on/99':y='(ih-ih/zoom)*(0.3+0.4*on/99)':d=100:s=640x360:fps=25" \
  -frames:v 100 -start_number 0 pan/f%03d.png

# 4. A long GIF as ffmpeg users make them (two passes, changed rectangles):
# one photograph still behind, another drifting over it. The pictures loop
# forever, so the graph itself ends them, or palettegen would never finish.
src="[0]scale=480:-1,crop=480:270,fps=25[bg];[1]scale=200:-1,fps=25[fg];\
[bg][fg]overlay=x='140+130*sin(t*0.9)':y='70+60*sin(t*1.3)',trim=end_frame=380"
in=(-loop 1 -i "$photos/astronaut.png" -loop 1 -i "$photos/chelsea.png")
"${ff[@]}" "${in[@]}" -filter_complex "$src,palettegen=stats_mode=diff" -update 1 pkg/long-pal.png
"${ff[@]}" "${in[@]}" -i pkg/long-pal.png \
  -filter_complex "${src}[v];[v][2]paletteuse=dither=sierra2_4a:diff_mode=rectangle" long.gif
echo "made $(find screen pattern pan -name "*.png" | wc -l) frames and long.gif"
