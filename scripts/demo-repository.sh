#!/usr/bin/env bash
# Creates a small local Subversion repository in folder $1 and prints its URL.
# Revision 3 modifies, adds and deletes files, so it makes a telling report.
set -euo pipefail
folder="$1"
rm -rf "$folder"
mkdir -p "$folder"
folder="$(cd "$folder" && pwd)"
svnadmin create "$folder/repo"
url="file://$folder/repo"
svn checkout -q "$url" "$folder/wc"
cd "$folder/wc"

mkdir -p trunk/src trunk/docs
printf 'int main() {\n    return 0;\n}\n' > trunk/src/main.c
printf 'A small demo project.\n' > trunk/README
printf 'Notes\n=====\n' > "trunk/docs/release notes.txt"
svn add -q trunk
svn commit -q -m "Start the demo project"

printf 'int main() {\n    puts("hello");\n    return 0;\n}\n' > trunk/src/main.c
printf 'void helper(void) {}\n' > trunk/src/helper.c
svn add -q trunk/src/helper.c
svn commit -q -m "Say hello and add a helper"

printf '#include <stdio.h>\n\nint main() {\n    puts("hello, reviewer");\n    return 0;\n}\n' > trunk/src/main.c
printf 'Notes\n=====\n- greets the reviewer\n' > "trunk/docs/release notes.txt"
printf 'int answer(void) { return 42; }\n' > trunk/src/answer.c
svn add -q trunk/src/answer.c
svn rm -q trunk/src/helper.c
svn commit -q -m "Greet the reviewer, answer questions, drop the helper"

echo "$url"
