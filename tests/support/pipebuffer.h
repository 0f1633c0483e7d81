// A stream buffer that cannot seek, as a pipe: a reader learns its length only at its end.
#ifndef RASQET_TESTS_SUPPORT_PIPEBUFFER_H
#define RASQET_TESTS_SUPPORT_PIPEBUFFER_H

#include <ios>
#include <sstream>
#include <string>

namespace rasqet::test {

class PipeBuffer : public std::stringbuf {
 public:
  explicit PipeBuffer(const std::string& bytes) : std::stringbuf(bytes) {}

 protected:
  pos_type seekoff(off_type, std::ios::seekdir, std::ios::openmode) override {
    return pos_type(off_type(-1));
  }
  pos_type seekpos(pos_type, std::ios::openmode) override { return pos_type(off_type(-1)); }
};

}  // namespace rasqet::test

#endif
