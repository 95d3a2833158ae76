#!/usr/bin/env bash
# Codes the sequences that make-sequences.sh made with pixolo-tool and with its
# peers (ffmpeg's two passes, gifsicle -O3 of ffmpeg's GIF, ImageMagick), all
# in one run on the same frames, and prints Markdown tables: bytes, PSNR of the
# composited GIF frames against the PNG frames (the "average" of ffmpeg's psnr
# summary, i.e. of the mean squared error over all frames and channels), and
# the median CPU (user + sys) and wall time of RUNS runs. Then the checks.
# CORES, ONE and FOUR pin the runs: every tool by default, one thread, four.
#   scripts/compare-animations.sh DIR [PIXOLO_TOOL]
set -euo pipefail
dir=$(realpath "${1:?usage: compare-animations.sh DIR [PIXOLO_TOOL]}")
tool=$(realpath "${2:-$(dirname "$0")/../build/bin/pixolo-tool}")
runs=${RUNS:-3} cores=${CORES:-4-11} one=${ONE:-4} four=${FOUR:-4-7}
out=$dir/out
mkdir -p "$out"
declare -A bytes psnr frames cpu wall rss

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# timed KEY CPUS COMMAND...: the medians of RUNS pinned runs.
timed() {
  local key=$1 cpus=$2 log=$out/$1.time
  shift 2
  : >"$log"
  for _ in $(seq "$runs"); do
    /usr/bin/time -f '%U %S %M %e' -a -o "$log" taskset -c "$cpus" "$@" >/dev/null
  done
  cpu[$key]=$(awk '{ print $1 + $2 }' "$log" | median)
  wall[$key]=$(awk '{ print $4 }' "$log" | median)
  rss[$key]=$(awk '{ print $3 }' "$log" | sort -n | tail -n 1)
}

# measure KEY GIF REFERENCE...: its size, and how near its frames are to the
# reference (ffmpeg input options). The reference leads, so that each of its
# frames is met by the GIF frame showing then; both go to one time base first.
measure() {
  local key=$1 gif=$2
  shift 2
  bytes[$key]=$(stat -c %s "$gif")
  psnr[$key]=$(ffmpeg -hide_banner -nostats -i "$gif" "$@" -lavfi \
    "[0:v]settb=AVTB,format=rgb24[a];[1:v]settb=AVTB,format=rgb24[b];[b][a]psnr=stats_file=$gif.psnr" \
    -f null - 2>&1 | sed -n 's/.*average:\([0-9.inf]*\).*/\1/p')
  frames[$key]=$(wc -l <"$gif.psnr")
}

# Both of ffmpeg's passes as one timed command; $3 = 1 keeps it to one thread.
# shellcheck disable=SC2016 # expanded by the bash that runs it
ff2='t=() g=(); [ "$3" = 1 ] && t=(-threads 1) g=(-filter_threads 1)
ff() { ffmpeg -v error -y "${g[@]}" -framerate 25 "${t[@]}" -i "$1/f%03d.png" "${@:2}"; }
ff "$1" -vf palettegen=stats_mode=diff "${t[@]}" "$2.pal.png" &&
  ff "$1" -i "$2.pal.png" -lavfi paletteuse=dither=sierra2_4a:diff_mode=rectangle "${t[@]}" "$2"'

row() { # KEY LABEL CORES
  printf '| %s | %s | %s | %s | %s | %s | %s | %s |\n' "$2" "$3" "${bytes[$1]:--}" "${psnr[$1]:--}" \
    "${frames[$1]:--}" "${cpu[$1]:--}" "${wall[$1]:--}" "$(awk -v k="${rss[$1]:-}" 'BEGIN { print k ? int(k / 1024) : "-" }')"
}
header() {
  printf '\n### %s\n\n| coder | cores | bytes | PSNR dB | frames compared | CPU s | wall s | max RSS MB |\n' "$1"
  echo '| --- | --- | ---: | ---: | ---: | ---: | ---: | ---: |'
}
# check TEXT CONDITION (awk): one line of the checks.
checks=()
check() { checks+=("$(awk "BEGIN { exit !($2) }" && echo "met" || echo "**short**"): $1"); }

