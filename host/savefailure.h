// Failures while an image is made or written never leave the module: the commands and export
// routines catch them and tell the user here.
#ifndef RASQET_HOST_SAVEFAILURE_H
#define RASQET_HOST_SAVEFAILURE_H

#include <string>

// Reports the exception being handled: a cancel (Esc) on the status line, any other failure
// in an error box, "Error: " and its text, with the system's reason on a second line where
// it carries one. Call only from inside a catch block.
void ReportSaveFailure() noexcept;

// An error box of message and, on a second line, reason (where there is one); the status
// line, which still shows how far the write had got, is cleared.
void ShowSaveFailure(const char* message, const std::string& reason) noexcept;

#endif
