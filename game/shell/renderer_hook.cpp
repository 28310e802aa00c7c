#include "shell/renderer_hook.h"

#include <memory>

#include "engine/base/task_queue.h"
#include "engine/scene/director.h"
#include "engine/scene/view.h"
#include "shell/game_application.h"

namespace shell {

void rendererInit(int w, int h) {
    engine::Director& director = engine::Director::getInstance();
    if (director.getOpenGLView()) {
        // The context was lost and made again while the game kept running.
        director.restoreGraphics();
        director.getNotificationCenter().postNotification("event_come_to_foreground");
        return;
    }
    // The hook's thread is the game's main thread from now on.
    engine::mainThreadQueue().bindToCurrentThread();
    engine::View::shared().setFrameSize(engine::Size(static_cast<float>(w), static_cast<float>(h)));
    static std::unique_ptr<GameApplication> app;
    if (!app) app = std::make_unique<GameApplication>();
    app->run();
}

}  // namespace shell
