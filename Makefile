# Convenience wrapper: the build itself is CMake + Ninja.
BUILD_RELEASE ?= build/release
BUILD_TEST ?= build/test
JOBS ?= $(shell nproc)

.PHONY: all build run test bench clean

all: build

build:
	cmake -S . -B $(BUILD_RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNIMBRA_TESTS=OFF
	cmake --build $(BUILD_RELEASE) -j $(JOBS)

run: build
	scripts/run-server $(BUILD_RELEASE)

# Tests run with AddressSanitizer and UndefinedBehaviorSanitizer.
test:
	cmake -S . -B $(BUILD_TEST) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNIMBRA_SANITIZE=ON -DNIMBRA_BENCH=OFF
	cmake --build $(BUILD_TEST) -j $(JOBS)
	cd $(BUILD_TEST) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: build
	scripts/run-bench $(BUILD_RELEASE)

clean:
	rm -rf build
