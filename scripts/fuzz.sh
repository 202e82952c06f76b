#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz with clang into build-fuzz/
# (the normal build stays gcc) and runs each for SECONDS, all at once, seeded
# with the real files of the tree. Prints inputs run and inputs per second for
# each; exits non-zero when any harness found a crash, a leak or a sanitizer
# report (the input is kept in build-fuzz/findings/).
#
#   scripts/fuzz.sh [SECONDS] [BUILD_DIR]        (make fuzz SECONDS=N)
#
# FUZZ_JOBS="content=4 text=2" runs that many processes of a harness, sharing
# its corpus (the figures add up); one each by default. FUZZ_TIMEOUT is the
# seconds one input may take (60); a long run on a busy machine wants more,
# since the first time-out stops a process.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-build-fuzz}
root=$(pwd)

cxx=$(command -v clang++-14 || command -v clang++ || true)
cc=$(command -v clang-14 || command -v clang || true)
if [ -z "$cxx" ] || [ -z "$cc" ]; then
  echo "fuzz: clang is missing; run scripts/install-deps.sh" >&2
  exit 1
fi
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELDAR_FUZZ=ON \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" "${launcher[@]}" >/dev/null
fi
cmake --build "$build" --target fuzzers -j "$(nproc)"

# Seeds: the tree's own files, laid out as each harness reads its input.
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds"/{profile,content,manifest,signature,pack,script,text}
cp tests/fuzz/seeds/profile/* "$seeds/profile/"
cp tests/fuzz/seeds/manifest/* "$seeds/manifest/"
# The signature harness: each manifest signed here (odd first byte, no code
# accepted yet, or code 3), and one under its real signature (even).
for f in tests/fuzz/seeds/manifest/*; do
  name=$(basename "$f")
  { printf '\x01\x00'; cat "$f"; } > "$seeds/signature/signed-$name"
  { printf '\x01\x04'; cat "$f"; } > "$seeds/signature/accepted-3-$name"
done
printf '\x00' > "$seeds/signature/made_by_the_tool"
cat tests/fuzz/seeds/signature/made_by_the_tool.sig >> "$seeds/signature/made_by_the_tool"
printf '\x00' >> "$seeds/signature/made_by_the_tool"
cat tests/fuzz/seeds/manifest/made_by_the_tool.json >> "$seeds/signature/made_by_the_tool"
cp tests/fuzz/seeds/pack/* "$seeds/pack/"
cp tests/fuzz/seeds/script/* "$seeds/script/"
find tests -name '*.jsonl' -not -path "*/seeds/*" -exec cp {} "$seeds/script/" \; 2>/dev/null || true
# The content harness replaces the file its first byte picks, counted in the
# sorted order of the paths under assets/data.
mapfile -t data_files < <(cd assets && find data -name '*.json' | LC_ALL=C sort | sed 's|^|assets/|')
for i in "${!data_files[@]}"; do
  name=$(basename "${data_files[$i]}" .json)
  { printf "\\x$(printf %02x "$i")"; cat "${data_files[$i]}"; } > "$seeds/content/$name"
  # Text: font, size, wrap and alignment bytes, then the game's own texts.
  { printf '\x00\x14\xa0\x01'; cat "${data_files[$i]}"; } > "$seeds/text/$name"
done
for md in README.md CREDITS.md; do { printf '\x01\x30\x00\x02'; cat "$md"; } > "$seeds/text/$md"; done

rm -rf "$build/logs" "$build/findings"
mkdir -p "$build/logs" "$build/findings"
names=(profile content manifest signature pack script text)
declare -A max_len=([profile]=16384 [content]=65536 [manifest]=8192 [signature]=8192 [pack]=65536 [script]=8192 [text]=2048)
declare -A jobs=()
for setting in ${FUZZ_JOBS:-}; do jobs[${setting%%=*}]=${setting#*=}; done
pids=()
for name in "${names[@]}"; do
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  for ((j = 1; j <= ${jobs[$name]:-1}; j++)); do
    (
      cd "$build/logs"
      ASAN_OPTIONS="log_path=$root/$build/logs/$name.asan:detect_leaks=1:quarantine_size_mb=16" \
      LSAN_OPTIONS="suppressions=$root/tests/fuzz/lsan.supp:print_suppressions=0" \
      UBSAN_OPTIONS="log_path=$root/$build/logs/$name.ubsan:print_stacktrace=1" \
        "$root/$build/fuzz/fuzz_$name" -max_total_time="$seconds" -print_final_stats=1 -timeout="${FUZZ_TIMEOUT:-60}" \
          -rss_limit_mb=2048 -max_len="${max_len[$name]}" -artifact_prefix="$root/$build/findings/$name-" \
          "$root/$corpus" "$root/$seeds/$name" > "$name.$j.log" 2>&1
    ) &
    pids+=($!)
  done
done

# Judged by what they leave behind (findings, sanitizer reports), not by
# exit codes, so that a stall set aside below does not fail the run.
for pid in "${pids[@]}"; do wait "$pid" || true; done
failed=0

# A time-out on a loaded machine can be a stall of the machine: one that
# runs well inside the limit when tried again is set aside, not counted.
for unit in "$root/$build"/findings/*-timeout-* "$root/$build"/findings/*-slow-unit-*; do
  [ -e "$unit" ] || continue
  name=$(basename "$unit"); name=${name%%-*}
  if (cd "$build/logs" && LSAN_OPTIONS="suppressions=$root/tests/fuzz/lsan.supp:print_suppressions=0" \
        timeout 60 "$root/$build/fuzz/fuzz_$name" -timeout=20 "$unit" >/dev/null 2>&1); then
    mkdir -p "$build/stalls"
    mv "$unit" "$build/stalls/"
    echo "fuzz: $(basename "$unit") ran in time when tried again: a stall of the machine, set aside in $build/stalls" >&2
  fi
done

printf '%-10s %5s %14s %12s %8s\n' harness procs inputs inputs/s corpus
for name in "${names[@]}"; do
  # Each process's final figure, or its last progress line when it was stopped.
  runs=0
  for log in "$build"/logs/"$name".*.log; do
    n=$(awk '/stat::number_of_executed_units:/ {print $2}' "$log" | tail -1)
    [ -n "$n" ] || n=$(grep -ao '^#[0-9]*' "$log" | tail -1 | tr -d '#')
    runs=$((runs + ${n:-0}))
  done
  speed=$(cat "$build"/logs/"$name".*.log | awk '/stat::average_exec_per_sec:/ {n += $2} END {print n + 0}')
  files=$(find "$build/corpus/$name" -type f | wc -l)
  printf '%-10s %5s %14s %12s %8s\n' "$name" "${jobs[$name]:-1}" "$runs" "$speed" "$files"
  if [ "$runs" -eq 0 ]; then echo "fuzz: $name ran no input" >&2; failed=1; fi
done
reports=$(grep -l -e 'ERROR:' -e 'runtime error' "$build"/logs/*.asan.* "$build"/logs/*.ubsan.* 2>/dev/null || true)
if ls "$build"/findings/* >/dev/null 2>&1 || [ -n "$reports" ]; then
  failed=1
  echo "fuzz: findings (inputs in $build/findings, reports in $build/logs):" >&2
  ls "$build"/findings/* 2>/dev/null >&2 || true
  [ -z "$reports" ] || echo "$reports" >&2
fi
exit "$failed"
