# Varnoly: `make run` starts the application, `make test` runs every test. Both install the missing
# Debian packages first.

BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
CMAKE_ARGS ?=
PREFIX ?= /usr/local

.PHONY: all deps configure build app test run install bench sanitize fuzz soak clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
	  cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_ARGS); \
	fi

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The program with its seed beside it, without the tests: what `run` and `install` need.
app: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target varnoly-desktop varnoly_seed

test: build
	@scripts/run-tests.sh $(BUILD_DIR) $(JOBS)

run: app
	@$(BUILD_DIR)/bin/varnoly-desktop

# The program with its seed, the desktop entry and the icon, under PREFIX (default /usr/local).
install: app
	@cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

# Benchmarks of the library core (Release build in build/bench); see bench/README.md.
bench: deps
	@scripts/bench.sh

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@scripts/sanitize.sh

# Every reader of outside input, fuzzed for a bounded time.
fuzz: deps
	@scripts/fuzz.sh

# A second process writes the library while this one changes it; checks that nothing is lost.
soak: deps
	@scripts/soak.sh

clean:
	rm -rf $(BUILD_DIR) build-*
