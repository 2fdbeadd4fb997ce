// The Metasequoia parser on arbitrary bytes; whatever it accepts is drawn into a small canvas from two
// sides, so the renderer meets the parser's odd results too.
#include "tests/fuzz/model_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return modelfuzz::ParseAndDraw(data, size, kit::model::ParseMqo, false);
}
