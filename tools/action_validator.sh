#!/usr/bin/env bash
# Installs action-validator, which checks the forge workflow offline, at the versions
# tools/action-validator/package-lock.json pins (with their checksums), once, into a cache
# outside the checkout, and prints the path of its command.
# usage: action_validator.sh
set -euo pipefail
pins=$(cd "$(dirname "$0")/action-validator" && pwd)
key=$(cat "$pins/package.json" "$pins/package-lock.json" | sha256sum | cut -c1-16)
dir=${XDG_CACHE_HOME:-$HOME/.cache}/playstore-recovery/action-validator-$key
if [[ ! -x $dir/node_modules/.bin/action-validator ]]; then
    command -v npm >/dev/null || { echo "action_validator.sh needs npm" >&2; exit 1; }
    mkdir -p "${dir%/*}"
    work=$(mktemp -d "${dir%/*}/.action-validator.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    cp "$pins/package.json" "$pins/package-lock.json" "$work/"
    # npm ci installs exactly what the lock gives, or fails; no script of a package runs.
    (cd "$work" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error) >&2
    rm -rf "$dir"
    mv "$work" "$dir"
fi
echo "$dir/node_modules/.bin/action-validator"
