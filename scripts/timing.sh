# Sourced by the scripts that CI runs. `timed NAME COMMAND...` runs COMMAND (a program, not a
# shell function: errexit must hold inside it), prints "time: NAME 42 s" when it ends and returns
# its status. With CARTWHEEL_TIMES naming a file, each step is also noted there, so that .ci/run
# can list every step's time at its end, a failed run's too.
timed() {
  local name=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  timed_note "$name" $((SECONDS - start)) "$status"
  return "$status"
}

# Prints and notes a step that was timed by hand: NAME SECONDS STATUS.
timed_note() {
  local failed=""
  [ "$3" -eq 0 ] || failed=" (failed, status $3)"
  echo "time: $1 $2 s$failed"
  if [ -n "${CARTWHEEL_TIMES:-}" ]; then
    printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$CARTWHEEL_TIMES"
  fi
}

# The steps noted in CARTWHEEL_TIMES in the order they first ran (a step that ran more than once,
# such as the package install, is added up), and the total since the calling script started.
timed_summary() {
  echo "== step times"
  [ ! -s "${CARTWHEEL_TIMES:-}" ] || awk -F'\t' '
    !($1 in seconds) { order[++steps] = $1 }
    { seconds[$1] += $2; if ($3 != 0) failed[$1] = 1 }
    END {
      for (i = 1; i <= steps; i++)
        printf "  %-16s %5d s%s\n", order[i], seconds[order[i]], (order[i] in failed ? "  (failed)" : "")
    }' "$CARTWHEEL_TIMES"
  printf '  %-16s %5d s (%d min %02d s)\n' total "$SECONDS" $((SECONDS / 60)) $((SECONDS % 60))
}
