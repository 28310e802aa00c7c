/*
 * Provides the one shared view, built on first use.
 */
#include "engine/scene/view.h"

namespace engine {

View& View::shared() {
    static View view;
    return view;
}

}  // namespace engine
