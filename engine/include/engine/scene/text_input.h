#pragma once
// Text typed by the player, for text-entry boxes. The widget calls start() while it has the
// focus and stop() when it loses it; the platform backend (SDL text input, a soft keyboard)
// opens and closes its input method and hands typed text back through deliverText/deliverKey.
// Headless runs call deliverText/deliverKey themselves.

#include <functional>
#include <string>

namespace engine {

class TextInput {
public:
    enum class Key { Backspace, Return };
    using TextCallback = std::function<void(const std::string& utf8)>;
    using KeyCallback = std::function<void(Key)>;

    // What a backend implements.
    class Backend {
    public:
        virtual ~Backend() = default;
        virtual void startTextInput() = 0;
        virtual void stopTextInput() = 0;
    };

    // Replaces a previous receiver (only one box has the focus).
    static void start(TextCallback onText, KeyCallback onKey);
    static void stop();
    static bool isActive();

    // Backends: install (nullptr removes) and feed.
    static void setBackend(Backend* backend);
    static void deliverText(const std::string& utf8);
    static void deliverKey(Key key);
};

}  // namespace engine
