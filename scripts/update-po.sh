#!/usr/bin/env bash
# Extracts the interface texts into po/default/default.pot (scripts/extract-po.sh) and merges them
# into every translation.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/extract-po.sh po/default/default.pot
for po in po/default/*.po; do
    msgmerge --quiet --update --backup=none --no-fuzzy-matching "$po" po/default/default.pot
done
for po in po/default/*.po; do
    echo "$po: $(msgfmt --check --statistics -o /dev/null "$po" 2>&1)"
done
