#!/usr/bin/env bash
# Installs a build tree into a fresh prefix and builds a user's program
# against that prefix twice, as a CMake package and through pkg-config, then
# runs both programs. Run by ctest (tests/install/CMakeLists.txt); every
# option is required:
#
#   check_install.sh --cmake CMAKE --build-dir DIR --config CONFIG
#     --source-dir DIR --work-parent DIR --generator GEN --make-program PROG
#     --cxx CXX --pkg-config PKG_CONFIG --version VERSION --viewer 0|1
#
# Each run works in a new folder under --work-parent, so that runs never share
# a prefix; the folder is removed when everything passed and kept otherwise.
set -euo pipefail

while (($# > 0)); do
  case $1 in
    --cmake) cmake=$2 ;;
    --build-dir) build_dir=$2 ;;
    --config) config=$2 ;;
    --source-dir) source_dir=$2 ;;
    --work-parent) work_parent=$2 ;;
    --generator) generator=$2 ;;
    --make-program) make_program=$2 ;;
    --cxx) cxx=$2 ;;
    --pkg-config) pkg_config=$2 ;;
    --version) version=$2 ;;
    --viewer) viewer=$2 ;;
    *) echo "check_install.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done

mkdir -p "$work_parent"
work=$(mktemp -d "$work_parent/run.XXXXXX")
trap 'status=$?; if ((status == 0)); then rm -rf "$work"; else echo "kept for a look: $work" >&2; fi' EXIT
prefix=$work/prefix
consumer=$source_dir/tests/install/consumer

step() { echo "== $*"; }
fail() { echo "FAILED: $*" >&2; exit 1; }

step "install $build_dir into $prefix"
"$cmake" --install "$build_dir" --config "$config" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install"; }

step "every header of gif/ and toolkit/ under include/pixolo, in its folder"
diff <(cd "$source_dir" && find gif toolkit -name '*.h' | sort) \
  <(cd "$prefix/include/pixolo" && find . -type f | sed 's|^\./||' | sort) ||
  fail "the installed headers differ from the repository's (< repository, > installed)"

step "each installed header compiles on its own"
# In parallel: one compiler per processor, only as far as the syntax check.
include_dir=$prefix/include/pixolo
alone() { printf '#include "%s"\n' "$1" | "$cxx" -std=c++20 -fsyntax-only -x c++ -I"$include_dir" -; }
export -f alone
export cxx include_dir
# shellcheck disable=SC2016  # $1 is the inner shell's: the header's name
failed=$(cd "$include_dir" && find gif toolkit -name '*.h' | sort |
  xargs -P "$(nproc)" -I{} bash -c 'alone "$1" >/dev/null 2>&1 || echo "$1"' _ {})
if [[ -n $failed ]]; then
  alone "$(head -n 1 <<<"$failed")" || true
  fail "headers that need others included first: ${failed//$'\n'/ }"
fi

step "the CMake package"
"$cmake" -S "$consumer" -B "$work/consumer-cmake" -G "$generator" \
  -DCMAKE_MAKE_PROGRAM="$make_program" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE="$config" \
  -DCMAKE_PREFIX_PATH="$prefix" -DPIXOLO_VERSION="$version" >"$work/consumer-cmake.log" ||
  { cat "$work/consumer-cmake.log" >&2; fail "configuring the consumer"; }
# Found in this prefix, not in one of an earlier install elsewhere.
pixolo_dir=$(sed -n 's/^Pixolo_DIR:PATH=//p' "$work/consumer-cmake/CMakeCache.txt")
[[ $pixolo_dir == "$prefix"/* ]] || fail "find_package took Pixolo from $pixolo_dir"
"$cmake" --build "$work/consumer-cmake" --config "$config" || fail "building the consumer"
program=$work/consumer-cmake/pixolo-consumer
[[ -x $program ]] || program=$work/consumer-cmake/$config/pixolo-consumer
"$program" || fail "the consumer built with find_package(Pixolo) exited with $?"

step "the pkg-config file"
pc_file=$(find "$prefix" -name pixolo.pc -print -quit)
[[ -n $pc_file ]] || fail "no pixolo.pc installed"
flags=$(PKG_CONFIG_PATH=$(dirname "$pc_file") "$pkg_config" --cflags --static --libs pixolo) ||
  fail "pkg-config --cflags --static --libs pixolo"
# $flags is split into words on purpose: it is a list of compiler options.
# shellcheck disable=SC2086
"$cxx" -std=c++20 "$consumer/main.cpp" $flags -o "$work/pixolo-consumer-pc" ||
  fail "compiling the consumer with pkg-config's flags: $flags"
"$work/pixolo-consumer-pc" || fail "the consumer built with pkg-config exited with $?"

step "the installed pixolo-tool"
"$prefix/bin/pixolo-tool" info "$source_dir/samples/pixolo-demo.gif" >/dev/null ||
  fail "pixolo-tool info on the demo picture"
if ((viewer)); then
  step "the viewer and its desktop registration"
  [[ -x $prefix/bin/pixolo ]] || fail "no bin/pixolo"
  [[ -f $prefix/share/applications/pixolo.desktop ]] || fail "no share/applications/pixolo.desktop"
fi
echo "passed"
