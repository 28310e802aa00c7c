#pragma once
// Text across the JNI boundary. Java strings are UTF-16; the game's texts are UTF-8. The JNI's
// own "UTF" calls use modified UTF-8, which differs for characters outside the basic plane and
// for NUL, so every text is converted here in full instead.

#include <jni.h>

#include <string>

namespace shell::jni {

// A Java string as UTF-8 ("" for null); unpaired surrogates become U+FFFD.
std::string toUtf8(JNIEnv* env, jstring s);
// A new Java string from UTF-8; invalid bytes become U+FFFD. Null when out of memory.
jstring toJava(JNIEnv* env, const std::string& utf8);

// The conversions themselves (tested without a JVM).
std::string utf16ToUtf8(const char16_t* text, size_t length);
std::u16string utf8ToUtf16(const std::string& utf8);

}  // namespace shell::jni
