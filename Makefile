# `make run`: install what is missing, build and start Skalodesk.
# `make test`: install what is missing, build and run every test.
# `make bench`: build and run the benchmarks (not part of CI).
# `make sanitize`: build with the address and undefined-behaviour sanitizers in build-san/ and run
# every test there (not part of CI).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKALO_WERROR=ON
SAN_BUILD ?= build-san
SANITIZE ?= address,undefined

.PHONY: deps configure build run test bench sanitize clean

deps:
	@bash scripts/install-deps

configure: deps
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/bin && OMP_THREAD_LIMIT=1 ./skalodesk

test: build
	OMP_THREAD_LIMIT=1 ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600

bench: build
	cmake --build $(BUILD) --target skalo_bench -j $(JOBS)
	bash scripts/run-benchmarks $(BUILD)/bin

sanitize: deps
	@test -f $(SAN_BUILD)/build.ninja || cmake -S . -B $(SAN_BUILD) -G Ninja $(CMAKE_FLAGS) \
		-DSKALO_SANITIZE=$(SANITIZE)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	OMP_THREAD_LIMIT=1 ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
