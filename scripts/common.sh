# Shared by the README commands: the repository root, the Debian packages they need, and the
# build through a preset. Sourced, not run.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# What building and running the program needs (scripts/run).
RUN_PACKAGES=(
  cmake ninja-build g++ pkg-config               # the build; pkg-config finds inih, ALSA, udev
  dpkg-dev                                       # dpkg-buildflags: the release build's hardening flags
  qt6-base-dev qt6-qpa-plugins                   # Qt, and its X11 platform plugin for a window
  libasound2-dev libudev-dev libinih-dev
  fonts-dejavu-core fonts-liberation2
  qt6-svg-dev                                    # the icon is an SVG: the theme's PNGs from it
  qt6-tools-dev qt6-l10n-tools                   # Qt Linguist's CMake functions, lupdate, lrelease
  qt6-translations-l10n                          # Qt's own texts (menus, dialogs, --help) in German
  libqt6sql6-sqlite                              # Qt SQL's SQLite driver: the update history
  libqt6sql6-psql                                # Qt SQL's PostgreSQL driver: a line's shared history
)

# What the tests, the fuzz runs, the package checks and the screenshots add (scripts/test).
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool                             # real-window tests; xvfb-run needs xauth
  x11-utils                                      # xprop: the window's type as the desktop sees it
  dbus-daemon dbus-bin at-spi2-core              # a private bus: the sleep inhibitor's test, AT-SPI
  clang libclang-rt-14-dev                       # libFuzzer (scripts/fuzz): gcc has no fuzzer
  clang-format                                   # the layout check of every C++ file
  file desktop-file-utils appstream              # the package test: file types, validators
  debhelper lintian devscripts                   # the package test: dpkg-buildpackage with dh, lintian, hardening-check
  ccache                                         # the package test's clean builds reuse the last one's objects
  git                                            # scripts/test: the tracked files whose layout is checked
  python3                                        # tests that ask the window to close or read the history
  imagemagick                                    # scripts/screenshots: import takes the pictures
  postgresql                                     # the history tests start a server of their own
)

# ensure_packages PACKAGE...: installs with apt-get only the packages that are missing.
ensure_packages() {
  local missing=()
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# ensure_build_dependencies FOLDER: installs what debian/control in FOLDER needs for building
# and is missing (dpkg-checkbuilddeps, from dpkg-dev, tells).
ensure_build_dependencies() {
  (cd "$1" && dpkg-checkbuilddeps) >/dev/null 2>&1 && return 0
  echo "Installing the build dependencies of debian/control"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get build-dep -y -qq --no-install-recommends "$1"
}

# build <preset>: configures with a preset of CMakePresets.json once (into build/<preset>), then
# builds what changed.
build() {
  (cd "$ROOT" && cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$(nproc)")
}
