#!/usr/bin/env bash
# The web build's tests: builds the site and the test programs (scripts/web-build.sh), runs every test
# program under Node (ctest; what cannot run there is skipped with its reason, web/test/node-skips.txt),
# then plays the game in Debian's Chromium on a phone viewport by touch (web/test/browser-test.mjs), with
# a screenshot of each step in BUILD/browser-test/.
#
#   scripts/web-test.sh        (WEB_BUILD, WEB_BAKE_BUILD and JOBS as for scripts/web-build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)
bash scripts/web-build.sh all
source scripts/web-env.sh
jobs="${JOBS:-$(nproc)}"

echo "web-test: skipped under Node, and why:"
grep -v '^#' web/test/node-skips.txt | sed 's/^/web-test:   /'
# Both parts run whatever the other gives, so one run shows every failure.
failed=()
(cd "$WEB_BUILD" && ctest -j "$jobs" --output-on-failure) || failed+=("the test programs under Node")

MURKHOLD_NODE_MODULES="$WEB_TOOLS/node/node_modules" \
  "${WEB_NODE[@]}" web/test/browser-test.mjs "$WEB_BUILD/site" "$WEB_BUILD/browser-test" ||
  failed+=("the browser test")
echo "web-test: done in $(($(date +%s) - started)) s"
if [ ${#failed[@]} -gt 0 ]; then
  printf 'web-test: FAILED: %s\n' "${failed[@]}"
  exit 1
fi
