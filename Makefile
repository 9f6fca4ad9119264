# The two commands of the README. Both install what they need first.
.PHONY: run test build deps-run deps-test

run: deps-run build
	./build/release/snirkel

test: deps-test
	scripts/run-tests.sh

build:
	cmake --preset release
	cmake --build --preset release --target snirkel

deps-run:
	scripts/install-deps.sh run

deps-test:
	scripts/install-deps.sh test
