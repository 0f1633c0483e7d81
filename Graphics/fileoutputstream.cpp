/*
 * Start, reached from Open or Attach, turns off the C library's buffering and allocates the
 * buffer, with current and limit bounding its free space. Drain hands the buffered bytes to fwrite
 * in one block, and Fail keeps the first errno for the thrown StreamError. Close drains, calls
 * Finish, then throws on any failure; the destructor does the same silently.
 */
#include "Graphics/fileoutputstream.h"

#include <cerrno>

namespace Quorvante {

namespace {
const char kCannotWrite[] = "Cannot Write Output File";
}

FileOutputStream::FileOutputStream() = default;

FileOutputStream::~FileOutputStream() {
  if (isOpen) {
    if (!failed) Drain();
    // Finish runs even after a failure, so an owned file is still closed.
    Finish();
  }
  delete[] buffer;
}

void FileOutputStream::Open(const std::string& fileName) {
  if (isOpen) throw StreamError("Already Open");
  std::FILE* file = std::fopen(fileName.c_str(), "wb");
  if (file == nullptr) {
    failed = true;
    return;
  }
  Start(file, true);
}

void FileOutputStream::Attach(std::FILE* file) {
  if (isOpen) throw StreamError("Already Open");
  Start(file, false);
}

void FileOutputStream::Start(std::FILE* file, bool ownsFile) {
  // Our own buffer does the batching; the file passes blocks straight through.
  std::setvbuf(file, nullptr, _IONBF, 0);
  fileStream = file;
  owned = ownsFile;
  failed = false;
  isOpen = true;
  buffer = new std::uint8_t[static_cast<std::size_t>(bufferSize)];
  current = buffer;
  limit = buffer + bufferSize;
}

bool FileOutputStream::IsOpen() const {
  return !failed;
}

void FileOutputStream::Drain() {
  const auto count = static_cast<std::size_t>(current - buffer);
  // A short write marks the failure yet still empties the buffer; the error surfaces at
  // FlushBuffer or Close.
  if (count != 0 && std::fwrite(buffer, 1, count, fileStream) != count) Fail();
  current = buffer;
  limit = buffer + bufferSize;
}

bool FileOutputStream::Finish() {
  const bool flushed = std::fflush(fileStream) == 0 && !std::ferror(fileStream);
  const bool closed = !owned || std::fclose(fileStream) == 0;
  fileStream = nullptr;
  return flushed && closed;
}

void FileOutputStream::Fail() {
  if (!failed) failError = errno;
  failed = true;
}

void FileOutputStream::ThrowCannotWrite() const {
  StreamError failure(kCannotWrite);
  failure.SetSystemError(failError);
  throw failure;
}

void FileOutputStream::FlushBuffer() {
  Drain();
  if (failed) ThrowCannotWrite();
}

void FileOutputStream::Close() {
  if (!isOpen) return;
  // Cleared first, so after a throw below the destructor finishes nothing twice.
  isOpen = false;
  if (!failed) Drain();
  if (!Finish()) Fail();
  if (failed) ThrowCannotWrite();
}

}  // namespace Quorvante
