#pragma once

// The program's main routine: start-up, the run, shutdown. Returns the process's exit code.
int app_main(int argc, char** argv);
