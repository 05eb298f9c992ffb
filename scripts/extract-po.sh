#!/usr/bin/env bash
# Extracts the interface texts of the sources into a template, by default po/default/default.pot.
# Texts are marked with Tr("..."), TrD(domain, "...") and TrN("...", "...", n), in the windows also
# with QTr("..."), and texts translated later with QT_TR_NOOP("..."); see README.
set -euo pipefail
out=${1:-po/default/default.pot}
[[ $out == /* ]] || out=$PWD/$out
cd "$(dirname "$0")/.."
mapfile -t sources < <(find src -name '*.cpp' -o -name '*.h' | sort)
xgettext --from-code=UTF-8 --language=C++ --keyword= --keyword=Tr --keyword=TrD:2 --keyword=TrN:1,2 \
    --keyword=QTr --keyword=QT_TR_NOOP --add-comments=TRANSLATORS: --package-name=Quiravel --sort-by-file \
    -o "$out" "${sources[@]}"
