// The thunk through which cadhost.exe calls the module's routines: it passes the words in
// order, returns the routine's EAX and tells how many bytes of arguments the routine took off
// the stack, for stdcall routines (all of them) and cdecl ones (none), and the caller's stack
// pointer and preserved registers come back as they were either way.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "standin/cadhost/routinecall.h"

namespace {

std::vector<int> seen;

int WINAPI StdcallNone() {
  seen = {};
  return 70;
}
int WINAPI StdcallOne(int a) {
  seen = {a};
  return 71;
}
int WINAPI StdcallThree(int a, int b, int c) {
  seen = {a, b, c};
  return 73;
}
int WINAPI StdcallFour(int a, int b, int c, int d) {
  seen = {a, b, c, d};
  return 74;
}
int __cdecl CdeclOne(int a) {
  seen = {a};
  return 81;
}
int __cdecl CdeclThree(int a, int b, int c) {
  seen = {a, b, c};
  return 83;
}
int __cdecl CdeclFour(int a, int b, int c, int d) {
  seen = {a, b, c, d};
  return 84;
}

template <typename Routine>
void (*Entry(Routine routine))() {
  return reinterpret_cast<void (*)()>(routine);
}

TEST(CallCheckThunk, MeasuresWhatEachConventionTakesOffTheStack) {
  const struct {
    void (*routine)();
    int count;
    std::int32_t popped;
    std::uint32_t result;
  } kCases[] = {
      {Entry(StdcallNone), 0, 0, 70},   {Entry(StdcallOne), 1, 4, 71},
      {Entry(StdcallThree), 3, 12, 73}, {Entry(StdcallFour), 4, 16, 74},
      {Entry(CdeclOne), 1, 0, 81},      {Entry(CdeclThree), 3, 0, 83},
      {Entry(CdeclFour), 4, 0, 84},
  };
  const std::uint32_t words[4] = {11, 22, 33, 44};
  for (const auto& c : kCases) {
    std::int32_t popped = -1;
    volatile std::uint32_t guard = 0x5EA1ED;  // a local of the caller's frame
    const std::uint32_t result = CallCountingPops(c.routine, words, c.count, &popped);
    EXPECT_EQ(result, c.result) << c.count;
    EXPECT_EQ(popped, c.popped) << c.result;
    EXPECT_EQ(seen, std::vector<int>(words, words + c.count)) << c.result;
    EXPECT_EQ(guard, 0x5EA1EDu);
  }
}

// A routine that takes more off the stack than it was given is measured too, and the caller
// goes on with its own stack.
TEST(CallCheckThunk, SurvivesARoutineThatPopsTooMuch) {
  std::int32_t popped = -1;
  const std::uint32_t words[1] = {0};
  for (int i = 0; i < 3; ++i) {
    CallCountingPops(Entry(StdcallFour), words, 0, &popped);
    EXPECT_EQ(popped, 16);
  }
}

}  // namespace
