# Sourced: the environment of the build's private Wine prefix. Argument: the build folder.
export WINEPREFIX="$1/wine"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
