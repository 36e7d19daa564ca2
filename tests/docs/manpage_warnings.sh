#!/usr/bin/env bash
# The generated manual page formats without a warning from groff, the way lintian checks it.
# Skips (77) when there is no man or no page (scdoc missing).
#   manpage_warnings.sh PAGE
set -u
page="${1:-}"
if [ -z "$page" ] || ! command -v man >/dev/null 2>&1; then
    echo "no manual page or no man: skipped"
    exit 77
fi
warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)"
status=$?
if [ $status -ne 0 ] || [ -n "$warnings" ]; then
    echo "man exit status $status on $page:"
    echo "$warnings"
    exit 1
fi
