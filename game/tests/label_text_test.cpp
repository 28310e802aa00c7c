// The panel's label texts: the integer formats the game uses, and anything else as printf has it.
#include <climits>

#include <gtest/gtest.h>

#include "base/label_text.h"
#include "engine/text/label_ttf.h"

namespace {

// Each row gives the format two arguments, and one it doesn't name is ignored, as in "%d%%" with
// 100 and 0. A width is a minimum: "%02d" pads 5 to 05 but leaves 120 and -5 alone. INT_MIN has a
// row because its magnitude doesn't fit an int.
TEST(LabelTextTest, FormatsAsPrintfDoes) {
    engine::RefPtr<engine::LabelTTF> label = engine::LabelTTF::create();
    ASSERT_TRUE(label);
    auto shown = [&] { return label->getString(); };
    struct Case {
        const char* expected;
        const char* format;
        int a, b;
    };
    for (const Case& c :
         {Case{"0", "%d", 0, 0}, Case{"-42", "%d", -42, 0}, Case{"2147483647", "%d", INT_MAX, 0},
          Case{"-2147483648", "%d", INT_MIN, 0}, Case{"7/12", "%d/%d", 7, 12},
          Case{"01:05", "%02d:%02d", 1, 5}, Case{"120:59", "%02d:%02d", 120, 59},
          Case{"-5:00", "%02d:%02d", -5, 0}, Case{"100%", "%d%%", 100, 0},
          Case{"  7|  3", "%3d|%3d", 7, 3}, Case{"ff 1", "%x %d", 255, 1}}) {
        base::setLabelFormat(label.get(), c.format, c.a, c.b);
        EXPECT_EQ(shown(), c.expected) << c.format;
    }
}

// With 300 letters ahead of the "%d", the cut falls inside the letters and the number doesn't
// appear.
TEST(LabelTextTest, LongTextIsCutAtTheBufferAsBefore) {
    engine::RefPtr<engine::LabelTTF> label = engine::LabelTTF::create();
    ASSERT_TRUE(label);
    std::string format(300, 'a');
    format += "%d";
    base::setLabelFormat(label.get(), format.c_str(), 5);
    EXPECT_EQ(label->getString(), std::string(255, 'a'));
}

}  // namespace
