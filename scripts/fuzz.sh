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
# The build folder is build/asan unless VU_FUZZ_BUILD says otherwise. Harnesses run two at a
# time (VU_FUZZ_JOBS), each for its full time.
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

# Two harnesses at a time by default, one per core: each still runs its full time.
JOBS=${VU_FUZZ_JOBS:-2}

# Runs one harness; leaves its row of the table, and its failure if any, in its folder.
fuzz_one() {
    name=$1
    bin="$BUILD/fuzz/fuzz_$name"
    if [ ! -x "$bin" ]; then
        echo "$name: no harness at $bin (build the vu_fuzzers target of the asan preset)" >&2
        mkdir -p "$WORK/$name"
        echo 0 >"$WORK/$name/runs"
        printf '%-22s %14s %10s  %s\n' "$name" 0 0 "FAILED (no harness)" >"$WORK/$name/row"
        : >"$WORK/$name/failed"
        return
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
    echo "${runs:-0}" >"$WORK/$name/runs"
    result=ok
    # A report that did not stop the run still fails it.
    if [ "$status" -ne 0 ] || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: ' "$log"; then
        result="FAILED (exit $status), see $log"
        : >"$WORK/$name/failed"
    fi
    printf '%-22s %14s %10s  %s\n' "$name" "${runs:-0}" "${rate:-0}" "$result" >"$WORK/$name/row"
}

echo "fuzzing for ${SECONDS_EACH}s each, $JOBS at a time; scratch folder $WORK"
running=0
for name in $HARNESSES; do
    fuzz_one "$name" &
    running=$((running + 1))
    if [ "$running" -ge "$JOBS" ]; then
        wait
        running=0
    fi
done
wait

total=0
failed=""
printf '%-22s %14s %10s  %s\n' harness executions "exec/s" result
for name in $HARNESSES; do
    cat "$WORK/$name/row"
    total=$((total + $(cat "$WORK/$name/runs")))
    [ -e "$WORK/$name/failed" ] && failed="$failed $name"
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
