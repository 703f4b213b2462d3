#!/usr/bin/env bash
# Fails when a C++ source file of the project differs from what clang-format makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files --cached --others --exclude-standard '*.cpp' '*.h' | xargs clang-format-19 --dry-run -Werror
echo "format: every source file is formatted"
