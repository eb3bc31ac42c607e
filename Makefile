# The two set-up commands: `make play` and `make test`. Everything builds into build/.
BUILD ?= build
JOBS ?= $(shell nproc)
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 60
WERROR := $(if $(CI),-DZORVO_WERROR=ON,)

# The message catalogue's template, po/zorvo.pot, from the sources' tr() texts, and the
# translations brought up to date with it (then translate what msgmerge marks).
POT_SOURCES = $(sort $(wildcard text/*.cpp qzb/*.cpp frontend/*.cpp backends/*/*.cpp))
pot:
	xgettext --language=C++ --from-code=UTF-8 --keyword=tr --keyword=trn:1,2 --keyword=N_ --keyword=plural:2,3 \
	  --package-name=zorvo --msgid-bugs-address=zorvo-dev@users.noreply.invalid --no-wrap \
	  --sort-by-file -o po/zorvo.pot $(POT_SOURCES)
	for po in po/*.po; do msgmerge --quiet --update --backup=none --no-wrap $$po po/zorvo.pot; done

.PHONY: all deps configure build play edit test pot test-sanitize bench fuzz install deb clean web test-web serve-web bench-web

# The Debian packages a target needs (scripts/deps.sh's groups); the targets below add to it.
DEPS = build

all: build

deps:
	@scripts/deps.sh $(DEPS)

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(WERROR) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j$(JOBS)

# The game and the editor run in play/, on a working copy of the sample bases made the
# first time, so playing and editing never change the repository's files. `make clean`
# keeps play/: it holds the questions added with `make edit`.
# Only what playing needs is built: the program and the sample bases, not the tests.
PLAY ?= play
$(PLAY)/.made:
	mkdir -p $(PLAY)
	cp -n $(BUILD)/data/base1.qzb $(BUILD)/data/base2.qzb $(BUILD)/data/base3.qzb $(PLAY)/
	touch $@

play: configure
	cmake --build $(BUILD) -j$(JOBS) --target zorvo sample_bases
	$(MAKE) --no-print-directory $(PLAY)/.made
	cd $(PLAY) && $(abspath $(BUILD))/zorvo $(ARGS)

edit: configure
	cmake --build $(BUILD) -j$(JOBS) --target basedit sample_bases
	$(MAKE) --no-print-directory $(PLAY)/.made
	cd $(PLAY) && $(abspath $(BUILD))/basedit $(ARGS)

# Every test; then, as root, the cases that only an unprivileged user can show, as nobody.
test: DEPS += test
test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) --timeout 300
	scripts/test-unprivileged.sh $(BUILD)

test-sanitize: DEPS += test
test-sanitize: deps
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DZORVO_SANITIZE=ON $(WERROR) $(CMAKE_FLAGS)
	cmake --build build-sanitize -j$(JOBS)
	cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest --output-on-failure -j$(JOBS) --timeout 600

bench: DEPS += bench
bench: deps
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DZORVO_BENCH=ON $(CMAKE_FLAGS)
	cmake --build build-release -j$(JOBS)
	bench/run.sh build-release

fuzz: DEPS += test
fuzz: deps
	fuzz/run.sh $(FUZZ_SECONDS)

# The web pages, in build-web/: an Emscripten build of its own. The font and the sample
# bases are made by the native build's tools, so only those targets are built there.
WEB_BUILD ?= build-web
WEB_PORT ?= 8866
web: DEPS += web
web: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(WERROR) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j$(JOBS) --target sample_bases screen
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) \
	  -DCMAKE_BUILD_TYPE=Release -DZORVO_HOST_BUILD=$(abspath $(BUILD)) $(WERROR)
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j$(JOBS)

# The browser tests: headless Chromium driven by playwright-core (tests/web/package-lock.json).
test-web: web
	cmake --build $(BUILD) -j$(JOBS) --target zorvo-replay qzb
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error
	node tests/web/run.mjs --pages $(WEB_BUILD) --replay $(BUILD)/zorvo-replay

# The pages' figures against js-dos (bench/web/package-lock.json), for docs/benchmarks.md.
bench-web: web
	cd bench/web && npm ci --no-audit --no-fund --loglevel=error
	node --experimental-websocket bench/web/run.mjs --pages $(WEB_BUILD)

# Serves the pages on 127.0.0.1 for trying them out.
serve-web: web
	@echo "Open http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops)"
	cd $(WEB_BUILD) && python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

install: build
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX),)

# The Debian package, built in build-deb/ for /usr (the programs in /usr/games, as
# Debian keeps games) with the distribution's hardening flags (fortify, stack protector,
# relro, bind now; the compiler makes PIE by default), and checked with lintian, which must
# report nothing, pedantic tags included.
BUILDFLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
deb: DEPS += deb
deb: deps
	rm -f build-deb/zorvo_*.deb
	cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games -DZORVO_PACKAGE=ON \
	  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "-DCMAKE_CXX_FLAGS=$$($(BUILDFLAGS) CPPFLAGS) $$($(BUILDFLAGS) CXXFLAGS)" \
	  "-DCMAKE_EXE_LINKER_FLAGS=$$($(BUILDFLAGS) LDFLAGS)" $(WERROR) $(CMAKE_FLAGS)
	cmake --build build-deb -j$(JOBS) --target zorvo basedit zorvo-replay qzb sample_bases catalogues
	cd build-deb && cpack -G DEB
	lintian --pedantic --display-info --fail-on error,warning,info,pedantic build-deb/zorvo_*.deb

clean:
	rm -rf $(BUILD) build-sanitize build-release build-fuzz build-deb $(WEB_BUILD)
