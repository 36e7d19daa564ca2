#!/usr/bin/env bash
# Every command and every --option that `ostrel-eq --help` prints must be documented in the
# manual page's source: a command as a bold term at the start of a line ("*render* IN ..." or
# "*preset save* NAME"), an option as a bold word ("*--align*"). Read from the help text
# itself, so a command or an option added later and left out of the page fails here.
#   manpage_covers_help.sh CLI PAGE.scd
set -u
cli="$1" scd="$2"
help="$("$cli" --help)" || { echo "$cli --help failed"; exit 1; }
# The command lines of the usage text are indented by exactly two spaces; their descriptions
# by more.
commands="$(printf '%s\n' "$help" | sed -n 's/^  \([a-z][a-z0-9-]*\)\( .*\)\{0,1\}$/\1/p' | sort -u)"
options="$(printf '%s\n' "$help" | grep -o -- '--[a-z][a-z0-9-]*' | sort -u)"
if [ -z "$commands" ] || [ -z "$options" ]; then
    echo "found no commands or no options in the help text; has its layout changed?"
    printf '%s\n' "$help"
    exit 1
fi
missing=()
for c in $commands; do
    grep -q -E "^\*$c(\*| )" "$scd" || missing+=("command '$c'")
done
for o in $options; do
    grep -q -F -- "*$o*" "$scd" || missing+=("option '$o'")
done
if [ ${#missing[@]} -gt 0 ]; then
    printf 'not in %s: %s\n' "$scd" "${missing[*]}"
    exit 1
fi
echo "all $(echo $commands | wc -w) commands and $(echo $options | wc -w) options of the help text are documented"
