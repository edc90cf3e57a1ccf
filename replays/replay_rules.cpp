// The rules this build plays by, as replays name them: the build fingerprint and one print a
// character. A replay made under another fingerprint, or with a member whose character's print
// differs, was made by a build whose game code plays differently, and its checks are not this
// build's to compare. Change the fingerprint whenever the game code's rules change, and a
// character's print whenever that character's code or data changes.
#include "replays/replay.h"

namespace {

const char FINGERPRINT[] = "27AE6B1FF4BDB52A";

const char* const PRINTS[48] = {
    "1A23B247C9CF23F5", "B37BC348EE6E708C", "24919A8D2502F9CA", "54296609A57D26A5", "4CA564D74F811C2C",
    "065E28E21576139A", "9B73968414D2647F", "CEB11B9097AF9811", "F9B424D451A160E0", "FD6AC13EA4397A6A",
    "897B5A9B25C74C20", "E057829C89692083", "3A041F1FA2ACD453", "AA7956C802EAA72F", "67A0279B33375BC2",
    "204BBF246FA1A19C", "343C5F9C35D1BF4B", "6088819C3D10C058", "9815A65ADD4674B9", "9CE5A178A44EB618",
    "79910CD7CD3A315F", "FBAD5B25A5E89027", "43F6BC7B7CD0064C", "20B5BF1D66B2F43C", "D10A688DFC945A70",
    "CC2BB516A34E49C0", "F9B2F089B8F8D5E1", "9F2E3ED4478EF375", "A60E07D44A8199F2", "A7840A6540732ECF",
    "A83AC7780DDC7528", "A252FF80D5C9A593", "EE4121541818E847", "9E9178D2CB6BB088", "1B8BF967F3AAA15C",
    "2B4D6D7E92EC259C", "07467BCC19D9D27F", "5C8DE2B43848E7E8", "AA30B1DF1F481B3E", "B496033983D02E42",
    "DDB06CE10300EB40", "60E09F0ABD7447DD", "D8391032AC4D2B15", "F16EAE78D06D540D", "64654F40A353D1C1",
    "102AE1B9A807116A", "DCED7F612943612E", "DD7DCAAD151DC8B2",
};

} // namespace

const char* replay_build_fingerprint(void) {
    return FINGERPRINT;
}

const char* replay_character_print(int character) {
    return character >= 0 && character < 48 ? PRINTS[character] : "-";
}
