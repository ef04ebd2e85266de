# Convenience wrapper: the build itself is CMake + Ninja.
BUILD_RELEASE ?= build/release
BUILD_TEST ?= build/test
BUILD_TSAN ?= build/tsan
JOBS ?= $(shell nproc)
# Many test entries wait on the servers they start: CTest runs three times as
# many as there are cores (on two cores, twice as many left a quarter of the
# CPU idle), twice as many past four cores, where that many sanitized servers
# at once are enough; an entry that only computes counts as two. A test that
# runs both sanitized servers and a client holds up to 1 GiB: never more
# entries than GiB of memory free, or the kernel kills a server mid-test.
TEST_JOBS ?= $(shell j=$(JOBS); if [ $$j -le 4 ]; then n=$$((3 * j)); else n=$$((2 * j)); fi; \
  m=$$(awk '/^MemAvailable:/ {print int($$2 / 1048576)}' /proc/meminfo); \
  if [ -n "$$m" ] && [ "$$m" -lt "$$n" ]; then n=$$((m > 2 ? m : 2)); fi; echo $$n)
# Line tables are what profiles and backtraces need; full debug info made
# the optimised build a third slower.
RELEASE_FLAGS ?= -O2 -g1 -DNDEBUG
# The sanitizers' reports need only line tables too, and full debug info
# made the test build a seventh slower: make test TEST_FLAGS=-g for a
# debugger that shows locals.
TEST_FLAGS ?= -g1
# clang compiles the sanitized test tree in half the CPU time gcc takes (gcc
# still builds the release and thread-checked trees): make test TEST_CXX=g++
# for the other.
TEST_CXX ?= clang++
# Each step prints how long it took.
TIMED = scripts/timed
# The tests' temporary folders, the servers' homes they make and (run as
# root) the PostgreSQL cluster live in memory where /dev/shm is there: on
# ext4 making and removing their thousands of files took a fifth of a
# database test program's CPU and a third of the cluster's. Only with 4 GB
# free there: a container's 64 MB /dev/shm would fill at the first cluster.
TEST_TMPDIR ?= $(shell [ -d /dev/shm ] && [ -w /dev/shm ] && \
  [ "$$(df --output=avail -k /dev/shm 2>/dev/null | tail -1)" -ge 4194304 ] 2>/dev/null && \
  echo /dev/shm)
# Each test step gets a fresh folder there, removed after it with whatever
# the tests left behind.
TEST_ENV = scripts/in-test-tmpdir "$(TEST_TMPDIR)"

# The ports make run sets up: make run SERVER_PORT=5200 KEYHOLM_PORT=5300
SERVER_PORT ?= 5150
KEYHOLM_PORT ?= 5100

.PHONY: all build run stop client admin keyholm-admin addin-host test test-tsan bench screenshots clean

all: build

build:
	$(TIMED) "release configure" cmake -S . -B $(BUILD_RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$(RELEASE_FLAGS)" -DNIMBRA_TESTS=OFF
	$(TIMED) "release build" cmake --build $(BUILD_RELEASE) -j $(JOBS)

run: build
	SERVER_PORT=$(SERVER_PORT) KEYHOLM_PORT=$(KEYHOLM_PORT) scripts/run-server $(BUILD_RELEASE)

stop:
	scripts/run-server --stop $(BUILD_RELEASE)

# The desktop client against the servers of make run (in another shell).
client: build
	SERVER_PORT=$(SERVER_PORT) scripts/run-client $(BUILD_RELEASE)

# The server administration program against the servers of make run.
admin: build
	SERVER_PORT=$(SERVER_PORT) scripts/run-admin $(BUILD_RELEASE)

# The account server's administration program against the servers of make run.
keyholm-admin: build
	scripts/run-keyholm-admin $(BUILD_RELEASE)

# The add-ins' test host as Developer Studio against the servers of make run,
# loading the built library through its registration.
addin-host: build
	SERVER_PORT=$(SERVER_PORT) scripts/run-addin-host $(BUILD_RELEASE) devstudio

# Tests run with AddressSanitizer and UndefinedBehaviorSanitizer (the gallery
# is left to the release tree, which builds it for make screenshots). First a
# scan that two files of one library define no file-local name twice, which
# a unity batch that joins them would reject.
test:
	$(TIMED) "local names" scripts/check-local-names
	$(TIMED) "test configure" cmake -S . -B $(BUILD_TEST) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=$(TEST_CXX) -DCMAKE_CXX_FLAGS_DEBUG="$(TEST_FLAGS)" -DNIMBRA_SANITIZE=ON -DNIMBRA_BENCH=OFF -DNIMBRA_GALLERY=OFF
	$(TIMED) "test build" cmake --build $(BUILD_TEST) -j $(JOBS)
	@# A fresh tree starts the longest entries first from the timings of a
	@# two-core run (ctest keeps its own once it has run).
	@test -f $(BUILD_TEST)/Testing/Temporary/CTestCostData.txt || install -D -m 644 tests/ctest_costs.txt $(BUILD_TEST)/Testing/Temporary/CTestCostData.txt
	$(TIMED) "tests" $(TEST_ENV) ctest --test-dir $(BUILD_TEST) --output-on-failure -j $(TEST_JOBS) --timeout 600
	$(MAKE) --no-print-directory test-tsan

# The lock, reader-list and notification tests again under ThreadSanitizer:
# only those test programs and what they link are built.
test-tsan:
	$(TIMED) "tsan configure" cmake -S . -B $(BUILD_TSAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="$(TEST_FLAGS)" -DNIMBRA_TSAN=ON -DNIMBRA_BENCH=OFF
	$(TIMED) "tsan build" cmake --build $(BUILD_TSAN) -j $(JOBS) --target nimbra_tsan_tests
	$(TIMED) "tsan tests" $(TEST_ENV) scripts/run-tsan-tests $(BUILD_TSAN) -j $(TEST_JOBS) --timeout 600

# Every window's screenshot under build/screenshots/<area>/, for a person to
# look at (CI builds the gallery but does not run it).
screenshots: build
	scripts/screenshots $(BUILD_RELEASE)

bench: build
	scripts/run-bench $(BUILD_RELEASE)

clean:
	rm -rf build
