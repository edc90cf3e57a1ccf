// Interim: replaced by the address masking of the report card.
#include "menus/report.h"
void report_mask_addresses(char*) {}
