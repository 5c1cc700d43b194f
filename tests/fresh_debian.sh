#!/usr/bin/env bash
# Follows the README on a minimal Debian 12 made with mmdebstrap: as root (no sudo installed)
# builds the packages with scripts/packages, installs them with apt and starts the installed
# programs on a copy of the demo; builds them as a packager does (apt-get build-dep,
# dpkg-buildpackage in the tree, which must leave nothing untracked), and twice more from two
# folders, byte-identical (tests/reproducible_packages.sh); as a user with sudo, scripts/run
# without a display until its window shows the demo's devices, the installed wizard started as
# its desktop entry starts it, from the home folder, and scripts/test; last, as root, purging the
# packages must leave none of their files. Every package comes from Debian's archive, installed
# by the scripts themselves. Slow (several whole builds in a fresh root): not part of ctest.
# Run it as root: tests/fresh_debian.sh [FOLDER]; the root is made in FOLDER (default: a
# temporary folder, removed at the end), the log of each step is kept beside it.
set -euo pipefail
repository="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
[ "$(id -u)" -eq 0 ] || { echo "tests/fresh_debian.sh makes a root file system: run it as root" >&2; exit 2; }
command -v mmdebstrap >/dev/null || {
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap
}

work="${1:-}"
[ -n "$work" ] || work="$(mktemp -d "${TMPDIR:-/tmp}/fresh-debian.XXXXXX")"
mkdir -p "$work"
work="$(cd "$work" && pwd)"
root="$work/root"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
mounted=()
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" 2>/dev/null || true; done
  [ -n "${1:-}" ] || rm -rf "$root"
}
trap 'cleanup' EXIT

# The smallest Debian 12 with apt: Essential and required packages only (no sudo, file, git,
# python3 or X server).
echo "== a minimal Debian 12 in $root"
rm -rf "$root"
mmdebstrap --variant=minbase --mode=root bookworm "$root" >"$work/mmdebstrap.log" 2>&1 ||
  { tail -n 30 "$work/mmdebstrap.log"; exit 1; }
for folder in proc sys dev dev/pts; do
  mkdir -p "$root/$folder"
  case "$folder" in
    proc) mount -t proc proc "$root/proc" ;;
    dev/pts) mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts" ;;
    *) mount --rbind "/$folder" "$root/$folder" && mount --make-rslave "$root/$folder" ;;
  esac
  mounted+=("$root/$folder")
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp /etc/hosts "$root/etc/hosts"  # sudo looks the host's name up

# The repository as a new clone has it: the tracked files (and those not yet committed), without
# any build.
copy_repository() {
  mkdir -p "$1"
  (cd "$repository" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf -) | tar -xf - -C "$1"
}
copy_repository "$root/root/zorvaflash"

# in_root USER LOG COMMAND: runs COMMAND with bash in the root as USER, with a login's
# environment and no display, its output in LOG.
in_root() {
  local user="$1" log="$2"
  shift 2
  local home=/root
  [ "$user" = root ] || home="/home/$user"
  chroot "$root" /usr/sbin/runuser -u "$user" -- env -i HOME="$home" USER="$user" LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin bash -c "cd ~ && $*" \
    >"$work/$log" 2>&1
}

# As root: the README's "Installing", with apt and without sudo (there is none).
echo "== as root: scripts/packages, apt install, the installed programs"
if in_root root root-packages.log 'cd zorvaflash && scripts/packages'; then
  in_root root root-install.log 'cd zorvaflash && apt install -y ./build/packages/zorvaflash-{gui,cli,common,simulator}_*.deb' ||
    fail "apt install of the packages failed (root-install.log)"
  in_root root root-programs.log '
    zorvaflash_gui --version && zorvaflash-update --version &&
    cp -R /usr/share/zorvaflash/demo ~/zorvaflash-demo && cd ~/zorvaflash-demo &&
    ZORVAFLASH_BENCH=$PWD/bench.ini zorvaflash-update list | grep -q 104217 &&
    ZORVAFLASH_BENCH=$PWD/bench.ini zorvaflash-update update 104217 --yes &&
    man -w zorvaflash_gui zorvaflash-update zorvaflash-bench' ||
    fail "the installed programs did not answer as the README says (root-programs.log)"
else
  fail "scripts/packages failed as root (root-packages.log)"
fi

# As a packager: the README's two commands in a copy of the tree that git tracks, which the
# build must leave as it was (.gitignore covers what it makes).
echo "== as root: apt-get build-dep and dpkg-buildpackage in the tree, then two builds compared"
in_root root root-packager.log '
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq git &&
  cp -R zorvaflash packager && rm -rf packager/build && cd packager &&
  git init -q && git add -A && git -c user.name=fresh -c user.email=fresh@localhost commit -qm tree &&
  apt-get build-dep -y ./ && dpkg-buildpackage -us -uc -b &&
  left="$(git status --porcelain)" && { [ -z "$left" ] || { echo "left behind: $left"; false; }; }' ||
  fail "the packager's build failed or left files behind (root-packager.log)"
