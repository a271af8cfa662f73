#!/usr/bin/env bash
# Keeps the catalogues in translations/ in step with the texts in src/ (lupdate, from
# Debian's qt6-l10n-tools): texts new in the code come in unfinished, texts gone from
# it are dropped. Translate the unfinished ones with Qt Linguist (linguist-qt6) or any
# editor, then build: lrelease compiles them into the app.
#   scripts/update-translations.sh          updates translations/*.ts
#   scripts/update-translations.sh --check  changes nothing; fails when a catalogue lacks
#                                           a text of the code, holds an unfinished one,
#                                           or holds one the code no longer has (a test)
# tiklo_en.ts holds only the English plural forms ("%n minutes"); the other texts are
# English in the code.
set -euo pipefail
cd "$(dirname "$0")/.."

# One catalogue per language, translations/tiklo_<language>.ts; add a language here.
languages=(en de)
lupdate=${TIKLO_LUPDATE:-/usr/lib/qt6/bin/lupdate}
[ -x "$lupdate" ] || { echo "update-translations: $lupdate missing (package qt6-l10n-tools)" >&2; exit 2; }

# Updates the catalogue $1 (language from its name) from src/; further options follow.
update() {
  local ts=$1 language
  shift
  language=$(basename "$ts" .ts)
  language=${language#tiklo_}
  local options=(-locations none -source-language en -target-language "$language")
  [ "$language" = en ] && options+=(-pluralonly)
  "$lupdate" "${options[@]}" "$@" src -ts "$ts"
}

case "${1:-}" in
  "")
    for language in "${languages[@]}"; do update "translations/tiklo_$language.ts" -no-obsolete; done
    ;;
  --check)
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    status=0
    for language in "${languages[@]}"; do
      ts=translations/tiklo_$language.ts
      if [ ! -f "$ts" ]; then
        echo "$ts missing (run scripts/update-translations.sh)" >&2
        status=1
        continue
      fi
      cp "$ts" "$work/"
      # Without -no-obsolete: what the code no longer has stays, marked "vanished".
      log=$(update "$work/$(basename "$ts")" 2>&1)
      if grep -qiE "warning|error" <<<"$log"; then
        echo "$ts: lupdate complains:" >&2
        grep -iE "warning|error" <<<"$log" >&2
        status=1
      fi
      bad=$(python3 - "$work/$(basename "$ts")" <<'PY'
import sys, xml.etree.ElementTree as ET
for context in ET.parse(sys.argv[1]).getroot().iter("context"):
    name = context.findtext("name")
    for message in context.iter("message"):
        kind = message.find("translation").get("type")
        if kind in ("unfinished", "vanished", "obsolete"):
            print(f"  {kind}: {name}: {message.findtext('source')!r}")
PY
)
      if [ -n "$bad" ]; then
        echo "$ts: not in step with the code (run scripts/update-translations.sh and translate):" >&2
        echo "$bad" >&2
        status=1
      fi
    done
    exit $status
    ;;
  *)
    sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
    ;;
esac
