#!/usr/bin/env bash
# Makes the reader fixtures and replays each of them (whole and cut short) through the fuzz
# target. Exits 77 (skipped) when the fixture tools are missing.
#
#   replay_fixtures.sh REPLAY-EXECUTABLE
set -euo pipefail
replay=${1:?usage: replay_fixtures.sh REPLAY-EXECUTABLE}
here=$(cd "$(dirname "$0")" && pwd)
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
status=0
bash "$here/../data/make_fixtures.sh" "$folder" || status=$?
if ((status != 0)); then
    exit "$status"
fi
find "$folder" -type f -print0 | sort -z | xargs -0 "$replay"
