# The two commands of the README, and the sanitizer and fuzzing runs CI adds.
#   make run   installs what is missing, builds, starts the viewer on a sample
#   make test  installs what is missing, builds, runs every test
PRESET ?= release
JOBS ?= $(shell nproc)
SAMPLE ?= samples/pixolo-demo.gif
FUZZ_SECONDS ?= 120

# A compiler cache when the machine has one (install-deps.sh installs it):
# the build trees of a fresh clone then compile only what changed since the
# last build of any clone. Paths are taken relative to the clone, so that
# clones in other folders share the cache.
CCACHE := $(shell command -v ccache 2>/dev/null)
ifneq ($(CCACHE),)
export CMAKE_C_COMPILER_LAUNCHER := $(CCACHE)
export CMAKE_CXX_COMPILER_LAUNCHER := $(CCACHE)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
endif

.PHONY: deps build run test test-asan test-tsan fuzz-regress fuzz format format-check clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	./build/bin/pixolo $(SAMPLE)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

# The test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# The threading tests (painters, drawing, the toolkit's threads) under ThreadSanitizer.
test-tsan: deps
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS) -L threads

# The fuzz targets over their kept inputs, then a timed fuzzing run.
fuzz-regress: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	scripts/fuzz.sh regress

fuzz: fuzz-regress
	scripts/fuzz.sh run $(FUZZ_SECONDS)

# Every C++ file of the repository in the repo's .clang-format style.
CLANG_FORMAT ?= clang-format
format-check: deps
	git ls-files -z '*.cpp' '*.h' | xargs -0 $(CLANG_FORMAT) --dry-run --Werror

format: deps
	git ls-files -z '*.cpp' '*.h' | xargs -0 $(CLANG_FORMAT) -i

clean:
	rm -rf build build-debug build-asan build-tsan build-fuzz
