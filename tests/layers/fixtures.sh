#!/usr/bin/env bash
# scripts/layers.sh on small trees: one file with one include each, and
# whether the layers allow it.
set -euo pipefail
script="$(cd "$(dirname "$0")/../.." && pwd)/scripts/layers.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
# folder of the including file | included header | expected (pass/fail)
while IFS='|' read -r from header expect; do
  [[ -z $from || $from == \#* ]] && continue
  tree="$tmp/$(echo "$from-$header" | tr '/.' '__')"
  mkdir -p "$tree/$from"
  printf '#include "%s"\n' "$header" > "$tree/$from/a.cpp"
  if out=$(bash "$script" "$tree" 2>&1); then got=pass; else got=fail; fi
  if [[ $got != "$expect" ]]; then
    echo "FAIL: $from including $header: $got, expected $expect"; echo "$out"; fail=1
  else
    echo "ok: $from including $header: $got"
  fi
done <<'TABLE'
# downward and shared includes
engine|shell/reasons.h|pass
engine/io|engine/wavedevice.h|pass
worddb|engine/settings.h|pass
sending|engine/codetable.h|pass
ui/common|worddb/boundview.h|pass
ui/engine|ui/common/mainpf.h|pass
ui/window|ui/worddb/wordtables.h|pass
app|engine/io/audiodevice.h|pass
# upward
shell|engine/settings.h|fail
engine|engine/io/audiodevice.h|fail
engine|ui/common/mainpf.h|fail
ui/common|ui/engine/playback.h|fail
ui/engine|ui/window/views.h|fail
correction|app/startup.h|fail
# sideways between logic folders, between ui subsystems
exercises|worddb/boundview.h|fail
correction|worddb/boundview.h|fail
exercises|correction/marking.h|fail
correction|exercises/progression.h|fail
ui/correction|ui/engine/playback.h|fail
# the devices are opened by app only
ui/engine|engine/io/audiodevice.h|fail
# a folder the layers do not know
engine|tools/thing.h|fail
TABLE
# A circle, each include alone allowed in neither direction: caught.
tree="$tmp/circle"; mkdir -p "$tree/exercises" "$tree/worddb"
echo '#include "worddb/x.h"' > "$tree/exercises/a.cpp"
echo '#include "exercises/y.h"' > "$tree/worddb/b.cpp"
if out=$(bash "$script" "$tree" 2>&1) || ! grep -q 'circle through' <<<"$out"; then
  echo "FAIL: circle not caught"; echo "$out"; fail=1
else
  echo "ok: circle caught"
fi
# Sources in a folder the layers do not know: caught.
tree="$tmp/unknown"; mkdir -p "$tree/drills"
echo '#include "engine/x.h"' > "$tree/drills/a.cpp"
if bash "$script" "$tree" >/dev/null 2>&1; then
  echo "FAIL: unknown folder not caught"; fail=1
else
  echo "ok: unknown folder caught"
fi
exit $fail
