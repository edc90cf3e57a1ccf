#pragma once
// The program's version text ("2026.12.07.2"), sent to the lobby; never fails.
const char* lobby_version_text(void);
