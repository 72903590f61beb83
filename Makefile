# Tintora: the two commands of the README.
#   make run    release build, then start the program
#   make test   sanitizer build with warnings as errors, then every test
# BUILD_DIR may be set to keep several builds side by side.

JOBS      ?= $(shell nproc)
BUILD_DIR ?= build
TEST_DIR  := $(BUILD_DIR)/test
REL_DIR   := $(BUILD_DIR)/release
BENCH_DIR := $(BUILD_DIR)/bench
FUZZ_DIR  := $(BUILD_DIR)/fuzz
TSAN_DIR  := $(BUILD_DIR)/tsan
# make tsan: the tests of what work items share, under ThreadSanitizer.
TSAN_TARGETS ?= app_cells_tests app_document_tests app_canvas_tests
TSAN_FILTER  ?= *Threads*:RegionRendering.*:CanvasUpdater.*
# make fuzz: seconds per target, the targets (all when empty), how many run at once.
FUZZ_SECONDS  ?= 180
FUZZ_TARGETS  ?=
FUZZ_PARALLEL ?= 1

.PHONY: all deps test test-build run release bench tsan fuzz fuzz-build clean

all: test-build

deps:
	@tools/install-deps.sh

$(TEST_DIR)/build.ninja: | deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DTINTORA_SANITIZE=ON -DTINTORA_WERROR=ON -DTINTORA_TESTS=ON

test-build: deps $(TEST_DIR)/build.ninja
	cmake --build $(TEST_DIR) -j $(JOBS)

# The running-program tests (each an Xvfb and the whole program under the
# sanitizers) that may run at once; the other tests fill the other jobs.
PROGRAM_TESTS ?= 3
# A test that fails is run once more: a program test's timing on a loaded
# machine must not fail the whole run, and a fault that shows every time
# still fails. The first failure's output stays in the log.
TEST_TRIES ?= 2

test: test-build
	@printf '{"version":{"major":1,"minor":0},"local":[{"programs":[{"id":"0","slots":%s}]}]}\n' \
	  $(PROGRAM_TESTS) > $(TEST_DIR)/test-resources.json
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS) --repeat until-pass:$(TEST_TRIES) --resource-spec-file test-resources.json

$(REL_DIR)/build.ninja: | deps
	cmake -S . -B $(REL_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTINTORA_TESTS=OFF

release: deps $(REL_DIR)/build.ninja
	cmake --build $(REL_DIR) -j $(JOBS)

run: release
	@if [ -x $(REL_DIR)/app/tintora ]; then $(REL_DIR)/app/tintora; \
	else echo "The program was not built: $(REL_DIR)/app/tintora is missing."; exit 1; fi

$(BENCH_DIR)/build.ninja: | deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTINTORA_TESTS=OFF -DTINTORA_BENCH=ON

bench: deps $(BENCH_DIR)/build.ninja
	cmake --build $(BENCH_DIR) -j $(JOBS)

$(TSAN_DIR)/build.ninja: | deps
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTINTORA_TSAN=ON -DTINTORA_TESTS=ON

tsan: deps $(TSAN_DIR)/build.ninja
	cmake --build $(TSAN_DIR) -j $(JOBS) --target $(TSAN_TARGETS)
	@for t in $(TSAN_TARGETS); do \
	  bin=$$(find $(TSAN_DIR) -name $$t -type f -perm -u+x | head -n 1); \
	  TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tools/tsan.supp" $$bin --gtest_filter='$(TSAN_FILTER)' || exit 1; \
	done

# The fuzz targets of fuzz/, everything built with clang and its sanitizers.
$(FUZZ_DIR)/build.ninja: | deps
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTINTORA_TESTS=OFF -DTINTORA_FUZZ=ON

fuzz-build: deps $(FUZZ_DIR)/build.ninja
	cmake --build $(FUZZ_DIR) -j $(JOBS)

fuzz: fuzz-build
	fuzz/run_campaign.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_PARALLEL) $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD_DIR)
