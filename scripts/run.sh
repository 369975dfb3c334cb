#!/usr/bin/env bash
# Installs what is missing, builds familybooks and starts it.
# The program works in FB_HOME (default: $XDG_DATA_HOME/familybooks, else
# ~/.local/share/familybooks): its settings and, unless you choose another
# database path in the program, its data files live there.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
"$src/scripts/deps.sh"
build="${FB_BUILD_DIR:-$src/build}"
"$src/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
home="${FB_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/familybooks}"
mkdir -p "$home"
cd "$home"
exec "$build/app/familybooks" "$@"
