# Murkhold: `make play` sets up, builds and starts the game; `make test` sets up, builds and runs every test.

JOBS ?= $(shell nproc)

.PHONY: play test setup release debug check-layers bench format clean web play-web test-web test-tsan

play: setup release
	./build/release/murkhold $(ARGS)

test: setup debug check-layers
	ALSOFT_DRIVERS=null ctest --preset debug -j $(JOBS)
	bash scripts/window-smoke.sh build/debug

setup:
	bash scripts/setup.sh

release:
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

debug:
	cmake --preset debug >/dev/null
	cmake --build --preset debug -j $(JOBS)

# The advertisement tests under ThreadSanitizer: the stand-in SDK's worker threads against the main thread.
test-tsan: setup
	cmake --preset tsan >/dev/null
	cmake --build build/tsan -j $(JOBS) --target test_ads
	ALSOFT_DRIVERS=null ./build/tsan/tests/test_ads

# Game code reaches devices only through platform/: no SDL, GL, AL or Box2D headers outside the backends.
check-layers:
	bash scripts/check-layers.sh

bench: setup release
	for b in build/release/bench/bench_*; do echo "== $$b"; $$b; done

format:
	find app platform core flow dungeon rooms enemies combat player items ui audio ads tools tests bench \
	  -name '*.h' -o -name '*.cpp' 2>/dev/null | xargs clang-format -i

# The game in a browser (WebAssembly; scripts/web-*.sh): the site is built into build/web/site, with the art
# and sound baked by the desktop debug build. play-web serves it on this machine; test-web runs the test
# programs under Node and plays the game by touch in headless Chromium.
PORT ?= 8080

web:
	JOBS=$(JOBS) bash scripts/web-build.sh

play-web: web
	node web/serve.mjs build/web/site $(PORT)

test-web:
	JOBS=$(JOBS) bash scripts/web-test.sh

# Hardening (scripts/fuzz.sh, scripts/soak.sh): every reader of an outside file under libFuzzer for
# FUZZ_SECONDS seconds each (clang; build/fuzz), and the soak of the whole game; each prints one table.
# make test only replays the stored fuzz corpora (test_fuzz).
.PHONY: fuzz soak
FUZZ_SECONDS ?= 60

fuzz:
	bash scripts/setup.sh fuzz
	FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) bash scripts/fuzz.sh

soak: setup debug release
	JOBS=$(JOBS) bash scripts/soak.sh build/debug build/release

# assets/baked is at most the link that murkhold_tiled_link makes (the bakers write into build/).
clean:
	rm -rf build assets/baked
