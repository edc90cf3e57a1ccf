# Sourced: the environment of the build's private Wine prefix. Argument: the build folder.
export WINEPREFIX="$1/wine"
export WINEARCH=win64
# Wine's own error lines stay on (a program that Wine could not start says why); the rest
# of its tracing is off.
export WINEDEBUG=-all,err+all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
