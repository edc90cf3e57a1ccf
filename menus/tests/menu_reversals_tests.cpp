// The training pages' rows and move choices: the side rows' value texts, the counter skills,
// the pages' fighter and groove, the choices of each category and the texts naming a
// reversal row's move.
#include "menus/tests/menu_fixture.h"

#include <map>
#include <memory>

#include "menus/menu_game.h"
#include "records_views.h"
#include "game/training/training.h"
#include "runtime/game.h"
#include "menus/menu_cmdlist.h"
#include "ui/ui_command.h"

namespace {

// A command list made in the test: each move a name and a command text of its own.
struct ListBuilder {
    // make_unique value-initialises the list, so its move, piece and pool counts start at zero,
    // which the append steps below rely on.
    std::unique_ptr<CommandList> list = std::make_unique<CommandList>();
    // Copies the characters to the end of the shared pool and adds one piece pointing at them. The
    // span returned covers that piece alone, and a caller joins later pieces to it by raising its
    // count.
    CommandSpan text(const std::wstring& t) {
        CommandList& l = *list;
        CommandPiece& p = l.pieces[l.piece_count];
        // Symbol -1 marks a text piece. The start is pool_fill as it stands before the copy, so
        // the fill may be advanced only after this line.
        p = CommandPiece{-1, l.pool_fill, int32_t(t.size())};
        wmemcpy(l.pool + l.pool_fill, t.data(), t.size());
        l.pool_fill += int32_t(t.size());
        // The post-increment hands out the index of the piece just written and counts it in the
        // same step.
        return CommandSpan{l.piece_count++, 1};
    }
    // A symbol piece carries its code and takes nothing from the pool.
    CommandSpan symbol(int code) {
        CommandList& l = *list;
        l.pieces[l.piece_count] = CommandPiece{code, 0, 0};
        return CommandSpan{l.piece_count++, 1};
    }
    // A move whose command is a quarter circle, the strength letters given and a button.
    void move(const std::wstring& name, int kind, const std::wstring& letters = L"", int button = 9,
              const std::wstring& note = L"") {
        CommandList& l = *list;
        CommandMove& m = l.moves[l.move_count++];
        // The name goes in before the command is begun. A span is a first index and a count, so a
        // command's pieces must lie next to each other, and a name or note added between them
        // would become part of the command.
        m.name = text(name);
        m.kind = kind;
        m.command = symbol(3);
        if (!letters.empty()) {
            // The span returned is dropped on purpose: the piece lands right after the quarter
            // circle, so raising command.count takes it in. With letters L/M the command is three
            // pieces: symbol 3, the text, the button.
            text(letters);
            m.command.count++;
        }
        symbol(button);
        m.command.count++;
        if (!note.empty()) m.note = text(note);
    }
};

// Keeps fighter 7 in groove 0 as the dummy and clears the global tables, so that each test states
// for itself which moves are usable, which hook answers and which override holds.
class MenuReversals : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        // With no motion row marked as written, no command list move counts as a reversal until
        // usable() marks some.
        memset(training_motion_written, 0, sizeof training_motion_written);
        // -1 in both fields means no override: the pages then follow the dummy's fighter and
        // groove.
        menu_reversal_pages = MenuReversalPages{-1, -1};
        saved_extra = menu_game_hooks.training_extra_action;
        // The lowest bit of chosen_by picks the dummy's side, so 0 makes fighter 0 the dummy and
        // fits the helpers below.
        view(game_state())->chosen_by = 0;
        dummy()->character = 7;
        dummy()->groove = 0;
    }
    // The hook, the list, the motion tables and the override are globals that outlive the fixture,
    // so they are put back here. The base class is torn down last, mirroring SetUp.
    void TearDown() override {
        menu_game_hooks.training_extra_action = saved_extra;
        menu_cmdlist = CommandList{};
        memset(training_motion_written, 0, sizeof training_motion_written);
        memset(training_motion_table, 0, sizeof training_motion_table);
        menu_reversal_pages = MenuReversalPages{-1, -1};
        MenuTest::TearDown();
    }
    // Fixed to side 0, so the name holds while chosen_by is even. One test sets chosen_by to 3,
    // and there player() returns the fighter the pages treat as the dummy.
    FighterView* dummy() { return view(reinterpret_cast<Fighter*>(gmem_fighter(0))); }
    FighterView* player() { return view(reinterpret_cast<Fighter*>(gmem_fighter(1))); }
    // Finds a row by kind and index together, as the index alone is not unique across kinds.
    // "(none)" tells a missing row from a row with an empty value.
    std::string value_of(int kind, int index) const {
        for (int i = 0; i < menu_state.item_count; i++)
            if (menu_state.items[i].kind == kind && menu_state.items[i].index == index)
                return menu_state.items[i].value;
        return "(none)";
    }
    // The moves of the list usable as reversals for fighter 7.
    void usable(int entries) {
        // Marks the rows as written without filling them. Their motion values stay zero, which
        // still counts as a motion; a row is empty when it holds -1, as the Quiet Step case shows.
        for (int e = 0; e < entries; e++)
            training_motion_written[7][e] = 1;
    }
    // Flattens each choice to one string so a whole category can be compared at once: label "Dash"
    // without variants stays "Dash", and "Roll" with two would read "Roll [a,b]". The bracket
    // closes on the last variant.
    std::vector<std::string> choice_labels(int category) {
        MoveChoice choices[MENU_MOVE_CHOICES];
        std::vector<std::string> out;
        const int n = menu_move_choices(category, choices);
        for (int i = 0; i < n; i++) {
            std::string s = choices[i].label;
            for (int v = 0; v < choices[i].variant_count; v++)
                s += std::string(v ? "," : " [") + choices[i].variants[v] +
                     (v + 1 == choices[i].variant_count ? "]" : "");
            out.push_back(s);
        }
        return out;
    }
    // The list kept as fighter 7's English one.
    void use_list(const ListBuilder& b) {
        // The copy comes first because it overwrites the whole list, stamps included. The stamps
        // then mark it as already built for fighter 7 in language 0, so the code under test takes
        // it as it is.
        menu_cmdlist = *b.list;
        menu_cmdlist.fighter = 7, menu_cmdlist.language = 0, menu_cmdlist.built = 1;
    }
    std::string text_of(ReversalRow row) {
        char text[256];
        menu_reversal_text(&row, text, sizeof text);
        return text;
    }

    const int8_t* (*saved_extra)(int, int) = nullptr;
};

