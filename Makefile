# The two set-up commands: `make play` and `make test`. Everything builds into build/.
BUILD ?= build
JOBS ?= $(shell nproc)
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 60
WERROR := $(if $(CI),-DZORVO_WERROR=ON,)

.PHONY: all deps build play edit test test-sanitize bench fuzz install clean

all: build

deps:
	@scripts/deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(WERROR) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j$(JOBS)

# The game and the editor run in build/play, on a working copy of the sample bases made
# the first time, so playing and editing never change the repository's files.
$(BUILD)/play/.made: | build
	mkdir -p $(BUILD)/play
	cp -n $(BUILD)/data/base1.qzb $(BUILD)/data/base2.qzb $(BUILD)/data/base3.qzb $(BUILD)/play/
	touch $@

play: build $(BUILD)/play/.made
	cd $(BUILD)/play && ../zorvo $(ARGS)

edit: build $(BUILD)/play/.made
	cd $(BUILD)/play && ../basedit $(ARGS)

# Every test; then, as root, the cases that only an unprivileged user can show, as nobody.
test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) --timeout 300
	scripts/test-unprivileged.sh $(BUILD)

test-sanitize: deps
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DZORVO_SANITIZE=ON $(WERROR) $(CMAKE_FLAGS)
	cmake --build build-sanitize -j$(JOBS)
	cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest --output-on-failure -j$(JOBS) --timeout 600

bench: deps
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DZORVO_BENCH=ON $(CMAKE_FLAGS)
	cmake --build build-release -j$(JOBS)
	bench/run.sh build-release

fuzz: deps
	fuzz/run.sh $(FUZZ_SECONDS)

install: build
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX),)

clean:
	rm -rf $(BUILD) build-sanitize build-release build-fuzz
