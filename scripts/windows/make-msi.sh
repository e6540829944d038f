#!/usr/bin/env bash
# Usage: make-msi.sh PROGRAMS_DIR VERSION OUT.msi
# The Windows Installer package of the programs in PROGRAMS_DIR (quillbrook4.exe,
# quillbrook-eep.exe, LIESMICH-README.txt), as version VERSION
# (major.minor.patch), built with wixl from data/windows/quillbrook4.wxs.
#
# Two things the package needs are beyond what wixl writes, and are added to its tables with
# msibuild afterwards:
# - the install folder on the system's PATH: an Environment row that appends it to the PATH of
#   the machine and takes just that part away again on removal (wixl has no Environment
#   element), with the two actions that carry it out;
# - a package of the same version built anew replaces the one installed (wixl's MajorUpgrade
#   upgrades only from lower versions; the same version would otherwise be installed a second
#   time beside it).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
programs=$1 version=$2 out=$3
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "make-msi: version '$version' is not major.minor.patch" >&2; exit 2; }

# wixl takes the files by their names from the folder it runs in.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
for file in quillbrook4.exe quillbrook-eep.exe LIESMICH-README.txt; do
  [ -f "$programs/$file" ] || { echo "make-msi: $programs/$file is missing" >&2; exit 1; }
  ln -s "$(cd "$programs" && pwd)/$file" "$stage/$file"
done
ln -s "$root/data/quillbrook4.ico" "$stage/quillbrook4.ico"
mkdir -p "$(dirname "$out")"
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
rm -f "$out"
# wixl prints GLib warnings for attributes it does not know; an unknown one is an error here.
(cd "$stage" && wixl -a x64 -D Version="$version" -o "$stage/package.msi" "$root/data/windows/quillbrook4.wxs") 2>"$stage/wixl.log" \
  || { cat "$stage/wixl.log" >&2; exit 1; }
if grep -q . "$stage/wixl.log"; then
  cat "$stage/wixl.log" >&2
  echo "make-msi: wixl did not take data/windows/quillbrook4.wxs as written" >&2
  exit 1
fi

msi=$stage/package.msi
upgrade_code=$(msiinfo export "$msi" Property | tr -d '\r' | awk -F'\t' '$1 == "UpgradeCode" { print $2 }')
[[ $upgrade_code =~ ^\{[0-9A-F-]{36}\}$ ]] || { echo "make-msi: no UpgradeCode in the package" >&2; exit 1; }
q() { msibuild "$msi" -q "$1"; }
q "CREATE TABLE \`Environment\` (\`Environment\` CHAR(72) NOT NULL, \`Name\` CHAR(255) NOT NULL LOCALIZABLE, \`Value\` CHAR(255) LOCALIZABLE, \`Component_\` CHAR(72) NOT NULL PRIMARY KEY \`Environment\`)"
# "=": set on installation, "-": taken away on removal, "*": the machine's variable; "[~];" in
# front of the value appends it to what PATH holds.
q "INSERT INTO \`Environment\` (\`Environment\`, \`Name\`, \`Value\`, \`Component_\`) VALUES ('PATH', '=-*PATH', '[~];[INSTALLDIR]', 'Tool')"
q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('RemoveEnvironmentStrings', 3300)"
q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('WriteEnvironmentStrings', 5200)"
# The row that finds older versions to remove takes in this version, too (513: migrate feature
# states, maximum included). The attributes are part of the row's key: the row is written anew.
q "DELETE FROM \`Upgrade\` WHERE \`ActionProperty\` = 'WIX_UPGRADE_DETECTED'"
q "INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMax\`, \`Attributes\`, \`ActionProperty\`) VALUES ('$upgrade_code', '$version', 513, 'WIX_UPGRADE_DETECTED')"
mv "$msi" "$out"
