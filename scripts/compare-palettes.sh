#!/usr/bin/env bash
# Compares our fitted palette (pixolo-tool convert's defaults) with ImageMagick, ffmpeg's two passes
# and pngquant at 256 colours on every PNG in DIR, and prints Markdown tables: quality (PSNR on RGB
# against the source), file size, CPU (user+sys of the whole process, median of RUNS runs, ffmpeg's
# two passes summed) and peak RSS, then the targets per picture. Every command runs on one core.
# Inputs must be opaque 8-bit RGB PNGs (scripts/get-photographs.sh makes them), so that alpha
# plays no part and every tool reads the same pixels.
#   scripts/compare-palettes.sh DIR [PIXOLO_TOOL]     (env: RUNS=3 CORE=1 CONVERT=/usr/bin/convert)
set -euo pipefail
dir=$(realpath "${1:?usage: compare-palettes.sh DIR [PIXOLO_TOOL]}")
tool=$(realpath "${2:-$(dirname "$0")/../build/bin/pixolo-tool}")
runs=${RUNS:-3} core=${CORE:-1}
convert=${CONVERT:-/usr/bin/convert} # the real ImageMagick, not a wrapper that may stand before it
tmp=$(mktemp -d) && trap 'rm -rf "$tmp"' EXIT

timed() { taskset -c "$core" /usr/bin/time -f '%U %S %M' -a -o "$tmp/times" "$@" >/dev/null 2>&1; }
ours() { timed "$tool" convert "$tmp/ours.gif" "$1"; }
magick() { timed "$convert" "$1" -colors 256 "$tmp/magick.gif"; }
ffmpeg2() {
    timed ffmpeg -v error -y -i "$1" -vf palettegen=max_colors=256 "$tmp/pal.png"
    timed ffmpeg -v error -y -i "$1" -i "$tmp/pal.png" -lavfi paletteuse=dither=sierra2_4a "$tmp/ffmpeg.gif"
}
pngquant256() { timed pngquant 256 --speed 3 --force -o "$tmp/pngquant.png" "$1"; }

# Prints "CPU-seconds peak-KiB": the median run's CPU (passes summed) and the largest pass.
measure() {
    for _ in $(seq "$runs"); do
        : >"$tmp/times" && "$@"
        awk '{ cpu += $1 + $2; if ($3 > rss) rss = $3 } END { printf "%.3f %d\n", cpu, rss }' "$tmp/times"
    done | sort -n | awk '{ line[NR] = $0 } END { print line[int((NR + 1) / 2)] }'
}
# The same measure for every tool: ffmpeg's psnr filter, both sides as 8-bit RGB, average of R, G, B.
psnr() {
    ffmpeg -v info -i "$1" -i "$2" -lavfi '[0:v]format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr' -f null - 2>&1 |
        sed -n 's/.*average:\([0-9.inf]*\).*/\1/p'
}

echo '| picture | size | colours | tool | PSNR dB | GIF bytes | CPU s | peak RSS MB | out colours |'
echo '|---|---|---|---|---:|---:|---:|---:|---:|'
: >"$tmp/rows"
for src in "$dir"/*.png; do
    pic=$(basename "$src" .png) wh=$(identify -format '%wx%h' "$src") colours=$(identify -format '%k' "$src")
    for t in ours magick ffmpeg2 pngquant256; do
        read -r cpu rss < <(measure "$t" "$src")
        case $t in
        ffmpeg2) out=$tmp/ffmpeg.gif ;; pngquant256) out=$tmp/pngquant.png ;; *) out=$tmp/$t.gif ;;
        esac
        bytes=$(stat -c %s "$out") note=
        if [ "$t" = pngquant256 ]; then
            # A GIF size for pngquant: its PNG rewritten as a GIF, checked to keep every pixel.
            "$convert" "$out" "$tmp/pngquant.gif"
            same=$(compare -metric AE "$out" "$tmp/pngquant.gif" null: 2>&1 || true)
            note=" (PNG $bytes; GIF differs in $same px)" bytes=$(stat -c %s "$tmp/pngquant.gif")
        fi
        db=$(psnr "$src" "$out")
        echo "$pic $wh $t $db $bytes $cpu $rss" >>"$tmp/rows"
        printf '| %s | %s | %s | %s | %.2f | %s%s | %s | %s | %s |\n' "$pic" "$wh" "$colours" "$t" "$db" "$bytes" \
            "$note" "$cpu" "$(awk -v k="$rss" 'BEGIN { printf "%.1f", k * 1024 / 1e6 }')" "$(identify -format '%k' "$out")"
    done
done

# Targets: ours against the others on the same picture. A copy of the pixels is W*H*3 bytes (RGB).
echo
echo '| picture | ours−pngquant dB | ours−ffmpeg dB | ours/ffmpeg GIF size | pngquant/ours CPU | ffmpeg/ours CPU | ours RSS in RGB copies |'
echo '|---|---:|---:|---:|---:|---:|---:|'
awk '{ k = $1 SUBSEP $3; db[k] = $4; size[k] = $5; cpu[k] = $6; rss[k] = $7; wh[$1] = $2; if (!($1 in seen)) { seen[$1]; order[++n] = $1 } }
     END { for (i = 1; i <= n; i++) { p = order[i]; split(wh[p], d, "x")
         o = p SUBSEP "ours"; f = p SUBSEP "ffmpeg2"; q = p SUBSEP "pngquant256"
         printf "| %s | %+.2f | %+.2f | %.3f | %s | %s | %.2f |\n", p, db[o] - db[q], db[o] - db[f],
             size[o] / size[f], ratio(cpu[q], cpu[o]), ratio(cpu[f], cpu[o]), rss[o] * 1024 / (d[1] * d[2] * 3) } }
     # time(1) counts in hundredths: below that a ratio means nothing.
     function ratio(a, b) { return b < 0.01 ? "n/a" : sprintf("%.1fx", a / b) }' "$tmp/rows"
