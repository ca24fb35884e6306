#!/bin/sh
# Link launcher: runs the link command with the compiler driver given first in place of the
# project's own (the second argument).
driver="$1"
shift 2
exec "$driver" "$@"
