#!/usr/bin/env bash
# The layer check (scripts/check-layers.py) on small trees, each a case: the files it holds,
# whether the check must pass, and a text its report must contain when it fails.
set -euo pipefail
check="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# case <name> <pass|fail> <expected report text> <file>=<contents>...
# Contents use \n for line ends.
run_case() {
  local name=$1 want=$2 expected=$3
  shift 3
  local tree="$work/$name"
  mkdir -p "$tree"
  for spec in "$@"; do
    local path=${spec%%=*}
    mkdir -p "$tree/$(dirname "$path")"
    printf '%b\n' "${spec#*=}" > "$tree/$path"
  done
  local report rc=0
  report=$(python3 "$check" --root "$tree") || rc=$?
  if [ "$want" = pass ] && [ $rc -ne 0 ]; then
    echo "FAIL $name: the check failed: $report"
    failures=$((failures + 1))
  elif [ "$want" = fail ] && { [ $rc -ne 1 ] || [[ "$report" != *"$expected"* ]]; }; then
    echo "FAIL $name: exit $rc, report '$report', expected one with '$expected'"
    failures=$((failures + 1))
  fi
}

run_case downward pass "" \
  'src/main/track.h=#include "score/score.h"\n#include "curve/keyframecurve.h"' \
  'src/score/score.h=#include "curve/keyframecurve.h"\n#include <vector>' \
  'src/curve/keyframecurve.h=#include <cmath>'
run_case upward-header fail 'src/score/score.h:2: src/score (gl-free engine) includes src/main/track.h of the higher layer production' \
  'src/main/track.h=#pragma once' \
  'src/score/score.h=#pragma once\n#include "main/track.h"'
run_case upward-source fail 'src/platform/a.cpp:1: src/platform (platform) includes src/logger/log.h' \
  'src/logger/log.h=#pragma once' \
  'src/platform/a.cpp=#include "logger/log.h"'
run_case tool-into-main fail 'tools/synth/timing.h:1: tools/synth (build tools) includes src/main/t.h' \
  'src/main/t.h=#pragma once' \
  'tools/synth/timing.h=#include "main/t.h"'
run_case tool-beside-itself pass "" \
  'tools/synth/timing.h=#include "timeline/timeline.h"\n#include "synth/curve.h"\n#include "curve.h"' \
  'tools/synth/curve.h=#pragma once' \
  'src/timeline/timeline.h=#pragma once'
run_case bench-into-tool pass "" \
  'bench/capture/main.cpp=#include "capture/options.h"\n#include "common/stats.h"' \
  'bench/common/stats.h=#pragma once' \
  'tools/capture/options.h=#include "timeline/timeline.h"' \
  'src/timeline/timeline.h=#pragma once'
run_case editor-subfolders pass "" \
  'src/editor/seek/grid.h=#include "main/demo.h"\n#include "editor/editor.h"' \
  'src/editor/editor.h=#include "editor/seek/grid.h"' \
  'src/main/demo.h=#pragma once'
run_case into-editor-subfolder fail 'src/main/demo.h:1: src/main (production) includes src/editor/seek/grid.h' \
  'src/editor/seek/grid.h=#pragma once' \
  'src/main/demo.h=#include "editor/seek/grid.h"'
run_case tests-and-fuzz-on-top pass "" \
  'tests/editor/a_test.cpp=#include "editor/e.h"\n#include "capture.h"\n#include "synth/voice.h"' \
  'tests/support/capture.h=#pragma once' \
  'fuzz/f_fuzz.cpp=#include "fuzzcheck.h"\n#include "rebuild/b.h"' \
  'fuzz/fuzzcheck.h=#pragma once' \
  'bench/rebuild/b.h=#pragma once' \
  'src/editor/e.h=#pragma once' \
  'tools/synth/voice.h=#pragma once'
run_case into-bench fail 'tools/capture/x.cpp:1: tools/capture (show tools) includes bench/common/stats.h' \
  'bench/common/stats.h=#pragma once' \
  'tools/capture/x.cpp=#include "common/stats.h"'
run_case gl-header-below-gl fail 'src/score/score.cpp:1: a GL header in the GL-free layer gl-free engine' \
  'src/score/score.cpp=#include <glad/gl.h>'
run_case gl-header-in-gl pass "" \
  'src/shader/shader.h=#include <glad/gl.h>\n#include <GLFW/glfw3.h>'
run_case unplaced-folder fail 'the folder src/newthing is in no layer' \
  'src/newthing/a.h=#pragma once'
run_case missing-file fail '"main/gone.h" is no file of the tree' \
  'src/main/a.cpp=#include "main/gone.h"'
# Shader sources and includes of shader text inside a C++ string are not the C++ include graph.
run_case shader-text pass "" \
  'src/score/a.glsl=#include "main/x.glsl"' \
  'src/score/a.cpp=const char* text = R"(\n#include "blocks.glsl"\n)";'

if [ $failures -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "every case as expected"
