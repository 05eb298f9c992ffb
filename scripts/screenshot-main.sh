#!/usr/bin/env bash
# screenshot-main.sh [BUILD_DIR]: renders the main window over a small demo catalogue to
# docs/main-window.png, the same in the dark skin to docs/dark-skin.png and its print preview to
# docs/print-preview.png, and the windows of render_screenshots, on the offscreen platform and with
# settings folders of their own; then all of them again in German and Russian, named with "-de" and
# "-ru" (docs/main-window-de.png), for the help pages of those languages.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-gui}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

db=$work/demo.db3
sqlite3 "$db" <<'SQL'
CREATE TABLE tablatures (id INTEGER PRIMARY KEY, title VARCHAR(100), artist VARCHAR(100),
  album VARCHAR(100), year INTEGER, words VARCHAR(100), music VARCHAR(100), filename VARCHAR(270),
  filesize INTEGER, filedate VARCHAR(20));
CREATE TABLE directories (id INTEGER PRIMARY KEY, directory VARCHAR(270));
CREATE TABLE errors (id INTEGER PRIMARY KEY, filename VARCHAR(270), error VARCHAR(100));
CREATE TABLE dbinfo (iKey TEXT, iValue TEXT);
INSERT INTO dbinfo VALUES ('db_ver', '3');
INSERT INTO directories(directory) VALUES ('/home/ana/Tabs');
INSERT INTO tablatures(title, artist, album, year, words, music, filename, filesize, filedate) VALUES
  ('Morning Tide', 'Harbour Lights', 'Salt and Stone', 2004, 'J. Reyes', 'J. Reyes', '/home/ana/Tabs/Harbour Lights/Morning Tide.gp5', 48213, '2021-03-14 10:22'),
  ('Lantern Road', 'Harbour Lights', 'Salt and Stone', 2004, 'J. Reyes', 'M. Okafor', '/home/ana/Tabs/Harbour Lights/Lantern Road.gp5', 39001, '2021-03-14 10:25'),
  ('Paper Kites', 'Harbour Lights', 'Northbound', 2008, '', '', '/home/ana/Tabs/Harbour Lights/Paper Kites.gp4', 22550, '2019-11-02 18:40'),
  ('Copper Sky', 'The Quiet Engines', 'Static Bloom', 1999, 'L. Varga', 'L. Varga', '/home/ana/Tabs/Quiet Engines/Copper Sky.ptb', 15872, '2018-06-30 09:12'),
  ('Slow Machines', 'The Quiet Engines', 'Static Bloom', 1999, 'L. Varga', 'T. Lind', '/home/ana/Tabs/Quiet Engines/Slow Machines.gp3', 12288, '2018-06-30 09:15'),
  ('Glass Garden', 'Wren & Willow', 'Evergreen', 2015, 'S. Park', 'S. Park', '/home/ana/Tabs/Wren/Glass Garden.gpx', 102400, '2022-01-09 21:03'),
  ('Drifter''s Waltz', 'Wren & Willow', 'Evergreen', 2015, '', '', '/home/ana/Tabs/Wren/Drifters Waltz.tg', 8704, '2022-01-09 21:05'),
  ('Etude No. 3', '', '', NULL, '', '', '/home/ana/Tabs/Studies/etude3.tef', 4096, '2017-05-21 14:00');
CREATE INDEX iartist ON tablatures(artist);
CREATE INDEX ialbum ON tablatures(album);
SQL

mkdir -p "$work/data" "$root/docs"
dark=$'[Compat]\nLayoutVer=1\n[ExtraOptions]\nSkin=Dark\n'
# shoot OPTION FILE LANGUAGE [MORE_SETTINGS]: the window or its preview into docs/FILE.
shoot() {
    local home=$work/config-$2
    mkdir -p "$home/Quiravel"
    printf '[Main]\nDatabaseName=%s\n[Lang]\nLanguage=%s\n%s' "$db" "$3" "${4:-}" >"$home/Quiravel/config.ini"
    XDG_CONFIG_HOME=$home XDG_DATA_HOME=$work/data QT_QPA_PLATFORM=offscreen "$build/quiravel" "$1" "$root/docs/$2"
    echo "$root/docs/$2"
}
for lang in en de ru; do
    suffix=-$lang
    [[ $lang != en ]] || suffix=
    shoot --screenshot "main-window$suffix.png" "$lang"
    shoot --screenshot-preview "print-preview$suffix.png" "$lang"
    shoot --screenshot "dark-skin$suffix.png" "$lang" "$dark"
    QT_QPA_PLATFORM=offscreen "$build/render_screenshots" "$root/docs" "$lang"
done
