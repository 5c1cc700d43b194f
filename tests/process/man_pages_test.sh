#!/usr/bin/env bash
# The manual pages say what the program does: the lock file, the libraries' folder and the
# history file they name are the ones the program uses, every environment variable it reads is
# documented, and zorvaflash-update's page has every option and exit status of its --help.
set -u
program="$1"            # zorvaflash-update of the build tree
installed_program="$2"  # the same as installed, with the packages' RUNPATH
man_dir="$3"            # the configured pages
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
export LC_ALL=C.UTF-8 LANGUAGE=

# Qt keeps string literals as UTF-16; the C names of environment variables as bytes.
program_texts="$(strings -a -e l "$program")"
lock="$(grep -m1 '^/run/lock/' <<<"$program_texts")"
[ -n "$lock" ] || fail "no lock path found in the program"
for page in "$man_dir"/*.1; do
  # roff escapes a dash as \-
  text="$(sed 's/\\-/-/g' "$page")"
  while read -r named; do
    [ "$named" = "$lock" ] || fail "$(basename "$page") names the lock $named, the program uses $lock"
  done < <(grep -o '/run/lock/[A-Za-z0-9._-]*' <<<"$text" | sort -u)
  grep -q 'XDG_RUNTIME_DIR' <<<"$text" && fail "$(basename "$page") still names XDG_RUNTIME_DIR"
done
for page in zorvaflash-update.1 zorvaflash_gui.1; do
  grep -q -- "$lock" <(sed 's/\\-/-/g' "$man_dir/$page") || fail "$page does not name the lock $lock"
done

# The libraries' folder: the installed program's RUNPATH, from /usr/bin.
runpath="$(readelf -d "$installed_program" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')"
library_dir="$(realpath -m "${runpath/\$ORIGIN//usr/bin}")"
[[ $library_dir == /usr/lib/* ]] || fail "unexpected RUNPATH '$runpath'"
for page in zorvaflash-update.1 zorvaflash_gui.1; do
  named="$(sed -n 's#^\.I \(/usr/lib/[^ ]*\)#\1#p' "$man_dir/$page" | sed 's#/$##')"
  [ "$named" = "$library_dir" ] || fail "$page names the libraries' folder '$named', the program loads from $library_dir"
done

# The history file the program makes under $XDG_STATE_HOME, as its history command names it
# with no store configured.
state="$(mktemp -d)"
trap 'rm -rf "$state"' EXIT
said="$(cd "$state" && env -u ZORVAFLASH_HISTORY HOME="$state" XDG_STATE_HOME="$state/state" \
  XDG_CONFIG_HOME="$state/config" "$program" history 2>&1 >/dev/null | sed -n 's/^Update history in //p')"
history_file="${said#"$state/state"}"
[ -n "$said" ] && [ "$history_file" != "$said" ] ||
  fail "the history command did not name a file under \$XDG_STATE_HOME: '$said'"
grep -q "XDG_STATE_HOME$history_file" "$man_dir/zorvaflash-update.1" ||
  fail "the page does not name \$XDG_STATE_HOME$history_file"

# Every variable of ours the program reads is documented.
for variable in $(strings -a "$program" | grep -E '^(ZORVAFLASH|XDG)_[A-Z_]+$' | sort -u); do
  for page in zorvaflash-update.1 zorvaflash_gui.1; do
    grep -q "^\.B $variable\$" "$man_dir/$page" || fail "$page does not document $variable"
  done
done

# zorvaflash-update --help and its page agree on the options and the exit codes.
help="$(ASAN_OPTIONS=detect_leaks=0 "$program" --help)" || fail "--help failed"
page="$(sed 's/\\-/-/g' "$man_dir/zorvaflash-update.1")"
for option in $(grep -oE '(^|[ ,])--[a-z-]+' <<<"$help" | tr -d ' ,' | sort -u); do
  grep -q -- "$option" <<<"$page" || fail "the page lacks $option"
done
help_codes="$(sed -n '/^Exit status:/,/^$/p' <<<"$help" | grep -oE '^  [0-9]+' | tr -d ' ' | sort -n | xargs)"
page_codes="$(sed -n '/^\.SH EXIT STATUS/,/^\.SH /p' <<<"$page" | sed -n 's/^\.B \([0-9]*\)$/\1/p' | sort -n | xargs)"
[ -n "$help_codes" ] && [ "$help_codes" = "$page_codes" ] ||
  fail "exit codes: --help has '$help_codes', the page '$page_codes'"

[ $failures -eq 0 ] && echo "the manual pages agree with the program"
exit $((failures > 0))
