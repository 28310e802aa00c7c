#pragma once
// What every screen and dialog made from a UI file shares: the binding interfaces, the list of
// control buttons it styles, localizes and forwards touches to, the common head of a button
// click, and the loader that builds it from its file. Dialogs add the modal touch handling
// (dialog_layer.h).
//
// A new screen class X: derive from ScreenLayer (or DialogLayer), give it a static create() and
// the two constants kUIFile and kClassName, bind its names in assignMember, and make it with
// LayerLoader<X>::load().

#include <string>
#include <vector>

#include "base/essential_assets.h"
#include "engine/base/log.h"
#include "engine/scene/layer.h"
#include "engine/ui/control_button.h"
#include "engine/ui/ui_binding.h"
#include "engine/ui/ui_loader.h"

namespace ui {

// Which button states get the white title and the button font.
enum class ButtonScheme { TwoStates, ThreeStates };

class ScreenLayer : public engine::Layer,
                    public engine::ui::MemberAssigner,
                    public engine::ui::HandlerResolver,
                    public engine::ui::NodeLoadListener {
public:
    // The name the class is registered under in its loader ("MainScene", "GameBack" ...).
    virtual const char* registeredName() const = 0;

    bool assignMember(const std::string& name, engine::Node* node) override { return false; }
    void onNodeLoaded() override {}

    // The control buttons this layer handles touches for, in the order they were collected.
    const std::vector<engine::RefPtr<engine::ControlButton>>& getButtons() const { return buttons; }

    // The first screen layer holding `node` (the node itself included); nullptr when none.
    static ScreenLayer* owning(engine::Node* node);

protected:
    // Styles every control button among the children of `container` (in child order): white
    // titles and "font/font_button.fnt" for the scheme's states, the normal title localized
    // from the key the file holds; and appends it to `buttons`. Nothing for a null container.
    void collectButtons(engine::Node* container, ButtonScheme scheme);
    // Styles and appends one button (the few screens whose buttons are not in one container).
    void collectButton(engine::ControlButton* button, ButtonScheme scheme);
    // Appends a button as it is, without styling.
    void addButton(engine::ControlButton* button);

    // The common head of a button click: the click sound and the log line; returns the tag.
    static int clickHead(engine::Node* sender);

    // Offers a new touch to the buttons in list order; the first that accepts becomes
    // activeButton. True when one accepted.
    bool offerTouchToButtons(engine::Touch* touch);
    // Passes the rest of a touch to activeButton while it is tracking.
    void forwardTouchMoved(engine::Touch* touch);
    void forwardTouchEnded(engine::Touch* touch);
    void forwardTouchCancelled(engine::Touch* touch);

    std::vector<engine::RefPtr<engine::ControlButton>> buttons;
    // The entry of `buttons` that accepted the current touch (not owned).
    engine::ControlButton* activeButton = nullptr;
    bool activeButtonTracking = false;
};

// The localized text of `key` with its first "%d" replaced by `n`. A strings file is data, never
// a printf format.
std::string localizedWithNumber(const char* key, int n);
// The same with the first "%s" replaced by `text`.
std::string localizedWithText(const char* key, const std::string& text);

// The loader of one screen class: a fresh class registry holding X under its registered name,
// a reader of X's file, and the new X (not added anywhere). Empty, with a log line, when the
// file is unusable or its root is not an X.
template <class X>
class LayerLoader {
public:
    static engine::RefPtr<X> load() {
        Reader r;
        return take(r.reader.loadFile(X::kUIFile));
    }
    // The same from the text of a file (tests).
    static engine::RefPtr<X> loadString(const std::string& xml) {
        Reader r;
        return take(r.reader.loadString(xml, X::kUIFile));
    }

private:
    struct Reader {
        engine::ui::ClassRegistry registry;
        engine::ui::UILoader reader{registry};
        Reader() {
            registry.registerClass(X::kClassName,
                                   [] { return engine::RefPtr<engine::Node>(X::create()); });
        }
        Reader(const Reader&) = delete;
    };
    static engine::RefPtr<X> take(const engine::ui::UIDocument& doc) {
        engine::RefPtr<X> layer = engine::refCast<X>(doc.root);
        if (!layer) {
            ELOGE("Screens", "%s did not give a %s", X::kUIFile, X::kClassName);
            // A screen without its file cannot be shown.
            base::reportMissingAsset(X::kUIFile);
        }
        return layer;
    }
};

}  // namespace ui
