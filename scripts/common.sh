# Shared by the README commands: the repository root and the Debian packages the build needs.
# Sourced, not run.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

PACKAGES=(
  cmake ninja-build g++ pkg-config               # the build; pkg-config finds inih, ALSA, udev
  qt6-base-dev qt6-qpa-plugins                   # Qt, and its X11 platform plugin for a window
  libgtest-dev libgmock-dev libbenchmark-dev
  libasound2-dev libudev-dev libinih-dev
  fonts-dejavu-core fonts-liberation2
  xvfb xauth xdotool                             # real-window tests; xvfb-run needs xauth
  x11-utils                                      # xprop: the window's type as the desktop sees it
  qt6-svg-dev                                    # the icon is an SVG: the theme's PNGs from it
  desktop-file-utils appstream file              # the package test validates what it installs
  dbus-daemon dbus-bin at-spi2-core              # a private bus: the sleep inhibitor's test, AT-SPI
  imagemagick                                    # scripts/screenshots: import takes the pictures
  qt6-tools-dev qt6-l10n-tools                   # Qt Linguist's CMake functions, lupdate, lrelease
  qt6-translations-l10n                          # Qt's own texts (menus, dialogs, --help) in German
  libqt6sql6-sqlite                              # Qt SQL's SQLite driver: the update history
  clang libclang-rt-14-dev                       # libFuzzer (scripts/fuzz): gcc has no fuzzer
)

# Installs with apt-get only the packages that are missing.
ensure_packages() {
  local missing=()
  for package in "${PACKAGES[@]}"; do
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

# build <preset>: configures with a preset of CMakePresets.json once, then builds what changed.
build() {
  (cd "$ROOT" && cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$(nproc)")
}
