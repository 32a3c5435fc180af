// The comparison key of a file name.
#include <gtest/gtest.h>

#include <string>

#include "text/filekey.h"

namespace kavrin {
namespace {

TEST(FileKey, BuildsBlankPaddedKeys) {
    struct Case {
        const char* name;
        const char* key;
    } cases[] = {
        {"README", "README      "},
        {"FOO.ZIP", "FOO      ZIP"},
        {"FOO.ZIP Nice tool", "FOO      ZIP"},
        {"FOO.", "FOO         "},
        {"A.B.C", "A        B.C"},
        {".PROFILE", "         PRO"},
        {"LONGERNAME.TEXT", "LONGERNA TE "},  // the first 13 characters
        {"ABCDEFGHIJK.ZIP", "ABCDEFGH Z  "},
        {"ABCDEFGHIJKL.Z", "ABCDEFGH    "},   // the dot is the 13th character
        {"ABCDEFGHIJKLM.Z", "ABCDEFGH    "},  // a dot beyond them is not seen
        {"AB.CDEFGH", "AB       CDE"},
        {"AB.C D", "AB       C  "},  // the first word only
        {"FOO .ZIP", "FOO         "},
        {"FOO. ZIP", "FOO         "},
        {" FOO.ZIP", "            "},
        {"", "            "},
        // The word read eight bytes at a time: a stop in either word, at its edges.
        {"A", "A           "},
        {"ABCDEFG.ZIP", "ABCDEFG  ZIP"},
        {"ABCDEFGH.ZIP", "ABCDEFGH ZIP"},
        {"ABCDEFGH", "ABCDEFGH    "},
        {"ABCDEFGHI", "ABCDEFGH    "},
        {"ABCDEFGH ZIP", "ABCDEFGH    "},
        {"ABCDEFGHIJKLM", "ABCDEFGH    "},
        {"ABCDEFGHIJKLMNOP.ZIP", "ABCDEFGH    "},
        {"AB.\xE1Z.", "AB       \xE1Z."},
    };
    for (const Case& c : cases) {
        FileKey key = make_file_key(c.name);
        EXPECT_EQ(std::string(key.view()), c.key) << c.name;
        EXPECT_EQ(key.text[12], '\0');
        // Written in place, the key takes its 12 bytes and nothing beyond them.
        std::string place(14, '#');
        put_file_key(c.name, place.data());
        EXPECT_EQ(place, std::string(c.key) + "##") << c.name;
    }
}

}  // namespace
}  // namespace kavrin
