#!/bin/sh
# The man page and --help say the same: every usage line of --help is a
# line of the man page's SYNOPSIS and every SYNOPSIS line a usage line;
# every option --help lists has an entry in OPTIONS and every entry is an
# option --help lists. The page renders without a warning from groff or man.
. "$(dirname "$0")/common.sh"
need groff groff-base
need man man-db
bin=$1
page=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

groff -man -Tutf8 -ww -z "$page" 2>"$tmp/groff.err"
[ -s "$tmp/groff.err" ] && { cat "$tmp/groff.err" >&2; fail "groff warns about $page"; }
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >/dev/null 2>"$tmp/man.err"
[ -s "$tmp/man.err" ] && { cat "$tmp/man.err" >&2; fail "man warns about $page"; }

# Plain text, wide enough that no synopsis line wraps, without bold or
# underlining.
groff -man -Tascii -rLL=400n -P-cbou "$page" >"$tmp/page.txt" 2>/dev/null || fail "groff cannot render $page"
# section NAME: that section of the rendered page, its lines as they are.
section() {
    awk -v want="$1" '/^[A-Z]/ { on = ($0 == want); next } on' "$tmp/page.txt"
}
# The words of each line, one blank between them.
squeeze() {
    sed 's/^[[:space:]]*//; s/[[:space:]]*$//; s/[[:space:]][[:space:]]*/ /g' | grep -v '^$'
}

QT_QPA_PLATFORM=offscreen "$bin" --help >"$tmp/help.txt" 2>&1 || fail "--help exited with status $?"

# Usage lines: the rest of the "Usage:" line and the indented lines after
# it, each starting with the program's name.
awk '/^Usage:/ { on = 1; print; next } on && /^[[:space:]]+[^[:space:]]/ { print; next } on { exit }' "$tmp/help.txt" \
    | sed 's/^Usage://' | squeeze | sort -u >"$tmp/help-usage"
grep -qv '^quivermark\( \|$\)' "$tmp/help-usage" && fail "a usage line of --help does not start with quivermark: $(cat "$tmp/help-usage")"
section SYNOPSIS | squeeze | sort -u >"$tmp/page-usage"
[ -s "$tmp/help-usage" ] || fail "no usage line found in --help: $(cat "$tmp/help.txt")"
if ! diff -u "$tmp/help-usage" "$tmp/page-usage" >"$tmp/usage.diff"; then
    cat "$tmp/usage.diff" >&2
    fail "the usage lines of --help (-) and the SYNOPSIS of $page (+) differ"
fi

# Options: the names in the leading column of each entry (-h, --help,
# --report), whatever arguments follow them.
option_names() {
    tr ',' ' ' | tr ' ' '\n' | grep -E '^--?[a-z][a-z-]*$' | sort -u
}
awk '/^Options:$/ { on = 1; next } on && /^[^ ]/ { exit } on' "$tmp/help.txt" \
    | grep -E '^ {1,4}-' | sed 's/^ *//; s/   *.*//' | option_names >"$tmp/help-options"
# The page's entries are the tag lines after each .TP of its OPTIONS, in
# roff: .BI \-\-report " ID", or .BR \-h ", " \-\-help.
awk '/^\.SH/ { on = ($0 ~ /^\.SH "?OPTIONS"?$/); next } on && tag { print; tag = 0 } on && /^\.TP/ { tag = 1 }' "$page" \
    | sed 's/^\.[A-Z]* //; s/\\f[BIRP]//g; s/\\-/-/g; s/"//g; s/,/  /g' | option_names >"$tmp/page-options"
[ -s "$tmp/help-options" ] || fail "no option found in --help: $(cat "$tmp/help.txt")"
if ! diff -u "$tmp/help-options" "$tmp/page-options" >"$tmp/options.diff"; then
    cat "$tmp/options.diff" >&2
    fail "the options of --help (-) and the OPTIONS of $page (+) differ"
fi
echo "ok: $(wc -l <"$tmp/help-usage") usage lines and $(wc -l <"$tmp/help-options") options agree"
