// The call thunk for the host's @0 operations, against the three ways a host routine may take
// its arguments: popping them (ret N), leaving them (ret) and reading them from the stack,
// or reading them from EAX, EDX and ECX. The test plays the host: its *AtZero entries jump
// to whichever implementation is active.
#define RASQET_HOST_IMPORT
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/hostinterface.h"

extern "C" {
// What the active implementation saw: the stack words above its return address and the
// three argument registers.
uint32_t seenStack[kHostAtZeroMaxWords];
uint32_t seenRegisters[3];
void* activeImplementation;

void PopsOneWord(void);
void PopsTwoWords(void);
void PopsFiveWords(void);
void PopsNothing(void);
void ReadsRegisters(void);

// Calls CallHostAtZero with EBX, ESI, EDI and EBP set to known values and a known word on
// the stack above its arguments; records what came back.
void ProbeThunk(HostAtZeroEntry entry, const uint32_t* words, int count);
uint32_t probeStackBefore;
uint32_t probeStackAfter;
uint32_t probeRegisters[4];  // EBX, ESI, EDI, EBP after the call
uint32_t probeCanary;
}

// clang-format off
asm(R"(
    .text
# Copies the five words above the return address into seenStack, the registers into
# seenRegisters, and overwrites the argument slots (they are the callee's to use).
record:
    movl %eax, _seenRegisters
    movl %edx, _seenRegisters+4
    movl %ecx, _seenRegisters+8
    movl 8(%esp), %eax
    movl %eax, _seenStack
    movl 12(%esp), %eax
    movl %eax, _seenStack+4
    movl 16(%esp), %eax
    movl %eax, _seenStack+8
    movl 20(%esp), %eax
    movl %eax, _seenStack+12
    movl 24(%esp), %eax
    movl %eax, _seenStack+16
    movl $0xDEADBEEF, 8(%esp)
    movl $-1, %eax
    movl $-1, %ecx
    movl $-1, %edx
    ret

    .globl _PopsOneWord
_PopsOneWord:
    call record
    ret $4
    .globl _PopsTwoWords
_PopsTwoWords:
    call record
    ret $8
    .globl _PopsFiveWords
_PopsFiveWords:
    call record
    ret $20
    .globl _PopsNothing
_PopsNothing:
    call record
    ret
    .globl _ReadsRegisters
_ReadsRegisters:
    movl %eax, _seenRegisters
    movl %edx, _seenRegisters+4
    movl %ecx, _seenRegisters+8
    xorl %eax, %eax
    ret

# The host's entries the module imports.
    .globl _EDraw1AtZero@0, _DevUseBitmapAtZero@0, _DevUseColorAtZero@0, _DevSRectAtZero@0
    .globl _SetBMViewAtZero@0, _DsAbCtlAtZero@0, _FullFileNameAtZero@0, _AddMenuAtZero@0
_EDraw1AtZero@0:
_DevUseBitmapAtZero@0:
_DevUseColorAtZero@0:
_DevSRectAtZero@0:
_SetBMViewAtZero@0:
_DsAbCtlAtZero@0:
_FullFileNameAtZero@0:
_AddMenuAtZero@0:
    jmp *_activeImplementation

    .globl _ProbeThunk
_ProbeThunk:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 20(%esp), %eax
    movl 24(%esp), %ecx
    movl 28(%esp), %edx
    pushl $0x5AFE5AFE
    pushl %edx
    pushl %ecx
    pushl %eax
    movl %esp, _probeStackBefore
    movl $0x11111111, %ebx
    movl $0x22222222, %esi
    movl $0x33333333, %edi
    movl $0x44444444, %ebp
    call _CallHostAtZero
    movl %esp, _probeStackAfter
    movl %ebx, _probeRegisters
    movl %esi, _probeRegisters+4
    movl %edi, _probeRegisters+8
    movl %ebp, _probeRegisters+12
    movl _probeStackBefore, %esp
    movl 12(%esp), %eax
    movl %eax, _probeCanary
    addl $16, %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
)");
// clang-format on

