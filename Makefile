# The two commands of the README. Both install what they need first.
.PHONY: run test check build deps-run deps-test deb

run: deps-run build
	./build/play/snirkel

test: deps-test
	scripts/run-tests.sh

# The quick check while working, once `make test` has installed the packages: the layering
# rule, the release build of the program and its unit suite, the unit tests, the layout.
check:
	scripts/check-layering.sh
	cmake --preset release
	cmake --build --preset release --target snirkel snirkel_tests
	ctest --preset release -L unit
	scripts/check-format.sh

# The game alone: needs none of the test packages.
build:
	cmake --preset play
	cmake --build --preset play --target snirkel

# The Debian package, built by dpkg-buildpackage from debian/: build/deb/snirkel_VERSION_amd64.deb.
deb:
	scripts/install-deps.sh deb
	scripts/build-deb.sh build/deb

deps-run:
	scripts/install-deps.sh run

deps-test:
	scripts/install-deps.sh test

# Writes the golden pictures (tests/golden) anew from the game, after a change meant to alter
# a fixed screen; look at each changed picture before committing it.
.PHONY: goldens
goldens:
	cmake --preset release
	cmake --build --preset release --target snirkel_tests
	SNIRKEL_UPDATE_GOLDENS=1 build/release/snirkel_tests --gtest_filter='Golden.*:ReplayRegression*'
	git status --short tests/golden tests/replays

# The browser page (build/web/snirkel.html) and its tests in Chromium, Firefox and WebKit.
# The npm packages drive the system's browsers and never download one of their own.
.PHONY: web test-web
web:
	scripts/install-deps.sh web
	cmake --preset web
	cmake --build --preset web

test-web: web
	cmake --preset play
	cmake --build --preset play --target snirkel_web_replay
	cmake --preset release
	cmake --build --preset release --target snirkel_page_sound_server
	cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund && npm test

# The Windows program, cross-built with mingw-w64: build/windows/snirkel.exe and
# build/windows/snirkel-VERSION-windows-x64.zip; its tests run under Wine.
.PHONY: windows test-windows
windows:
	scripts/install-deps.sh windows
	scripts/windows-deps.sh
	cmake --preset windows
	cmake --build --preset windows --target snirkel snirkel_zip

test-windows: windows
	cmake --build --preset windows
	ctest --preset windows
	cmake --preset release
	cmake --build --preset release --target snirkel_wine_window_tests
	ctest --preset wine-window
