/*
 * Loads screens from fixture files and inline XML, and checks the nodes, bindings, positions,
 * timelines and error lines that result. TestScreen stands for a game screen: the loader creates
 * it through the class registry, hands it members and handlers, and tells it when loading is done,
 * while the screen records each call. The fixture starts the scene, registers that class and
 * gathers log lines with the "UI" tag, so a refused file can be checked by its message. Taps and
 * time steps then come from the headless driver.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/io/file_utils.h"
#include "engine/text/label_bmfont.h"
#include "engine/ui/control_button.h"
#include "engine/ui/menu.h"
#include "engine/ui/ui_binding.h"
#include "engine/ui/ui_loader.h"
#include "test_support.h"

using namespace engine;
using namespace engine::ui;

namespace {

// The fixtures are found from the path of this source file, so the source tree has to be present
// when the tests run.
const std::string kFixtures =
    std::filesystem::path(__FILE__).parent_path().string() + "/fixtures/ui/";

// A screen class written the way the game writes them.
class TestScreen : public Layer,
                   public MemberAssigner,
                   public HandlerResolver,
                   public NodeLoadListener,
                   public AnimationManagerDelegate {
public:
    // Returns a plain Node because that is what the registry's factories give; the tests cast the
    // root back to TestScreen.
    static RefPtr<Node> create() { return RefPtr<Node>(new TestScreen()); }

    bool assignMember(const std::string& name, Node* node) override {
        // Recorded before any matching, so names that no member takes show up in the list as well.
        assignCalls.push_back(name);
        // Each bindMember compares the name with its own and the chain stops at the first that
        // accepts it. If none does, the result is false, which tells the loader that the name was
        // not taken.
        return bindMember(name, node, "lbScore", lbScore) || bindMember(name, node, "menu", menu) ||
               bindMember(name, node, "layerButtons", layerButtons);
    }
    MenuCallback resolveMenuHandler(const std::string& name) override {
        // For any name but onMenuClicked nothing is bound, and the loader then logs the handler as
        // not resolved.
        return bindMenuHandler(name, "onMenuClicked", this, &TestScreen::onMenuClicked);
    }
    ControlHandler resolveControlHandler(const std::string& name) override {
        return bindControlHandler(name, "onButtonClicked", this, &TestScreen::onButtonClicked);
    }
    void onNodeLoaded() override {
        ++loadedCalls;
        // Stores the state at the moment of the call. Looking at the members after loading could
        // not show whether they were bound before or after it.
        membersAtLoad = lbScore && menu && layerButtons;
    }
    void completedAnimationSequenceNamed(const std::string& name) override {
        completed.push_back(name);
    }

    void onMenuClicked(Node* sender) {
        clicks.push_back("menu:" + std::to_string(sender->getTag()));
    }
    void onButtonClicked(Node* sender, ControlEvent) {
        clicks.push_back("button:" + std::to_string(sender->getTag()));
    }

    RefPtr<LabelBMFont> lbScore;
    RefPtr<Menu> menu;
    RefPtr<Layer> layerButtons;
    std::vector<std::string> assignCalls, clicks, completed;
    int loadedCalls = 0;
    bool membersAtLoad = false;
};

// Each test gets a new fixture object, so its registry and collected lines start empty and a class
// registered in one test does not reach another.
class UILoaderTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        // The base comes first: it resets the Director and sets the frame size that positions in a
        // file depend on.
        EngineTest::SetUp();
        registry.registerClass("TestScreen", &TestScreen::create);
        // Takes lines of any priority, but only those with the "UI" tag. The sink points at this
        // fixture and must be gone before the fixture is.
        setLogSink([this](LogPriority p, const std::string& tag, const std::string& line) {
            if (tag == "UI") lines.push_back(line);
        });
    }
    void TearDown() override {
        // The sink and the translator are global. Both are emptied here, or a later test would log
        // into a destroyed fixture or see translated texts.
        setLogSink({});
        setTextTranslator({});
        EngineTest::TearDown();
    }
    UIDocument load(const std::string& name) {
        return UILoader(registry).loadFile(kFixtures + name);
    }
    bool logged(const std::string& part) const {
        // Looks for a part of a line, so a test can leave out whatever stands before or after the
        // text it cares about.
        for (auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    ClassRegistry registry;
    std::vector<std::string> lines;
};

}  // namespace

TEST_F(UILoaderTest, BindsMembersAndHandlersBeforeLoadCompletes) {
    // Translates a single key and returns others unchanged, which is why the button title is still
    // "ok_key" further down.
    setTextTranslator([](const std::string& key) { return key == "score_key" ? "Score" : key; });
    UIDocument doc = load("screen.ui");
    ASSERT_TRUE(doc);
    auto* screen = dynamic_cast<TestScreen*>(doc.root.get());
    ASSERT_NE(screen, nullptr) << "the root comes from the registered factory";
    EXPECT_EQ(screen->loadedCalls, 1);
    EXPECT_TRUE(screen->membersAtLoad) << "members are bound before onNodeLoaded";
    // The order is that in which the loader offers the names. The last one has no member on the
    // screen, and offering it does not make loading fail.
    EXPECT_EQ(screen->assignCalls,
              (std::vector<std::string>{"lbScore", "layerButtons", "menu", "unwanted"}));
    ASSERT_TRUE(screen->lbScore);
    EXPECT_EQ(screen->lbScore->getString(), "Score") << "texts pass through the translator";
    auto* ok = dynamic_cast<ControlButton*>(screen->layerButtons->getChildByTag(1));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getTitleForState(ControlState::Normal), "ok_key");

    // Touches reach only nodes in the running scene, so the root must be added before the taps.
    scene->addChild(doc.root);
    // Button 1 is 120x40 centred at (160, 100); menu item 7 is 60x30 centred at (40, 200).
    driver->tap({160, 100});
    driver->tap({40, 200});
    driver->tap({140, 200});  // handler name the screen does not resolve
    // Two entries for three taps: the item with the unresolved handler does nothing when tapped.
    EXPECT_EQ(screen->clicks, (std::vector<std::string>{"button:1", "menu:7"}));
    EXPECT_TRUE(logged("menu handler 'onUnknown' not resolved"));
}

TEST_F(UILoaderTest, WrongKindMemberIsReportedAndStaysEmpty) {
    // The file gives the name lbScore to a node that is not a LabelBMFont. The reference stays
    // empty instead of holding a node of the wrong type.
    UIDocument doc = load("wrong_kind.ui");
    ASSERT_TRUE(doc) << "a wrong kind is the class's concern, not a malformed file";
    auto* screen = static_cast<TestScreen*>(doc.root.get());
    EXPECT_FALSE(screen->lbScore);
    EXPECT_TRUE(screen->menu) << "the other members still bind";
    EXPECT_TRUE(logged("assert: member 'lbScore' is not a LabelBMFont"))
        << ::testing::PrintToString(lines);
}

TEST_F(UILoaderTest, MalformedFilesAreRejectedWithFileAndLine) {
    struct Case {
        const char* what;
        std::string xml;
        std::string expected;  // part of the logged line
    };
    const std::string head = "<?xml version=\"1.0\"?>\n<ui>\n";
    const Case cases[] = {
        {"unknown class", head + "  <Layer class=\"Nobody\"/>\n</ui>\n",
         "t.ui:3: Layer: unknown class 'Nobody'"},
        {"bad number", head + "  <Layer>\n    <Node scale=\"big\"/>\n  </Layer>\n</ui>\n",
         "t.ui:4: Node: bad number 'big' for 'scale'"},
        {"bad position", head + "  <Node x=\"left+\"/>\n</ui>\n",
         "t.ui:3: Node: bad position 'left+' for 'x'"},
        {"edge of the other axis", head + "  <Node y=\"right\"/>\n</ui>\n",
         "bad position 'right' for 'y'"},
        {"unknown attribute", head + "  <Node colour=\"#ffffff\"/>\n</ui>\n",
         "t.ui:3: Node: unknown attribute 'colour'"},
        {"class of another kind", head + "  <Sprite class=\"TestScreen\"/>\n</ui>\n",
         "t.ui:3: Sprite: class 'TestScreen' does not make a Sprite"},
        {"two roots", head + "  <Node/>\n  <Node/>\n</ui>\n", "t.ui:4: a file holds one root node"},
        {"wrong top element", "<?xml version=\"1.0\"?>\n<layout/>\n",
         "t.ui:2: the root element must be <ui>"},
        {"track on a missing node",
         head + "  <Node/>\n  <timeline name=\"a\" length=\"1\">\n    <track node=\"ghost\" "
                "property=\"x\"/>\n"
                "  </timeline>\n</ui>\n",
         "t.ui:5: track: no node named 'ghost'"},
        {"bad colour", head + "  <LayerColor color=\"#12345\"/>\n</ui>\n", "bad colour '#12345'"},
        // One glyph of such a size would outgrow memory.
        {"huge font size", head + "  <LabelTTF text=\"a\" fontSize=\"100000\"/>\n</ui>\n",
         "t.ui:3: LabelTTF: bad font size (above 0, at most 512) '100000' for 'fontSize'"},
        {"font size at INT_MAX",
         head + "  <ControlButton title=\"a\" fontSize=\"2147483647\"/>\n</ui>\n",
         "bad font size (above 0, at most 512) '2147483647' for 'fontSize'"},
        {"text box font size", head + "  <EditBox placeholderFontSize=\"-3\"/>\n</ui>\n",
         "EditBox: bad font size (above 0, at most 512) '-3' for 'placeholderFontSize'"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, since a line left from an earlier one could make the check pass
        // wrongly.
        lines.clear();
        UIDocument doc = UILoader(registry).loadString(c.xml, "t.ui");
        EXPECT_FALSE(doc) << c.what;
        EXPECT_TRUE(logged(c.expected)) << c.what << ": " << ::testing::PrintToString(lines);
    }
}

TEST_F(UILoaderTest, MalformedFixtureFilesNameTheirFileAndLine) {
    struct Case {
        const char* file;
        std::string expected;
    };
    const Case cases[] = {
        {"not_xml.ui", "not_xml.ui:4: not a readable XML file"},
        {"unknown_type.ui", "unknown_type.ui:5: unknown node type 'Spritee'"},
        {"missing.ui", "missing.ui: file not found"},
    };
    for (const Case& c : cases) {
        lines.clear();
        EXPECT_FALSE(load(c.file)) << c.file;
        EXPECT_TRUE(logged(c.expected)) << c.file << ": " << ::testing::PrintToString(lines);
    }
}

// Binding must wait until the whole file has been read, so that a screen never sees members of a
// file that is then refused.
TEST_F(UILoaderTest, ABrokenFileBindsNothing) {
    int made = 0;
    TestScreen* last = nullptr;
    RefPtr<TestScreen> keep;
    // Takes the place of the factory registered in SetUp under the same name, so that the test can
    // count and keep what the loader creates.
    registry.registerClass("TestScreen", [&]() -> RefPtr<Node> {
        ++made;
        // The pointer returned by create() is a temporary; the new reference is taken before it
        // dies at the end of this statement. Keeping it in the test lets the screen outlive the
        // failed load and be examined afterwards.
        keep = RefPtr<TestScreen>(static_cast<TestScreen*>(TestScreen::create().get()));
        last = keep.get();
        return keep;
    });
    // The valid menu member stands before the broken Node, so a loader that bound names as it read
    // them would already have called assignMember.
    UIDocument doc = UILoader(registry).loadString(
        "<ui><Layer class=\"TestScreen\"><Menu member=\"menu\"/><Node z=\"x\"/></Layer></ui>",
        "b.ui");
    EXPECT_FALSE(doc);
    // The screen was created once, so the empty call list below means that nothing was bound, not
    // that no screen existed.
    ASSERT_EQ(made, 1);
    EXPECT_TRUE(last->assignCalls.empty());
    EXPECT_EQ(last->loadedCalls, 0);
}

TEST_F(UILoaderTest, PositionsFollowTheScreenHeight) {
    struct Case {
        // In pixels, two to a point: 960 is 480 points and 1136 is 568. The title stays 40 below
        // the top, at 440 and 528, and screenTop 70 below it, at 410 and 498. The half node is a
        // quarter of the height, 120 and 142, while corner and panelTop do not move.
        float framePixelsHigh;
        Vec2 title, corner, halfPos, panelTop, screenTop;
        Size half;
    };
    const Case cases[] = {
        {960, {160, 440}, {310, 20}, {160, 230}, {200, 95}, {150, 410}, {160, 120}},
        {1136, {160, 528}, {310, 20}, {160, 274}, {200, 95}, {150, 498}, {160, 142}},
    };
    for (const Case& c : cases) {
        // Set before loading, and the file is loaded again for each size, so the positions are
        // worked out for the new height.
        Director::getInstance().setFrameSize({640, c.framePixelsHigh});
        UIDocument doc = load("positions.ui");
        ASSERT_TRUE(doc);
        Node* root = doc.root.get();
        Node* panel = root->getChildByName("panel");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(root->getChildByName("title")->getPosition(), c.title) << c.framePixelsHigh;
        EXPECT_EQ(root->getChildByName("corner")->getPosition(), c.corner) << c.framePixelsHigh;
        EXPECT_EQ(root->getChildByName("half")->getPosition(), c.halfPos) << c.framePixelsHigh;
        EXPECT_EQ(root->getChildByName("half")->getContentSize(), c.half) << c.framePixelsHigh;
        EXPECT_EQ(panel->getChildByName("panelTop")->getPosition(), c.panelTop)
            << c.framePixelsHigh;
        EXPECT_EQ(panel->getChildByName("screenTop")->getPosition(), c.screenTop)
            << c.framePixelsHigh;
    }
}

TEST_F(UILoaderTest, TimelinesAnimateNamedNodesAndReportCompletion) {
    UIDocument doc = load("timeline.ui");
    ASSERT_TRUE(doc);
    auto* screen = static_cast<TestScreen*>(doc.root.get());
    // The screen does not hear about finished timelines by itself; it has to be made the manager's
    // delegate.
    doc.animationManager->setDelegate(screen);
    scene->addChild(doc.root);
    Node* logo = screen->getChildByName("logo");
    Node* badge = screen->getChildByName("badge");

    // An unknown name is refused with false and starts nothing.
    EXPECT_FALSE(doc.animationManager->runAnimations("nope"));
    ASSERT_TRUE(doc.animationManager->runAnimations("intro"));
    driver->advance(0.5);
    // Half way to (100, 50). The tolerances allow for time that advances in frames, which need not
    // land on exactly 0.5 seconds.
    EXPECT_NEAR(logo->getPositionX(), 50, 2);
    EXPECT_NEAR(logo->getPositionY(), 25, 1);
    EXPECT_LT(badge->getOpacity(), 10);
    // Brings the total to 1.02 seconds, slightly past the end, so the last frame is sure to be
    // reached and the end values can be compared exactly.
    driver->advance(0.52);
    EXPECT_EQ(logo->getPosition(), Vec2(100, 50));
    EXPECT_EQ(badge->getOpacity(), 255);
    EXPECT_EQ(screen->completed, (std::vector<std::string>{"intro"}));
    EXPECT_EQ(doc.animationManager->getRunningSequenceName(), "idle")
        << "'next' chains the timelines";
    driver->advance(0.6);
    EXPECT_EQ(logo->getRotation(), 90);
    EXPECT_EQ(screen->completed, (std::vector<std::string>{"intro", "idle"}));

    // Restarting a running timeline reports only the run that finishes.
    screen->completed.clear();
    // Intro is cut off after 0.5 seconds by idle, so it must not be reported, neither when
    // replaced nor when its time would have run out.
    doc.animationManager->runAnimations("intro");
    driver->advance(0.5);
    doc.animationManager->runAnimations("idle");
    driver->advance(1.0);
    EXPECT_EQ(screen->completed, (std::vector<std::string>{"idle"}));
}

// The full example of docs/ui-files.md and the demo files must stay loadable as the format moves.
TEST_F(UILoaderTest, DocumentedExampleAndDemoFilesLoad) {
    // Three steps up from this file: the tests directory, the engine directory, the repository
    // root.
    const std::filesystem::path repo =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    // The documented example names this class, and an unknown class would get the file refused. A
    // plain layer is enough to let it load.
    registry.registerClass("AddHeartLayer", [] { return RefPtr<Node>(Layer::create()); });
    std::string doc =
        FileUtils::getInstance().getStringFromFile((repo / "docs/ui-files.md").string());
    ASSERT_FALSE(doc.empty());
    int examples = 0;
    // Only blocks that begin with an XML declaration are complete files; shorter fragments in the
    // document are passed over.
    for (size_t at = doc.find("```xml\n<?xml"); at != std::string::npos;
         at = doc.find("```xml\n<?xml", at + 1)) {
        // The 7 skips the opening fence, 3 marks plus "xml" plus the line break. The text must
        // begin right at the declaration, because XML allows nothing in front of it.
        size_t start = at + 7, end = doc.find("```", start);
        ASSERT_NE(end, std::string::npos);
        ++examples;
        UIDocument d =
            UILoader(registry).loadString(doc.substr(start, end - start), "ui-files.md example");
        EXPECT_TRUE(d) << ::testing::PrintToString(lines);
        if (d) {
            EXPECT_EQ(d.animationManager->getAutoPlaySequence(), "open");
        }
    }
    // Without this the test would pass with nothing checked if the document lost its example or
    // changed its fence style.
    EXPECT_GT(examples, 0);
    // Looks at this directory alone, not at those below it, and skips files with other extensions.
    for (const auto& entry : std::filesystem::directory_iterator(repo / "assets/demo")) {
        if (entry.path().extension() != ".ui") continue;
        lines.clear();
        EXPECT_TRUE(UILoader(registry).loadFile(entry.path().string()))
            << entry.path() << ::testing::PrintToString(lines);
    }
}
