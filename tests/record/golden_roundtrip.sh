#!/bin/sh
# Every golden replay, recorded with --record and re-played with --play and --verify: each
# recording must verify as a match, and every state line of its re-play but the last must
# be the golden line of the same tick (the live line of a game's last tick may already show
# what the shell did after it, such as a new game).
#
#   golden_roundtrip.sh HEADLESS REPLAYS_DIR
set -u
headless=$1 replays=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zorvik-record.XXXXXX") || exit 2
trap 'rm -rf "$scratch"' EXIT
failed=0 games=0
cases=$(sed -n 's/^zorvik_replay(\([^ ]*\) SEED \([0-9]*\)).*/\1:\2/p' "$replays/CMakeLists.txt")
for entry in $cases; do
    name=${entry%%:*} seed=${entry##*:}
    base=$scratch/$(echo "$name" | tr / _)
    if ! "$headless" --seed "$seed" --frames "$scratch" --out /dev/null \
        --record "$base.zvr" "$replays/$name.keys" 2>"$base.err"; then
        # A script that never starts a game has nothing to record.
        grep -q "no game was started" "$base.err" && continue
        echo "$name: --record failed: $(cat "$base.err")" >&2
        failed=1
        continue
    fi
    for rec in "$base.zvr" "$base"-*.zvr; do
        [ -f "$rec" ] || continue
        games=$((games + 1))
        verdict=$("$headless" --verify "$rec")
        case $verdict in
            *" match") ;;
            *) echo "$name: $(basename "$rec"): $verdict" >&2; failed=1 ;;
        esac
        "$headless" --play "$rec" --out "$rec.play" 2>/dev/null
        sed '$d' "$rec.play" | while IFS= read -r line; do
            tick=${line%% *}
            tick=${tick#tick=}
            golden=$(sed -n "${tick}p" "$replays/$name.expected")
            if [ "$golden" != "$line" ]; then
                echo "$name: $(basename "$rec"): tick $tick differs" >&2
                echo "  golden: $golden" >&2
                echo "  replay: $line" >&2
                exit 1
            fi
        done || failed=1
    done
done
echo "$games recordings checked"
[ "$games" -gt 0 ] || failed=1
exit $failed
