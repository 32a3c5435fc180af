// Tests of FidoNet addresses as text.
#include <gtest/gtest.h>

#include "text/fidoaddr.h"

namespace kavrin {
namespace {

TEST(FidoAddr, ParseAddress) {
    fido_addr a;
    // A domain set beforehand shows that a text without "@" leaves it alone.
    a.domain = "keep";
    parse_address("2:246/100.5", a);
    EXPECT_EQ(a.zone, 2);
    EXPECT_EQ(a.net, 246);
    EXPECT_EQ(a.node, 100);
    EXPECT_EQ(a.point, 5);
    EXPECT_EQ(a.domain, "keep");

    // Without a zone, the earlier zone stays, while a missing point becomes 0.
    parse_address("240/7", a);
    EXPECT_EQ(a.zone, 2);  // no colon: kept
    EXPECT_EQ(a.net, 240);
    EXPECT_EQ(a.node, 7);
    EXPECT_EQ(a.point, 0);
    EXPECT_EQ(a.domain, "keep");

    parse_address("1:2/3@fidonet", a);
    EXPECT_EQ(a.zone, 1);
    EXPECT_EQ(a.domain, "fidonet");

    // Net becomes 0 when there are no digits before the slash; the node is still read.
    parse_address("9:x/4", a);  // no digits before the slash
    EXPECT_EQ(a.net, 0);
    EXPECT_EQ(a.node, 4);

    fido_addr b;
    // A long domain is cut to 63 characters.
    parse_address("1:2/3@" + std::string(100, 'd'), b);
    EXPECT_EQ(b.domain, std::string(63, 'd'));
}

TEST(FidoAddr, OnlyTheAddressFormIsAnAddress) {
    // The whole text must have the form zone:net/node, with an optional ".point" and "@domain",
    // and the zone may be left out. Every number is at most 65535 and node 0 is allowed. A domain
    // must be non-empty and without blanks, and any other character before or after makes the text
    // fail.
    for (const char* text : {"2:240/55", "240/55", "2:240/55.12", "2:240/55@fidonet",
                             "2:240/55.1@fido-net.org", "65535:65535/65535.65535", "2:240/0"})
        EXPECT_TRUE(is_address_text(text)) << text;
    for (const char* text :
         {"2:240/55l2", "2:24O/55", "2:240/55.", "2:240/55@", "2:240/55 @fidonet", "2:240/55,",
          "2:240", "240", ":240/55", "2:/55", "2:240/", "2:240/65536", "70000:1/1",
          "2:240/55@fido net", "2:240/55.1.2", "2:240/55/3", "2:2:240/55", "", "garbage"})
        EXPECT_FALSE(is_address_text(text)) << text;
}

TEST(FidoAddr, FormatAddress) {
    struct Case {
        uint16_t zone, net, node, point;
        const char* domain;
        const char* text;
    };
    // A zone of 0 is left out, and a net of 0 with it. A point of 0 is left out, and so is every
    // point of node 0 ("2:246/0" drops point 3).
    const Case cases[] = {
        {0, 0, 5, 0, "", "5"},
        {2, 246, 0, 3, "", "2:246/0"},
        {2, 246, 100, 0, "", "2:246/100"},
        {2, 246, 100, 5, "fidonet", "2:246/100.5@fidonet"},
        {0, 246, 1, 0, "", "246/1"},
        {65535, 65535, 65535, 65535, "", "65535:65535/65535.65535"},
    };
    for (const Case& c : cases) {
        fido_addr a;
        a.zone = c.zone;
        a.net = c.net;
        a.node = c.node;
        a.point = c.point;
        a.domain = c.domain;
        EXPECT_EQ(format_address(a), c.text);
    }
}

TEST(FidoAddr, DefaultAddressReplacesTheWholeRecord) {
    fido_addr own;
    own.zone = 2;
    own.net = 246;
    own.node = 1;
    own.point = 9;
    own.domain = "fidonet";
    fido_addr a;
    a.zone = 2;
    a.node = 100;
    a.point = 4;
    // With net 0 as here, the whole record is replaced by `own`, point and domain included, and
    // the call says so. A record with zone, net and node set is kept and the call returns false.
    EXPECT_TRUE(default_address(a, own));
    EXPECT_EQ(a, own);
    fido_addr full;
    full.zone = 1;
    full.net = 2;
    full.node = 3;
    EXPECT_FALSE(default_address(full, own));
    EXPECT_EQ(full.zone, 1);
}

}  // namespace
}  // namespace kavrin
