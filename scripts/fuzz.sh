#!/usr/bin/env bash
# The libFuzzer targets in fuzz/, built by the fuzz preset (clang, address and
# undefined-behaviour sanitizers) into build/fuzz.
#   scripts/fuzz.sh NAME [SECONDS]  builds fuzz_NAME and runs it for SECONDS (600) on a
#                                   copy of its seeds in build/fuzz/corpus/NAME, with its
#                                   dictionary; findings go to build/fuzz/artifacts/NAME/
#   scripts/fuzz.sh --ci            runs every target briefly (TIKLO_FUZZ_SECONDS, 20 s
#                                   each) on the seeds, read only; fails when any target
#                                   finds something and prints that input
#   scripts/fuzz.sh --list          the names
# TIKLO_FUZZ_BUILD=build/asan takes the targets from the asan preset's build, which
# has them too (as scripts/test.sh does).
set -euo pipefail
cd "$(dirname "$0")/.."

# The asan preset's build holds the same targets (CI runs them from there).
build=${TIKLO_FUZZ_BUILD:-build/fuzz}
targets=(records pad_input kd7_text logo_path options_file parse_time release bundle_archive pending)

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

usage() {
  sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

known() {
  local t
  for t in "${targets[@]}"; do [ "$t" = "$1" ] && return 0; done
  return 1
}

# Configures the preset once; builds only what is asked for.
build_targets() {
  [ -f "$build/build.ninja" ] || cmake --preset "$(basename "$build")" >/dev/null
  cmake --build "$build" -j 2 --target "$@"
}

options() {
  local name=$1
  local opts=(-print_final_stats=1 -timeout=10 -rss_limit_mb=2048)
  [ -f "fuzz/dict/$name.dict" ] && opts+=("-dict=fuzz/dict/$name.dict")
  printf '%s\n' "${opts[@]}"
}

run_one() {
  local name=$1 seconds=$2
  build_targets "fuzz_$name"
  local corpus="$build/corpus/$name" artifacts="$build/artifacts/$name"
  mkdir -p "$corpus" "$artifacts"
  cp -n "fuzz/corpus/$name/"* "$corpus/" 2>/dev/null || true
  mapfile -t opts < <(options "$name")
  exec "$build/fuzz/fuzz_$name" "${opts[@]}" -max_total_time="$seconds" \
    -artifact_prefix="$artifacts/" "$corpus"
}

show_input() {
  local file=$1
  echo "---- $(basename "$file") ($(stat -c %s "$file") bytes), base64:"
  base64 -w 76 "$file" | head -c 20000
  echo "---- hex:"
  od -A x -t x1z -v "$file" | head -n 64
}

# One target's CI run; its exit code says whether it found anything.
ci_one() {
  local name=$1 seconds=$2 work=$3
  mkdir -p "$work/$name/new" "$work/$name/artifacts"
  mapfile -t opts < <(options "$name")
  # New inputs go to the first folder; the seeds are only read.
  "$build/fuzz/fuzz_$name" "${opts[@]}" -max_total_time="$seconds" \
    -artifact_prefix="$work/$name/artifacts/" "$work/$name/new" "fuzz/corpus/$name" \
    >"$work/$name/log" 2>&1
}

run_ci() {
  local seconds=${TIKLO_FUZZ_SECONDS:-20}
  build_targets $(printf 'fuzz_%s ' "${targets[@]}")
  local work failed=() name start=$SECONDS jobs
  jobs=$(nproc)
  work=$(mktemp -d "${TMPDIR:-/tmp}/tiklo-fuzz-ci-XXXXXX")
  # Expanded now: the trap runs after this function's variables are gone.
  trap "rm -rf '$work'" EXIT
  # Each target runs on one core: as many at once as there are cores.
  declare -A pids
  for name in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    ci_one "$name" "$seconds" "$work" &
    pids[$name]=$!
  done
  for name in "${targets[@]}"; do
    echo "== fuzz_$name (${seconds} s)"
    if wait "${pids[$name]}"; then
      grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)|cov:' \
        "$work/$name/log" | tail -n 4
    else
      failed+=("$name")
      tail -n 60 "$work/$name/log"
      local found
      for found in "$work/$name/artifacts/"*; do
        [ -f "$found" ] && show_input "$found"
      done
    fi
  done
  echo "== fuzz stage: $((SECONDS - start)) s"
  if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: found faults in: ${failed[*]}" >&2
    exit 1
  fi
}

case "${1:-}" in
  --ci) run_ci ;;
  --list) printf '%s\n' "${targets[@]}" ;;
  "" | -h | --help) usage ;;
  *)
    known "$1" || { echo "fuzz: no target named $1 (try --list)" >&2; exit 2; }
    run_one "$1" "${2:-600}"
    ;;
esac
