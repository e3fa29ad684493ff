# Shared by the benchmark scripts: test clips, medians, paired rounds and
# the engine lines of a job. Source it after setting work (a scratch
# folder), rounds and runs.

# MP4 clips: for an AVI input the engine front adds "-demuxer lavf" (this
# engine build's own AVI reader turns libavcodec's MPEG-4 into a still
# picture), so the bare engine line would not be the line that runs.
clip() { # seconds name
    ffmpeg -v error -y -f lavfi -i "testsrc=size=320x240:rate=25" \
        -f lavfi -i "sine=frequency=440:sample_rate=44100" -t "$1" \
        -c:v mpeg4 -q:v 4 -c:a aac -ac 2 "$2"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Times both commands in rounds and prints the row: the medians of each
# way, the median of the rounds' ratios, their min and max, and each
# round's ratio.
#   pair LABEL RUNS_PER_ROUND WARMUP A_WAY B_WAY
pair() {
    local label=$1 n=$2 warmup=$3 a=$4 b=$5 r
    : >"$work/rounds"
    for ((r = 0; r < rounds; r++)); do
        hyperfine -N --style none --runs "$n" --warmup "$warmup" --export-json "$work/round.json" \
            "$a" "$b" >/dev/null
        # One line per round: the median of each way.
        awk '/"median"/ { gsub(/[^0-9.e-]/, "", $2); printf "%s ", $2 } END { print "" }' \
            "$work/round.json" >>"$work/rounds"
    done
    local ma mb mr each lo hi
    ma=$(awk '{ print $1 }' "$work/rounds" | median)
    mb=$(awk '{ print $2 }' "$work/rounds" | median)
    mr=$(awk '{ print $1 / $2 }' "$work/rounds" | median)
    each=$(awk '{ printf "%s%.3f", (NR > 1 ? " " : ""), $1 / $2 }' "$work/rounds")
    lo=$(awk '{ print $1 / $2 }' "$work/rounds" | sort -g | head -1)
    hi=$(awk '{ print $1 / $2 }' "$work/rounds" | sort -g | tail -1)
    awk -v a="$ma" -v b="$mb" -v r="$mr" -v l="$label" -v lo="$lo" -v hi="$hi" -v e="$each" \
        'BEGIN { printf "%-58s %7.3f s %7.3f s  ratio %.3f (min %.3f, max %.3f; rounds %s)\n", l, a, b, r, lo, hi, e }'
}

# The engine lines of the job that movarin-cli left in a workspace, for
# bash against /usr/bin/mencoder in the workspace as the launcher would
# run them. The front passes the line on as it stands but for one option:
# "-delay d", which this engine build mishandles, becomes "-audio-delay -d".
# The names here have no special characters, so bash reads the quoting the
# same way.
direct_script() { # workspace out
    tr -d '\r' <"$1/temp.bat" |
        sed -n -e 's/%%/%/g' -e 's#^\./mencoder #/usr/bin/mencoder #p' |
        sed -e 's/ -delay -\([0-9.][0-9.]*\)/ -audio-delay \1/' \
            -e 's/ -delay \([0-9.][0-9.]*\)/ -audio-delay -\1/' >"$2"
    [ -s "$2" ] || { echo "no engine line in the job script" >&2; exit 2; }
}

# The workspace of the settings in $XDG_CONFIG_HOME.
workspace_of() {
    local ws
    ws=$(sqlite3 "$XDG_CONFIG_HOME/movarin/registry.db" \
        "select data from reg_value where name='TempRep' collate nocase" 2>/dev/null || true)
    echo "${ws:-$XDG_CACHE_HOME/movarin/}"
}
