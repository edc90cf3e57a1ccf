#pragma once
// Helpers of the replays' tests: replay files made byte by byte, Debian's python3 run beside the
// Windows test program, and the folders' listings.
#include <stdint.h>
#include <string>
#include <vector>

#include "replays/replay.h"

struct MatchSetupRecord;

namespace replay_test {

// The container of a replay file from its parts: magic, form, H, head, B, P and the packed body.
struct Container {
    std::string magic = "VEXARPLY";
    uint32_t form = 7;
    std::string head;
    std::string body;           // packed at level 9 unless packed is given
    std::string packed;         // used as the packed bytes when not empty
    int64_t head_length = -1;   // H as written (-1: the head's length)
    int64_t body_length = -1;   // B as written (-1: the body's length)
    int64_t packed_length = -1; // P as written (-1: the packed bytes' length)
};
std::string container_bytes(const Container& c);
std::string pack(const std::string& body, int level = 9);

// A head's text and a whole body of a short valid match made from a set-up record.
std::string head_text(const ReplayHead& head);
std::string body_text(const MatchSetupRecord& setup, const std::string& pads, const std::string& changes = "",
                      const std::string& checks = "");
// A valid head of a local match (the fingerprint and prints of this build).
ReplayHead local_head(uint32_t frames);
// The summary the lobby lists a replay with: a valid online set's head (local_head of 600 frames,
// on that stage, of a room set first to 2), its lines joined by '|'.
std::string online_summary(int stage);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool exists(const std::string& path);
// The names of the files directly in folder matching pattern, sorted.
std::vector<std::string> names_in(const std::string& folder, const char* pattern = "*");

// The path Wine gives a Windows path on the host ("" when it has none).
std::string unix_path(const std::string& windows_path);
// Runs /usr/bin/python3 with script (its text, written beside the result) and the arguments;
// the script must write its result to the path given as its first argument (write a ".part" and
// rename it). Waits for that file (Wine does not wait for host programs) and returns its text,
// or "" when none came within a minute.
std::string run_python(const std::string& folder, const std::string& script,
                       const std::vector<std::string>& args);

// Runs the test "suite.name" of this program in a child process with the environment variable
// name set to value; returns its exit code (-1 when it could not be started).
int run_child_test(const char* suite_and_name, const char* name, const std::string& value);

// The file's body with its head, B and P made again for a new head or a new body.
std::string with_head(const std::string& file, const std::string& head);
std::string with_body(const std::string& file, const std::string& body);
// The head text and the unpacked body of a replay file.
std::string head_of(const std::string& file);

// A state by name text without its "A.sounds=" line: the sound glue's check value folds every
// sound this process sent since it began, the state's and any other's (the hash leaves it out;
// no state file carries it).
std::string without_sounds_line(const std::string& text);

} // namespace replay_test
