// The requests the module's commands hand to ReqData: one static block per prompt.
#ifndef RASQET_HOST_PROMPTS_H
#define RASQET_HOST_PROMPTS_H

#include "host/hostinterface.h"

// A file-name prompt whose answer the host writes into `answer` (256 bytes).
ReqDataBlock FileNamePrompt(char* answer, const char* const* prompts, ReqDataStep step);
// A point prompt (kAnswerFirstCorner or kAnswerOppositeCorner) answered as two floats x, y.
ReqDataBlock PointPrompt(float* answer, const char* const* prompts, std::int32_t kind,
                         ReqDataStep step);

// The file-name buffers the prompts and the save dialog fill.
constexpr std::size_t kFileNameBuffer = 256;

#endif
