#!/usr/bin/env bash
# scripts/run-tests.sh when a stage of suites fails: a copy of the script runs
# in a temporary tree beside a stand-in scripts/install-deps.sh, over
# stand-ins on the path of cmake, ctest and xvfb-run, which note each call;
# ctest fails in the stages that the case names. Nothing is installed, built
# or tested for real.
set -euo pipefail
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/run-tests.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tree=$work/tree
mkdir -p "$work/bin" "$tree/scripts"
cp "$script" "$tree/scripts/run-tests.sh"
log=$(printf %q "$work/calls.log")
printf '#!/usr/bin/env bash\necho install-deps >>%s\n' "$log" >"$tree/scripts/install-deps.sh"
# cmake makes the build folder that its configuration names, as the real one does.
cat >"$work/bin/cmake" <<END
#!/usr/bin/env bash
if [[ \$1 == --build ]]; then
  echo "cmake build" >>$log
  exit 0
fi
echo "cmake configure" >>$log
while ((\$#)); do
  [[ \$1 != -B ]] || mkdir -p "\$2"
  shift
done
END
# ctest notes its stage, the folder it runs in and whether it runs on the
# virtual display, and fails (with 8, as the real one does) where the file
# "fail-<stage>" exists.
cat >"$work/bin/ctest" <<END
#!/usr/bin/env bash
stage=x11
[[ " \$* " != *" -LE x11 "* ]] || stage=headless
echo "ctest \$stage in \${PWD#$(printf %q "$tree")/}\${STAND_IN_DISPLAY:+ on the virtual display}" >>$log
[[ ! -e $(printf %q "$work")/fail-\$stage ]] || exit 8
END
# xvfb-run runs the command after its options, on the display.
cat >"$work/bin/xvfb-run" <<'END'
#!/usr/bin/env bash
while [[ $1 == -* ]]; do
  case $1 in
    -s | -n | -f | -e | -p | -w) shift 2 ;;
    *) shift ;;
  esac
done
STAND_IN_DISPLAY=1 exec "$@"
END
chmod +x "$work/bin/"* "$tree/scripts/install-deps.sh"

# Both stages run, in order, whatever failed.
calls="install-deps
cmake configure
cmake build
ctest headless in build/test
ctest x11 in build/test on the virtual display"

failures=0
# Runs the copy with ctest failing in the stages given ("none": in neither);
# fails the case unless it ends with success exactly when no stage fails and
# the calls were the ones above.
run_case() {
  local case=$1 status=0 stage
  shift
  rm -f "$work"/fail-* "$work/calls.log"
  for stage in "$@"; do
    [[ $stage == none ]] || touch "$work/fail-$stage"
  done
  PATH="$work/bin:$PATH" timeout 60 bash "$tree/scripts/run-tests.sh" >"$work/output" 2>&1 || status=$?
  local problems=()
  if [[ $1 == none ]]; then
    ((status == 0)) || problems+=("ended with $status, not 0")
  else
    ((status != 0)) || problems+=("ended with 0")
  fi
  [[ $(cat "$work/calls.log" 2>/dev/null) == "$calls" ]] ||
    problems+=("called: $(paste -sd, "$work/calls.log" 2>/dev/null), not ${calls//$'\n'/,}")
  if ((${#problems[@]})); then
    echo "FAIL: $case: ${problems[*]}"
    sed 's/^/  output: /' "$work/output"
    failures=$((failures + 1))
  else
    echo "ok: $case"
  fi
}

run_case "both stages pass" none
run_case "a failing headless stage" headless
run_case "a failing x11 stage" x11
run_case "both stages fail" headless x11

if ((failures)); then
  echo "run-tests stages: $failures case(s) failed"
  exit 1
fi
echo "run-tests stages: every case passed"
