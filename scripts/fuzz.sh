#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) in build-fuzz/ with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, then for each target:
#   1. the regression run: every committed input (fuzz/corpus/<target>, the seeds, and
#      fuzz/regressions/<target>, inputs that once found a fault) once;
#   2. fuzzing for SECONDS_PER_TARGET seconds (0: the regression run only), starting from
#      those inputs and from what earlier runs here found (build-fuzz/corpus/<target>).
#
#   fuzz.sh [SECONDS_PER_TARGET] [TARGET...]     default 60 s, every target
#
# Prints per target the executions run and the result, then a table of all. An input that
# crashes, hangs (10 s), leaks or breaks a property the target checks is kept in
# build-fuzz/crashes/<target>/ and named in the result. Exit status 0 when every run was
# clean, 1 when any found a problem, 2 for a bad command line.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "usage: fuzz.sh [SECONDS_PER_TARGET] [TARGET...]" >&2; exit 2; }
[ $# -gt 0 ] && shift

cmake -S . -B build-fuzz -DENGINE_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_targets

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for source in fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

# A leak, a sanitizer report or a failed check ends the process with a message; the
# symbolizer makes the stack readable.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
lsan_options="${LSAN_OPTIONS:-}"

summary=()
failed=0
for target in "${targets[@]}"; do
  binary="build-fuzz/fuzz/$target"
  if [ ! -x "$binary" ]; then
    echo "fuzz: no target $target" >&2
    exit 2
  fi
  seeds="fuzz/corpus/$target"
  regressions="fuzz/regressions/$target"
  work="build-fuzz/corpus/$target"
  crashes="build-fuzz/crashes/$target"
  log="build-fuzz/logs/$target.log"
  mkdir -p "$work" "$crashes" "$(dirname "$log")"
  options=(-timeout=10 -rss_limit_mb=2048 -artifact_prefix="$crashes/")
  [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
  # Leaks inside a system library the target calls, each named with its reason in
  # fuzz/<target>.lsan, are the library's to fix and not counted; any other leak is.
  export LSAN_OPTIONS="$lsan_options"
  [ -f "fuzz/$target.lsan" ] && export LSAN_OPTIONS="${lsan_options:+$lsan_options:}suppressions=$PWD/fuzz/$target.lsan"

  # The regression run: each committed input once, as a plain run of the program.
  committed=()
  for dir in "$seeds" "$regressions"; do
    [ -d "$dir" ] && while IFS= read -r -d '' file; do committed+=("$file"); done < <(find "$dir" -type f -print0 | sort -z)
  done
  result="clean"
  executions=0
  if [ ${#committed[@]} -gt 0 ] && ! "$binary" "${options[@]}" "${committed[@]}" >"$log" 2>&1; then
    result="FAILED on a committed input: $(grep -o 'Running: .*' "$log" | tail -n1 | sed 's/^Running: //')"
  elif [ "$seconds" -gt 0 ]; then
    before=$(find "$crashes" -type f | wc -l)
    if ! "$binary" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 "$work" "$seeds" >"$log" 2>&1; then
      if [ "$(find "$crashes" -type f | wc -l)" -gt "$before" ]; then
        result="FAILED: $crashes/$(ls -t "$crashes" | head -n1)"
      else
        result="FAILED, no input kept (see $log)"
      fi
    fi
    executions=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
    [ -n "$executions" ] || executions=$(grep -o '#[0-9]*' "$log" | tail -n1 | tr -d '#' || true)
  fi
  [ "$result" = clean ] || { failed=1; tail -n 30 "$log"; }
  echo "fuzz: $target: ${#committed[@]} committed inputs, ${executions:-0} executions in ${seconds} s: $result"
  summary+=("$(printf '  %-28s %10s  %s' "$target" "${executions:-0}" "$result")")
done

echo
echo "Fuzzing, ${seconds} s per target (log of each in build-fuzz/logs/)"
printf '  %-28s %10s  %s\n' target executions result
printf '%s\n' "${summary[@]}"
exit "$failed"
