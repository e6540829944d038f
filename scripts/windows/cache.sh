# Sourced by the Windows scripts: the folder that keeps what the Windows stage builds once (Qt,
# libjpeg-turbo and GoogleTest for Windows, the Wine prefixes), and the one place that says which
# libraries the stage builds and under which name it keeps each. QB_WIN_CACHE overrides the folder.
cache=${QB_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quillbrook4-win64}
win_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Packages for the Windows stage only; a plain Linux setup (scripts/setup.sh) does not need them.
win_packages=(
  g++-mingw-w64-x86-64-posix nasm  # the cross compiler; libjpeg-turbo's SIMD code
  dpkg-dev debian-archive-keyring   # apt-get source
  zip                               # the release archive
  wixl msitools                     # the Windows Installer package (wixl; msibuild, msiinfo)
  tesseract-ocr tesseract-ocr-eng   # reading the editor's status bar in the installer's check
  wine wine64 fonts-wine xvfb xauth # running the programs and the tests (Wine's own fonts)
)

# win_missing_packages: those of win_packages that are not installed, one a line.
win_missing_packages() {
  local p
  for p in "${win_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

# The libraries for Windows, one a line, in the order they are built:
#   NAME UPSTREAM_VERSION SOURCE RECIPE
# SOURCE is a Debian source package fetched with apt-get source, or a folder that holds the source
# already. GoogleTest's source comes with libgtest-dev, which the Linux build installs anyway; its
# version is "unknown" until that package is installed.
win_dependencies() {
  local gtest_version
  gtest_version=$(dpkg-query -W -f='${Version}' libgtest-dev 2>/dev/null) || gtest_version=""
  gtest_version=${gtest_version%%-*}
  echo "libjpeg-turbo 2.1.5 libjpeg-turbo $win_scripts/libjpeg-turbo.sh"
  echo "googletest ${gtest_version:-unknown} /usr/src/googletest $win_scripts/googletest.sh"
  echo "qt6 6.4.2 qt6-base $win_scripts/qt6.sh"
}

# win_prefix NAME VERSION RECIPE: the folder that holds NAME built for Windows. Its name carries
# the version and a hash of the recipe and of the cross toolchain file, so that a changed recipe
# builds anew; it counts only once its recipe has finished and left .complete in it.
win_prefix() {
  local key
  key=$(cat "$3" "$win_scripts/../../cmake/mingw-w64-x86_64.cmake" | sha256sum | cut -c1-12)
  echo "$cache/$1-$2-$key"
}

# win_missing: the libraries (NAME VERSION, one a line) that are not built yet, none when the
# cache holds them all.
win_missing() {
  local name version source recipe
  while read -r name version source recipe; do
    [ -f "$(win_prefix "$name" "$version" "$recipe")/.complete" ] || echo "$name $version"
  done < <(win_dependencies)
}
