/*
 * Builds the ReqDataBlock requests handed to the host: one helper zeroes a block and fills size,
 * style, answer, prompts, kind and step; file-name prompts then add their mode and flags.
 */
#include "host/prompts.h"

namespace {

constexpr std::int32_t kRequestSize = 49;

ReqDataBlock Prompt(void* answer, const char* const* prompts, std::int32_t kind, ReqDataStep step) {
  // Zero-initialised, so each field not set below stays zero.
  ReqDataBlock block = {};
  block.size = kRequestSize;
  block.promptStyle = 2;
  block.answer = answer;
  block.prompts = prompts;
  block.answerKind = kind;
  block.step = step;
  return block;
}

}  // namespace

ReqDataBlock FileNamePrompt(char* answer, const char* const* prompts, ReqDataStep step) {
  ReqDataBlock block = Prompt(answer, prompts, kAnswerFileName, step);
  block.promptMode = 2;
  block.promptFlags = 524288;
  return block;
}

ReqDataBlock PointPrompt(float* answer, const char* const* prompts, std::int32_t kind,
                         ReqDataStep step) {
  return Prompt(answer, prompts, kind, step);
}
