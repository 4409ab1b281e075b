// The device language: the front-end's override first, then the environment's locale.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/device_language.h"

namespace {

// Sets the three locale variables for one case and puts the old values back afterwards.
class LocaleEnv {
public:
    // The arguments follow the order of kVars, and null means the variable is unset for the case,
    // which differs from setting it to an empty string.
    LocaleEnv(const char* lc_all, const char* lc_messages, const char* lang) {
        const char* values[] = {lc_all, lc_messages, lang};
        for (int i = 0; i < 3; ++i) {
            const char* old = std::getenv(kVars[i]);
            // Copied into a string before the variable changes, since setenv may invalidate the
            // pointer from getenv.
            if (old) saved_[i] = old;
            if (values[i]) setenv(kVars[i], values[i], 1);
            else unsetenv(kVars[i]);
        }
    }
    // An empty optional marks a variable that did not exist, so it is removed again rather than
    // left set to an empty string.
    ~LocaleEnv() {
        for (int i = 0; i < 3; ++i) {
            if (saved_[i]) setenv(kVars[i], saved_[i]->c_str(), 1);
            else unsetenv(kVars[i]);
        }
    }

private:
    static constexpr const char* kVars[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::optional<std::string> saved_[3];
};

}  // namespace

TEST(DeviceLanguage, ComesFromTheFirstLocaleVariableThatIsSet) {
    struct Case {
        const char* lc_all;
        const char* lc_messages;
        const char* lang;
        const char* expected;
    };
    // The language is the part before the region, encoding or modifier, in lower case. Codes of
    // two and three letters pass; "e", "klingon" and "1234" fall back to "en".
    const Case cases[] = {
        {nullptr, nullptr, "fr_FR.UTF-8", "fr"},
        {nullptr, nullptr, "de_DE", "de"},
        {nullptr, nullptr, "ja", "ja"},
        {nullptr, nullptr, "ZH_cn.GB2312", "zh"},
        {nullptr, nullptr, "ru_RU@euro", "ru"},
        {nullptr, nullptr, "ast_ES.UTF-8", "ast"},
        {nullptr, nullptr, "C", "en"},
        {nullptr, nullptr, "C.UTF-8", "en"},
        {nullptr, nullptr, "POSIX", "en"},
        {nullptr, nullptr, "", "en"},
        {nullptr, nullptr, nullptr, "en"},
        {nullptr, nullptr, "1234", "en"},
        {nullptr, nullptr, "e", "en"},
        {nullptr, nullptr, "klingon", "en"},
        {nullptr, "es_ES.UTF-8", "fr_FR.UTF-8", "es"},
        {"ko_KR.UTF-8", "es_ES.UTF-8", "fr_FR.UTF-8", "ko"},
        {"", "ar_EG.UTF-8", "fr_FR.UTF-8", "ar"},  // empty means not set
        {"C", "ar_EG.UTF-8", "fr_FR.UTF-8", "en"},  // LC_ALL=C wins over the rest
    };
    // An override left in place would win over the locale in every case below.
    engine::set_device_language_override("");
    for (const auto& c : cases) {
        // Lives for one pass of the loop, so the old values return before the next case saves
        // them.
        LocaleEnv env(c.lc_all, c.lc_messages, c.lang);
        EXPECT_EQ(engine::device_language(), c.expected)
            << (c.lc_all ? c.lc_all : "-") << " / " << (c.lc_messages ? c.lc_messages : "-") << " / "
            << (c.lang ? c.lang : "-");
    }
}

TEST(DeviceLanguage, OverrideFromTheFrontEndWinsUntilCleared) {
    LocaleEnv env(nullptr, nullptr, "fr_FR.UTF-8");
    engine::set_device_language_override("de");
    EXPECT_EQ(engine::device_language(), "de");
    // The region after the hyphen is dropped and the case lowered, as with a locale.
    engine::set_device_language_override("PT-br");
    EXPECT_EQ(engine::device_language(), "pt");
    engine::set_device_language_override("!");  // not a language code: the locale speaks
    EXPECT_EQ(engine::device_language(), "fr");
    // The override outlasts this test, so it has to be cleared at the end.
    engine::set_device_language_override("");
    EXPECT_EQ(engine::device_language(), "fr");
}
