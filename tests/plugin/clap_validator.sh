#!/usr/bin/env bash
# Runs the third-party clap-validator over the built plug-in file, in a scratch configuration
# folder (some of its tests open the editor, whose preferences must not touch the user's) and
# a scratch data folder holding one user preset, so that the preset tests crawl the user's
# folder as well as the factory's.
# Every test must pass or be skipped; the one warning allowed is for loading an empty state,
# which restores the defaults on purpose. Skips (77) when the validator is not there, as on a
# user's machine.
#   clap_validator.sh VALIDATOR PLUGIN
set -u
validator="$1" plugin="$2"
if [ ! -x "$validator" ]; then
    echo "clap-validator not found at $validator: skipped"
    exit 77
fi
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
presets="$scratch/data/velmora/ostrel-eq/presets"
mkdir -p "$presets"
factory="$(dirname "$plugin")/ostrel-eq-presets/stereo-gentle-air.oeqpreset"
[ -f "$factory" ] && sed 's/^name: .*/name: My air/' "$factory" >"$presets/My%20air.oeqpreset"
XDG_CONFIG_HOME="$scratch" XDG_DATA_HOME="$scratch/data" "$validator" validate --json "$plugin" >"$scratch/report.json" 2>"$scratch/stderr"
status=$?
# The report is one JSON object with a "results" list; each result names its test (a string
# "test" inside the object "test") and then its "code", so the two lists pair up in order.
names="$(grep -o '"test": "[^"]*"' "$scratch/report.json" | cut -d'"' -f4)"
codes="$(grep -o '"code": "[^"]*"' "$scratch/report.json" | cut -d'"' -f4)"
tests="$(echo "$codes" | grep -c .)"
bad="$(paste -d' ' <(echo "$codes") <(echo "$names") | grep -v -E '^(success|skipped) |^warning state-invalid-empty$')"
echo "clap-validator: $tests results, exit status $status"
if [ "$status" -ne 0 ] || [ "$tests" -lt 40 ] || [ -n "$bad" ]; then
    echo "not passed:"
    echo "$bad"
    cat "$scratch/stderr"
    exit 1
fi
