/*
 * Turns the XML text of a UI file into a node tree and its animations. loadString() walks the top
 * element twice: first for the single root node, whose subtree grows through buildWith,
 * buildChildren and buildNode calling each other, then for the timelines, which find nodes by the
 * names applyCommon recorded. A Context carries the state of the load, and the members and
 * handlers gathered in it are connected only once both passes are done. An error ends the load
 * with an empty UIDocument, while missing sheets, untaken members and unresolved handlers are only
 * logged. The text translator is shared by all loads and guarded by a mutex.
 */
#include "engine/ui/ui_loader.h"

#include <cstring>
#include <mutex>

#include "engine/base/log.h"
#include "engine/io/file_utils.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/director.h"
#include "engine/ui/ui_binding.h"
#include "node_builders.h"
#include "ui_context.h"

namespace engine::ui {

namespace {

std::mutex g_translatorMutex;
TextTranslator g_translator;

}  // namespace

void setTextTranslator(TextTranslator translator) {
    std::lock_guard<std::mutex> lock(g_translatorMutex);
    g_translator = std::move(translator);
}

std::string translateText(const std::string& key) {
    TextTranslator t;
    {
        // The translator is copied under the lock but called outside it, so one that itself calls
        // translateText() or setTextTranslator() does not deadlock on the non-recursive mutex.
        std::lock_guard<std::mutex> lock(g_translatorMutex);
        t = g_translator;
    }
    return t ? t(key) : key;
}

RefPtr<Node> ClassRegistry::create(const std::string& name) const {
    auto it = factories_.find(name);
    // An unknown name and a registered but empty factory both give an empty pointer; buildWith
    // turns that into an error.
    if (it == factories_.end() || !it->second) return {};
    return it->second();
}

namespace detail {

using tinyxml2::XMLElement;

namespace {

bool isTimelineElement(const XMLElement* el) {
    return std::strcmp(el->Name(), "timeline") == 0;
}

// Applies the attributes shared by the node types. Values start from what the node already has, so
// an absent attribute keeps what the class or the builder set up. z is only handed back, because
// the node is not attached yet and the attach step needs it. After a false return the node may be
// half configured.
bool applyCommon(Context& ctx, Attrs& a, const NodeBuilder& b, Node* node, Node* parent, int& z) {
    // For a type that is not sized, width and height stay unread here, so checkAllRead() refuses
    // them unless the type's own apply reads them.
    if (b.sized) {
        float w = 0, h = 0;
        bool hasW = false, hasH = false;
        if (!a.extent("width", Axis::X, parent, w, hasW) ||
            !a.extent("height", Axis::Y, parent, h, hasH))
            return false;
        if (hasW || hasH) {
            // Starting from the current size lets one side change alone: a width of 200 on a node
            // of 100 by 50 gives 200 by 50.
            Size s = node->getContentSize();
            if (hasW) s.width = w;
            if (hasH) s.height = h;
            if (b.resize)
                b.resize(node, s);
            else
                node->setContentSize(s);
        }
    }
    Vec2 anchor = node->getAnchorPoint();
    bool ignoreAnchor = node->isIgnoreAnchorPointForPosition();
    if (!a.pair("anchor", anchor) || !a.boolean("ignoreAnchor", ignoreAnchor)) return false;
    node->setAnchorPoint(anchor);
    node->setIgnoreAnchorPointForPosition(ignoreAnchor);

    Vec2 pos = node->getPosition();
    bool hasX = false, hasY = false;
    // Measured against the parent's content size, which is settled by now because buildWith
    // configures a node before it builds the children.
    if (!a.coordinate("x", Axis::X, parent, pos.x, hasX) ||
        !a.coordinate("y", Axis::Y, parent, pos.y, hasY))
        return false;
    node->setPosition(pos);

    Vec2 scale(node->getScaleX(), node->getScaleY());
    float sx = scale.x, sy = scale.y, rotation = node->getRotation();
    // Read before scaleX and scaleY, which override it: scale "2" with scaleX "3" ends as (3, 2).
    if (!a.scalePair("scale", scale)) return false;
    sx = scale.x;
    sy = scale.y;
    if (!a.number("scaleX", sx) || !a.number("scaleY", sy) || !a.number("rotation", rotation))
        return false;
    node->setScale(sx, sy);
    node->setRotation(rotation);

    bool visible = node->isVisible();
    int opacity = node->getOpacity();
    Color3B color = node->getColor();
    int tag = node->getTag();
    std::string name = node->getName();
    if (!a.boolean("visible", visible) || !a.integer("opacity", opacity) ||
        !a.color("color", color) || !a.integer("tag", tag) || !a.integer("z", z) ||
        !a.str("name", name))
        return false;
    // integer() accepts nearly the whole int range; without this check the cast below would wrap
    // 256 to 0 and make the node fully transparent.
    if (opacity < 0 || opacity > 255) {
        ctx.error(a.element(), "%s: bad opacity '%d' (0..255)", a.element()->Name(), opacity);
        return false;
    }
    node->setVisible(visible);
    node->setOpacity(static_cast<uint8_t>(opacity));
    if (a.has("color")) node->setColor(color);
    node->setTag(tag);

    std::string member;
    a.str("member", member);
    // The member name stands in for a missing name, so timeline tracks can refer to the node by
    // it.
    if (name.empty()) name = member;
    node->setName(name);
    // parseTimeline() looks up its track nodes here, so a node with neither name nor member cannot
    // be the target of a track.
    if (!name.empty()) ctx.animations->addNode(name, node);
    if (!member.empty()) ctx.members.emplace_back(member, node);
    return true;
}

// Builds one element's node, hands it to `attach`, then builds its children.
template <class Attach>
RefPtr<Node> buildWith(Context& ctx, const XMLElement* el, Node* parent, Attach attach) {
    const NodeBuilder* b = findBuilder(el->Name());
    if (!b) {
        ctx.error(el, "unknown node type '%s'", el->Name());
        return {};
    }
    Attrs a(ctx, el);
    RefPtr<Node> node;
    std::string cls;
    a.str("class", cls);
    if (!cls.empty()) {
        // Asked separately from create(), so that an unregistered name and a factory giving
        // nothing usable get different messages.
        if (!ctx.registry->hasClass(cls)) {
            ctx.error(el, "%s: unknown class '%s'", el->Name(), cls.c_str());
            return {};
        }
        node = ctx.registry->create(cls);
        // The steps below treat the node as this element's type, so an object of another kind has
        // to be stopped here.
        if (!node || !b->isKind(node.get())) {
            ctx.error(el, "%s: class '%s' does not make a %s", el->Name(), cls.c_str(), el->Name());
            return {};
        }
        // The root is left out because loadString() tells it separately, after all of these.
        if (parent) ctx.classNodes.push_back(node);
    } else {
        node = b->create(a);
        if (!node) {
            // create may already have reported the reason; this covers the case where it did not,
            // so the load does not fail without a message.
            if (!ctx.failed) ctx.error(el, "%s: cannot be created", el->Name());
            return {};
        }
    }
    int z = node->getLocalZOrder();
    // Common attributes first: a type's own attributes may depend on the node's size.
    if (!applyCommon(ctx, a, *b, node.get(), parent, z) || !b->apply(a, node.get()) ||
        !a.checkAllRead())
        return {};
    // Attached before the children are built: a "screen:" position in a child climbs getParent()
    // to the root, and without this link the transforms above the node would be missed. A node
    // whose attributes fail has already returned and is never attached.
    attach(node, z);
    bool ok = b->children ? b->children(ctx, el, node.get()) : buildChildren(ctx, el, node.get());
    if (!ok) return {};
    return node;
}

// Reads one timeline with its tracks and keys. The node tree must be complete by then, since each
// track's node is looked up by name. The timeline reaches the animation manager only after every
// track and key has parsed.
bool parseTimeline(Context& ctx, const XMLElement* el) {
    Attrs a(ctx, el);
    Timeline t;
    bool autoplay = false;
    a.str("name", t.name);
    a.str("next", t.next);
    if (!a.number("length", t.length) || !a.boolean("autoplay", autoplay) || !a.checkAllRead())
        return false;
    if (t.name.empty()) {
        ctx.error(el, "timeline without a name");
        return false;
    }
    for (const XMLElement* tr = el->FirstChildElement(); tr; tr = tr->NextSiblingElement()) {
        if (std::strcmp(tr->Name(), "track") != 0) {
            ctx.error(tr, "timeline '%s': unknown element '%s'", t.name.c_str(), tr->Name());
            return false;
        }
        Attrs ta(ctx, tr);
        TimelineTrack track;
        std::string prop;
        ta.str("node", track.node);
        ta.str("property", prop);
        if (!ta.checkAllRead()) return false;
        if (!ctx.animations->getNode(track.node)) {
            ctx.error(tr, "track: no node named '%s'", track.node.c_str());
            return false;
        }
        static const std::pair<const char*, TimelineProperty> kProps[] = {
            {"position", TimelineProperty::Position},
            {"x", TimelineProperty::X},
            {"y", TimelineProperty::Y},
            {"scale", TimelineProperty::Scale},
            {"rotation", TimelineProperty::Rotation},
            {"opacity", TimelineProperty::Opacity},
            {"color", TimelineProperty::Color},
            {"visible", TimelineProperty::Visible},
        };
        bool known = false;
        for (auto& [n, p] : kProps)
            if (prop == n) {
                track.property = p;
                known = true;
            }
        if (!known) {
            ctx.error(tr, "track: unknown property '%s'", prop.c_str());
            return false;
        }
        // Lower than any allowed time, so a first key at 0 passes.
        float last = -1;
        for (const XMLElement* k = tr->FirstChildElement(); k; k = k->NextSiblingElement()) {
            Attrs ka(ctx, k);
            TimelineKey key;
            std::string ease = "linear";
            if (std::strcmp(k->Name(), "key") != 0) {
                ctx.error(k, "track: unknown element '%s'", k->Name());
                return false;
            }
            // The readers count an absent attribute as success, so without this check a key
            // lacking t or value would silently keep its defaults.
            if (!ka.has("t") || !ka.has("value")) {
                ctx.error(k, "key: needs t and value");
                return false;
            }
            if (!ka.number("t", key.time)) return false;
            bool ok = true;
            // The property decides both the syntax of value and how many slots of key.v are
            // filled: two for Position and Scale, three for Color, one for the others.
            switch (track.property) {
                case TimelineProperty::Position: {
                    Vec2 p;
                    ok = ka.pair("value", p);
                    key.v[0] = p.x;
                    key.v[1] = p.y;
                    break;
                }
                case TimelineProperty::Scale: {
                    Vec2 p;
                    ok = ka.scalePair("value", p);
                    key.v[0] = p.x;
                    key.v[1] = p.y;
                    break;
                }
                case TimelineProperty::Color: {
                    Color3B c;
                    ok = ka.color("value", c);
                    key.v[0] = c.r;
                    key.v[1] = c.g;
                    key.v[2] = c.b;
                    break;
                }
                case TimelineProperty::Visible: {
                    bool v = true;
                    ok = ka.boolean("value", v);
                    key.v[0] = v ? 1 : 0;
                    break;
                }
                default:
                    ok = ka.number("value", key.v[0]);
                    break;
            }
            ka.str("ease", ease);
            if (!ok || !ka.checkAllRead()) return false;
            if (ease == "linear")
                key.ease = TimelineEase::Linear;
            else if (ease == "in")
                key.ease = TimelineEase::In;
            else if (ease == "out")
                key.ease = TimelineEase::Out;
            else if (ease == "step")
                key.ease = TimelineEase::Step;
            else {
                ctx.error(k, "key: unknown ease '%s'", ease.c_str());
                return false;
            }
            // Equal times are allowed: 0, 0.5, 0.5 passes, while 0.5 followed by 0.2 does not. The
            // test against 0 is needed for a first key at -0.5, which is still above the starting
            // last of -1.
            if (key.time < last || key.time < 0) {
                ctx.error(k, "key: times must not decrease");
                return false;
            }
            last = key.time;
            track.keys.push_back(key);
        }
        t.tracks.push_back(std::move(track));
    }
    // Has to come before the move below, after which t.name can no longer be relied on.
    if (autoplay) ctx.animations->setAutoPlaySequence(t.name);
    ctx.animations->addTimeline(std::move(t));
    return true;
}

}  // namespace

RefPtr<Node> buildNode(Context& ctx, const XMLElement* el, Node* parent) {
    // With a null parent the node is built but attached to nothing.
    return buildWith(ctx, el, parent, [parent](const RefPtr<Node>& n, int z) {
        if (parent) parent->addChild(n, z);
    });
}

bool buildChildren(Context& ctx, const XMLElement* el, Node* node) {
    for (const XMLElement* c = el->FirstChildElement(); c; c = c->NextSiblingElement()) {
        // Children built before the failing one stay attached to node; the false return makes the
        // callers give up the whole tree.
        if (!buildNode(ctx, c, node)) return false;
    }
    return true;
}

}  // namespace detail

UIDocument UILoader::loadFile(const std::string& fileName) const {
    FileUtils& fu = FileUtils::getInstance();
    if (!fu.isFileExist(fileName)) {
        ELOGE("UI", "%s: file not found", fileName.c_str());
        return {};
    }
    return loadString(fu.getStringFromFile(fileName), fileName);
}

UIDocument UILoader::loadString(const std::string& xml, const std::string& fileName) const {
    using namespace detail;
    // Owns the elements that every pointer below refers to, so it must outlive the whole load.
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        ELOGE("UI", "%s:%d: not a readable XML file (%s)", fileName.c_str(), doc.ErrorLineNum(),
              doc.ErrorName());
        return {};
    }
    const tinyxml2::XMLElement* top = doc.RootElement();
    if (!top || std::strcmp(top->Name(), "ui") != 0) {
        ELOGE("UI", "%s:%d: the root element must be <ui>", fileName.c_str(),
              top ? top->GetLineNum() : 1);
        return {};
    }
    Context ctx;
    ctx.file = fileName;
    ctx.registry = &registry_;
    // Taken once per load, so all expressions in the file are measured against the same screen and
    // insets.
    ctx.screen = Director::getInstance().getVisibleSize();
    ctx.insetTop = Director::getInstance().getSafeAreaTop();
    ctx.insetBottom = Director::getInstance().getSafeAreaBottom();
    ctx.animations = AnimationManager::create();

