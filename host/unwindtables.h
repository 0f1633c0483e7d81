// The module's unwind tables and its own unwinder (32-bit Windows build, DWARF-2 exceptions).
//
// The module is linked with libgcc statically, so its throws run through its own copy of the
// unwinder, which finds a frame's unwind table only among the tables registered with it. At
// load, MinGW's start-up code (crtbegin) registers the module's .eh_frame section, but with
// the unwinder of libgcc_s_dw2-1.dll instead when some other code already loaded that DLL
// into the process; every throw then found no handler and ended the host. So the entry point
// checks whether its own unwinder knows the module's code and, if it does not, registers the
// section with it too, until the module is unloaded.
#ifndef RASQET_HOST_UNWINDTABLES_H
#define RASQET_HOST_UNWINDTABLES_H

#include <windows.h>

#if defined(__MINGW32__) && defined(__i386__) && !defined(__SEH__) && \
    !defined(__USING_SJLJ_EXCEPTIONS__)
#define RASQET_OWN_UNWIND_TABLES 1
// At DLL_PROCESS_ATTACH: registers the .eh_frame section of `instance` (this module) with the
// static unwinder unless that already finds this function's table.
void RegisterOwnUnwindTables(HINSTANCE instance);
// At DLL_PROCESS_DETACH: withdraws what RegisterOwnUnwindTables registered, if anything.
void DeregisterOwnUnwindTables();
#endif

#endif
