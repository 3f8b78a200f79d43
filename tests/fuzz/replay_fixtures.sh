#!/usr/bin/env bash
# Makes fixtures and replays each of them (whole and cut short) through a fuzz target. Exits
# 77 (skipped) when the fixture tools are missing, or 1 under CI=true, where every tool must be
# present.
#
#   replay_fixtures.sh REPLAY-EXECUTABLE [FIXTURE-SCRIPT [NAME-PATTERN]]
#
# FIXTURE-SCRIPT is one of tests/data's scripts (make_fixtures.sh, the reader fixtures, unless
# given); NAME-PATTERN picks the files replayed (all of them unless given).
set -euo pipefail
replay=${1:?usage: replay_fixtures.sh REPLAY-EXECUTABLE [FIXTURE-SCRIPT [NAME-PATTERN]]}
script=${2:-make_fixtures.sh}
pattern=${3:-*}
here=$(cd "$(dirname "$0")" && pwd)
# Under CTest the fixture script has run once for the whole test run
# (tests/common/make_fixture_folder.sh): ORVEK_FIXTURES_<script stem> names the folder holding
# its fixtures and its exit code.
stem=$(basename "$script" .sh)
handed=ORVEK_FIXTURES_$stem
shared=${!handed:-}
if [[ -n $shared && -f $shared/$stem.status ]]; then
    folder=$shared/$stem
    status=$(head -n 1 "$shared/$stem.status")
else
    folder=$(mktemp -d)
    trap 'rm -rf "$folder"' EXIT
    status=0
    bash "$here/../data/$script" "$folder" || status=$?
fi
ci=${CI:-}
if ((status == 77)) && [[ ${ci,,} == true || $ci == 1 ]]; then
    echo "replay_fixtures.sh: with CI=true every outside tool the tests use must be present (scripts/setup.sh installs them)" >&2
    exit 1
fi
if ((status != 0)); then
    exit "$status"
fi
find "$folder" -type f -name "$pattern" -print0 | sort -z | xargs -0 "$replay"
