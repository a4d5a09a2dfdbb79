#!/bin/sh
# Runs one test with a private runtime folder (the link's sockets live there),
# offscreen windows and no terminal input; children inherit all of it.
dir=$(mktemp -d /tmp/gt.XXXXXX) || exit 1
chmod 700 "$dir"
trap 'rm -rf "$dir"' EXIT
export XDG_RUNTIME_DIR="$dir"
export QT_QPA_PLATFORM=offscreen
export DDE_TIMEOUT_MS="${DDE_TIMEOUT_MS:-10000}"
"$@" </dev/null
