#include "base/label_text.h"

#include <cstdarg>
#include <cstdio>

#include "engine/text/label_atlas.h"
#include "engine/text/label_bmfont.h"
#include "engine/text/label_ttf.h"

namespace {

// The panel's texts ("%d", "%d/%d", "%02d:%02d") change on every move; vsnprintf costs many
// times what they hold. Writes `format` when it holds only "%d", "%0Nd" (N a digit) and "%%";
// false, having written anything, for any other conversion or when it does not fit.
bool formatIntegers(char* out, size_t room, const char* format, va_list args) {
    size_t n = 0;
    auto put = [&](char c) {
        if (n + 1 >= room) return false;
        out[n++] = c;
        return true;
    };
    for (const char* f = format; *f; ++f) {
        if (*f != '%') {
            if (!put(*f)) return false;
            continue;
        }
        ++f;
        if (*f == '%') {
            if (!put('%')) return false;
            continue;
        }
        int width = 0;
        if (f[0] == '0' && f[1] >= '1' && f[1] <= '9') {
            width = f[1] - '0';
            f += 2;
        }
        if (*f != 'd') return false;
        const int value = va_arg(args, int);
        // Digits of the magnitude, least significant first; unsigned so INT_MIN works.
        unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : unsigned(value);
        char digits[12];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (value < 0 && !put('-')) return false;
        for (int pad = count + (value < 0 ? 1 : 0); pad < width; ++pad)
            if (!put('0')) return false;
        while (count)
            if (!put(digits[--count])) return false;
    }
    out[n] = '\0';
    return true;
}

}  // namespace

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
    va_copy(again, args);
    if (!formatIntegers(buf, sizeof buf, format, args))
        std::vsnprintf(buf, sizeof buf, format, again);
    va_end(again);
    va_end(args);
    setLabelString(node, buf);
}
