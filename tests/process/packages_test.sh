#!/usr/bin/env bash
# The Debian packages: builds them from debian/ with dpkg-buildpackage (scripts/packages), runs
# lintian on them, unpacks them into a scratch root, checks what they install, what they depend
# on and how their programs are linked and hardened, starts the unpacked program against the
# unpacked libraries until its window is shown, and validates the desktop entry and the metainfo.
# The packages are built twice, from copies of the source at two paths, and must be byte for
# byte the same (ccache keeps the second build short once its cache holds both folders).
# Usage: packages_test.sh SOURCE_ROOT OUTPUT_FOLDER PROJECT_VERSION APP_ID
set -u
source_root="$1"
out="$2"
project_version="$3"
app_id="$4"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

version="$(dpkg-parsechangelog -l "$source_root/debian/changelog" -S Version)"
[ "${version%-*}" = "$project_version" ] ||
  fail "debian/changelog is at $version, the project at $project_version: add a changelog entry"
"$source_root/scripts/packages" "$out" || { fail "the packages were not built"; exit 1; }
"$source_root/scripts/packages" "$out/again" >/dev/null || { fail "the second package build failed"; exit 1; }
bash "$source_root/tests/reproducible_packages.sh" --compare "$out" "$out/again" ||
  fail "two package builds differ"
# The maker's libraries carry no version in their names; that dpkg-shlibdeps notes. That it cannot
# find one of them in the simulator's package is a failure.
grep -E '(^|: )warning: ' "$out/build.log" |
  grep -v -E "can't extract name and version from library name 'lib(qeldrv32|dunro_flash|zorva_flash)\.so'" &&
  fail "the package build warned"

scratch="$(mktemp -d)"
trap '[ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; rm -rf "$scratch"' EXIT
packages=(gui cli common simulator)
declare -A deb
for package in "${packages[@]}"; do
  deb[$package]="$(ls "$out"/zorvaflash-"$package"_"$version"_*.deb 2>/dev/null)"
  [ -f "${deb[$package]}" ] || { ls "$out"; fail "zorvaflash-$package was not built"; exit 1; }
done

# No error and no warning, on every package the build made and its .changes; informational tags
# are printed (the README explains those kept).
lintian --fail-on error,warning --display-info "$out"/zorvaflash_"$version"_*.changes ||
  fail "lintian found errors or warnings"

# Depends: computed by dpkg-shlibdeps (versioned), plus the plugins and the libraries loaded on
# first use that it cannot see, and the maker's libraries as a virtual package that any package
# of them provides.
gui_depends="$(dpkg-deb -f "${deb[gui]}" Depends)"
for package in 'libc6 (>=' 'libstdc++6 (>=' 'libgcc-s1 (>=' 'libqt6widgets6 (>=' libqt6sql6-sqlite \
  qt6-qpa-plugins libasound2 libudev1 zorvaflash-maker-libraries; do
  grep -qF "$package" <<<"$gui_depends" || fail "zorvaflash-gui does not depend on $package: $gui_depends"
done
grep -q zorvaflash-simulator <<<"$gui_depends" && fail "zorvaflash-gui depends on the simulator: $gui_depends"
for package in xdg-utils qt6-translations-l10n libqt6sql6-psql; do
  grep -q "$package" <<<"$(dpkg-deb -f "${deb[gui]}" Recommends)" || fail "zorvaflash-gui does not recommend $package"
done
for package in gui cli; do
  grep -qF "zorvaflash-common (= $version)" <<<"$(dpkg-deb -f "${deb[$package]}" Depends)" ||
    fail "zorvaflash-$package does not depend on its own version of zorvaflash-common"
done
# The modules bring Qt SQL and Qt D-Bus; the programs load them only when they need them.
common_depends="$(dpkg-deb -f "${deb[common]}" Depends)"
for package in 'libqt6sql6 (>=' 'libqt6dbus6 (>='; do
  grep -qF "$package" <<<"$common_depends" || fail "zorvaflash-common does not depend on $package: $common_depends"
done
[ "$(dpkg-deb -f "${deb[simulator]}" Provides)" = zorvaflash-maker-libraries ] ||
  fail "zorvaflash-simulator does not provide zorvaflash-maker-libraries"
cli_depends="$(dpkg-deb -f "${deb[cli]}" Depends)"
grep -q zorvaflash-maker-libraries <<<"$cli_depends" || fail "zorvaflash-cli lacks the maker's libraries: $cli_depends"
grep -q libudev1 <<<"$cli_depends" || fail "zorvaflash-cli lacks udev for watch: $cli_depends"
grep -qE 'libqt6(widgets|gui)6|qt6-qpa-plugins' <<<"$cli_depends" && fail "zorvaflash-cli needs display libraries: $cli_depends"
grep -q libqt6sql6-psql <<<"$(dpkg-deb -f "${deb[cli]}" Recommends)" || fail "zorvaflash-cli does not recommend libqt6sql6-psql"
for package in gui cli; do
  ! dpkg-deb -c "${deb[$package]}" | grep -q 'zorvaflash/lib.*\.so' || fail "zorvaflash-$package ships the maker's libraries"
done
# Two packages with the same file could not be installed together.
for package in "${packages[@]}"; do
  dpkg-deb -c "${deb[$package]}" | awk '$1 !~ /^d/ { print $6 }' | sed "s|\$| zorvaflash-$package|"
done | sort | awk '{ if ($1 == last) print "FAIL: " $1 " is in " owner " and " $2; last = $1; owner = $2 }' |
  grep . && fail "packages share files"

root="$scratch/root"
for package in "${packages[@]}"; do
  dpkg -x "${deb[$package]}" "$root" || { fail "dpkg -x failed"; exit 1; }
