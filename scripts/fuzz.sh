#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, ASan and UBSan in build-fuzz and runs each one
# over its corpus in tests/fuzz/corpus. Any crash, sanitizer report or broken invariant
# fails the script; the reproducer is left in build-fuzz/fuzz-artifacts/<target>/.
#
#   scripts/fuzz.sh                   build, then 15 seconds per target
#   scripts/fuzz.sh --long N [T...]   N executions per target (or only the targets T)
#   scripts/fuzz.sh --merge [T...]    add to the committed corpus the inputs of earlier runs
#                                     (build-fuzz/corpus) that reach code it does not
#   --no-build                        skip configuring and building
#
# New interesting inputs go to build-fuzz/corpus/<target>/, never into the committed
# corpus; --merge is the step that moves the few that matter there.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${OEQ_FUZZ_BUILD:-$root/build-fuzz}
all_targets=(fuzz_state fuzz_param_text fuzz_prefs fuzz_process)
max_corpus=200  # files per committed corpus

mode=short
runs=0
do_build=1
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
    --long)
        mode=long
        runs=${2:?--long needs a number of executions}
        shift 2
        ;;
    --merge) mode=merge; shift ;;
    --no-build) do_build=0; shift ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    fuzz_*) targets+=("$1"); shift ;;
    *) echo "fuzz.sh: unknown argument '$1'" >&2; exit 2 ;;
    esac
done
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

if [ $do_build -eq 1 ]; then
    cmake -S "$root" -B "$build" \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DOEQ_SANITIZE=address,undefined -DOEQ_TESTS=OFF -DOEQ_BENCH=OFF -DOEQ_FUZZ=ON >/dev/null
    cmake --build "$build" -j2 --target oeq_fuzz
fi

# Reports stop the process, and name the line they come from.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1:strict_string_checks=1:check_initialization_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=()
for t in "${targets[@]}"; do
    exe=$build/tests/fuzz/$t
    seeds=$root/tests/fuzz/corpus/$t
    found=$build/corpus/$t
    artifacts=$build/fuzz-artifacts/$t
    mkdir -p "$found" "$artifacts"
    # -timeout catches a hang in a single input; the exit code separates a finding
    # from a usage error.
    common=(-error_exitcode=77 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/")
    log=$build/fuzz-$t.log
    echo "== $t ($mode)"
    case $mode in
    short) args=(-max_total_time=15 "$found" "$seeds") ;;
    long) args=(-runs="$runs" "$found" "$seeds") ;;
    merge)
        # Inputs that reach code or hit counts the committed corpus does not are added to
        # it; the hand-made seeds stay as they are. Where that would make more than
        # $max_corpus files, only new edges count.
        status=0
        for features in counters edges; do
            merged=$(mktemp -d)
            cp "$seeds"/* "$merged"/
            flags=(-merge=1)
            [ $features = edges ] && flags+=(-use_counters=0)
            "$exe" "${common[@]}" "${flags[@]}" "$merged" "$found" >"$log" 2>&1 || status=$?
            count=$(find "$merged" -type f | wc -l)
            if [ $status -ne 0 ] || [ "$count" -le $max_corpus ] || [ $features = edges ]; then
                [ $status -eq 0 ] && cp -n "$merged"/* "$seeds"/
                rm -rf "$merged"
                break
            fi
            rm -rf "$merged"
        done
        if [ $status -eq 0 ]; then
            echo "   $(find "$seeds" -type f | wc -l) inputs, $(du -sh --apparent-size "$seeds" | cut -f1)"
        else
            failed+=("$t")
            tail -n 30 "$log"
        fi
        continue
        ;;
    esac
    status=0
    "$exe" "${common[@]}" "${args[@]}" >"$log" 2>&1 || status=$?
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$log" | sed 's/^/   /' || true
    if [ $status -ne 0 ]; then
        failed+=("$t")
        echo "   FAILED (exit $status); log: $log" >&2
        grep -E 'ERROR|runtime error|invariant failed|SUMMARY|Test unit written' "$log" | head -n 10 >&2 || true
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz.sh: findings in: ${failed[*]}" >&2
    exit 1
fi
echo "fuzz.sh: no findings"
