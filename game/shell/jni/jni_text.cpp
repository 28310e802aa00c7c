/*
 * Converts between UTF-16 and UTF-8 one code point at a time, replacing malformed input with
 * U+FFFD instead of failing. toUtf8 and toJava add the JNI side: they copy characters in or out
 * and leave the decoding to the two plain functions, which need no JVM.
 */
#include "shell/jni/jni_text.h"

namespace shell::jni {

std::string utf16ToUtf8(const char16_t* text, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Each half carries 10 bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // Two bytes hold 5 + 6 bits: U+00E9 becomes C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string utf8ToUtf16(const std::string& s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        uint32_t c = 0xFFFD;
        size_t n = 1;
        if (b < 0x80) {
            c = b;
        } else if ((b >> 5) == 0x6) {
            n = 2;
            c = b & 0x1F;
        } else if ((b >> 4) == 0xE) {
            n = 3;
            c = b & 0x0F;
        } else if ((b >> 3) == 0x1E) {
            n = 4;
            c = b & 0x07;
        } else {
            n = 0;  // a stray continuation or invalid lead byte
        }
        // A sequence cut off by the end of the text fails here, before the loop could read past
        // it.
        bool ok = n > 0 && i + n <= s.size();
        for (size_t k = 1; ok && k < n; ++k) {
            unsigned char cb = static_cast<unsigned char>(s[i + k]);
            if ((cb >> 6) != 0x2) {
                ok = false;
            } else {
                c = (c << 6) | (cb & 0x3F);
            }
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        if (ok && ((n == 2 && c < 0x80) || (n == 3 && c < 0x800) ||
                   (n == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF)))
            ok = false;
        if (!ok) {
            out += u'\uFFFD';
            // Only one byte is skipped, so a valid character inside a broken sequence survives: E2
            // 82 41 gives U+FFFD, U+FFFD and "A".
            i += 1;
            continue;
        }
        if (c >= 0x10000) {
            // The reverse of the pairing above: 0x1F600 leaves 0xF600, whose top bits 0x3D give
            // D83D and low bits 0x200 give DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += n;
    }
    return out;
}

std::string toUtf8(JNIEnv* env, jstring s) {
    if (!s) return "";
    jsize length = env->GetStringLength(s);
    const jchar* chars = env->GetStringChars(s, nullptr);
    if (!chars) return "";
    std::string out =
        utf16ToUtf8(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(length));
    // The characters must be handed back to the JVM once converted; out is already an independent
    // copy.
    env->ReleaseStringChars(s, chars);
    return out;
}

jstring toJava(JNIEnv* env, const std::string& utf8) {
    std::u16string text = utf8ToUtf16(utf8);
    // The length is passed explicitly, so a NUL inside the text does not end it.
    return env->NewString(reinterpret_cast<const jchar*>(text.data()),
                          static_cast<jsize>(text.size()));
}

}  // namespace shell::jni
