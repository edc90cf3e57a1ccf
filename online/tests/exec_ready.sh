#!/bin/sh
# Runs a program that writes no ready file of its own: writes "pid N" (the program's process
# id, which exec keeps) to the file named by the last two arguments ("--ready <file>"), then
# becomes the program given by the others.
n=$#
ready=$(eval echo "\${$n}")
count=$((n - 2))
args=""
i=1
while [ $i -le $count ]; do
    args="$args \"\$$i\""
    i=$((i + 1))
done
echo "pid $$" > "$ready.part" && mv "$ready.part" "$ready"
eval exec $args
