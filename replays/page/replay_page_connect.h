#pragma once
// The REPLAYS page's part of the start-up's connection: the fields of the lower libraries'
// tables (menus_hooks, replays_hooks) that stand for its routines. The start-up calls it from
// app_connect_layers (shell/app_connect.cpp). Main thread; calling it again changes nothing.
void replay_page_connect(void);
