#pragma once
// Interim: the stand-in for the file loading and match entry still to be built; tests drive
// it here.
struct RuntimePending {
    void (*trace)(const char* call); // told every call's name, when set
};
extern RuntimePending runtime_pending;