// Two extra actions of fighter 7: forward + MP, and a down-diagonal-when-set back + HK.
const int8_t* two_extra_actions(int fighter, int n) {
    // Each row reads as fighter, direction, button and form: {7, 1, 1, 0} is forward with button
    // 1, the MP, and {7, 0, 5, 3} is back with button 5, the HK. The rows are static because the
    // caller keeps the pointer after the return, and null tells it that there is no action n.
    static const int8_t rows[2][4] = {{7, 1, 1, 0}, {7, 0, 5, 3}};
    return fighter == 7 && n >= 0 && n < 2 ? rows[n] : nullptr;
}

TEST_F(MenuReversals, SideRowsShowTheirSettingsInBothLanguages) {
    uint8_t* training = gmem_training();
    int8_t* skills = training_side_skills(0);
    // Byte is the offset in the training settings that a case writes. Guard texts come from byte
    // 3, where 8 and 200 both read "All Guard", yet a set block_times flag wins over the byte and
    // shows the count instead.
    struct Case {
        const char* name;
        int byte, value, block_times, count, life_locked, japanese;
        int index; // the row's item index
        const char* want;
        // For a life percentage this is the figure without the lock wording, so "80% Locked" goes
        // with "80%". The other rows leave it empty.
        const char* plain; // the second value text
    } cases[] = {
        {"guard 8 without block times", 3, 8, 0, 3, 0, 0, 3, "All Guard", ""},
        {"guard 200 without block times", 3, 200, 0, 3, 0, 0, 3, "All Guard", ""},
        {"guard below 8 as stored", 3, 5, 0, 3, 0, 0, 3, "Random Parry", ""},
        {"block times, one", 3, 0, 1, 1, 0, 0, 3, "Block 1 Time", ""},
        {"block times, several", 3, 0, 1, 12, 0, 0, 3, "Block 12 Times", ""},
        {"life byte 0 is full life held", 0, 0, 0, 1, 0, 0, 0, "100% Locked", "100%"},
        {"low", 0, 1, 0, 1, 0, 0, 0, "Low", ""},
        {"a percentage", 0, 4, 0, 1, 0, 0, 0, "80%", "80%"},
        {"a percentage held", 0, 4, 0, 1, 1, 0, 0, "80% Locked", "80%"},
        {"Japanese held", 0, 0, 0, 1, 0, 1, 0, "100%・固定", "100%"},
        {"past the values", 0, 12, 0, 1, 0, 0, 0, "?", ""},
        {"a dummy state past the values", 2, 7, 0, 1, 0, 0, 2, "?", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        training[c.byte] = uint8_t(c.value);
        // These three are written anew by every case, so unlike the training byte they need no
        // reset at the end of the loop.
        skills[0] = int8_t(c.block_times), skills[1] = int8_t(c.count), skills[7] = int8_t(c.life_locked);
        port_settings.japanese = c.japanese;
        // The settings and the language must be in place before the page is opened, since the
        // checks read the texts stored in menu_state.items.
        open_on(MENU_PAGE_DUMMY_SETTINGS);
        EXPECT_EQ(value_of(MENU_ITEM_TRAINING_ROW, c.index), c.want);
        for (int i = 0; i < menu_state.item_count; i++)
            if (menu_state.items[i].kind == MENU_ITEM_TRAINING_ROW && menu_state.items[i].index == c.index) {
                EXPECT_STREQ(menu_state.items[i].value2, c.plain);
            }
        // The next case may write another byte, and a value left here would then change the page
        // it opens.
        training[c.byte] = 0;
    }
}

TEST_F(MenuReversals, CounterSkillsNeedTheFightersTechniquesAndCloseTheSideRows) {
    int8_t* dummy_skills = training_side_skills(0);
    int8_t* player_skills = training_side_skills(1);
    struct Case {
        const char* name;
        // The first three are stored settings of the side, the last four the techniques its
        // fighter has. A setting without its technique must show "None": counter 1 with attack 0
        // does so in the first case.
        int counter, recovery, tech, attack, movement, safe_fall, tactical;
        const char* want[3];
        // A row is locked when the fighter has none of the techniques it could choose. The first
        // case has movement but no attack, so its counter row reads "None" and stays open. The
        // third row has no such condition and is open even in the last case.
        int locked[3];
    } cases[] = {
        {"counter attack without the skill", 1, 0, 0, 0, 1, 0, 1, {"None", "None", "None"}, {0, 0, 0}},
        {"counter attack with it", 1, 2, 1, 1, 0, 1, 0, {"Counter Attack", "Random", "Always"}, {0, 0, 0}},
        {"front roll, safe fall",
         2,
         1,
         5,
         0,
         1,
         1,
         0,
         {"Counter Movement: Front Roll", "Safe Fall", "Random"},
         {0, 0, 0}},
        {"back step, tactical recovery",
         3,
         1,
         3,
         0,
         1,
         0,
         1,
         {"Counter Movement: Back Step", "Tactical Recovery", "None"},
         {0, 0, 0}},
        {"nothing to counter or recover with", 2, 1, 0, 0, 0, 0, 0, {"None", "None", "None"}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tech setting is tried beyond its three texts too: 3 is expected to show "None" just
        // as 0 does, and 5 to show "Random".
        dummy_skills[2] = int8_t(c.counter), dummy_skills[5] = int8_t(c.recovery),
        dummy_skills[6] = int8_t(c.tech);
        FighterView* f = dummy();
        f->has_counter_attack = uint8_t(c.attack), f->has_counter_movement = uint8_t(c.movement);
        f->has_safe_fall = uint8_t(c.safe_fall), f->has_tactical_recovery = uint8_t(c.tactical);
        open_on(MENU_PAGE_DUMMY_SETTINGS);
        const std::vector<std::string> l = labels();
        // The list is indexed from its end below, and with fewer than four labels the unsigned
        // subtraction would wrap round, so the test has to stop here.
        ASSERT_GE(l.size(), 4u);
        EXPECT_EQ(l.back(), "Default settings");
        EXPECT_EQ(l[l.size() - 4], "Counter Skill");
        for (int n = 0; n < 3; n++) {
            EXPECT_EQ(value_of(MENU_ITEM_SKILL, n), c.want[n]) << n;
            // The three skill rows stand next to each other, so the first one's place plus n
            // reaches each of them.
            const int i = index_of_kind(MENU_ITEM_SKILL) + n;
            EXPECT_EQ(menu_state.items[i].locked, c.locked[n]) << n;
        }
    }
    // The player's skills judge the other side's fighter, with indexes 16-18.
    player_skills[2] = 1;
    player()->has_counter_attack = 1;
    // Clearing the flag on the dummy proves the source: "Counter Attack" can now come only from
    // the player's own fighter.
    dummy()->has_counter_attack = 0;
    open_on(MENU_PAGE_PLAYER_SETTINGS);
    EXPECT_EQ(value_of(MENU_ITEM_SKILL, 16), "Counter Attack");
    EXPECT_EQ(value_of(MENU_ITEM_SKILL, 18), "None");
}

TEST_F(MenuReversals, ThePagesFighterAndGrooveFollowTheDummyUnlessOverridden) {
    // An override of -1 gives way to the dummy. Fighters run from 0 to 47, so 48 from the dummy
    // and 60 from the override both fall back to 0, and a groove of -1 also reads as 0.
    struct Case {
        const char* name;
        int fighter_override, groove_override, character, groove;
        int want_fighter, want_groove;
    } cases[] = {
        {"the dummy's", -1, -1, 7, 3, 7, 3},
        {"a character past the fighters", -1, -1, 48, 2, 0, 2},
        {"no groove yet", -1, -1, 9, -1, 9, 0},
        {"overridden", 44, 5, 7, 3, 44, 5},
        {"an override past the fighters", 60, -1, 7, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu_reversal_pages = MenuReversalPages{c.fighter_override, c.groove_override};
        dummy()->character = uint8_t(c.character);
        dummy()->groove = int8_t(c.groove);
        EXPECT_EQ(menu_reversal_fighter(), c.want_fighter);
        EXPECT_EQ(menu_reversal_groove(), c.want_groove);
    }
    // The dummy is the side chosen_by & 1.
    menu_reversal_pages = MenuReversalPages{-1, -1};
    // 3 & 1 is 1, so the dummy is now side 1 and its character 12 must be returned. The other bits
    // of chosen_by must not matter.
    view(game_state())->chosen_by = 3;
    player()->character = 12;
    EXPECT_EQ(menu_reversal_fighter(), 12);
}

TEST_F(MenuReversals, NormalsAndBasicActionsByGroove) {
    menu_game_hooks.training_extra_action = two_extra_actions;
    // Category 1 is the six buttons followed by the hook's extra actions, which take the ids from
    // 6 on. Form 3 gives the second action two variants, while form 0 leaves the first without
    // any.
    EXPECT_EQ(choice_labels(1), (std::vector<std::string>{
                                    "Light Punch [Standing,Crouching]", "Medium Punch [Standing,Crouching]",
                                    "Heavy Punch [Standing,Crouching]", "Light Kick [Standing,Crouching]",
                                    "Medium Kick [Standing,Crouching]", "Heavy Kick [Standing,Crouching]",
                                    "Forward + MP", "Back + HK [Standing,Crouching]"}));
    port_settings.japanese = 1;
    const std::vector<std::string> ja = choice_labels(1);
    EXPECT_EQ(ja[0], "弱パンチ [立ち,しゃがみ]");
    EXPECT_EQ(ja[6], "前＋中P");
    // The expected texts below are English, so the language has to be turned back first.
    port_settings.japanese = 0;
    // The groove decides the forward movement (Dash or Run), whether a small jump is offered, and
    // whether Roll, Dodge or neither stands before the throws. Groove 2 has neither, so its list
    // is one entry shorter than the others.
    struct Case {
        int groove;
        std::vector<std::string> want;
    } cases[] = {
        {0,
         {"Do nothing", "Walk forward", "Walk back", "Dash", "Back dash", "Vertical jump [Normal,High]",
          "Forward jump [Normal,High]", "Backward jump [Normal,High]", "Roll", "HP throw [Forward,Back]",
          "HK throw [Forward,Back]"}},
        {2,
         {"Do nothing", "Walk forward", "Walk back", "Run", "Back dash", "Vertical jump [Normal,High,Small]",
          "Forward jump [Normal,High,Small]", "Backward jump [Normal,High,Small]", "HP throw [Forward,Back]",
          "HK throw [Forward,Back]"}},
        {3,
         {"Do nothing", "Walk forward", "Walk back", "Dash", "Back dash", "Vertical jump [Normal,High,Small]",
          "Forward jump [Normal,High,Small]", "Backward jump [Normal,High,Small]", "Dodge",
          "HP throw [Forward,Back]", "HK throw [Forward,Back]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groove);
        dummy()->groove = int8_t(c.groove);
        EXPECT_EQ(choice_labels(4), c.want);
    }
}

TEST_F(MenuReversals, SpecialsAndSupersComeFromTheCommandListsUsableMoves) {
    // The kind sorts the moves: -1 goes to the specials, 0 and 0x20 to the supers. Button 9 yields
    // punch strengths and button 10 kick strengths.
    ListBuilder b;
    b.move(L"Spark Toss", -1);                               // 0: every strength
    b.move(L"Rising Heel", -1, L"L/M", 10);                  // 1: a kick move of two strengths
    b.move(L"Second Hop", -1, L"", 9, L"After Rising Heel"); // 2: a follow-up, never offered
    b.move(L"Quiet Step", -1);                               // 3: its motion row empty
    b.move(L"Storm Wheel", 0);                               // 4
    b.move(L"Last Light", 0x20);                             // 5: top level only
    use_list(b);
    // All six are marked usable, so a move missing from the results below was left out for its own
    // reason and not for want of a motion row.
    usable(6);
    // -1 in both places makes the row of move 3 an empty one although it is still marked as
    // written.
    training_motion_table[7][3][0] = training_motion_table[7][3][1] = -1;
    EXPECT_EQ(choice_labels(2), (std::vector<std::string>{"Spark Toss [LP,MP,HP]", "Rising Heel [LK,MK]"}));
    // The groove sets which levels a super can be done at. A move of kind 0x20 keeps just the
    // highest of them: Lv3 in groove 0, MAX in the others tried here.
    struct Case {
        int groove;
        std::vector<std::string> want;
    } cases[] = {
        {0, {"Storm Wheel [Lv1,Lv2,Lv3]", "Last Light [Lv3]"}},
        {1, {"Storm Wheel [Lv1]", "Last Light [MAX]"}},
        {4, {"Storm Wheel [Lv1,MAX]", "Last Light [MAX]"}},
        {5, {"Storm Wheel [MAX]", "Last Light [MAX]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groove);
        dummy()->groove = int8_t(c.groove);
        EXPECT_EQ(choice_labels(3), c.want);
    }
    // Ids count all moves of the list, not the ones offered: Storm Wheel is the first super
    // offered, yet its id is 4. Stored rows refer to moves by this id.
    MoveChoice choices[MENU_MOVE_CHOICES];
    ASSERT_EQ(menu_move_choices(2, choices), 2);
    EXPECT_EQ(choices[1].id, 1);
    EXPECT_EQ(choices[1].move_index, 1);
    ASSERT_EQ(menu_move_choices(3, choices), 2);
    EXPECT_EQ(choices[0].id, 4) << "the id is the move's place in the list";
    // The categories with choices are 1 to 4, and a number on either side gives an empty result.
    EXPECT_EQ(menu_move_choices(0, choices), 0);
    EXPECT_EQ(menu_move_choices(5, choices), 0);
    // Without motion rows nothing can be a reversal.
    memset(training_motion_written, 0, sizeof training_motion_written);
    EXPECT_EQ(menu_move_choices(2, choices), 0);
}

TEST_F(MenuReversals, AThirtyThirdChoiceIsNotOfferedAndLongNamesEndOnAWholeCharacter) {
    ListBuilder b;
    for (int i = 0; i < 40; i++)
        b.move(L"Move " + std::to_wstring(i), -1);
    // Points move 0 at a new name at the end of the pool. Its former text stays there unused,
    // which does no harm because the spans of the other moves keep their places.
    b.list->moves[0].name = b.text(std::wstring(95, L'\x5149')); // 95 units of three bytes each
    use_list(b);
    // Marks more rows than there are moves, so that the size of the choice array alone cuts the
    // forty moves short.
    usable(48);
    MoveChoice choices[MENU_MOVE_CHOICES];
    EXPECT_EQ(menu_move_choices(2, choices), MENU_MOVE_CHOICES);
    EXPECT_STREQ(choices[31].label, "Move 31");
    const std::string label = choices[0].label;
    // A character takes three bytes, so 31 of them fill 93. The two bytes left could hold just
    // part of the next one, which would not be valid UTF-8.
    EXPECT_EQ(label.size(), 93u) << "31 whole characters fit the 95 bytes";
    EXPECT_EQ(label.substr(0, 3), "\xE5\x85\x89");
}

TEST_F(MenuReversals, AReversalRowIsNamedByItsChoice) {
    menu_game_hooks.training_extra_action = two_extra_actions;
    ListBuilder b;
    b.move(L"Spark Toss", -1);
    b.move(L"Storm Wheel", 0);
    use_list(b);
    // Spark Toss is id 0 and Storm Wheel id 1, and both need a motion row before a reversal row
    // can name them.
    usable(2);
    struct Case {
        const char* name;
        // The fields used here are on, category, id, variant and roll cancel, in that order. A
        // variant past the end wraps: 4 with three strengths is 4 % 3 = 1, the MP. An id must also
        // fit its category, so 0 among the supers reads "Do nothing", as it belongs to a special.
        ReversalRow row;
        int groove, japanese;
        // Basic actions keep their ids across grooves. Under groove 2 the entry at position 8 is
        // the HP throw, yet a stored id of 8 still means the roll and reads "Do nothing" there.
        const char* want;
    } cases[] = {
        {"standing light punch", {1, 1, 0, 0, 0, 0, 0}, 0, 0, "Standing LP"},
        {"crouching heavy kick", {1, 1, 5, 1, 0, 0, 0}, 0, 0, "Crouching HK"},
        {"Japanese crouching", {1, 1, 5, 1, 0, 0, 0}, 0, 1, "しゃがみ強K"},
        {"an extra action", {1, 1, 6, 0, 0, 0, 0}, 0, 0, "Forward + MP"},
        {"form 3's first variant", {1, 1, 7, 0, 0, 0, 0}, 0, 0, "Back + HK"},
        {"form 3's second variant is a diagonal", {1, 1, 7, 1, 0, 0, 0}, 0, 0, "Down-back + HK"},
        {"a gone extra action", {1, 1, 8, 0, 0, 0, 0}, 0, 0, "Do nothing"},
        {"a special with roll cancel", {1, 2, 0, 1, 1, 0, 0}, 0, 0, "Spark Toss (MP) + RC"},
        {"a variant past the count wraps", {1, 2, 0, 4, 0, 0, 0}, 0, 0, "Spark Toss (MP)"},
        {"a super by the groove's levels", {1, 3, 1, 1, 0, 0, 0}, 4, 0, "Storm Wheel (MAX)"},
        {"a special's id in the supers", {1, 3, 0, 0, 0, 0, 0}, 0, 0, "Do nothing"},
        {"a jump", {1, 4, 6, 1, 0, 0, 0}, 0, 0, "Forward jump (High)"},
        {"no variants", {1, 4, 4, 0, 0, 0, 0}, 0, 0, "Back dash"},
        {"a roll gone under a groove without it", {1, 4, 8, 0, 0, 0, 0}, 2, 0, "Do nothing"},
        {"category none", {1, 0, 3, 0, 0, 0, 0}, 0, 0, "Do nothing"},
        {"a category past the four", {1, 9, 0, 0, 0, 0, 0}, 0, 0, "Do nothing"},
        {"Japanese nothing", {1, 0, 0, 0, 0, 0, 0}, 0, 1, "何もしない"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Groove and language are set before the text is made, since the super levels, the basic
        // actions and the wording depend on them.
        dummy()->groove = int8_t(c.groove);
        port_settings.japanese = c.japanese;
        EXPECT_EQ(text_of(c.row), c.want);
    }
    port_settings.japanese = 0;
    // The REVERSALS page names the rows of its slot for the pages' fighter.
    dummy()->groove = 0;
    // The arguments are fighter, slot and row. The tab set below must name the same slot, 1,
    // because menu_reversal_row_text is given just the row number.
    ReversalRow* row = training_reversal_entry(7, 1, 2);
    *row = ReversalRow{1, 2, 0, 2, 0, 0, 0};
    menu_state.reversal_tab = 1;
    char text[128];
    menu_reversal_row_text(2, text, sizeof text);
    EXPECT_STREQ(text, "Spark Toss (HP)");
    *row = ReversalRow{};
}

TEST_F(MenuReversals, TheWidestTextIsKeptAndTheOverrideRestored) {
    // An override that differs from the default -1 is needed to notice whether the measuring
    // leaves it as it was.
    menu_reversal_pages.fighter = 5;
    // Drops a width kept from earlier use, so the next call has to measure and fill in both
    // outputs.
    menu_reversal_widest_forget();
    // Both start outside the valid range, so the check that fighter is at least 0 fails if the
    // call leaves it untouched.
    int fighter = -1, move = -1;
    const int width = menu_reversal_widest_text(&fighter, &move);
    EXPECT_GT(width, 0);
    EXPECT_EQ(menu_reversal_pages.fighter, 5);
    EXPECT_GE(fighter, 0);
    EXPECT_LT(fighter, 48);
    // Both outputs are optional, and the kept result must equal the measured one.
    EXPECT_EQ(menu_reversal_widest_text(nullptr, nullptr), width) << "kept";
    EXPECT_GE(menu_reversal_value_width(20), width > 0 ? 1 : 0);
}

} // namespace

namespace {

class MenuTrainingPages : public MenuCanvasTest {
  protected:
    // The tests here store rows for fighter 0, so all three slots of five rows are emptied again
    // before the next test.
    void TearDown() override {
        for (int s = 0; s < 3; s++)
            for (int r = 0; r < 5; r++)
                *training_reversal_entry(0, s, r) = ReversalRow{};
        MenuCanvasTest::TearDown();
    }
    // The REVERSALS page drawn afresh on a slot: the vertices of each colour (0xRRGGBB).
    std::map<uint32_t, int> draw_reversals(int slot) {
        menu_state.reversal_tab = slot;
        open_on(MENU_PAGE_REVERSALS);
        // The same selection in each drawing keeps the highlight from causing a difference between
        // two counts.
        menu_state.selection = 4;
        ui_list_begin(&menu_draw_state.list, W, H);
        menu_reversals_draw(0, 0, W, H);
        std::map<uint32_t, int> colours;
        const UiDrawList& l = menu_draw_state.list;
        for (int i = 0; i < l.vertex_count; i++)
            colours[l.vertices[i].colour1 & 0xFFFFFF]++;
        // The colour keys are masked to 24 bits, so this key cannot clash with one. It carries the
        // total number of vertices.
        colours[0xFFFFFFFF] = l.vertex_count;
        return colours;
    }
};

TEST_F(MenuTrainingPages, AReversalsVariantIsPartedFromItsMove) {
    // The text is parted at the bracket after the move's name, and what follows the closing
    // bracket stays with the variant: "(MP) + RC" becomes "MP + RC". A missing closing bracket is
    // tolerated, and a text that starts with its bracket stays whole.
    struct Case {
        const char* value;
        const char* main;
        const char* variant;
    } cases[] = {
        {"Spark Toss (MP) + RC", "Spark Toss", "MP + RC"},
        {"Forward jump (High)", "Forward jump", "High"},
        {"Back dash", "Back dash", ""},
        {"Open (end", "Open", "end"},
        {"(x)", "(x)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        char main[96], variant[96];
        menu_reversal_text_parts(c.value, main, sizeof main, variant, sizeof variant);
        EXPECT_STREQ(main, c.main);
        EXPECT_STREQ(variant, c.variant);
    }
}

TEST_F(MenuTrainingPages, ALongLabelEndsWithAnEllipsisOnAWholeCharacter) {
    UiCanvas canvas;
    ui_canvas_begin(&canvas, &menu_draw_state.list, 0, 0, W, H, 1.25, 1);
    const std::string label = "とても長い技の名前がここに続いていきます";
    char out[128];
    menu_fit_row_text(&canvas, label.c_str(), 120, out, sizeof out);
    const std::string fitted = out;
    // Makes sure that some text was kept beside the ellipsis, and that the subtractions of its
    // three bytes below cannot wrap.
    ASSERT_GT(fitted.size(), strlen("…"));
    EXPECT_EQ(fitted.substr(fitted.size() - 3), "…");
    const std::string kept = fitted.substr(0, fitted.size() - 3);
    EXPECT_EQ(label.compare(0, kept.size(), kept), 0);
    EXPECT_EQ(kept.size() % 3, 0u) << "three bytes a character here: cut on a whole one";
    // The width is measured with the ellipsis in place, as the limit of 120 holds for the finished
    // text.
    EXPECT_LE(ui_text_width(&canvas, 19, UI_STYLE_REGULAR, out, 0), 120);
    menu_fit_row_text(&canvas, "LP", 120, out, sizeof out);
    EXPECT_STREQ(out, "LP") << "what fits stays whole";
}

TEST_F(MenuTrainingPages, OnlyTheBlockSlotDrawsItsCountColumnAndTheVariantHasItsOwnColour) {
    // The rows of all three slots are off here, so a difference in the totals comes from the
    // layout of the slot and not from its moves.
    const std::map<uint32_t, int> wake = draw_reversals(0);
    const std::map<uint32_t, int> block = draw_reversals(1);
    const std::map<uint32_t, int> damage = draw_reversals(2);
    EXPECT_GT(block.at(0xFFFFFFFF), wake.at(0xFFFFFFFF)) << "the count column";
    EXPECT_EQ(damage.at(0xFFFFFFFF), wake.at(0xFFFFFFFF));
    // Row 0 on, with a move whose text has a variant: the variant in the dim colour, the move
    // in the row text colour; a row off draws its move dim as well.
    auto dim = [](const std::map<uint32_t, int>& m) {
        // A colour that was not drawn has no entry, and at() would throw on it.
        return m.count(MENU_ROW_DISABLED) ? m.at(MENU_ROW_DISABLED) : 0;
    };
    const int all_off = dim(wake);
    EXPECT_GT(all_off, 0) << "the rows off show \"Do nothing\" dim";
    *training_reversal_entry(0, 0, 0) = ReversalRow{1, 4, 4, 0, 0, 0, 0}; // Back dash: no variant
    const std::map<uint32_t, int> plain = draw_reversals(0);
    EXPECT_LT(dim(plain), all_off) << "the row on draws its move bright";
    *training_reversal_entry(0, 0, 0) = ReversalRow{1, 4, 6, 1, 0, 0, 0}; // Forward jump (High)
    // Row 0 is on in both drawings and its move bright, so the additional dim vertices must come
    // from "High".
    const std::map<uint32_t, int> parted = draw_reversals(0);
    EXPECT_GT(dim(parted), dim(plain)) << "the variant is dim";
    EXPECT_GT(parted.count(MENU_ROW_TEXT) ? parted.at(MENU_ROW_TEXT) : 0, 0);
}

TEST_F(MenuTrainingPages, ChooseAMoveDrawsEveryCategory) {
    for (int category = 1; category <= 4; category++) {
        SCOPED_TRACE(category);
        // The category is chosen before the page is opened, so that the page starts out with its
        // moves.
        menu_state.move_category = category;
        open_on(MENU_PAGE_CHOOSE_A_MOVE);
        menu_state.selection = 0;
        ui_list_begin(&menu_draw_state.list, W, H);
        const double footer = menu_choose_move_draw(0, 0, W, H);
        EXPECT_GT(menu_draw_state.list.vertex_count, 0);
        EXPECT_GT(footer, 0);
        EXPECT_LT(footer, 1080);
    }
}

} // namespace

namespace {

// The command list built from rows the tests write in the tables' coding.
class MenuCommandList : public MenuTest {
  protected:
    void TearDown() override {
        // The pointers lead into this fixture's own arrays, which end with it. The list built from
        // them is emptied too, or a later test asking for the same fighter could be given it.
        menu_cmdlist_tables_for_tests[0] = menu_cmdlist_tables_for_tests[1] = nullptr;
        menu_cmdlist = CommandList{};
        MenuTest::TearDown();
    }
    // The rows of every fighter: the entries given (and the end), for both languages.
    void use(std::vector<CommandListEntry> entries) {
        // A row without any text marks the end of a fighter's moves, as the tables carry no count.
        entries.push_back(CommandListEntry{nullptr, nullptr, nullptr, 0});
        // The rows are copied into the member because the tables keep pointers to them after this
        // call. data() is taken afterwards, as the assignment may move the storage.
        rows = entries;
        for (int f = 0; f < CMDLIST_FIGHTERS; f++)
            table[f] = rows.data();
        menu_cmdlist_tables_for_tests[0] = menu_cmdlist_tables_for_tests[1] = table;
        // An emptied list is no longer marked as built, so the next build reads the new rows
        // instead of returning the kept list.
        menu_cmdlist = CommandList{};
    }
    // A span as text: symbols as <n>, texts as they stand, pieces parted by "|".
    static std::string span_text(const CommandList* l, CommandSpan span) {
        std::string out;
        for (int i = 0; i < span.count; i++) {
            const CommandPiece& p = l->pieces[span.first + i];
            if (i) out += "|";
            if (p.symbol >= 0) {
                out += "<" + std::to_string(p.symbol) + ">";
                continue;
            }
            for (int k = 0; k < p.length; k++) {
                const wchar_t c = l->pool[p.first + k];
                // Wide characters outside ASCII become "?", which keeps the expected strings
                // plain.
                out += c < 0x80 ? char(c) : '?';
            }
        }
        return out;
    }
    std::vector<CommandListEntry> rows;
    // Owns strings that the entries point into. Neither vector may change once the c_str()
    // pointers are taken.
    std::vector<std::string> names, notes;
    const CommandListEntry* table[CMDLIST_FIGHTERS] = {};
};

TEST_F(MenuCommandList, EntriesBecomeCommandsNotesAndAlternatives) {
    // \xFF switches between symbols and text, and "\x93+\x99" is expected as symbol 3, the text
    // "+" and symbol 9. A text written straight after \xFF must not begin with a hex digit,
    // because C++ would read that letter as part of the escape.
    use({
        {"\xFFSpark Toss\xFF", "\x93+\x99", nullptr, -1},
        {"\xFFRising Heel\xFF", "\xB3+\x9A", nullptr, -1},
        {"\xFFTaunt Dance\xFF", "\xFFPress all buttons together\xFF", nullptr, -1},
        {"\xFFTwin Path\xFF", "\x93+\x99", "\xFFor\xFF\x98+\x9A", 0},
        {"\xFFLone Or\xFF", "\xFFSay\xFF", "\xFFor\xFF\x93+\x99", -1},
        {"\xFFSplit Word\xFF", "\x93+\x99\xFFnear/far\xFF", nullptr, -1},
        {"\xFFLight One\xFF", "\x93+\xFFpress L\xFF\x99", nullptr, 0x20},
    });
    const CommandList* l = menu_cmdlist_build(60);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->fighter, 0) << "48 and up build fighter 0";
    ASSERT_EQ(l->move_count, 7);
    EXPECT_EQ(span_text(l, l->moves[0].name), "Spark Toss");
    EXPECT_EQ(span_text(l, l->moves[0].command), "<3>|+|<9>");
    EXPECT_EQ(span_text(l, l->moves[1].command), "<35>|+|<10>") << "the quarter circle mirrored";
    EXPECT_EQ(l->moves[2].command.count, 0) << "no symbol: no command";
    EXPECT_EQ(span_text(l, l->moves[2].note), "Press all buttons together");
    EXPECT_EQ(span_text(l, l->moves[3].command), "<3>|+|<9>");
    // The third string becomes an alternative because there are symbols both before and after its
    // "or". The word itself stays as the first piece.
    EXPECT_EQ(span_text(l, l->moves[3].alternative), "or|<8>|+|<10>");
    EXPECT_EQ(l->moves[3].kind, 0);
    EXPECT_EQ(l->moves[4].alternative.count, 0) << "\"or\" with symbols on one side stays a word";
    EXPECT_EQ(span_text(l, l->moves[5].command), "<3>|+|<9>| near") << "a slash is no command text";
    EXPECT_EQ(span_text(l, l->moves[5].note), "/ |far");
    // The text is cut at the slash: " near" stays in the command, while the slash and the rest
    // move to the note.
    EXPECT_EQ(span_text(l, l->moves[6].command), "<3>|+|press |L|<9>") << "the letter stands by the button";
    EXPECT_EQ(l->moves[6].kind, 0x20);
    EXPECT_EQ(span_text(l, l->max_label), "Lv3&MAX only");
    // 60 was built as fighter 0, so asking for 0 must return the same list without another build.
    EXPECT_EQ(menu_cmdlist_build(0), l) << "kept for the same fighter and language";
}

TEST_F(MenuCommandList, TheVerbPhrasesAndCommandTexts) {
    // The result is the index at which the text is split, or -1 for no split. In "press L" it is
    // 6, the letter; in "then hold" it is 5, where the verb starts. "quickly press" gives 0, so a
    // whole adverb counts as part of the phrase, while the fragment "ly" does not.
    struct Split {
        const wchar_t* text;
        int want;
    } splits[] = {
        {L"press L", 6},  {L"L", -1},     {L"hold down", 0}, {L"then hold", 5}, {L"quickly press", 0},
        {L"to press", 3}, {L"charge", 0}, {L"jump", -1},     {L"ly press", 3},
    };
    // The message gives the length because a narrow stream does not print a wide string.
    for (const Split& s : splits)
        EXPECT_EQ(menu_cmdlist_hold_split(s.text, int(wcslen(s.text))), s.want)
            << std::wstring(s.text).size();
    // An empty text counts as command text. The last two rows differ in their final character
    // alone, which shows that the ending decides there.
    struct Text {
        const wchar_t* text;
        int want;
    } texts[] = {
        {L"", 1},
        {L"in the air", 1},
        {L"Close to the opponent", 0},
        {L"say \"hi\"", 0},
        {L"(open", 0},
        {L"a b", 1},
        {L"\x7A7A\x4E2D\x3067", 0}, // ends in the "at" marker
        {L"\x7A7A\x4E2D", 1},
    };
    for (const Text& t : texts)
        EXPECT_EQ(menu_cmdlist_is_command_text(t.text, int(wcslen(t.text))), t.want);
}

TEST_F(MenuCommandList, APoolOverflowGivesAnEmptyPieceAndTheListGoesOn) {
    // The mark stands in a literal of its own: written directly before an A, the hex escape would
    // take the letter as a further digit.
    std::string long_name = "\xFF" + std::string(191, 'A') + "\xFF";
    std::vector<CommandListEntry> entries;
    for (int i = 0; i < 48; i++)
        entries.push_back(CommandListEntry{nullptr, "\x93+\x99", nullptr, -1});
    names.assign(48, long_name);
    // The pointers are taken after assign() has made all 48 strings, so no later growth of the
    // vector can move them.
    for (int i = 0; i < 48; i++)
        entries[size_t(i)].name = names[size_t(i)].c_str();
    // Each move takes about 574 units: the pool is full near the 42nd.
    notes.assign(48,
                 "\x93+\x99\xFF" + std::string(190, 'b') + "\xFF\x99\xFF" + std::string(190, 'c') + "\xFF");
    for (int i = 0; i < 48; i++)
        entries[size_t(i)].command = notes[size_t(i)].c_str();
    use(entries);
    const CommandList* l = menu_cmdlist_build(3);
    EXPECT_EQ(l->move_count, 48);
    EXPECT_LE(l->pool_fill, COMMAND_POOL_UNITS);
    const CommandMove& last = l->moves[47];
    // The name must still have its piece although its text found no room, and the line below looks
    // that piece up.
    ASSERT_GT(last.name.count, 0);
    EXPECT_EQ(l->pieces[last.name.first].length, 0) << "the name no longer fits";
    // Symbols need no pool text, so the command keeps its pieces even with the pool full.
    EXPECT_GT(last.command.count, 0) << "the list goes on";
}

} // namespace

namespace {

// The rows have 452 units of height to share. In "two pages" 200 + 200 = 400 fits and a third row
// would make 600, so two are shown. Row 2 is the first left out, and since a page from row 1 still
// shows it, the next page starts at 1 and not at 2.
TEST(MenuCmdlistPaging, RowsFitByTheirHeights) {
    struct Case {
        const char* name;
        std::vector<double> heights;
        int first;
        // The two ends are reported differently: on the last page next equals the current first
        // row, while previous is -1 when nothing lies above. An overlong row still counts as one
        // shown, or paging could not get past it.
        int shown, last, next, previous;
    } cases[] = {
        {"one page", {100, 100, 100}, 0, 3, 0, 0, -1},
        {"an overlong row alone", {900, 100, 100}, 0, 1, 1, 1, -1},
        // The next page starts at the smallest row that still shows the first row left out.
        {"two pages", {200, 200, 200, 200}, 0, 2, 2, 1, -1},
        {"the last page", {200, 200, 200, 200}, 2, 2, 2, 2, 1},
        {"small rows after a big one", {400, 60, 60, 60, 60}, 0, 1, 1, 1, -1},
        {"from the middle", {150, 150, 150, 150, 150, 150}, 3, 3, 3, 3, 2},
        {"a big row left out", {100, 100, 100, 400, 50}, 0, 3, 3, 3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = int(c.heights.size());
        // "A big row left out" shows the other outcome for next: 100 + 400 from row 2 is over 452,
        // so the page has to start at row 3 itself, where 400 + 50 fits.
        EXPECT_EQ(menu_cmdlist_rows_fitting(c.heights.data(), n, c.first, 452), c.shown);
        EXPECT_EQ(menu_cmdlist_last_page_start(c.heights.data(), n, 452), c.last);
        EXPECT_EQ(menu_cmdlist_next_page_start(c.heights.data(), n, c.first, 452), c.next);
        EXPECT_EQ(menu_cmdlist_prev_page_start_of(c.heights.data(), n, c.first, 452), c.previous);
    }
}

class MenuCmdlistPageTest : public MenuCanvasTest {
  protected:
    void TearDown() override {
        menu_cmdlist_tables_for_tests[0] = menu_cmdlist_tables_for_tests[1] = nullptr;
        menu_cmdlist = CommandList{};
        menu_cmdlist_page = MenuCmdlistPage{0, 0, -1, 0, -1, -1};
        MenuCanvasTest::TearDown();
    }
    void use_moves(int n) {
        // Identical rows have equal heights, which makes the page starts predictable. The strings
        // are literals and live on by themselves, so the fixture has to keep just the rows.
        rows.assign(size_t(n),
                    CommandListEntry{"\xFFStep Strike\xFF", "\x93+\x99", "\xFFin the air\xFF", -1});
        rows.push_back(CommandListEntry{nullptr, nullptr, nullptr, 0});
        // The pointers are set after the end row is added, since push_back may move the storage.
        for (int f = 0; f < CMDLIST_FIGHTERS; f++)
            table[f] = rows.data();
        menu_cmdlist_tables_for_tests[0] = menu_cmdlist_tables_for_tests[1] = table;
        menu_cmdlist = CommandList{};
    }
    std::vector<CommandListEntry> rows;
    const CommandListEntry* table[CMDLIST_FIGHTERS] = {};
};

TEST_F(MenuCmdlistPageTest, OneHumanGamesShowOneTabAndOthersBoth) {
    GameStateView* g = view(game_state());
    struct Case {
        const char* name;
        int play_mode, versus, tabs;
    } cases[] = {
        {"an arcade game of one human", 0, 0, 1},
        {"a versus game of two humans", 2, 1, 1},
        {"training", 3, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g->play_mode = uint8_t(c.play_mode);
        g->versus_game = uint8_t(c.versus);
        int fighters[2];
        EXPECT_EQ(menu_cmdlist_tabs(fighters), c.tabs);
    }
    // With chosen_by 0 the dummy is side 0, so the player is side 1 with character 2, and that one
    // is expected on the first tab.
    g->play_mode = 3, g->versus_game = 0, g->chosen_by = 0;
    view(reinterpret_cast<Fighter*>(gmem_fighter(0)))->character = 44;
    view(reinterpret_cast<Fighter*>(gmem_fighter(1)))->character = 2;
    int fighters[2];
    ASSERT_EQ(menu_cmdlist_tabs(fighters), 2);
    EXPECT_EQ(fighters[0], 2) << "the player's side first";
    EXPECT_EQ(fighters[1], 44);
}

TEST_F(MenuCmdlistPageTest, ALongListPagesAndAShortOneHasNoScrollBar) {
    auto track = [] {
        int n = 0;
        // The whole colour is compared, opacity included, so the accent colour drawn at another
        // opacity elsewhere on the page is not counted.
        const UiDrawList& l = menu_draw_state.list;
        for (int i = 0; i < l.vertex_count; i++)
            if (l.vertices[i].colour1 == ui_rgba(MENU_ACCENT, 41)) n++;
        return n;
    };
    use_moves(2);
    menu_open(MENU_PAGE_COMMAND_LIST);
    menu_state.cmdlist_first_row = 0;
    ui_list_begin(&menu_draw_state.list, W, H);
    // Drawing also works out the page figures, so it has to come before the checks and before the
    // calls that look for the next page.
    menu_cmdlist_page_draw(0, 0, W, H);
    EXPECT_EQ(menu_cmdlist_page.shown, 2);
    EXPECT_EQ(menu_cmdlist_page.last_first, 0);
    EXPECT_EQ(menu_cmdlist_next_page(), -1);
    EXPECT_EQ(track(), 0) << "no scroll bar on one page";
    // The menu stays open while the rows change. use_moves empties the kept list, so the next
    // drawing builds the long one.
    use_moves(30);
    ui_list_begin(&menu_draw_state.list, W, H);
    menu_cmdlist_page_draw(0, 0, W, H);
    EXPECT_GT(menu_cmdlist_page.last_first, 0);
    EXPECT_EQ(menu_state.cmdlist_more_below, 1);
    const int next = menu_cmdlist_next_page();
    EXPECT_EQ(next, 1) << "equal rows: the next page shows the row left out last";
    EXPECT_GT(track(), 0);
    // 99 lies beyond the 30 rows. The drawing is expected to write the corrected row back to
    // menu_state, not just to use it for itself.
    menu_state.cmdlist_first_row = 99;
    ui_list_begin(&menu_draw_state.list, W, H);
    menu_cmdlist_page_draw(0, 0, W, H);
    EXPECT_EQ(menu_state.cmdlist_first_row, menu_cmdlist_page.last_first) << "clamped to the last page";
    EXPECT_EQ(menu_state.cmdlist_more_below, 0);
    EXPECT_GE(menu_cmdlist_prev_page_start(menu_state.cmdlist_first_row), 0);
}

} // namespace
