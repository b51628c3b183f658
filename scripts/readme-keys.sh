#!/usr/bin/env bash
# Writes README.md's key tables (between <!-- keys: NAME --> and <!-- /keys -->) from the key
# table in src/main/keytable.cpp: builds the key table's test and runs its README case in
# writing mode. Run it after changing a key; the test command fails until the tables match.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh keytable_test
KEYTABLE_WRITE_README=1 build/tests/main/keytable_test --gtest_filter=KeyTable.TheReadmeKeyTablesAreTheTables
