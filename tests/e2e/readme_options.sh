#!/bin/bash
# Every command-line option the game reads, and every LUDO_ variable it looks up, is
# explained in the README, so that a script relying on one can be understood from there.
set -u
: "${LUDO_SOURCE_DIR:?}"
readme="$LUDO_SOURCE_DIR/README.md"
missing=0
options=$(grep -o 'a == "--[a-z-]*"' "$LUDO_SOURCE_DIR/src/app/main.cpp" | grep -o -- '--[a-z-]*' | sort -u)
variables=$(grep -rhoE 'getenv\("LUDO_[A-Z_]+"\)' "$LUDO_SOURCE_DIR/src" | grep -oE 'LUDO_[A-Z_]+' | sort -u)
[ -n "$options" ] || { echo "FAIL: found no options in src/app/main.cpp"; exit 1; }
for word in $options $variables; do
  [ "$word" = "--help" ] && continue
  grep -qF -- "\`$word" "$readme" || { echo "FAIL: README.md does not explain $word"; missing=1; }
done
exit $missing
