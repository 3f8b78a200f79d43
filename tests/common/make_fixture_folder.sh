#!/usr/bin/env bash
# Runs a fixture script once for a whole test run (a CTest fixture's setup test): the script
# makes its files in ROOT/STEM/ (STEM is the script's name without .sh), and ROOT/STEM.status
# then holds the script's exit code on its first line and its output after it, written only
# once the script has ended. The tests read both through testsupport::MakeFixtures, which
# treats exit code 77 (a tool is missing) as the script's own run would be treated. This run
# fails only when the script failed otherwise, so that the tests needing it are not run.
#
#   make_fixture_folder.sh SCRIPT ROOT
set -uo pipefail
script=${1:?usage: make_fixture_folder.sh SCRIPT ROOT}
root=${2:?usage: make_fixture_folder.sh SCRIPT ROOT}
stem=$(basename "$script" .sh)
folder=$root/$stem
status_file=$root/$stem.status

mkdir -p "$root" || exit 1
rm -rf "$folder" "$status_file" "$status_file.part"
mkdir "$folder" || exit 1
output=$(bash "$script" "$folder" 2>&1)
status=$?
printf '%s\n%s\n' "$status" "$output" >"$status_file.part" && mv "$status_file.part" "$status_file" || exit 1
if ((status != 0)); then
    printf '%s\n' "$output"
fi
if ((status == 0 || status == 77)); then
    exit 0
fi
exit "$status"
