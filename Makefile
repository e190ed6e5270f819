# The two commands a player and a developer need: `make play` and `make test`.
BUILD ?= build
CMAKE_FLAGS ?=
ifdef CI
CMAKE_FLAGS += -DLH_WERROR=ON
endif
JOBS ?= $(shell nproc)

.PHONY: play window game test bench sanitize soak deps build web clean install uninstall package \
	pictures game-deps test-deps web-deps package-deps game-config test-config
PREFIX ?= /usr/local

# What each target installs first: the groups of scripts/install-deps. The game's own for playing
# and installing; the tests check the game, the web page and the package, so they take all four.
game-deps:
	@scripts/install-deps game
test-deps deps:
	@scripts/install-deps game test web package
web-deps:
	@scripts/install-deps game web
package-deps:
	@scripts/install-deps game package

# A build folder made for the game alone has no tests, so that it needs none of their tools; the
# tests turn them on in it when they first run there.
game-config: game-deps
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DLH_TESTS=OFF $(CMAKE_FLAGS)

test-config: test-deps
	@grep -qx 'LH_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt 2> /dev/null || \
	  cmake -S . -B $(BUILD) -DLH_TESTS=ON $(CMAKE_FLAGS)

build: test-config
	cmake --build $(BUILD) -j $(JOBS)

# The game alone, without the tests: what a player waits for.
game: game-config
	cmake --build $(BUILD) --target letterhutsels -j $(JOBS)

play: game
	$(BUILD)/letterhutsels

window: game
	$(BUILD)/letterhutsels --window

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

$(WEB_TREE)/CMakeCache.txt: | web-deps
	emcmake cmake -S . -B $(WEB_TREE) -DCMAKE_BUILD_TYPE=Release $(if $(CI),-DLH_WERROR=ON)

web: web-deps $(WEB_TREE)/CMakeCache.txt
	cmake --build $(WEB_TREE) -j $(JOBS)
	rm -rf $(WEB_BUILD).new
	cp -R $(WEB_TREE)/site $(WEB_BUILD).new
	rm -rf $(WEB_BUILD)
	mv $(WEB_BUILD).new $(WEB_BUILD)

# The browser tests' driver, as the lock file pins it.
tests/web/node_modules/.package-lock.json: tests/web/package-lock.json | test-deps
	cd tests/web && npm ci --no-audit --no-fund

# The game in PREFIX/games, as Debian places games; DESTDIR stages the install elsewhere. It
# builds the game and its files alone. Every install adds what it wrote and the folders it made
# to one list, and uninstall removes what the list holds for the same DESTDIR and PREFIX.
DESTDIR ?=
INSTALLED ?= $(BUILD)/installed.txt

install: game-config
	cmake --build $(BUILD) --target letterhutsels install_data -j $(JOBS)
	scripts/install-manifest install $(INSTALLED) '$(DESTDIR)' '$(PREFIX)' $(BUILD)

uninstall:
	scripts/install-manifest remove $(INSTALLED) '$(DESTDIR)' '$(PREFIX)'

# A Debian package of the release build; cpack itself would build on one core.
package: package-deps game-config
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && cpack

# The README's pictures: the title screen and a round drawn by the program itself, the window as
# the real program shows it under Xvfb, and the web page and the big screen at /scherm as headless
# chromium shows them.
pictures: build web tests/web/node_modules/.package-lock.json
	cmake --build $(BUILD) --target screenshots window_picture phones_pictures phones_pty_host
	$(BUILD)/screenshots docs
	$(BUILD)/window_picture docs/window.png
	node tests/web/picture.js docs
	$(BUILD)/phones_pictures docs
	LH_PTY_HOST=$(BUILD)/tests/phones_game/phones_pty_host node tools/viewer_picture.js docs

clean:
	rm -rf build build-sanitize $(WEB_BUILD) $(WEB_TREE)
