#include "engine/scene/layer.h"

#include "engine/scene/director.h"

namespace engine {

RefPtr<Layer> Layer::create() {
    return RefPtr<Layer>(new Layer());
}

Layer::Layer() {
    ignoreAnchor_ = true;
    anchorPoint_ = Vec2(0.5f, 0.5f);
    // Taken once; a later change of the frame size does not reach an existing layer.
    contentSize_ = Director::getInstance().getVisibleSize();
}

Layer::~Layer() {
    // Normally done on exit; this covers a layer destroyed while still registered.
    unregisterTouch();
    Director::getInstance().getKeypadDispatcher().removeDelegate(this);
}

void Layer::registerWithTouchDispatcher() {
    TouchDispatcher& d = Director::getInstance().getTouchDispatcher();
    if (touchMode_ == TouchMode::OneByOne) {
        d.addTargetedDelegate(this, touchPriority_, swallows_);
    } else {
        d.addStandardDelegate(this, touchPriority_);
    }
}

void Layer::unregisterTouch() {
    TouchDispatcher& d = Director::getInstance().getTouchDispatcher();
    // Both kinds are removed because setTouchMode() has already changed the mode when it calls
    // this. The dispatcher must accept a delegate that it does not hold.
    d.removeDelegate(static_cast<TargetedTouchDelegate*>(this));
    d.removeDelegate(static_cast<StandardTouchDelegate*>(this));
}

void Layer::setTouchEnabled(bool on) {
    if (touchEnabled_ == on) return;
    touchEnabled_ = on;
    // Not on stage yet: onEnter() will read the flag.
    if (!running_) return;
    if (on) {
        registerWithTouchDispatcher();
    } else {
        unregisterTouch();
    }
}

void Layer::setTouchMode(TouchMode m) {
    if (touchMode_ == m) return;
    touchMode_ = m;
    if (touchEnabled_ && running_) {
        // The dispatcher is given the settings on registration, so a new value needs a new one.
        unregisterTouch();
        registerWithTouchDispatcher();
    }
}

void Layer::setTouchPriority(int p) {
    if (touchPriority_ == p) return;
    touchPriority_ = p;
    if (touchEnabled_ && running_) {
        unregisterTouch();
        registerWithTouchDispatcher();
    }
}

void Layer::setSwallowsTouches(bool s) {
    if (swallows_ == s) return;
    swallows_ = s;
    if (touchEnabled_ && running_) {
        unregisterTouch();
        registerWithTouchDispatcher();
    }
}

void Layer::setKeypadEnabled(bool on) {
    if (keypadEnabled_ == on) return;
    keypadEnabled_ = on;
    if (!running_) return;
    KeypadDispatcher& k = Director::getInstance().getKeypadDispatcher();
    if (on) {
        k.addDelegate(this);
    } else {
        k.removeDelegate(this);
    }
}

void Layer::onEnter() {
    // Relies on the setters having registered nothing before this point.
    if (touchEnabled_) registerWithTouchDispatcher();
    if (keypadEnabled_) Director::getInstance().getKeypadDispatcher().addDelegate(this);
    Node::onEnter();
}

void Layer::onExit() {
    if (touchEnabled_) unregisterTouch();
    if (keypadEnabled_) Director::getInstance().getKeypadDispatcher().removeDelegate(this);
    Node::onExit();
}

}  // namespace engine
