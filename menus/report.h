#pragma once
// Rewrites a NUL-terminated text in place: IPv4 addresses become "x.x.x.x", IPv6 ones "x:x".
void report_mask_addresses(char* text);
