#include "shell/app_connect.h"

#include "menus/menu.h"
#include "menus/report.h"
#include "online/lobby.h"
#include "replays/training.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "setup/import.h"
#include "shell/cfg.h"
#include "shell/crash.h"
#include "shell/log.h"

void app_connect_base(void) {
    log_mask_addresses = report_mask_addresses;
    cfg_parts.training_side_read = training_side_read;
    cfg_parts.training_side_write = training_side_write;
    cfg_parts.training_reversals_read = training_reversals_read;
    cfg_parts.training_reversals_write = training_reversals_write;
    cfg_parts.list_monitors = menu_list_monitors;
    crash_version_text = lobby_version_text;
    crash_game_memory = gmem_base;
    import_file_table = game_table_file_table;
}
