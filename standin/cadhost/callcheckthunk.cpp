// The thunk through which cadhost.exe calls the module's routines (32-bit Windows build only;
// routinecall.h says why).
//
// std::uint32_t __cdecl CallCountingPops(void (*routine)(), const std::uint32_t* words,
//                                        int count, std::int32_t* popped)
//
// The stack pointer at the call is kept in EBX and the frame in EBP, which every x86 calling
// convention preserves, so the thunk can tell how far the routine moved the stack pointer and
// return through its own frame whatever that was. EAX, the routine's result, is left as it is.
#include "standin/cadhost/routinecall.h"

// clang-format off
asm(R"(
    .text
    .globl _CallCountingPops
    .def _CallCountingPops; .scl 2; .type 32; .endef
_CallCountingPops:
    .cfi_startproc
    pushl %ebp
    .cfi_def_cfa_offset 8
    .cfi_offset %ebp, -8
    movl %esp, %ebp
    .cfi_def_cfa_register %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    .cfi_offset %ebx, -12
    .cfi_offset %esi, -16
    .cfi_offset %edi, -20
    movl 8(%ebp), %esi          # routine
    movl 12(%ebp), %edi         # words
    movl 16(%ebp), %ecx         # count
    leal (,%ecx,4), %eax        # bytes of arguments
    subl %eax, %esp
    andl $-16, %esp
    addl %eax, %esp             # 16-byte aligned once the words are pushed
1:  testl %ecx, %ecx            # push words[count - 1] .. words[0]
    jz 2f
    decl %ecx
    pushl (%edi,%ecx,4)
    jmp 1b
2:  movl %esp, %ebx             # the stack pointer at the call
    call *%esi
    movl %esp, %ecx
    subl %ebx, %ecx             # bytes the routine took off the stack
    movl 20(%ebp), %edx
    movl %ecx, (%edx)           # *popped
    leal -12(%ebp), %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    .cfi_def_cfa %esp, 4
    ret
    .cfi_endproc
)");
// clang-format on
