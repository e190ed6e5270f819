# The two commands a player and a developer need: `make play` and `make test`.
BUILD ?= build
CMAKE_FLAGS ?=
ifdef CI
CMAKE_FLAGS += -DLH_WERROR=ON
endif
JOBS ?= $(shell nproc)

.PHONY: play game test bench sanitize soak deps build web clean install uninstall package pictures
PREFIX ?= /usr/local

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The game alone, without the tests: what a player waits for.
game: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --target letterhutsels -j $(JOBS)

play: game
	$(BUILD)/letterhutsels

CTEST_FLAGS ?=
test: build web tests/web/node_modules/.package-lock.json
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) $(CTEST_FLAGS)

bench: build web tests/web/node_modules/.package-lock.json
	$(BUILD)/bench/benchmarks

# The tests again under AddressSanitizer and UndefinedBehaviorSanitizer. The browser tests run the
# web build, which the sanitizers do not change: they would only repeat themselves.
sanitize:
	$(MAKE) test BUILD=build-sanitize CMAKE_FLAGS="$(CMAKE_FLAGS) -DLH_SANITIZE=ON" CTEST_FLAGS="-LE web"

# The long forms of the long tests: ten million random keys, ten minutes of the real binary.
soak: build
	LH_SOAK=1 $(BUILD)/tests/unit_tests --gtest_filter='RandomKeys.*:*Soak*'
	LH_SOAK=1 $(BUILD)/tests/e2e_tests --gtest_filter='*Soak*'

# The web page, a static site in build-web/, built with Debian's emscripten in a build tree of its
# own (build-web-tree/): build-web/ holds what is served and nothing else, replaced whole. Its
# tools find their JavaScript modules in Debian's node folder.
WEB_BUILD ?= build-web
WEB_TREE ?= build-web-tree
export NODE_PATH := /usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))

$(WEB_TREE)/CMakeCache.txt: | deps
	emcmake cmake -S . -B $(WEB_TREE) -DCMAKE_BUILD_TYPE=Release $(if $(CI),-DLH_WERROR=ON)

web: deps $(WEB_TREE)/CMakeCache.txt
	cmake --build $(WEB_TREE) -j $(JOBS)
	rm -rf $(WEB_BUILD).new
	cp -R $(WEB_TREE)/site $(WEB_BUILD).new
	rm -rf $(WEB_BUILD)
	mv $(WEB_BUILD).new $(WEB_BUILD)

# The browser tests' driver, as the lock file pins it.
tests/web/node_modules/.package-lock.json: tests/web/package-lock.json | deps
	cd tests/web && npm ci --no-audit --no-fund

# The game in PREFIX/games, as Debian places games; DESTDIR stages the install elsewhere. Every
# install adds what it wrote to one list, and uninstall removes what the list holds for the same
# DESTDIR and PREFIX.
DESTDIR ?=
INSTALLED ?= $(BUILD)/installed.txt

install: build
	DESTDIR='$(DESTDIR)' cmake --install $(BUILD) --prefix '$(PREFIX)'
	scripts/install-manifest add $(INSTALLED) '$(DESTDIR)' '$(PREFIX)' < $(BUILD)/install_manifest.txt

uninstall:
	scripts/install-manifest remove $(INSTALLED) '$(DESTDIR)' '$(PREFIX)'

# A Debian package of the release build.
package: build
	cd $(BUILD) && cpack

# The README's pictures: the title screen and a round drawn by the program itself, the window as
# the real program shows it under Xvfb, and the web page as headless chromium shows it.
pictures: build web tests/web/node_modules/.package-lock.json
	cmake --build $(BUILD) --target screenshots window_picture
	$(BUILD)/screenshots docs
	$(BUILD)/window_picture docs/window.png
	node tests/web/picture.js docs

clean:
	rm -rf build build-sanitize $(WEB_BUILD) $(WEB_TREE)
