#!/usr/bin/env bash
# Formats every C++ source the repository tracks by .clang-format (clang-format 14, Debian's clang-format).
cd "$(dirname "${BASH_SOURCE[0]}")/.." && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i
