#pragma once
// The online test mode's part of the start-up's connection: the fields of the lobby pages'
// table (lobby_testmode_hooks) that stand for its routines and switches. The start-up calls it
// from app_connect_layers (shell/app_connect.cpp). Main thread; calling it again changes
// nothing.
void testmode_connect(void);
