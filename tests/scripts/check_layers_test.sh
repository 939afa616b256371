#!/usr/bin/env bash
# The layer check passes on the tree, and fails naming the file and the include on an upward include, while an
# include from a lower layer or the same folder passes.
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
check="$repo/scripts/check-layers"

"$check" "$repo/src" || { echo "FAIL: the tree itself does not pass"; exit 1; }

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/platform" "$tree/common" "$tree/masters" "$tree/billing"
echo '#include "platform/db.h"' > "$tree/common/fine.cpp"
echo '#include "common/own.h"' > "$tree/common/own.cpp"
echo '#include "masters/x.h"' > "$tree/billing/fine.cpp"
"$check" "$tree" || { echo "FAIL: downward includes refused"; exit 1; }

echo '#include "billing/bill.h"' > "$tree/masters/upward.cpp"
out=$("$check" "$tree") && { echo "FAIL: an upward include passed"; exit 1; }
grep -q 'masters/upward.cpp: includes "billing/bill.h"' <<<"$out" || { echo "FAIL: message does not name it: $out"; exit 1; }
echo "ok"
