# The front door: `make run` builds and starts the program, `make test` builds
# and runs every test. Both first install the Debian packages that are missing.

JOBS ?= $(shell nproc)
# Warnings fail the build on CI; elsewhere a newer compiler's new warning should not.
WERROR := $(if $(filter true 1 yes,$(CI)),ON,OFF)

# Qt for the window; fonts for the offscreen window tests on a machine without a desktop.
BUILD_PACKAGES := cmake ninja-build g++ libgtest-dev libgmock-dev qt6-base-dev libgl-dev \
	fonts-dejavu-core
CMAKE_CONFIGURE := cmake -G Ninja -S . -Wno-dev -DOMBRIX_WERROR=$(WERROR)

PACKAGE_PACKAGES := dpkg-dev file

.PHONY: run test package deps build-release build-test clean

deps:
	@tools/install-deps.sh $(BUILD_PACKAGES)

build-release: deps
	$(CMAKE_CONFIGURE) -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build/release -j $(JOBS)

build-test: deps
	$(CMAKE_CONFIGURE) -B build/test -DCMAKE_BUILD_TYPE=Debug -DOMBRIX_SANITIZE=ON
	cmake --build build/test -j $(JOBS)

run: build-release
	build/release/bin/ombrix

test: build-test
	ctest --test-dir build/test --output-on-failure -j $(JOBS)

# A Debian package in build/package; its dependencies come from the linked libraries.
package: deps
	@tools/install-deps.sh $(PACKAGE_PACKAGES)
	$(CMAKE_CONFIGURE) -B build/package -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
		-DCMAKE_INSTALL_PREFIX=/usr
	cmake --build build/package -j $(JOBS)
	cd build/package && cpack
	@ls build/package/*.deb

clean:
	rm -rf build
