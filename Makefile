# Two commands for a fresh Debian 12 machine:
#   make demo   installs, builds the engine and the pack tool (Release, nothing
#               else), makes a demo saver from packaged photos and runs it
#   make test   installs, builds and runs every test (plain, ASan+UBSan, TSan)
#   make fuzz   builds the libFuzzer targets (clang) in $(BUILD)-fuzz and runs
#               each for FUZZ_SECONDS (default 60); FUZZ_TARGETS picks some
JOBS ?= $(shell nproc)
BUILD ?= build
export BUILD
CMAKE_FLAGS ?=
# Warnings are errors for the project's own code in CI (CI=true), so they stay
# at zero; the plain build compiles all of it.
WERROR ?= $(if $(CI),ON,OFF)

PREFIX ?= /usr/local

FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= payload settings picture swf inspect
export FUZZ_SECONDS FUZZ_TARGETS

.PHONY: fuzz fuzz-corpus deps build test test-plain test-asan test-tsan demo bench clean install uninstall package

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLS_WERROR=$(WERROR) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE quarantine

# Unit tests under AddressSanitizer + UndefinedBehaviorSanitizer.
test-asan: deps
	cmake -S . -B $(BUILD)-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLS_SANITIZE=address,undefined -DLS_BUILD_BENCH=OFF -DLS_BUILD_E2E=OFF
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ctest --output-on-failure -j $(JOBS) -L unit

# Transition engine tests under ThreadSanitizer.
test-tsan: deps
	cmake -S . -B $(BUILD)-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLS_SANITIZE=thread -DLS_BUILD_BENCH=OFF -DLS_BUILD_E2E=OFF
	cmake --build $(BUILD)-tsan -j $(JOBS) --target threads_tests
	cd $(BUILD)-tsan && ctest --output-on-failure -j $(JOBS) -L threads

# The plain run comes last so that its summary closes the output.
test: test-tsan test-asan test-plain

# The fuzz targets in their own build folder, with clang, ASan and UBSan;
# new inputs go to $(BUILD)-fuzz/corpus, crashes to $(BUILD)-fuzz/crashes.
fuzz: deps
	cmake -S . -B $(BUILD)-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DLS_FUZZ=ON -DLS_SANITIZE=address,undefined -DLS_BUILD_TESTS=OFF -DLS_BUILD_BENCH=OFF -DLS_BUILD_E2E=OFF
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzz_targets
	scripts/run-fuzz $(BUILD)-fuzz

# Writes the seed corpus again (fuzz/corpus/<target>/) from the project's generators.
fuzz-corpus: build
	$(BUILD)/fuzz/fuzz_corpus_maker fuzz/corpus

# Its own build folder ($(BUILD)-demo): only the two programs the demo runs.
demo:
	BUILD=$(BUILD)-demo JOBS=$(JOBS) scripts/demo

bench: build
	for b in $(BUILD)/bench/*_bench; do $$b; done

# Installs the programs, icon and man pages under PREFIX (DESTDIR stages them).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# Removes what the last install from this build tree wrote.
uninstall:
	cd $(BUILD) && DESTDIR="$(DESTDIR)" cmake -P $(CURDIR)/cmake/Uninstall.cmake

# The Debian package, in $(BUILD): lanternslide_VERSION_ARCH.deb.
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-tsan $(BUILD)-demo $(BUILD)-fuzz
