# Sourced by check_format.sh and format.sh: the clang-format to use and the files it covers.
# clang-format 14 first: other versions break some lines differently.
CLANG_FORMAT=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$CLANG_FORMAT" ]; then
  echo "clang-format not found (Debian package clang-format-14; scripts/setup.sh installs it)" >&2
  exit 1
fi
# Every .h and .cpp of the project's own code, NUL-separated.
tw_cpp_files() {
  find engine game app tools tests bench -type f \( -name '*.h' -o -name '*.cpp' \) -print0
}
