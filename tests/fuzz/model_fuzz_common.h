// What the two model fuzz targets share: a parser run on arbitrary bytes, and whatever it accepts drawn into a
// small canvas from two sides (and, where the format has animations, at several times of each), so the
// renderer meets the parser's odd results too.
#pragma once

#include "kit/model/model.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace modelfuzz {

using Parser = bool (*)(const uint8_t* data, size_t size, kit::model::ModelData& out);

inline int ParseAndDraw(const uint8_t* data, size_t size, Parser parse, bool poseAnimations)
{
    if (size > (size_t(1) << 20)) return 0;
    kit::model::Model model;
    if (!parse(data, size, model.data)) {
        if (!model.data.meshes.empty() || !model.data.materials.empty()) __builtin_trap(); // a failure leaves nothing
        return 0;
    }
    kit::model::PrepareModel(model);
    kit::Pixels canvas(64, 48);
    std::vector<float> depth(size_t(canvas.w) * size_t(canvas.h), std::numeric_limits<float>::infinity());
    kit::model::RenderTarget target;
    target.pixels = &canvas;
    target.width = canvas.w;
    target.height = canvas.h;
    target.clipX2 = canvas.w;
    target.clipY2 = canvas.h;
    target.depth = depth.data();
    kit::model::Projection projection;
    projection.centerX = 32;
    projection.centerY = 24;
    model.position = {400, 300, 200};
    model.rotation = {0.3, 0.2, 0.1};
    kit::model::RenderModel(model, projection, target);
    // Every animation set, at its start, inside and past its end.
    for (size_t a = 0; poseAnimations && a < model.data.animations.size() && a < 4; ++a) {
        model.animation = int(a);
        for (double t : {0.0, 0.5 * model.data.animations[a].duration, model.data.animations[a].duration + 1.0}) {
            model.animationTime = t;
            kit::model::RenderModel(model, projection, target);
        }
    }
    model.animation = -1;
    projection.orthographic = true;
    projection.orthoSize = 400;
    model.opacity = 0.5;
    kit::model::RenderModel(model, projection, target);
    return 0;
}

} // namespace modelfuzz
