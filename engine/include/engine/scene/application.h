#pragma once
// The application object a game derives from: the platform creates one, runs it (which calls
// launch) and reports the two lifecycle changes, going to the background and coming back. It
// also answers what the platform knows: the device language, the target platform and the frame
// interval the platform should keep.

#include <string>

namespace engine {

enum class LanguageType {
    English,
    Chinese,
    French,
    German,
    Italian,
    Spanish,
    Russian,
    Japanese,
    Korean,
    Other
};

enum class TargetPlatform { Linux, Android, Web };

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one running application, or nullptr before one is made.
    static Application* getInstance();

    // Called once by run(); false stops the start.
    virtual bool launch() = 0;
    // The platform leaves the foreground: no frames run until enterForeground.
    virtual void enterBackground() = 0;
    virtual void enterForeground() = 0;

    // Calls launch; 0 when it succeeded, 1 otherwise.
    int run();

    // Seconds per frame the platform aims for (1/60 by default).
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return animationInterval_; }

    LanguageType getCurrentLanguage() const;
    // The two-letter language code ("zh", "en", ...).
    std::string getCurrentLanguageCode() const;
    TargetPlatform getTargetPlatform() const;

    // The platform tells the device language: a code or a locale name ("zh_CN.UTF-8" gives
    // "zh"). Until then, and after an empty text, the environment's locale (LC_ALL,
    // LC_MESSAGES, LANG) decides, "en" when none is set.
    static void setDeviceLanguage(const std::string& localeOrCode);
    static void setTargetPlatform(TargetPlatform platform);
    // The device language's code as getCurrentLanguageCode answers it, before any application
    // exists.
    static std::string deviceLanguageCode();
    // The two-letter code of a locale name; "en" for an empty, "C" or "POSIX" locale.
    static std::string languageCodeOf(const std::string& locale);

private:
    double animationInterval_ = 1.0 / 60.0;
};

}  // namespace engine
