#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own (or beside it): each
# folder may include only itself and the folders below it.
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A allowed=(
    [util]="util"
    [automation]="automation"
    [word]="word automation"
    [framework]="framework util"
    [forms]="forms forms/run framework word automation util"
    [forms/run]="forms/run framework word automation util"
    [fonts]="fonts"
    [office/process]="office/process fonts automation util"
    [office/calls]="office/calls office/process automation util"
    [office/corrections]="office/corrections office/process fonts automation util"
    [office/writer]="office/writer office/corrections office/calls office/process automation util"
)
# Single headers a layer may include from beside it: the server answers to the contract that the
# windows call through, spelled once.
declare -A allowedFiles=(
    [office/writer]="word/Contract.h"
)
status=0
for layer in "${!allowed[@]}"; do
    [ -d "$layer" ] || continue
    while IFS=: read -r file line text; do
        target=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$text")
        folder=${target%/*}
        ok=0
        for a in ${allowed[$layer]}; do
            [ "$folder" = "$a" ] && ok=1
        done
        for f in ${allowedFiles[$layer]:-}; do
            [ "$target" = "$f" ] && ok=1
        done
        # Headers of the same folder, included by their bare names, and system headers.
        [[ "$target" != */* ]] && ok=1
        if [ $ok -eq 0 ]; then
            echo "$file:$line: $layer includes $target, which is not below it" >&2
            status=1
        fi
    done < <(grep -rnE '^#include "' "$layer" --include='*.cpp' --include='*.h' || true)
done
[ $status -eq 0 ] && echo "layers: every include runs downward"
exit $status
