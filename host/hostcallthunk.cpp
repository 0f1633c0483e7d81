// The call thunk for the host operations exported under @0 names although they take
// arguments (32-bit Windows build only; hostcallatzero.h says why and how they are called).
//
// void __cdecl CallHostAtZero(HostAtZeroEntry entry, const uint32_t* words, int count)
//
// The stack pointer is kept in EBX, which every x86 calling convention preserves, so it
// comes back right whether the host pops its arguments (ret N) or not (ret). The stack is
// aligned to 16 bytes at the call, as code built by GCC may expect.
#include "host/hostinterface.h"

// clang-format off
asm(R"(
    .text
    .globl _CallHostAtZero
    .def _CallHostAtZero; .scl 2; .type 32; .endef
_CallHostAtZero:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 20(%esp), %esi         # entry
    movl 24(%esp), %edi         # words
    movl 28(%esp), %ecx         # count
    movl %esp, %ebx             # kept across the call
    leal (,%ecx,4), %eax        # bytes of arguments
    subl %eax, %esp
    andl $-16, %esp
    addl %eax, %esp             # 16-byte aligned once the words are pushed
1:  testl %ecx, %ecx            # push words[count - 1] .. words[0]
    jz 2f
    decl %ecx
    pushl (%edi,%ecx,4)
    jmp 1b
2:  movl (%edi), %eax           # and the first three in registers
    movl 4(%edi), %edx
    movl 8(%edi), %ecx
    call *%esi
    movl %ebx, %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
)");
// clang-format on
