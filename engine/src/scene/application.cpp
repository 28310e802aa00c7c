/*
 * Keeps a pointer to the current application object and answers which language and platform it
 * runs on. The language is the one set by hand or else comes from the environment's locale, cut
 * down to a short lower-case code that is then mapped to an enum. Pointer, language and platform
 * are globals without a lock.
 */
#include "engine/scene/application.h"

#include <cctype>
#include <cstdlib>

#include "engine/base/log.h"

namespace engine {
namespace {

Application* g_instance = nullptr;
std::string g_language;  // empty: ask the environment
TargetPlatform g_platform = TargetPlatform::Linux;

std::string environmentLocale() {
    // In the POSIX order of precedence; a variable set to an empty value counts as unset.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return v;
    }
    return "";
}

}  // namespace

Application::Application() {
    if (g_instance) ELOGW("Application", "a second application object replaces the first");
    g_instance = this;
}

Application::~Application() {
    // An object that has been replaced must not clear the pointer to its successor.
    if (g_instance == this) g_instance = nullptr;
}

Application* Application::getInstance() {
    return g_instance;
}

int Application::run() {
    return launch() ? 0 : 1;
}

void Application::setAnimationInterval(double seconds) {
    if (seconds > 0) animationInterval_ = seconds;
}

std::string Application::languageCodeOf(const std::string& locale) {
    std::string code;
    for (char c : locale) {
        // Stops at the first non-letter, so "de_AT.UTF-8" gives "de". The cast is needed because
        // isalpha is undefined for negative char values.
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (code.empty() || code == "c" || code == "posix") return "en";
    return code;
}

void Application::setDeviceLanguage(const std::string& localeOrCode) {
    // Never stores an empty string, as the fallback is "en", so the environment is no longer asked
    // after this call.
    g_language = languageCodeOf(localeOrCode);
}

void Application::setTargetPlatform(TargetPlatform platform) {
    g_platform = platform;
}

std::string Application::deviceLanguageCode() {
    return g_language.empty() ? languageCodeOf(environmentLocale()) : g_language;
}

std::string Application::getCurrentLanguageCode() const {
    return deviceLanguageCode();
}

LanguageType Application::getCurrentLanguage() const {
    std::string code = getCurrentLanguageCode();
    if (code == "en") return LanguageType::English;
    if (code == "zh") return LanguageType::Chinese;
    if (code == "fr") return LanguageType::French;
    if (code == "de") return LanguageType::German;
    if (code == "it") return LanguageType::Italian;
    if (code == "es") return LanguageType::Spanish;
    if (code == "ru") return LanguageType::Russian;
    if (code == "ja") return LanguageType::Japanese;
    if (code == "ko") return LanguageType::Korean;
    return LanguageType::Other;
}

TargetPlatform Application::getTargetPlatform() const {
    return g_platform;
}

}  // namespace engine
