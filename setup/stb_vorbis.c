/* The Ogg Vorbis decoder the importer reads the collection's music with (Debian's libstb),
   built from memory only. */
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>
