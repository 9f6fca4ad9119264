/*
 * Feeds snapshots of a game pad's state to PadReader and PadSet and checks which keys come out. A
 * reader compares each snapshot with what it remembers from earlier ones, so the order of updates
 * matters and a test keeps one reader for its whole sequence. PadSet does the same for several
 * pads, told apart by a number.
 */
#include "host/pad_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace snirkel {
namespace {

using B = PadButton;

// One letter a key: the arrows R L U D, Enter E, and the digits as themselves.
std::string Names(const PadKeys& typed) {
  constexpr std::pair<KeyText, char> kLetters[] = {
      {keys::kRight, 'R'},    {keys::kLeft, 'L'},     {keys::kUp, 'U'},
      {keys::kDown, 'D'},     {keys::kEnter, 'E'},    {keys::Char('1'), '1'},
      {keys::Char('2'), '2'}, {keys::Char('3'), '3'}, {keys::Char('4'), '4'},
      {keys::Char('5'), '5'},
  };
  std::string names;
  for (const KeyText key : typed) {
    const auto* found = std::find_if(std::begin(kLetters), std::end(kLetters),
                                     [key](const auto& letter) { return letter.first == key; });
    // A key outside the table shows as '?', so an unexpected key fails the comparison instead of
    // vanishing.
    names += found == std::end(kLetters) ? '?' : found->second;
  }
  return names;
}

// Builds a complete snapshot: buttons not listed are up and the stick rests in the middle.
// Positive y is down.
PadState Pad(std::initializer_list<PadButton> held, int x = 0, int y = 0) {
  PadState state;
  for (const PadButton button : held) state.Set(button, true);
  state.stickX = x;
  state.stickY = y;
  return state;
}

// The state is the whole pad at that moment, and typed holds the keys due to the change since the
// step before.
struct Step {
  PadState state;
  const char* typed;
};

struct Case {
  const char* name;
  // What the reader is created with. Anything held here types nothing until it is let go.
  PadState first;
  std::vector<Step> steps;
};

// The largest positive 16-bit value. The negative side reaches one further, to -32768, which the
// rows try as well.
constexpr int kFull = 32767;
// Two limits keep a trembling stick quiet: an arrow starts at kHalf and lasts down to and
// including kQuarter. At kQuarter - 1 the stick counts as let go, and reaching kHalf again types a
// new arrow.
constexpr int kHalf = PadReader::kStickPress;
constexpr int kQuarter = PadReader::kStickRelease;

// On a diagonal the current direction holds until the other axis is clearly ahead. After R at
// 23000, 22000 the swap to 22000, 23000 types nothing, while 12000, 28000 gives D; 26000, 24000
// then keeps D and 30000, 10000 gives R. Buttons come out in a fixed order before the arrow, and
// the d-pad overrides the stick; letting it go types the stick's arrow again, since the direction
// changed.
TEST(PadReader, TypesOneKeyPerPressAndOneArrowPerChangeOfDirection) {
  const Case cases[] = {
      {"buttons",
       Pad({}),
       {{Pad({B::A}), "E"},
        {Pad({}), ""},
        {Pad({B::Start}), "E"},
        {Pad({}), ""},
        {Pad({B::X}), "1"},
        {Pad({B::Y}), "2"},
        {Pad({B::B}), "3"},
        {Pad({B::LeftShoulder}), "4"},
        {Pad({B::RightShoulder}), "5"},
        {Pad({}), ""}}},
      {"a button held types once",
       Pad({}),
       {{Pad({B::A}), "E"}, {Pad({B::A}), ""}, {Pad({B::A}, 100, -100), ""}, {Pad({}), ""}}},
      {"several buttons at once, in a fixed order",
       Pad({}),
       {{Pad({B::RightShoulder, B::X, B::A, B::Right}), "E15R"}}},
      {"d-pad",
       Pad({}),
       {{Pad({B::Right}), "R"},
        {Pad({B::Right}), ""},
        {Pad({}), ""},
        {Pad({B::Right}), "R"},
        {Pad({B::Down}), "D"},
        {Pad({B::Left}), "L"},
        {Pad({B::Up}), "U"}}},
      {"a d-pad button pressed while another is held wins",
       Pad({}),
       {{Pad({B::Right}), "R"},
        {Pad({B::Right, B::Up}), "U"},
        {Pad({B::Right, B::Up}), ""},
        {Pad({B::Right}), "R"},
        {Pad({}), ""}}},
      {"two d-pad buttons pressed together: the game's order",
       Pad({}),
       {{Pad({B::Down, B::Left}), "L"}, {Pad({B::Down}), "D"}}},
      {"the stick steers beyond half its travel",
       Pad({}),
       {{Pad({}, kHalf - 1, 0), ""},
        {Pad({}, kHalf, 0), "R"},
        {Pad({}, kFull, 0), ""},
        {Pad({}, 0, kFull), "D"},
        {Pad({}, -kFull, 0), "L"},
        {Pad({}, 0, -kFull), "U"},
        {Pad({}, 0, 0), ""},
        {Pad({}, 0, -kFull - 1), "U"}}},
      {"a stick trembling at the edge of the dead zone types one arrow",
       Pad({}),
       {{Pad({}, kHalf, 0), "R"},
        {Pad({}, kHalf - 2000, 300), ""},
        {Pad({}, kHalf + 50, -300), ""},
        {Pad({}, kQuarter, 0), ""},
        {Pad({}, kQuarter - 1, 0), ""},
        {Pad({}, kHalf, 0), "R"}}},
      {"a stick on the diagonal keeps its way until the other is clearly ahead",
       Pad({}),
       {{Pad({}, 23000, 22000), "R"},
        {Pad({}, 22000, 23000), ""},
        {Pad({}, 23170, 23170), ""},
        {Pad({}, 12000, 28000), "D"},
        {Pad({}, 26000, 24000), ""},
        {Pad({}, 30000, 10000), "R"}}},
      {"the d-pad over the stick, and back",
       Pad({}),
       {{Pad({}, kFull, 0), "R"}, {Pad({B::Up}, kFull, 0), "U"}, {Pad({}, kFull, 0), "R"}}},
      {"a pad first seen held types nothing until let go",
       Pad({B::A, B::Right}, 0, kFull),
       {{Pad({B::A, B::Right}, 0, kFull), ""},
        {Pad({B::Right}, 0, kFull), ""},
        {Pad({}, 0, kFull), "D"},
        {Pad({}), ""},
        {Pad({B::A}), "E"}}},
      {"a stuck axis is one arrow held",
       Pad({}),
       {{Pad({}, -32768, 0), "L"},
        {Pad({}, -32768, 0), ""},
        {Pad({B::A}, -32768, 0), "E"},
        {Pad({}, -32768, 0), ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PadReader pad(c.first);
    int at = 0;
    for (const Step& step : c.steps) {
      // The step number is needed in the message because many steps of a case expect the same
      // text.
      EXPECT_EQ(Names(pad.Update(step.state)), step.typed) << "step " << at;
      ++at;
    }
  }
}

// A thousand presses are a thousand keys for the keyboard buffer to take or drop.
TEST(PadReader, AThousandPressesAreAThousandKeys) {
  // Starts with nothing held, or the first press would be swallowed.
  PadReader pad(Pad({}));
  std::string typed;
  for (int i = 0; i < 1000; ++i) {
    typed += Names(pad.Update(Pad({B::Start})));
    // The release types nothing itself but has to be seen, as a button that stays down types once.
    typed += Names(pad.Update(Pad({})));
  }
  EXPECT_EQ(typed, std::string(1000, 'E'));
}

// The first update for an unknown number just records what is held, like the start state of a
// PadReader. Pad 7 therefore has to let go of A before A gives Enter, and the updates of pad 3 in
// between do not change that.
TEST(PadSet, PadsComeAndGoWithoutDisturbingEachOther) {
  PadSet pads;
  EXPECT_EQ(Names(pads.Update(7, Pad({B::A}))), "");  // plugged in with A held
  EXPECT_EQ(Names(pads.Update(3, Pad({}))), "");
  EXPECT_EQ(Names(pads.Update(3, Pad({B::Right}))), "R");
  EXPECT_EQ(Names(pads.Update(7, Pad({}))), "");
  EXPECT_EQ(Names(pads.Update(7, Pad({B::A}))), "E");
  // Removing forgets the held state, so the same number coming back starts over as a new pad.
  pads.Remove(3);  // pulled out while Right was held: nothing more
  EXPECT_EQ(pads.Count(), 1);
  EXPECT_EQ(Names(pads.Update(3, Pad({B::Right}))), "");  // back, a new pad
  EXPECT_EQ(Names(pads.Update(3, Pad({}))), "");
  EXPECT_EQ(Names(pads.Update(3, Pad({B::Right}))), "R");
  // A number that was never added is ignored; pads 7 and 3 remain.
  pads.Remove(42);
  EXPECT_EQ(pads.Count(), 2);
}

}  // namespace
}  // namespace snirkel
