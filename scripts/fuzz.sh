#!/bin/sh
# Runs every fuzz harness of the asan build for a fixed time each, over a scratch copy of its
# seed corpus (fuzz/corpus/<harness>/), so that what a run finds never lands in the tree.
#
#   scripts/fuzz.sh [seconds-per-harness] [harness ...]
#
# The default, 20 s each, is the short run of CI; a long run is the same with a larger number.
# Fails when any harness crashes, hangs (an input taking more than VU_FUZZ_TIMEOUT seconds,
# default 10), runs out of memory (VU_FUZZ_RSS_MB, default 2048) or reports anything under
# AddressSanitizer or UBSan. Prints the executions of each harness and the total; the inputs
# that failed are kept under the scratch folder, whose path is printed (VU_FUZZ_WORK sets it,
# and keeps it after a run that passed).
# The build folder is build/asan unless VU_FUZZ_BUILD says otherwise.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
SECONDS_EACH=${1:-20}
[ $# -gt 0 ] && shift
BUILD=${VU_FUZZ_BUILD:-$ROOT/build/asan}
TIMEOUT=${VU_FUZZ_TIMEOUT:-10}
RSS_MB=${VU_FUZZ_RSS_MB:-2048}
WORK=${VU_FUZZ_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/vu-fuzz-run.XXXXXX")}

case "$SECONDS_EACH" in
    '' | *[!0-9]*) echo "usage: $0 [seconds-per-harness] [harness ...]" >&2; exit 2 ;;
esac

if [ $# -gt 0 ]; then
    HARNESSES="$*"
else
    HARNESSES=$(cd "$ROOT/fuzz/corpus" && ls)
fi

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$ROOT/tests/sanitizers/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen

total=0
failed=""
echo "fuzzing for ${SECONDS_EACH}s each; scratch folder $WORK"
printf '%-22s %14s %10s  %s\n' harness executions "exec/s" result
for name in $HARNESSES; do
    bin="$BUILD/fuzz/fuzz_$name"
    if [ ! -x "$bin" ]; then
        echo "$name: no harness at $bin (build the vu_fuzzers target of the asan preset)" >&2
        failed="$failed $name"
        continue
    fi
    corpus="$WORK/$name/corpus"
    mkdir -p "$corpus" "$WORK/$name/artifacts"
    cp -R "$ROOT/fuzz/corpus/$name/." "$corpus/"
    log="$WORK/$name/log.txt"
    status=0
    "$bin" -max_total_time="$SECONDS_EACH" -timeout="$TIMEOUT" -rss_limit_mb="$RSS_MB" \
        -print_final_stats=1 -artifact_prefix="$WORK/$name/artifacts/" "$corpus" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    runs=${runs:-0}
    total=$((total + runs))
    result=ok
    # A report that did not stop the run still fails it.
    if [ "$status" -ne 0 ] || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: ' "$log"; then
        result="FAILED (exit $status), see $log"
        failed="$failed $name"
    fi
    printf '%-22s %14s %10s  %s\n' "$name" "$runs" "${rate:-0}" "$result"
done
echo "total executions: $total"
if [ -z "$failed" ] && [ -z "${VU_FUZZ_WORK:-}" ]; then
    rm -rf "$WORK"
fi
if [ -n "$failed" ]; then
    echo "failed:$failed" >&2
    for name in $failed; do
        [ -f "$WORK/$name/log.txt" ] && grep -m 20 -E 'ERROR|runtime error|SUMMARY|Test unit written' "$WORK/$name/log.txt" >&2 || true
    done
    exit 1
fi