namespace {

enum class Way { PopsArguments, PopsNothing, ReadsRegisters };

std::string WayName(Way way) {
  switch (way) {
    case Way::PopsArguments:
      return "pops its arguments";
    case Way::PopsNothing:
      return "pops nothing";
    case Way::ReadsRegisters:
      return "reads registers";
  }
  return "";
}

void* Implementation(Way way, int words) {
  switch (way) {
    case Way::PopsArguments:
      return words == 1   ? reinterpret_cast<void*>(PopsOneWord)
             : words == 2 ? reinterpret_cast<void*>(PopsTwoWords)
                          : reinterpret_cast<void*>(PopsFiveWords);
    case Way::PopsNothing:
      return reinterpret_cast<void*>(PopsNothing);
    case Way::ReadsRegisters:
      return reinterpret_cast<void*>(ReadsRegisters);
  }
  return nullptr;
}

uint32_t FloatBits(float value) {
  return hostatzero::Word(value);
}

const auto* const kEntity = reinterpret_cast<const EntityRec*>(0x00E17170);
const auto* const kRect = reinterpret_cast<const PixelRect*>(0x00BEC700);
const auto* const kSource = reinterpret_cast<const char*>(0x00501234);
auto* const kDestination = reinterpret_cast<char*>(0x00D05678);

struct Operation {
  const char* name;
  std::function<void()> call;      // the module's call, as its code writes it
  std::vector<uint32_t> expected;  // the words the host must see, first argument first
};

const std::vector<Operation>& Operations() {
  static const std::vector<Operation> operations = {
      {"EDraw1", [] { EDraw1(kEntity); }, {0x00E17170}},
      {"DevUseBitmap", [] { DevUseBitmap(reinterpret_cast<HDC>(0x0D0C0001)); }, {0x0D0C0001}},
      {"DevUseColor", [] { DevUseColor(-7); }, {0xFFFFFFF9}},
      {"DevSRect", [] { DevSRect(kRect); }, {0x00BEC700}},
      {"SetBMView",
       [] { SetBMView(-1.5f, 2.25f, 1e6f, -0.0f, kRect); },
       {FloatBits(-1.5f), FloatBits(2.25f), FloatBits(1e6f), FloatBits(-0.0f), 0x00BEC700}},
      {"DsAbCtl", [] { DsAbCtl(1001); }, {1001}},
      {"FullFileName", [] { FullFileName(kSource, kDestination); }, {0x00501234, 0x00D05678}},
      {"AddMenu", [] { AddMenu(kSource); }, {0x00501234}},
  };
  return operations;
}

void Forget() {
  for (uint32_t& word : seenStack) word = 0;
  for (uint32_t& word : seenRegisters) word = 0;
}

// Each operation, as the module calls it, delivers its words whichever way the host takes
// them.
TEST(HostCallThunk, EveryOperationReachesEveryKindOfHostRoutine) {
  for (const Operation& op : Operations()) {
    const int count = static_cast<int>(op.expected.size());
    for (Way way : {Way::PopsArguments, Way::PopsNothing, Way::ReadsRegisters}) {
      SCOPED_TRACE(std::string(op.name) + ", a host routine that " + WayName(way));
      Forget();
      activeImplementation = Implementation(way, count);
      op.call();
      if (way == Way::ReadsRegisters) {
        for (int i = 0; i < count && i < 3; ++i) EXPECT_EQ(seenRegisters[i], op.expected[i]) << i;
      } else {
        for (int i = 0; i < count; ++i) EXPECT_EQ(seenStack[i], op.expected[i]) << i;
      }
    }
  }
}

// The caller's stack pointer, the words above it and the callee-saved registers come back
// intact, whatever the host routine did with the arguments.
TEST(HostCallThunk, CallerStackAndRegistersSurvive) {
  const uint32_t words[kHostAtZeroMaxWords] = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
  for (int count : {1, 2, 5}) {
    for (Way way : {Way::PopsArguments, Way::PopsNothing, Way::ReadsRegisters}) {
      SCOPED_TRACE(std::to_string(count) + " words, a host routine that " + WayName(way));
      Forget();
      activeImplementation = Implementation(way, count);
      ProbeThunk(reinterpret_cast<HostAtZeroEntry>(activeImplementation), words, count);
      EXPECT_EQ(probeStackAfter, probeStackBefore);
      EXPECT_EQ(probeCanary, 0x5AFE5AFEu);
      EXPECT_EQ(probeRegisters[0], 0x11111111u) << "EBX";
      EXPECT_EQ(probeRegisters[1], 0x22222222u) << "ESI";
      EXPECT_EQ(probeRegisters[2], 0x33333333u) << "EDI";
      EXPECT_EQ(probeRegisters[3], 0x44444444u) << "EBP";
      if (way == Way::ReadsRegisters) {
        for (int i = 0; i < 3; ++i) EXPECT_EQ(seenRegisters[i], words[i]) << i;
      } else {
        for (int i = 0; i < count; ++i) EXPECT_EQ(seenStack[i], words[i]) << i;
      }
    }
  }
}

}  // namespace
