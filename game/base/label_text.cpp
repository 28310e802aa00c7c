/*
 * Sets a label's text by trying three label classes in turn; a null node matches none and is left
 * alone. The format variant builds the text in a fixed buffer, cut at 255 characters, and passes
 * it on.
 */
#include "base/label_text.h"

#include <cstdarg>
#include <cstdio>

#include "base/integer_format.h"
#include "engine/text/label_atlas.h"
#include "engine/text/label_bmfont.h"
#include "engine/text/label_ttf.h"

namespace base {

void setLabelString(engine::Node* node, const std::string& text) {
    if (auto* bm = dynamic_cast<engine::LabelBMFont*>(node)) {
        bm->setString(text);
    } else if (auto* ttf = dynamic_cast<engine::LabelTTF*>(node)) {
        ttf->setString(text);
    } else if (auto* atlas = dynamic_cast<engine::LabelAtlas*>(node)) {
        atlas->setString(text);
    }
}

void setLabelFormat(engine::Node* node, const char* format, ...) {
    char buf[256];
    va_list args;
    va_start(args, format);
    va_list again;
    // formatIntegers may take arguments before it fails, so the fallback needs an untouched list.
    va_copy(again, args);
    if (!base::formatIntegers(buf, sizeof buf, format, args))
        std::vsnprintf(buf, sizeof buf, format, again);
    va_end(again);
    va_end(args);
    setLabelString(node, buf);
}

}  // namespace base
