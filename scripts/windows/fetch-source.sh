#!/usr/bin/env bash
# Usage: fetch-source.sh PACKAGE UPSTREAM_VERSION DEST
# Fetches Debian 12's source package PACKAGE with apt-get source and unpacks it (Debian's patches
# applied) into DEST. A private sources list and apt state directory (under DEST's parent) keep the
# system's apt configuration as it is: the system may have no deb-src lines at all. Fails when the
# archive's version is not UPSTREAM_VERSION, so that a cache keyed by that version stays honest.
set -euo pipefail
package=$1 want=$2 dest=$3
mirror=${QB_DEBIAN_MIRROR:-http://deb.debian.org/debian}
security=${QB_DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}

apt_dir=$(dirname "$dest")/apt
mkdir -p "$apt_dir"/lists/partial "$apt_dir"/archives/partial "$apt_dir"/sources.list.d
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
cat >"$apt_dir/sources.list" <<LIST
deb-src [signed-by=$keyring] $mirror bookworm main
deb-src [signed-by=$keyring] $mirror bookworm-updates main
deb-src [signed-by=$keyring] $security bookworm-security main
LIST
apt_opts=(
  -o Dir::Etc::SourceList="$apt_dir/sources.list"
  -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
  -o Dir::State="$apt_dir"
  -o Dir::State::Lists="$apt_dir/lists"
  -o Dir::Cache="$apt_dir"
  -o Dir::Cache::Archives="$apt_dir/archives"
  -o Dir::Cache::pkgcache="" -o Dir::Cache::srcpkgcache=""
  -o APT::Sandbox::User=root
)
if [ -z "$(ls -A "$apt_dir/lists" 2>/dev/null | grep -v partial)" ] || [ -n "${QB_APT_REFRESH:-}" ]; then
  apt-get "${apt_opts[@]}" update -qq
fi
version=$(apt-cache "${apt_opts[@]}" showsrc "$package" | sed -n 's/^Version: //p' | sort -V | tail -1)
upstream=${version#*:}; upstream=${upstream%%-*}; upstream=${upstream%%+*}
if [ "$upstream" != "$want" ]; then
  echo "fetch-source: Debian has $package $version, this build expects $want" >&2
  exit 1
fi
work=$(mktemp -d "$(dirname "$dest")/fetch.XXXXXX")
(cd "$work" && apt-get "${apt_opts[@]}" source -qq "$package=$version" >/dev/null)
rm -rf "$dest"
mv "$work/$(cd "$work" && ls -d */ | head -1)" "$dest"
rm -rf "$work"
echo "fetch-source: $package $version in $dest"
