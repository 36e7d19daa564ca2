#!/usr/bin/env bash
# The Debian files against the project's own single sources, without building anything:
#   - debian/changelog's version is the CMake project version (native: nothing after it but
#     a "+..." suffix for a package-only change);
#   - debian/control's Build-Depends are OEQ_BUILD_PACKAGES of scripts/deps.sh, less what
#     build-essential brings, plus debhelper-compat.
#   static_check.sh SOURCE_DIR PROJECT_VERSION
set -u
src="$1" project_version="$2"
failed=0

changelog_version="$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' "$src/debian/changelog")"
case "$changelog_version" in
    "$project_version" | "$project_version"+*) ;;
    *) echo "debian/changelog says $changelog_version, CMakeLists.txt says $project_version"; failed=1 ;;
esac

# shellcheck source=../../scripts/deps.sh
. "$src/scripts/deps.sh"
want="$( (printf '%s\n' "${OEQ_BUILD_PACKAGES[@]}" | grep -v -x -e 'g++' -e make; echo debhelper-compat) | sort -u)"
# The field runs over its continuation lines; the version constraints are dropped.
have="$(awk '/^Build-Depends:/ {on=1; sub(/^Build-Depends:/, ""); print; next}
             on && /^[ \t]/ {print; next}
             {on=0}' "$src/debian/control" |
        tr ',' '\n' | sed 's/([^)]*)//; s/\[[^]]*\]//; s/^[ \t]*//; s/[ \t]*$//' | grep . | sort -u)"
if [ "$want" != "$have" ]; then
    echo "debian/control's Build-Depends differ from OEQ_BUILD_PACKAGES (< only in deps.sh, > only in control):"
    diff <(echo "$want") <(echo "$have") | grep '^[<>]'
    failed=1
fi
exit $failed
