#!/usr/bin/env bash
# Fails, naming the file and the include, when a file of one library includes a
# header of a library above it. The order is the top CMakeLists.txt's list of
# library folders, bottom first; folders outside it (bench/, tools/, fuzz/) may
# include anything.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"

mapfile -t order < <(sed -n 's/^add_subdirectory(\([^)]*\)).*/\1/p' CMakeLists.txt | grep -vx 'bench')
if [ ${#order[@]} -lt 2 ]; then
  echo "check_layers: no library order found in $root/CMakeLists.txt" >&2
  exit 2
fi

# The rank of the library holding a path (the longest folder that is a prefix).
rank_of() {
  local path=$1 best=-1 best_len=0 i
  for i in "${!order[@]}"; do
    local dir=${order[$i]}
    if [[ $path == "$dir"/* ]] && [ ${#dir} -gt $best_len ]; then
      best=$i
      best_len=${#dir}
    fi
  done
  echo "$best"
}

declare -A rank_cache
failures=0
while IFS= read -r -d '' file; do
  own=$(rank_of "$file")
  [ "$own" -lt 0 ] && continue
  while IFS=: read -r line header; do
    top=${header%%/*}
    key=$(dirname "$header")
    if [ -z "${rank_cache[$key]+x}" ]; then rank_cache[$key]=$(rank_of "$header"); fi
    theirs=${rank_cache[$key]}
    [ "$top" = "$header" ] && continue
    if [ "$theirs" -gt "$own" ]; then
      echo "$file:$line: includes \"$header\" of ${order[$theirs]}, which stands above ${order[$own]}"
      failures=$((failures + 1))
    fi
  done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
           sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/' || true)
done < <(find "${order[@]}" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -print0 2>/dev/null)

if [ "$failures" -gt 0 ]; then
  echo "check_layers: $failures include(s) reach a library above their own" >&2
  exit 1
fi
echo "check_layers: every include stays within its library or those beneath it"
