# Kalvo: `make run` builds and starts the application, `make test` builds and
# runs every test. Both install missing Debian packages first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test clean

all: build

deps:
	./scripts/install-deps.sh

# Ninja starts a program's own files while the libraries it links are still
# being built, where make waits for them. A folder made by another generator
# is configured anew (its compiler cache entries still serve).
configure: deps
	@if [ -f $(BUILD_DIR)/CMakeCache.txt ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' $(BUILD_DIR)/CMakeCache.txt; then \
	  echo "$(BUILD_DIR) was made by another generator: configuring it anew"; \
	  rm -rf $(BUILD_DIR)/CMakeCache.txt $(BUILD_DIR)/CMakeFiles; \
	fi
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/src/kalvo

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR)
