// Interim: replaced by the monitor list.
#include "menus/menu.h"
int menu_list_monitors(MenuMonitorRect*, int) { return 0; }
