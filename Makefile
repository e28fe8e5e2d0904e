# The front door: `make run` builds and starts the program, `make test` builds
# and runs every test. Both first install the Debian packages that are missing.

JOBS ?= $(shell nproc)
# Warnings fail the build on CI (.ci/run sets WERROR=ON); elsewhere a newer compiler's
# new warning should not, unless CI is set in the environment.
WERROR ?= $(if $(filter true 1 yes,$(CI)),ON,OFF)

# Qt for the window; fonts for the offscreen window tests on a machine without a desktop;
# expat, zlib and nettle to read the NES 2.0 database and hash ROM data; rsvg-convert to
# render the icon's sizes from its drawing.
BUILD_PACKAGES := cmake ninja-build g++ libgtest-dev libgmock-dev qt6-base-dev libgl-dev \
	fonts-dejavu-core desktop-file-utils libexpat1-dev zlib1g-dev nettle-dev librsvg2-bin
CMAKE_CONFIGURE := cmake -G Ninja -S . -Wno-dev -DOMBRIX_WERROR=$(WERROR)

PACKAGE_PACKAGES := dpkg-dev file lintian
# The tests also build and lint the package, validate its AppStream metainfo, check the
# formatting, run a few window tests on a private X server with a window manager, driven
# by xdotool, build the benchmarks, build a copy of the tree with make and the default
# generator, kill runs at chosen system calls under strace, and ask xdg-mime which program
# a staged installation opens .nes files with.
TEST_PACKAGES := $(PACKAGE_PACKAGES) appstream clang-format xvfb openbox xdotool x11-utils \
	libbenchmark-dev make git strace xdg-utils acl attr
FUZZ_PACKAGES := clang libclang-rt-14-dev
BENCH_PACKAGES := libbenchmark-dev strace time xvfb xauth

# Seconds each fuzz target runs; the seeds stay in fuzz/corpus, findings go to build/fuzz.
FUZZ_SECONDS ?= 60

.PHONY: run test screenshot format-check package fuzz bench deps build-release build-test clean

deps:
	@tools/install-deps.sh $(BUILD_PACKAGES)

build-release: deps
	$(CMAKE_CONFIGURE) -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
	cmake --build build/release -j $(JOBS)

build-test:
	@tools/install-deps.sh $(BUILD_PACKAGES) $(TEST_PACKAGES)
	$(CMAKE_CONFIGURE) -B build/test -DCMAKE_BUILD_TYPE=Debug -DOMBRIX_SANITIZE=ON -DOMBRIX_BENCH=ON
	cmake --build build/test -j $(JOBS)

run: build-release
	build/release/bin/ombrix

test: build-test
	ctest --test-dir build/test --output-on-failure -j $(JOBS)

# Refreshes the README's pictures of the window and the collection window; the tests never
# write into the source tree.
screenshot: build-test
	QT_QPA_PLATFORM=offscreen build/test/bin/ombrix_screenshot docs/window.png
	QT_QPA_PLATFORM=offscreen:configfile=tests/ui/desktop_screen.json \
		build/test/bin/ombrix_collection_screenshot docs/collection.png

# Also one of the tests: every C++ file as the checked-in .clang-format formats it.
format-check:
	@tools/install-deps.sh clang-format
	tools/format-check.sh

# A Debian package in build/package, its dependencies from the linked libraries; lintian
# must show no tag, at any level, that the package's overrides do not accept. It is built
# as Debian builds its own: the compiler and linker flags from dpkg-buildflags, every
# hardening feature on (Debian 12 leaves bindnow to each package), and the build type None,
# so that no CMake build type adds an optimisation level of its own.
DEB_BUILD_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
package: deps
	@tools/install-deps.sh $(PACKAGE_PACKAGES)
	$(CMAKE_CONFIGURE) -B build/package -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
		-DCMAKE_INSTALL_PREFIX=/usr \
		-DCMAKE_CXX_FLAGS="$$($(DEB_BUILD_FLAGS) CPPFLAGS) $$($(DEB_BUILD_FLAGS) CXXFLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_BUILD_FLAGS) LDFLAGS)"
	cmake --build build/package -j $(JOBS)
	cd build/package && cpack
	tools/lint-package.sh build/package/*.deb
	@ls build/package/*.deb

# libFuzzer targets with ASan and UBSan, each run FUZZ_SECONDS on its corpus.
fuzz: deps
	@tools/install-deps.sh $(FUZZ_PACKAGES)
	$(CMAKE_CONFIGURE) -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DOMBRIX_SANITIZE=ON -DOMBRIX_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build build/fuzz -j $(JOBS) --target ombrix_fuzz_targets
	fuzz/run.sh build/fuzz $(FUZZ_SECONDS)

# Google Benchmark programs, ombrix-run on 1000-entry scripts (under strace, beside the
# system-call floor, on long paths, in folders of up to 50,000 ROMs), window start-up,
# the NES 2.0 database: loading it, and --check over 1 GiB of ROMs beside cat, and the
# collection window's check of 25,000 ROMs beside --check, and every collection option of the
# check on one generated collection, each run and undone, beside the plain fix.
bench: deps
	@tools/install-deps.sh $(BENCH_PACKAGES)
	$(CMAKE_CONFIGURE) -B build/bench -DCMAKE_BUILD_TYPE=Release -DOMBRIX_BENCH=ON \
		-DBUILD_TESTING=OFF
	cmake --build build/bench -j $(JOBS) --target ombrix_bench ombrix-run ombrix_startup_probe \
		minimal_window_probe text_window_probe syscall_floor make_gamedb_bench database_load_probe \
		collection_window_probe
	build/bench/bin/ombrix_bench
	bench/script_throughput.sh
	bench/runner_floor.sh
	bench/several_scripts.sh
	bench/long_paths.sh
	bench/window_startup.sh
	bench/gamedb.sh
	bench/check_split.sh
	bench/collection_window.sh
	bench/undo_cost.sh
	bench/trim_cost.sh
	bench/collection_ops.sh

clean:
	rm -rf build
