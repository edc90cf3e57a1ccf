#pragma once
// The set-up's part of the start-up's connection: the fields of the pages' tables that stand
// for routines of this library. The start-up calls it from app_connect_layers
// (shell/app_connect.cpp). Main thread; calling it again changes nothing.
void setup_connect(void);
