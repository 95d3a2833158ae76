#!/usr/bin/env bash
# Feeds pixolo-tool hostile inputs and prints what each one cost, as a
# Markdown table: exit code, first words said, wall time and peak resident
# size (/usr/bin/time; the tool reaps its SVG helper, so the helper's peak is
# in the parent's figure, and the "helper alone" rows measure it on its own).
#
#   scripts/hostile-inputs.sh WORKDIR
#
# WORKDIR is made and filled (inputs in WORKDIR/in, results in WORKDIR/out);
# the pictures of gigabytes written on the way are deleted again, the sparse
# 3 and 9 GB inputs take no disk space. The full-disk rows mount a 2 MB tmpfs
# on WORKDIR/full, so they need root; without it they are skipped.
# PIXOLO_BIN chooses the binaries (default build/bin of this checkout).
#
# A row is marked FAULT when the tool crashed (exit 128 or more), ran past
# 10 s, peaked above 1.5 GB or said std::bad_alloc.
set -uo pipefail

[[ $# -eq 1 ]] || { echo "usage: $0 WORKDIR" >&2; exit 2; }
HERE=$(cd "$(dirname "$0")" && pwd)
BIN=${PIXOLO_BIN:-$(cd "$(dirname "$0")/.." && pwd)/build/bin}
T=$BIN/pixolo-tool
H=$BIN/pixolo-svg-render
W=$(realpath -m "$1")
mkdir -p "$W/out" && cd "$W" || exit 1
LIMIT=60 # seconds before a run is killed: well past the 10 s that is a fault

python3 "$HERE/hostile-make.py" in || exit 1

cell() { sed 's/|/\\|/g' | tr '\n' ' ' | cut -c1-"${1:-220}" | sed 's/ *$//'; }

# row ID CMD...: one run of CMD from WORKDIR, stderr through a pipe (not a
# file: a file there changes what the SVG helper may write, see the
# warning rows).
row() {
  local id=$1 rc said flag=""
  shift
  /usr/bin/time -f '%e|%M' -o .time timeout -s KILL "$LIMIT" "$@" 2>&1 >.stdout | cat >.stderr
  rc=${PIPESTATUS[0]}
  # The error first; the library's warnings only counted, with the first.
  said="$(grep -m2 '^error: ' .stderr) $(grep -vE '^(error|warning): |^\s*$' .stderr | head -2)"
  [[ -n ${said// /} ]] || said=$(head -3 .stdout)
  local warned
  warned=$(grep -c '^warning: ' .stderr)
  ((warned)) && said+=" [+$warned warning: lines, the first: $(grep -m1 '^warning: ' .stderr | cut -c10-80)]"
  local secs kb
  IFS='|' read -r secs kb < <(grep -E '^[0-9.]+\|[0-9]+$' .time | tail -1)
  ((rc >= 128)) && flag+=" crash"
  awk -v s="${secs:-0}" 'BEGIN { exit !(s > 10) }' && flag+=" slow"
  ((${kb:-0} > 1572864)) && flag+=" memory"
  grep -q bad_alloc .stderr && flag+=" bad_alloc"
  [[ -n $flag ]] && flag="**FAULT:$flag**"
  local shown="$*"
  shown=${shown//$T/pixolo-tool}
  shown=${shown//$H/pixolo-svg-render}
  shown=${shown//$HERE\//scripts/}
  printf '| %s | `%s` | %s | %s %s | %s s | %s KB |\n' "$id" "$(cell 110 <<<"$shown")" "$rc" \
    "$(cell <<<"$said")" "$flag" "${secs:-?}" "${kb:-?}"
}

# check ID WHAT RESULT: a fact looked at after the runs above it.
check() { printf '| %s | check: %s | - | %s | - | - |\n' "$1" "$2" "$(cell 200 <<<"$3")"; }

helper() { row "$1" python3 "$HERE/svg-helper-peak.py" "$H" "$2"; }

# render, convert and info of one input; big pictures are deleted at once.
all3() {
  local id=$1 in=$2 base
  base=$(basename "$in")
  row "$id" "$T" render "$in" "out/$base.bmp"
  rm -f "out/$base.bmp"
  row "$id" "$T" convert "out/$base.gif" "$in"
  rm -f "out/$base.gif"
  row "$id" "$T" info "$in"
}

sum() { sha256sum "$@" 2>/dev/null | cut -c1-12 | tr '\n' ' '; }

echo "binaries: $BIN ($(sha256sum "$T" | cut -c1-12)), $(date -u +%FT%TZ), $(nproc) CPUs"
echo
echo '| row | command | exit | message | time | peak |'
echo '| --- | --- | --- | --- | --- | --- |'

# Oversized text, entity expansion, filters that never end, huge documents.
for f in font entity morph turb blurs text10m tspans elements; do
  id=$(case $f in font) echo 1 ;; entity) echo 2 ;; morph | turb | blurs) echo 3 ;; *) echo 4 ;; esac)
  all3 "$id" "in/$f.svg"
  helper "$id" "in/$f.svg"
done
gzip -9 -c in/text10m.svg >in/text10m.svgz
row 4 "$T" info in/text10m.svgz

# Pictures of 16000x16000 and 1 x 100 000 000 from a few bytes.
for f in huge.png huge.svg tall.png tall.svg; do
  id=$(case $f in huge*) echo 5 ;; *) echo 6 ;; esac)
  all3 "$id" "in/$f"
  [[ $f == *.svg ]] && helper "$id" "in/$f"
done

# Files of 3 and 9 GB: empty (sparse), or text where a signature would be,
# or a real signature and header followed by nothing.
seq 1 300000 | head -c 1M >.text
for ext in png jpg gif svg ico; do
  truncate -s 3G "in/zero3g.$ext"
  cp .text "in/text3g.$ext" && truncate -s 3G "in/text3g.$ext"
done
head -c 33 in/tiny.png >in/sig3g.png && truncate -s 3G in/sig3g.png
head -c 13 in/small.gif >in/sig3g.gif && truncate -s 3G in/sig3g.gif
truncate -s 9G in/zero9g.gif in/zero9g.svg
for f in zero3g.{png,jpg,gif,svg,ico} text3g.{png,jpg,gif,svg,ico} sig3g.{png,gif} zero9g.{gif,svg}; do
  all3 7 "in/$f"
done
rm -f in/*3g.* in/*9g.*

# A 16384x16383 screen around one pixel.
all3 8 in/bigscreen.gif

# Writing over files the user owns: mode, write protection, hard links.
row 9 "$T" convert out/ref.gif in/tiny.png
cp in/small.gif out/m600.gif && chmod 600 out/m600.gif
row 9 "$T" convert out/m600.gif in/tiny.png
check 9 "m600.gif mode, same as ref" "$(stat -c %a out/m600.gif), $(cmp -s out/m600.gif out/ref.gif && echo yes || echo no)"
cp in/small.gif out/m444.gif && chmod 444 out/m444.gif
row 9 "$T" convert out/m444.gif in/tiny.png
check 9 "m444.gif unchanged" "$(cmp -s out/m444.gif in/small.gif && echo yes || echo no), mode $(stat -c %a out/m444.gif)"
row 9 "$T" convert out/m444.gif in/tiny.png --force
check 9 "m444.gif after --force: mode, same as ref" \
  "$(stat -c %a out/m444.gif), $(cmp -s out/m444.gif out/ref.gif && echo yes || echo no)"
cp in/small.gif out/link-a.gif && ln -f out/link-a.gif out/link-b.gif
row 9 "$T" convert out/link-a.gif in/tiny.png
check 9 "both names unchanged" "$(cmp -s out/link-a.gif in/small.gif && cmp -s out/link-b.gif in/small.gif && echo yes || echo no)"
row 9 "$T" convert out/link-a.gif in/tiny.png --force
check 9 "after --force: a = ref, b = ref, links" "$(cmp -s out/link-a.gif out/ref.gif && echo yes || echo no), \
$(cmp -s out/link-b.gif out/ref.gif && echo yes || echo no), $(stat -c %h out/link-a.gif)"

# Symbolic links where the output goes: their targets must stay as they are.
echo "the user's own file" >out/victim.txt
before=$(sum out/victim.txt)
ln -sf victim.txt out/link.bmp
row 10 "$T" render in/tiny.png out/link.bmp
check 10 "victim.txt unchanged, link.bmp still a link" \
  "$([[ $(sum out/victim.txt) == "$before" ]] && echo yes || echo no), $([[ -L out/link.bmp ]] && echo yes || echo no)"
rm -rf out/frames && mkdir out/frames && ln -s ../victim.txt out/frames/frame-000.bmp
row 10 "$T" render in/anim.gif out/frames
check 10 "victim.txt unchanged; frames/" \
  "$([[ $(sum out/victim.txt) == "$before" ]] && echo yes || echo no); $(cd out/frames && ls -l | tail -n +2 | awk '{print $1, $5, $9, $10, $11}' | paste -sd ';')"

# A full disk: the old picture must stay whole, no torn files left.
listing() { find "$1" -type f ! -name fill -printf '%P %s; ' | sort; }
if [[ $EUID -eq 0 ]] && mkdir -p full && mount -t tmpfs -o size=2M tmpfs full 2>/dev/null; then
  "$T" render in/tiny.png full/out.bmp
  before=$(sum full/out.bmp)
  mkdir full/idx full/idx2
  dd if=/dev/zero of=full/fill bs=4k 2>/dev/null
  row 11 "$T" render in/noise.gif full/out.bmp
  check 11 "out.bmp unchanged; files on the disk" "$([[ $(sum full/out.bmp) == "$before" ]] && echo yes || echo no); $(listing full)"
  row 11 "$T" indexes in/noise.gif full/idx
  row 11 "$T" indexes in/anim.gif full/idx2
  check 11 "files on the disk" "$(listing full)"
  row 15 "$T" convert full/new.gif in/noise.gif
  check 15 "files on the disk" "$(listing full)"
  # Room for part of each file only, so that writing fails half way.
  truncate -s -200K full/fill
  row 11 "$T" render in/noise.gif full/out.bmp
  row 11 "$T" indexes in/noise.gif full/idx
  row 15 "$T" convert full/new.gif in/noise.gif
  check 11 "200 KB free: out.bmp unchanged; files on the disk" \
    "$([[ $(sum full/out.bmp) == "$before" ]] && echo yes || echo no); $(listing full); $(df -k full | awk 'NR == 2 { print $4 " KB free" }')"
  umount full
else
  check 11 "skipped" "needs root to mount a tmpfs"
  check 15 "skipped" "needs root to mount a tmpfs"
fi

# The longest name a file system allows, 254 characters with .gif.
long=out/$(printf 'n%.0s' {1..250}).gif
row 12 "$T" convert "$long" in/tiny.png
check 12 "written, as ImageMagick reads it" "$([[ -s $long ]] && identify -format '%m %wx%h' "$long" 2>&1 || echo no)"
rm -f "$long"

# Indexes past the colour table (two entries, index 3 used).
for f in pastidx.gif pastidx.png pastidx.bmp; do
  row 13 "$T" convert "out/$f.gif" "in/$f"
  row 13 "$T" info "in/$f"
  row 13 "$T" render "in/$f" "out/$f.bmp"
  check 13 "$f.bmp pixels (ImageMagick)" "$(convert "out/$f.bmp" txt:- 2>&1 | tail -n +2 | awk '{print $3}' | paste -sd ' ')"
  check 13 "$f.gif pixels (ImageMagick)" "$(convert "out/$f.gif" txt:- 2>&1 | tail -n +2 | awk '{print $3}' | paste -sd ' ')"
done

# JPEG failures: truncated, a broken header, arithmetic coding and others.
convert -size 64x48 gradient:red-blue in/base.ppm
cjpeg -quality 85 in/base.ppm >in/ok.jpg
cjpeg -progressive in/base.ppm >in/prog.jpg
cjpeg -arithmetic in/base.ppm >in/arith.jpg
# Cut inside the tables, and three quarters in (inside the scan).
head -c 400 in/ok.jpg >in/truncated.jpg
head -c 400 in/prog.jpg >in/truncated-prog.jpg
head -c $(($(stat -c %s in/ok.jpg) * 3 / 4)) in/ok.jpg >in/truncated-scan.jpg
printf '\xff\xd8\xff\xd9' >in/soi-eoi.jpg
python3 - <<'EOF'
data = open("in/ok.jpg", "rb").read()
sof = data.index(b"\xff\xc0")
bad = bytearray(data)
bad[sof + 4] = 3  # 3 bits a sample, which no JPEG has
open("in/badheader.jpg", "wb").write(bad)
big = bytearray(data)
big[sof + 5:sof + 9] = (65500).to_bytes(2, "big") * 2
open("in/jpeg65500.jpg", "wb").write(big)
dqt = data.index(b"\xff\xdb")
table = bytearray(data)
table[dqt + 4] = 0x27  # a table number past the four there are
open("in/badtable.jpg", "wb").write(table)
for marker, name in ((0xC3, "lossless"), (0xCB, "arith-lossless")):
    other = bytearray(data)
    other[sof + 1] = marker  # a coding process the decoder does not have
    open(f"in/{name}.jpg", "wb").write(other)
EOF
for f in truncated truncated-prog truncated-scan badheader badtable arith lossless arith-lossless soi-eoi; do
  row 14 "$T" info "in/$f.jpg"
  row 14 "$T" convert "out/$f.gif" "in/$f.jpg"
done

# What the drawing library says must arrive as warning: lines.
printf '<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><text y="50" font-size="100000">A</text></svg>' >in/font100k.svg
for f in warn-font warn-elem warn-css font100k font; do
  row W "$T" render "in/$f.svg" out/w.bmp
  "$T" render "in/$f.svg" out/w.bmp 2>&1 >/dev/null | cat >.said
  check W "$f.svg: lines not warning:/error:" "$(grep -cvE '^(warning|error): ' .said)"
done
# The same with standard error a regular file, as with 2>log.
for f in warn-font font100k; do
  row W sh -c "$T render in/$f.svg out/w.bmp 2>out/log.txt; s=\$?; cat out/log.txt >&2; exit \$s"
done
"$T" render in/font100k.svg out/w.bmp 2>&1 | cat >/dev/null
piped=${PIPESTATUS[0]}
"$T" render in/font100k.svg out/w.bmp 2>out/log.txt
filed=$?
check W "font100k.svg exit, stderr a pipe / a file" \
  "$piped / $filed$( ((piped != filed)) && echo ' **FAULT: the outcome depends on where stderr goes**')"

# Inventions of the same kinds.
for f in viewbox usebomb deep devzero passwd; do
  all3 X "in/$f.svg"
  helper X "in/$f.svg"
done
for f in ztxt.png iccp.png screen64k.gif giant.bmp giant-entry.ico giant-png.ico jpeg65500.jpg; do
  all3 X "in/$f"
done
row X "$T" info in/frames.gif
row X "$T" convert out/frames.gif.gif in/frames.gif
rm -f out/*.bmp out/*.gif.gif

# The fence's cost: a tiny SVG through the helper against the same picture
# as PNG, ten runs each.
echo
echo '| 16x16 picture, 10 runs | mean wall | min wall | max peak |'
echo '| --- | --- | --- | --- |'
for f in tiny.svg tiny.png; do
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    start=$(date +%s%N)
    /usr/bin/time -f '%M' -o .time "$T" render "in/$f" out/tiny.bmp 2>&1 | cat >/dev/null
    echo "$(($(date +%s%N) - start)) $(tail -1 .time)"
  done | awk -v f="$f" '{ t += $1; if (min == "" || $1 < min) min = $1; if ($2 > m) m = $2 }
    END { printf "| render %s | %.1f ms | %.1f ms | %d KB |\n", f, t / NR / 1e6, min / 1e6, m }'
done