for s in screen pattern pan; do
  f=$dir/$s o=$out/$s ref=(-framerate 25 -start_number 0 -i "$dir/$s/f%03d.png")
  timed ours-$s "$cores" "$tool" convert "$o.ours.gif" "$f"/*.png --fps 25
  timed ours1-$s "$one" "$tool" convert "$o.ours1.gif" "$f"/*.png --fps 25 --threads 1
  timed ours4-$s "$four" "$tool" convert "$o.ours4.gif" "$f"/*.png --fps 25 --threads 4
  timed ff-$s "$cores" bash -c "$ff2" _ "$f" "$o.ff.gif" 0
  timed ff1-$s "$one" bash -c "$ff2" _ "$f" "$o.ff1.gif" 1
  timed gs-$s "$cores" gifsicle -O3 "$o.ff.gif" -o "$o.gs.gif"
  timed im-$s "$cores" /usr/bin/convert -delay 4 "$f"/*.png -layers Optimize "$o.im.gif"
  timed lossy-$s "$cores" "$tool" convert "$o.lossy.gif" "$f"/*.png --fps 25 --lossy 80
  timed gsl-$s "$cores" gifsicle -O3 --lossy=80 "$o.ours.gif" -o "$o.gsl.gif"
  timed gslf-$s "$cores" gifsicle -O3 --lossy=80 "$o.ff.gif" -o "$o.gslf.gif"
  for k in ours ff gs im lossy gsl gslf; do measure "$k-$s" "$o.$k.gif" "${ref[@]}"; done

  header "$s: 100 frames, 640x360, 25 fps"
  row ours-$s 'pixolo-tool (default)' "$cores"
  row ours1-$s 'pixolo-tool --threads 1' "$one"
  row ours4-$s 'pixolo-tool --threads 4' "$four"
  row ff-$s 'ffmpeg two passes (default)' "$cores"
  row ff1-$s 'ffmpeg two passes, one thread' "$one"
  row gs-$s 'gifsicle -O3 of ffmpeg (its own CPU)' "$cores"
  row im-$s 'ImageMagick -layers Optimize' "$cores"
  row lossy-$s 'pixolo-tool --lossy 80' "$cores"
  row gsl-$s 'gifsicle -O3 --lossy=80 of ours' "$cores"
  row gslf-$s 'gifsicle -O3 --lossy=80 of ffmpeg' "$cores"

  same=$(cmp -s "$o.ours1.gif" "$o.ours4.gif" && cmp -s "$o.ours.gif" "$o.ours1.gif" && echo 1 || echo 0)
  check "$s: --threads 1, 4 and default give the same bytes" "$same == 1"
  check "$s: ffmpeg one thread gives the same bytes as default" "$(cmp -s "$o.ff.gif" "$o.ff1.gif" && echo 1 || echo 0) == 1"
  b=${bytes[ours-$s]} fb=${bytes[ff-$s]} gb=${bytes[gs-$s]} p=${psnr[ours-$s]} fp=${psnr[ff-$s]}
  check "$s: lossless bytes $b <= min(ffmpeg $fb, gifsicle $gb) [ratio $(awk "BEGIN { m = $fb < $gb ? $fb : $gb; printf \"%.3f\", $b / m }")]" \
    "$b <= $fb && $b <= $gb"
  check "$s: PSNR $p >= ffmpeg's $fp - 0.5" "$p >= $fp - 0.5"
  if [ "$s" = pan ]; then
    check "pan: bytes at most 1.05 x ffmpeg's [ratio $(awk "BEGIN { printf \"%.3f\", $b / $fb }")] at its PSNR or better" \
      "$b <= 1.05 * $fb && $p >= $fp"
  fi
  for g in gsl gslf; do
    check "$s: --lossy 80 ${bytes[lossy-$s]} < $g ${bytes[$g-$s]}, PSNR ${psnr[lossy-$s]} >= ${psnr[$g-$s]}" \
      "${bytes[lossy-$s]} < ${bytes[$g-$s]} && ${psnr[lossy-$s]} >= ${psnr[$g-$s]}"
  done
  c1=${cpu[ours1-$s]} fc1=${cpu[ff1-$s]}
  check "$s: one-thread CPU $c1 s <= half of ffmpeg's $fc1 s [ratio $(awk "BEGIN { printf \"%.2f\", $c1 / $fc1 }")]" \
    "$c1 <= 0.5 * $fc1"
  w1=${wall[ours1-$s]} w4=${wall[ours4-$s]}
  check "$s: 4 threads wall $w4 s <= 1/3 of one thread's $w1 s [scaling $(awk "BEGIN { printf \"%.2f\", $w1 / $w4 }")x]" \
    "$w4 * 3 <= $w1"
done

# Loss against size over several levels, ours and gifsicle's of our lossless
# GIF, so that the two can also be compared at equal PSNR.
printf '\n### --lossy N: bytes / PSNR dB\n\n| sequence | coder | %s |\n| --- | --- |%s\n' \
  "$(printf '%s | ' 40 80 120 160 200 | sed 's/ | $//')" "$(printf ' ---: |%.0s' 1 2 3 4 5)"
for s in screen pattern pan; do
  o=$out/$s ref=(-framerate 25 -start_number 0 -i "$dir/$s/f%03d.png")
  for coder in ours gifsicle; do
    line="| $s | $coder |"
    for n in 40 80 120 160 200; do
      if [ $coder = ours ]; then
        taskset -c "$cores" "$tool" convert "$o.l$n.gif" "$dir/$s"/*.png --fps 25 --lossy "$n" >/dev/null
      else
        taskset -c "$cores" gifsicle -O3 --lossy="$n" "$o.ours.gif" -o "$o.l$n.gif"
      fi
      measure sweep "$o.l$n.gif" "${ref[@]}"
      line+=" ${bytes[sweep]} / ${psnr[sweep]} |"
    done
    echo "$line"
  done
done

# A GIF made again from itself: the one ffmpeg made, and gifsicle's -O3 of it.
src=$dir/long.gif o=$out/long ref=(-i "$src")
cp "$src" "$o.src.gif"
timed gs-long "$cores" gifsicle -O3 "$src" -o "$o.gs.gif"
for in in src gs; do
  timed ours-$in-long "$cores" "$tool" convert "$o.ours-$in.gif" "$o.$in.gif"
  timed ours1-$in-long "$one" "$tool" convert "$o.ours1-$in.gif" "$o.$in.gif" --threads 1
  timed ours4-$in-long "$four" "$tool" convert "$o.ours4-$in.gif" "$o.$in.gif" --threads 4
done
for k in src gs ours-src ours-gs; do measure "$k-long" "$o.$k.gif" "${ref[@]}"; done
header "long.gif made again: $(gifsicle --info "$src" | head -n 1 | sed 's/.* \([0-9]* images\)/\1/'), PSNR against it"
row src-long 'the source (ffmpeg two passes)' -
row gs-long 'gifsicle -O3 of the source' "$cores"
row ours-src-long 'pixolo-tool of the source (default)' "$cores"
row ours1-src-long 'pixolo-tool of the source --threads 1' "$one"
row ours4-src-long 'pixolo-tool of the source --threads 4' "$four"
row ours-gs-long 'pixolo-tool of gifsicle -O3 (default)' "$cores"
# Each image's disposal and delay, as gifsicle shows them (it leaves out defaults).
each() {
  gifsicle --info "$1" | awk '/^  \+ image/ { if (n++) print d, t; d = "none"; t = "0s" }
    { for (i = 1; i < NF; i++) { if ($i == "disposal") d = $(i + 1); if ($i == "delay") t = $(i + 1) } }
    END { print d, t }'
}
printf '\n| GIF | images | disposal, delay: images |\n| --- | ---: | --- |\n'
for k in src ours-src gs ours-gs; do
  printf '| %s | %s | %s |\n' "$k" "$(each "$o.$k.gif" | wc -l)" \
    "$(each "$o.$k.gif" | sort | uniq -c | awk '{ printf "%s%s %s: %s", (NR > 1 ? "; " : ""), $2, $3, $1 }')"
done
for in in src gs; do
  b=${bytes[ours-$in-long]} sb=${bytes[$in-long]}
  check "long ($in): bytes $b <= the source's $sb [ratio $(awk "BEGIN { printf \"%.4f\", $b / $sb }")]" "$b <= $sb"
  check "long ($in): the same disposal and delay image by image" \
    "$(cmp -s <(each "$o.$in.gif") <(each "$o.ours-$in.gif") && echo 1 || echo 0) == 1"
  check "long ($in): threads 1, 4 and default give the same bytes" \
    "$(cmp -s "$o.ours-$in.gif" "$o.ours1-$in.gif" && cmp -s "$o.ours1-$in.gif" "$o.ours4-$in.gif" && echo 1 || echo 0) == 1"
done

printf '\n### Checks\n\n'
printf -- '- %s\n' "${checks[@]}"