    Attrs topAttrs(ctx, top);
    std::string sheets;
    topAttrs.str("sheets", sheets);
    if (!topAttrs.checkAllRead()) return {};
    // Sheets come before any node, because resolvePicture() looks for their frames first. For "a,
    // b" the first round takes "a" and moves start to 2; the second trims " b" to "b" and ends the
    // loop. Empty entries are skipped.
    for (size_t start = 0; start < sheets.size();) {
        size_t c = sheets.find(',', start);
        std::string s =
            sheets.substr(start, c == std::string::npos ? std::string::npos : c - start);
        while (!s.empty() && s.front() == ' ') s.erase(0, 1);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        if (!s.empty() && !SpriteFrameCache::getInstance().addSpriteFramesWithFile(s))
            ctx.warn(top, "sprite sheet '%s' cannot be loaded", s.c_str());
        if (c == std::string::npos) break;
        start = c + 1;
    }

    RefPtr<Node> root;
    const tinyxml2::XMLElement* rootEl = nullptr;
    for (const tinyxml2::XMLElement* el = top->FirstChildElement(); el;
         el = el->NextSiblingElement()) {
        // Timelines are left to the second loop, so in the file they may stand before the root
        // node whose parts they animate.
        if (isTimelineElement(el)) continue;
        if (rootEl) {
            ctx.error(el, "a file holds one root node; '%s' is a second", el->Name());
            return {};
        }
        rootEl = el;
        // ctx.root is set by the attach step, hence before the root's children are built. The z
        // order is dropped, as the root gets no parent here.
        root =
            buildWith(ctx, el, nullptr, [&ctx](const RefPtr<Node>& n, int) { ctx.root = n.get(); });
        if (!root) return {};
    }
    if (!rootEl) {
        ctx.error(top, "no root node");
        return {};
    }
    for (const tinyxml2::XMLElement* el = top->FirstChildElement("timeline"); el;
         el = el->NextSiblingElement("timeline")) {
        if (!parseTimeline(ctx, el)) return {};
    }
    ctx.animations->setRootNode(root.get());