done
private="$(cd "$root" && dirname "$(find usr/lib -name libqeldrv32.so | head -n 1)")"
programs=(usr/bin/zorvaflash_gui usr/bin/zorvaflash-bench usr/bin/zorvaflash-update)
expected=("${programs[@]}"
  "usr/share/applications/$app_id.desktop" "usr/share/metainfo/$app_id.metainfo.xml"
  "usr/share/icons/hicolor/scalable/apps/$app_id.svg"
  "$private/libqeldrv32.so" "$private/libdunro_flash.so" "$private/libzorva_flash.so"
  "$private/libzorvaflash_history_sql.so" "$private/libzorvaflash_logind.so"
  usr/share/zorvaflash/demo/bench.ini usr/share/zorvaflash/demo/readme.txt
  usr/share/zorvaflash/demo/mzorva/zorvaflash.ini)
for program in "${programs[@]}"; do
  expected+=("usr/share/man/man1/$(basename "$program").1.gz")
done
[ -n "${deb[cli]:-}" ] && expected+=(usr/share/bash-completion/completions/zorvaflash-update)
for package in "${packages[@]}"; do
  expected+=("usr/share/doc/zorvaflash-$package/copyright" "usr/share/doc/zorvaflash-$package/changelog.Debian.gz"
    "usr/share/lintian/overrides/zorvaflash-$package")
done
for size in 16 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for file in "${expected[@]}"; do
  [ -f "$root/$file" ] || fail "$file is not installed"
done
[ "$private" = "usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/zorvaflash" ] ||
  fail "the maker's libraries are in $private"
for size in 16 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  [ "$(file -b "$png" | grep -o '[0-9]* x [0-9]*')" = "$size x $size" ] ||
    fail "the ${size}-pixel icon is $(file -b "$png")"
done

# Linking: the programs that use the maker's libraries bind them at load time through a RUNPATH
# into the private folder, and no program records a library it does not use.
for program in "${programs[@]}"; do
  dynamic="$(readelf -d "$root/$program")"
  if [ "$(basename "$program")" != zorvaflash-bench ]; then
    grep -q "RUNPATH.*\[\$ORIGIN/../${private#usr/}\]" <<<"$dynamic" ||
      fail "the RUNPATH of $program is not \$ORIGIN/../${private#usr/}"
    for library in libqeldrv32.so libdunro_flash.so libzorva_flash.so; do
      grep -q "NEEDED.*\[$library\]" <<<"$dynamic" || fail "$program does not bind $library at load time"
    done
  fi
  unused="$(env -u LD_LIBRARY_PATH ldd -u -r "$root/$program" 2>&1 | grep -v '^Unused direct dependencies:' | grep .)" &&
    fail "$program records libraries it does not use: $unused"
  # The five protections of dpkg-buildflags; control-flow protection is not among them on Debian 12.
  hardening-check --quiet --nocfprotection "$root/$program" || fail "$program lacks a hardening feature"
done
file "$root/usr/bin/zorvaflash_gui" | grep -q ', stripped' || fail "the installed program is not stripped"
# Nothing installed names the folder it was built in: no RPATH into the build tree, and no
# RPATH at all but the programs' own into the private folder.
while IFS= read -r -d '' elf; do
  file -b "$elf" | grep -q '^ELF' || continue
  paths="$(readelf -d "$elf" | grep -E '\((RPATH|RUNPATH)\)' | grep -o '\[.*\]')"
  case "$paths" in
    "" | "[\$ORIGIN/../${private#usr/}]") ;;
    *) fail "${elf#"$root"/} has the library path $paths" ;;
  esac
done < <(find "$root" -type f -print0)
grep -rlF "$out" "$root" && fail "installed files name the build folder $out"

entry="$root/usr/share/applications/$app_id.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate"
# The menu entry passes a folder, and does not make the program the opener of every folder.
grep -qx 'Exec=zorvaflash_gui %f' "$entry" || fail "the desktop entry does not pass a folder: $(grep Exec "$entry")"
grep -q '^MimeType=.*inode/directory' "$entry" && fail "the desktop entry claims every folder"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "appstreamcli validate"

# The unpacked program on a copy of the unpacked demo: its window is shown once the start-up
# sequence has built the device list and initialised the driver library a second time.
work="$scratch/work"
cp -R "$root/usr/share/zorvaflash/demo" "$work"
export ZORVAFLASH_BENCH="$work/bench.ini" ZORVAFLASH_SIM_TRACE="$work/trace.log"
# The program's history and run lock stay in the scratch folder.
mkdir -p -m 700 "$scratch/state" "$scratch/runtime"
export XDG_STATE_HOME="$scratch/state" XDG_RUNTIME_DIR="$scratch/runtime"
export ZORVAFLASH_RUN_LOCK="$scratch/runtime/zorvaflash.lock"
(cd "$work" && exec env -u LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen "$root/usr/bin/zorvaflash_gui") &
pid=$!
shown=""
for _ in $(seq 1 300); do
  kill -0 "$pid" 2>/dev/null || break
  initialisations="$(grep -c '^qelInitializeLibrary' "$work/trace.log" 2>/dev/null)"
  if [ "${initialisations:-0}" -ge 2 ]; then
    shown=yes
    break
  fi
  sleep 0.1
done
[ -n "$shown" ] || fail "the unpacked program did not show its window"
grep -q "$root/$private/libqeldrv32.so" "/proc/$pid/maps" 2>/dev/null ||
  fail "the program did not load the unpacked driver library"
kill -0 "$pid" 2>/dev/null || fail "the unpacked program ended"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

[ $failures -eq 0 ] && echo "packages: all checks passed"
exit $failures
