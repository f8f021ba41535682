#!/usr/bin/env bash
# Counts the includes between the folders of src/ and lists every one that runs against the
# floors: a folder includes only its own floor and the ones below it, and the two front ends
# (cli, ui) never include each other. Fails when it lists one.
set -euo pipefail
cd "$(dirname "$0")/../src"

# Lowest first; folders on one floor share a number.
declare -A floor=([platform]=1 [errors]=2 [net]=3 [launch]=4 [install]=5 [game]=6 [saves]=7
                  [app]=8 [options]=9 [cli]=10 [ui]=10 [entry]=11)

total=0 across=0 wrong=0
while IFS=: read -r file _ target; do
    from=${file%%/*}
    [[ $target == moc_* || $target == *.moc ]] && continue
    # "folder/File.h" from the source root, or a bare name from the file's own folder.
    if [[ $target == */* ]]; then to=${target%%/*}; else to=$from; fi
    if [[ -z ${floor[$to]:-} || ( $target != */* && ! -e $from/$target ) ]]; then
        wrong=$((wrong + 1))
        echo "on no floor: $file includes $target"
        continue
    fi
    total=$((total + 1))
    [[ $to == "$from" ]] && continue
    across=$((across + 1))
    if (( floor[$to] > floor[$from] )) || [[ ${floor[$to]} == "${floor[$from]}" ]]; then
        wrong=$((wrong + 1))
        echo "against the floors: $file includes $target"
    fi
done < <(grep -rHo --include='*.h' --include='*.cpp' '^#include "[^"]*"' . \
             | sed -e 's|^\./||' -e 's|:#include "|::|' -e 's|"$||')

echo "includes of our own headers: $total, across folders: $across, against the floors: $wrong"
((wrong == 0))
