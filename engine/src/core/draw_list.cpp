/*
 * Appends quads with their texture and blend mode in call order.
 */
#include "engine/draw_list.h"

namespace engine {

void DrawList::addQuad(Texture* texture, BlendMode blend, const Quad& q) { quads_.push_back({texture, blend, q}); }

}  // namespace engine
