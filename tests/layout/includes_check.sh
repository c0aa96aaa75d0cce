#!/usr/bin/env bash
# The arrows between the folders of src/ point one way:
#  - the cores (board/, exercise/, players/, classroom/) include no header of app/;
#  - only the GTK backend (components/gtk/) and main.cpp include GTK, GDK or ATK headers
#    (drawing code may include cairo and Pango, GLib is used everywhere).
#   includes_check.sh SRC-DIR
set -uo pipefail
src="${1:?usage: includes_check.sh SRC-DIR}"
cd "$src" || exit 2
status=0
for dir in board exercise players classroom; do
  [ -d "$dir" ] || { echo "includes: $dir/ is missing" >&2; status=1; continue; }
  if hits=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]app/' "$dir"); then
    echo "includes: a core includes a header of app/:" >&2
    echo "$hits" >&2
    status=1
  fi
done
if hits=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](gtk|gdk|atk|gdk-pixbuf)/' . |
          grep -vE '^\./(components/gtk/|main\.cpp:)'); then
  echo "includes: a GTK header outside components/gtk/ and main.cpp:" >&2
  echo "$hits" >&2
  status=1
fi
[ "$status" -eq 0 ] && echo "includes: ok"
exit "$status"
