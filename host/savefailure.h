// Failures while an image is made or written never leave the module: the commands and export
// routines catch them and tell the user here.
#ifndef RASQET_HOST_SAVEFAILURE_H
#define RASQET_HOST_SAVEFAILURE_H

// Reports the exception being handled: a cancel (Esc) on the status line, any other failure
// in an error box. Call only from inside a catch block.
void ReportSaveFailure() noexcept;

#endif
