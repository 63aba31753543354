#!/usr/bin/env bash
# The download of the web build, file by file, as it is and gzipped (what a server that compresses sends;
# web/serve.mjs does), what arrives before the first frame (everything but the music, which the page
# fetches after it) and before the main menu (that and the menu's own track).
#
#   scripts/web-size.sh [SITE]     (default build/web/site)
set -euo pipefail
site="${1:-build/web/site}"
total_raw=0
total_gz=0
first_raw=0
first_gz=0
menu_raw=0
menu_gz=0
printf 'web-size: %-16s %10s %10s\n' file bytes gzipped
for f in index.html murkhold.js murkhold.wasm murkhold.data menu-music.js menu-music.data music.js music.data; do
  path="$site/$f"
  if [ ! -f "$path" ]; then
    continue
  fi
  raw=$(stat -c %s "$path")
  gz=$(gzip -9 -c "$path" | wc -c)
  printf 'web-size: %-16s %10d %10d\n' "$f" "$raw" "$gz"
  total_raw=$((total_raw + raw))
  total_gz=$((total_gz + gz))
  case "$f" in
    music.*) ;;
    menu-music.*)
      menu_raw=$((menu_raw + raw))
      menu_gz=$((menu_gz + gz))
      ;;
    *)
      first_raw=$((first_raw + raw))
      first_gz=$((first_gz + gz))
      ;;
  esac
done
printf 'web-size: %-16s %10d %10d\n' "all" "$total_raw" "$total_gz"
mb() { awk -v b="$1" 'BEGIN { printf "%.2f", b / 1e6 }'; }
printf "web-size: %-16s %10d %10d  (%s MB gzipped)\n" "first frame" "$first_raw" "$first_gz" "$(mb "$first_gz")"
printf "web-size: %-16s %10d %10d  (%s MB gzipped)\n" "main menu" "$((first_raw + menu_raw))" \
  "$((first_gz + menu_gz))" "$(mb $((first_gz + menu_gz)))"