in_root root root-reproducible.log 'cd zorvaflash && tests/reproducible_packages.sh' ||
  fail "two package builds differ (root-reproducible.log)"

# As a user with sudo: the README's first command, without a display.
echo "== as a user with sudo: scripts/run without a display"
in_root root user-setup.log '
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq sudo &&
  useradd --create-home --shell /bin/bash --groups sudo tester &&
  echo "tester ALL=(ALL) NOPASSWD: ALL" >/etc/sudoers.d/tester' || fail "no user with sudo (user-setup.log)"
copy_repository "$root/home/tester/zorvaflash"
chroot "$root" chown -R tester:tester /home/tester/zorvaflash
# The window is up once the device list is built: the driver library is initialised a second time.
in_root tester user-run.log '
  export ZORVAFLASH_SIM_TRACE=$HOME/trace.log
  setsid zorvaflash/scripts/run & run=$!
  for _ in $(seq 1 5400); do
    [ "$(cat "$ZORVAFLASH_SIM_TRACE" 2>/dev/null | grep -c "^qelInitializeLibrary")" -ge 2 ] && break
    kill -0 $run 2>/dev/null || break
    sleep 1
  done
  shown=$(cat "$ZORVAFLASH_SIM_TRACE" 2>/dev/null | grep -c "^qelInitializeLibrary")
  kill -TERM -- -$run; wait $run
  [ "${shown:-0}" -ge 2 ]' || fail "scripts/run did not show its window (user-run.log)"

# The installed wizard as the menu starts it: the desktop entry's command, without a file for
# its %f, from the home folder, on an X server; it shows its window (the device list built:
# the driver library initialised a second time) and stays up until it is ended.
desktop=/usr/share/applications/com.vandrel.zorvaflash.desktop
in_root root xvfb-install.log 'DEBIAN_FRONTEND=noninteractive apt-get install -y -qq xvfb xauth' ||
  fail "xvfb could not be installed (xvfb-install.log)"
in_root tester user-desktop-entry.log '
  command="$(sed -n "s/^Exec=//p" '"$desktop"' | head -n 1)"
  command="${command% %f}"
  echo "the entry starts: $command"
  export ZORVAFLASH_SIM_TRACE=$HOME/entry-trace.log
  xvfb-run -a sh -c "exec $command" & run=$!
  for _ in $(seq 1 120); do
    shown=$(grep -c "^qelInitializeLibrary" "$ZORVAFLASH_SIM_TRACE" 2>/dev/null)
    [ "${shown:-0}" -ge 2 ] && break
    kill -0 $run 2>/dev/null || break
    sleep 1
  done
  shown=$(grep -c "^qelInitializeLibrary" "$ZORVAFLASH_SIM_TRACE" 2>/dev/null)
  alive=no; kill -0 $run 2>/dev/null && alive=yes
  pkill -TERM -P $run; wait $run
  echo "initialisations: ${shown:-0}, still running: $alive"
  [ "${shown:-0}" -ge 2 ] && [ $alive = yes ]' ||
  fail "the wizard did not start from its desktop entry (user-desktop-entry.log)"

# The README's test command, as the user with sudo (it installs what it needs itself).
echo "== as a user with sudo: scripts/test"
in_root tester user-test.log 'cd zorvaflash && scripts/test' || fail "scripts/test failed (user-test.log)"

# Purging leaves nothing of the packages: none of the files they installed, no configuration.
echo "== as root: purging the packages"
in_root root root-purge.log '
  packages="zorvaflash-gui zorvaflash-cli zorvaflash-common zorvaflash-simulator"
  files="$(dpkg -L $packages | sort -u)"
  DEBIAN_FRONTEND=noninteractive apt-get purge -y $packages &&
  left="$(dpkg -l "zorvaflash*" 2>/dev/null | grep "^[a-z][a-z] " | grep -v "^[up]n ")"
  [ -z "$left" ] || { echo "still known to dpkg: $left"; exit 1; }
  while IFS= read -r file; do
    [ -f "$file" ] || [ -L "$file" ] && { echo "left behind: $file"; exit 1; }
    [ -d "$file" ] && [[ $file == *zorvaflash* ]] && { echo "folder left behind: $file"; exit 1; }
  done <<<"$files"
  true' || fail "purging the packages left something behind (root-purge.log)"

for log in "$work"/*.log; do echo "-- $(basename "$log"): $(tail -n 1 "$log")"; done
[ $failures -eq 0 ] && echo "fresh Debian 12: the README's commands work as root, as a packager and as a user with sudo"
[ $failures -eq 0 ] || trap 'cleanup keep' EXIT
exit $failures
