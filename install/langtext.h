// The installer's texts: each an English and a German form, the German in CP437 bytes,
// picked by the language the user chose.
#pragma once

namespace install {

enum class Language { english, german };

struct LangText {
    const char* english;
    const char* german;
    const char* pick(Language language) const {
        return language == Language::german ? german : english;
    }
};

}  // namespace install
