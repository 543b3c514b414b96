#!/bin/sh
# Plays one golden replay through zorvik-headless and compares its state lines with the
# expected file. With ZORVIK_UPDATE_REPLAYS=1 it writes the expected file instead, which
# is how a deliberate change of a rule is recorded (see README.md here).
#
#   replay.sh HEADLESS SEED SCRIPT EXPECTED
set -u
headless=$1 seed=$2 script=$3 expected=$4

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zorvik-replay.XXXXXX") || exit 2
trap 'rm -rf "$scratch"' EXIT
actual=$scratch/state.txt

# Pictures, should a script ask for them, go to the scratch directory, never the tree.
if ! "$headless" --seed "$seed" --frames "$scratch" --out "$actual" "$script"; then
    echo "zorvik-headless failed on $script" >&2
    exit 1
fi

if [ "${ZORVIK_UPDATE_REPLAYS:-0}" = 1 ]; then
    cp "$actual" "$expected" && echo "wrote $expected"
    exit $?
fi

if [ ! -f "$expected" ]; then
    echo "no expected file $expected; record it with tests/replays/update" >&2
    exit 1
fi

if ! cmp -s "$expected" "$actual"; then
    gone=$(diff "$expected" "$actual" | grep -c '^<')
    new=$(diff "$expected" "$actual" | grep -c '^>')
    echo "state lines differ from $expected: $gone expected lines changed or missing," \
        "$new lines in their place; the first of them:"
    # The first hunk shows which rule moved; the lines after it usually follow from it.
    diff -U1 --label expected --label actual "$expected" "$actual" | head -n 16
    exit 1
fi
