#include "host/unwindtables.h"

#if defined(RASQET_OWN_UNWIND_TABLES)

#include <cstdint>

// A label in the module's .eh_frame output section, whichever object's tables come first;
// it contributes no bytes. Its address tells which of the image's sections is .eh_frame,
// whose header may name it only through the file's string table, which is not loaded.
// clang-format off
asm(R"(
    .section .eh_frame,"dr"
    .globl _rasqetEhFrameMarker
_rasqetEhFrameMarker:
    .text
)");
// clang-format on

extern "C" {
extern const char rasqetEhFrameMarker[];

// The static libgcc's registry of unwind tables (the same entry points libgcc_s exports).
struct UnwindBases {
  void* tbase;
  void* dbase;
  void* func;
};
const void* _Unwind_Find_FDE(void* pc, UnwindBases* bases);
void __register_frame(void* begin);
void __deregister_frame(void* begin);
}

namespace {

// The start of the section registered, or null.
void* registeredBegin = nullptr;

// The start of the image section that holds `address`, or null.
void* SectionStart(HINSTANCE instance, const void* address) {
  const auto base = reinterpret_cast<const std::uint8_t*>(instance);
  const auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
  const auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE) return nullptr;
  const std::uintptr_t offset =
      reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(base);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    const std::uintptr_t start = section->VirtualAddress;
    if (offset >= start && offset < start + section->Misc.VirtualSize) {
      return const_cast<std::uint8_t*>(base + start);
    }
  }
  return nullptr;
}

}  // namespace

void RegisterOwnUnwindTables(HINSTANCE instance) {
  if (registeredBegin != nullptr) return;
  UnwindBases bases;
  void* own = reinterpret_cast<void*>(&RegisterOwnUnwindTables);
  if (_Unwind_Find_FDE(own, &bases) != nullptr) return;
  // The section starts with whole records (the tables of the objects linked before crtbegin's
  // start label come first) and crtend's zero word ends the list.
  void* begin = SectionStart(instance, rasqetEhFrameMarker);
  if (begin == nullptr) return;
  __register_frame(begin);
  registeredBegin = begin;
}

void DeregisterOwnUnwindTables() {
  if (registeredBegin == nullptr) return;
  __deregister_frame(registeredBegin);
  registeredBegin = nullptr;
}

#endif
