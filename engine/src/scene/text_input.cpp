/*
 * Keeps one text input session for the whole program: two callbacks, a backend and an active flag
 * in a single static. start() and stop() pass changes of the flag on to the backend, and text or
 * keys handed to deliverText() and deliverKey() reach the callbacks only while the session is
 * active.
 */
#include "engine/scene/text_input.h"

namespace engine {
namespace {
struct State {
    TextInput::TextCallback onText;
    TextInput::KeyCallback onKey;
    TextInput::Backend* backend = nullptr;
    bool active = false;
};
State& state() {
    static State s;
    return s;
}
}  // namespace

void TextInput::start(TextCallback onText, KeyCallback onKey) {
    State& s = state();
    s.onText = std::move(onText);
    s.onKey = std::move(onKey);
    // A second start() without a stop() only swaps the callbacks; the backend is not started
    // twice.
    if (!s.active && s.backend) s.backend->startTextInput();
    s.active = true;
}

void TextInput::stop() {
    State& s = state();
    if (s.active && s.backend) s.backend->stopTextInput();
    s.active = false;
    s.onText = nullptr;
    s.onKey = nullptr;
}

bool TextInput::isActive() {
    return state().active;
}

void TextInput::setBackend(Backend* backend) {
    State& s = state();
    if (s.backend == backend) return;
    // An active session moves over: the old backend stops before the new one starts.
    if (s.active && s.backend) s.backend->stopTextInput();
    s.backend = backend;
    if (s.active && s.backend) s.backend->startTextInput();
}

void TextInput::deliverText(const std::string& utf8) {
    State& s = state();
    // Copy: the receiver may stop input (or start another box) from inside its callback.
    if (s.active && s.onText) {
        TextCallback fn = s.onText;
        fn(utf8);
    }
}

void TextInput::deliverKey(Key key) {
    State& s = state();
    if (s.active && s.onKey) {
        KeyCallback fn = s.onKey;
        fn(key);
    }
}

}  // namespace engine
