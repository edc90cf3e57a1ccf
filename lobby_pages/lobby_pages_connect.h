#pragma once
// The lobby pages' part of the start-up's connection: the fields of the lower libraries' tables
// that stand for routines (or words) of this library. The start-up calls it from
// app_connect_layers (shell/app_connect.cpp). Main thread; calling it again changes nothing.
void lobby_pages_connect(void);