    // The tree is whole: only now does the class see its members, handlers and the end of the load.
    auto* assigner = dynamic_cast<MemberAssigner*>(root.get());
    // assigner is null when the root's class takes no members; each name then only leaves a line
    // in the debug log.
    for (auto& [name, node] : ctx.members) {
        if (!assigner || !assigner->assignMember(name, node.get()))
            ELOGD("UI", "%s: member '%s' not taken", fileName.c_str(), name.c_str());
    }
    auto* resolver = dynamic_cast<HandlerResolver*>(root.get());
    for (auto& h : ctx.menuHandlers) {
        MenuCallback cb = resolver ? resolver->resolveMenuHandler(h.name) : MenuCallback{};
        if (!cb)
            ELOGW("UI", "%s: menu handler '%s' not resolved", fileName.c_str(), h.name.c_str());
        // An unresolved menu handler still gets here and sets an empty callback, whereas an
        // unresolved control handler below is skipped and adds nothing.
        h.item->setCallback(std::move(cb));
    }
    for (auto& h : ctx.controlHandlers) {
        ControlHandler cb = resolver ? resolver->resolveControlHandler(h.name) : ControlHandler{};
        if (!cb) {
            ELOGW("UI", "%s: control handler '%s' not resolved", fileName.c_str(), h.name.c_str());
            continue;
        }
        h.button->addHandler(h.event, std::move(cb));
    }
    // Told in the order of creation, so a parent comes before its descendants. The root follows
    // last and can rely on the other listeners having run.
    for (auto& n : ctx.classNodes)
        if (auto* l = dynamic_cast<NodeLoadListener*>(n.get())) l->onNodeLoaded();
    if (auto* l = dynamic_cast<NodeLoadListener*>(root.get())) l->onNodeLoaded();
    // Started after the listeners, so whatever they set up in onNodeLoaded() is in place before
    // the animation begins.
    if (!ctx.animations->getAutoPlaySequence().empty())
        ctx.animations->runAnimations(ctx.animations->getAutoPlaySequence());

    UIDocument result;
    result.root = std::move(root);
    result.animationManager = std::move(ctx.animations);
    return result;
}

}  // namespace engine::ui
