#!/usr/bin/env bash
# Fails, naming the file and the include, when a file of one library includes a
# header of a library above it. The order is the top CMakeLists.txt's list of
# library folders, bottom first; folders outside it (bench/, tools/, fuzz/) may
# include anything.
# One grep reads every include and one awk ranks them: a process per file or
# per include took over a minute of the test run.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"

mapfile -t order < <(sed -n 's/^add_subdirectory(\([^)]*\)).*/\1/p' CMakeLists.txt | grep -vx 'bench')
if [ ${#order[@]} -lt 2 ]; then
  echo "check_layers: no library order found in $root/CMakeLists.txt" >&2
  exit 2
fi

# grep finds no include in some batch of files now and then: only awk says
# whether the check failed.
set +o pipefail
find "${order[@]}" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -print0 2>/dev/null |
  xargs -0 -r grep -n -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
  awk -v order="${order[*]}" '
    BEGIN { n = split(order, dirs, " ") }
    # The rank of the library holding a path (the longest folder that is a
    # prefix), -1 for none.
    function rank_of(path,    i, best, best_len) {
      if (path in cache) return cache[path]
      best = -1; best_len = 0
      for (i = 1; i <= n; i++)
        if (substr(path, 1, length(dirs[i]) + 1) == dirs[i] "/" && length(dirs[i]) > best_len) {
          best = i; best_len = length(dirs[i])
        }
      cache[path] = best
      return best
    }
    {
      # file:line:text, the header being the text between the first quotes.
      first = index($0, ":"); file = substr($0, 1, first - 1); rest = substr($0, first + 1)
      second = index(rest, ":"); line = substr(rest, 1, second - 1); text = substr(rest, second + 1)
      open = index(text, "\""); header = substr(text, open + 1)
      header = substr(header, 1, index(header, "\"") - 1)
      if (index(header, "/") == 0) next
      own = rank_of(file)
      if (own < 0) next
      theirs = rank_of(header)
      if (theirs > own) {
        printf "%s:%s: includes \"%s\" of %s, which stands above %s\n", file, line, header, dirs[theirs], dirs[own]
        failures++
      }
    }
    END {
      if (failures > 0) {
        printf "check_layers: %d include(s) reach a library above their own\n", failures > "/dev/stderr"
        exit 1
      }
    }'
echo "check_layers: every include stays within its library or those beneath it"
