#!/usr/bin/env bash
# The libFuzzer targets (fuzz/*_fuzzer.cpp, built by the fuzz preset into
# build-fuzz/bin/).
#
#   scripts/fuzz.sh regress       runs every target once over each kept input:
#                                 fuzz/regressions/<target>/ and fuzz/corpus/<target>/
#   scripts/fuzz.sh run SECONDS   fuzzes every target for SECONDS with a working
#                                 corpus in fuzz/corpus-work/<target>/ (not in git),
#                                 FUZZ_JOBS targets at a time (default: one per
#                                 processor; each fuzzer uses one); an input that
#                                 crashed, leaked, hung or ran out of memory is
#                                 copied into fuzz/regressions/<target>/ and the
#                                 run fails
set -euo pipefail
cd "$(dirname "$0")/.."

BIN=build-fuzz/bin
MODE=${1:-}

targets() {
  for source in fuzz/*_fuzzer.cpp; do
    basename "$source" .cpp
  done
}

need_binary() {
  if [[ ! -x "$BIN/$1" ]]; then
    echo "fuzz.sh: $BIN/$1 is missing; build it with: cmake --preset fuzz && cmake --build --preset fuzz" >&2
    exit 2
  fi
}

regress() {
  local status=0
  for target in $(targets); do
    need_binary "$target"
    local dirs=()
    for dir in "fuzz/regressions/$target" "fuzz/corpus/$target"; do
      [[ -d "$dir" ]] && dirs+=("$dir")
    done
    [[ ${#dirs[@]} -eq 0 ]] && continue
    echo "== $target: $(find "${dirs[@]}" -type f | wc -l) kept inputs"
    # -runs=0 executes every input of the directories once and fuzzes nothing.
    if ! "$BIN/$target" -runs=0 -timeout=30 -rss_limit_mb=2048 "${dirs[@]}" 2>"fuzz/.$target.log"; then
      tail -40 "fuzz/.$target.log" >&2
      status=1
    fi
    rm -f "fuzz/.$target.log"
  done
  return $status
}

# Fuzzes one target; its output goes to its working corpus's log.
fuzz_target() {
  local target=$1 seconds=$2
  local work="fuzz/corpus-work/$target"
  local seeds=()
  [[ -d "fuzz/corpus/$target" ]] && seeds+=("fuzz/corpus/$target")
  [[ -d "fuzz/regressions/$target" ]] && seeds+=("fuzz/regressions/$target")
  # New inputs go into the first directory, the working corpus.
  "$BIN/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work" "${seeds[@]}" >"$work/log" 2>&1 || true
}

# Keeps what a finished run found; fails when it found anything.
report() {
  local target=$1
  local work="fuzz/corpus-work/$target"
  local found=0
  for artifact in "$work/artifacts"/*; do
    [[ -e "$artifact" ]] || continue
    cp "$artifact" "fuzz/regressions/$target/$(basename "$artifact")"
    echo "fuzz.sh: $target: kept $(basename "$artifact") in fuzz/regressions/$target/" >&2
    rm -f "$artifact"
    found=1
  done
  echo "== $target"
  if [[ $found -ne 0 ]]; then
    grep -E 'ERROR|SUMMARY|==[0-9]+==' "$work/log" | head -20 >&2 || true
    return 1
  fi
  grep -E '^stat::number_of_executed_units|^stat::new_units_added|^#[0-9]+[[:space:]]+DONE' "$work/log" || true
}

run() {
  local seconds=$1
  local jobs=${FUZZ_JOBS:-$(nproc)}
  local status=0
  for target in $(targets); do
    need_binary "$target"
    mkdir -p "fuzz/corpus-work/$target/artifacts" "fuzz/regressions/$target"
  done
  echo "== fuzzing $(targets | wc -l) targets for $seconds s each, $jobs at a time"
  for target in $(targets); do
    while [[ $(jobs -rp | wc -l) -ge $jobs ]]; do wait -n || true; done
    fuzz_target "$target" "$seconds" &
  done
  wait
  for target in $(targets); do
    report "$target" || status=1
  done
  return $status
}

case "$MODE" in
  regress) regress ;;
  run)
    [[ $# -eq 2 && "$2" =~ ^[0-9]+$ ]] || { echo "usage: $0 run SECONDS" >&2; exit 2; }
    run "$2"
    ;;
  *)
    echo "usage: $0 regress | run SECONDS" >&2
    exit 2
    ;;
esac
