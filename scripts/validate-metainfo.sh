#!/usr/bin/env bash
# Validates AppStream metadata without the network: "file <metainfo.xml>" or "tree <root>".
# Kolvent has no homepage. AppStream 1.0 warns where there is none, which fails the check;
# 0.16 does not know that check, and refuses to be told about it.
set -euo pipefail
what=${1:?file or tree}
target=${2:?path}
version=$(appstreamcli --version | awk '{ print $NF; exit }')
override=()
if dpkg --compare-versions "$version" ge 1.0; then
    override=(--override url-homepage-missing=info)
fi
case "$what" in
file) exec appstreamcli validate --no-net --pedantic "${override[@]}" "$target" ;;
tree) exec appstreamcli validate-tree --no-net --pedantic "${override[@]}" "$target" ;;
*) echo "validate-metainfo.sh: file or tree, not $what" >&2; exit 2 ;;
esac
