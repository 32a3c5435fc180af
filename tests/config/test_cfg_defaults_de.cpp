// The defaults of the builds with German texts: the names, the date and time
// formats and the message subject differ; every other default is the same.
#include <gtest/gtest.h>

#include "config/cfg_table.h"
#include "config/config.h"
#include "config/readcfg.h"
#include "runtime/messages.h"

namespace kavrin {
namespace {

TEST(GermanDefaults, SystemSection) {
    SystemCfg system;
    init_system_section(system);
    EXPECT_EQ(system.sysop_name, "Sysop");
    EXPECT_EQ(system.bbs_name, "Irgendwo BBS");
    EXPECT_EQ(system.date_format, "d.m.y");
    EXPECT_EQ(system.date_width, 9);
    EXPECT_EQ(system.time_format, "%H:%M:%S ");
    EXPECT_EQ(system.time_width, 9);
    EXPECT_EQ(system.log_file, "kavrin.log");
    EXPECT_EQ(system.month_names[2], "Mar");  // the names are no default of the section
}

TEST(GermanDefaults, MessageSubject) {
    Config cfg;
    std::string header;
    init_system_section(cfg.system_cfg);
    ASSERT_EQ(get_section(cfg, "[NETMAIL]", header, kFullRead), Section::netmail);
    EXPECT_EQ(cfg.netmail_cfg.from, "Sysop");
    EXPECT_EQ(cfg.netmail_cfg.subject, "Neue Files in der Irgendwo BBS.");
    EXPECT_EQ(cfg.netmail_cfg.attr, 0x0101u);
}

TEST(GermanDefaults, OtherSectionsAreTheSame) {
    ListCfg list;
    init_filelist_section(list);
    EXPECT_EQ(list.missing_file, "<offline>");
    EXPECT_EQ(list.req_ok_msg, "anyone can request");
    MaintCfg maint;
    init_maintenance_section(maint);
    EXPECT_EQ(maint.missing_descr, "No description available");
}

TEST(GermanDefaults, ErrorTextsKeepTheirPlaceholders) {
    int result = 0;
    EXPECT_EQ(cfg_yesno(result, "KEEPDIZ", "ja"),
              "Der Befehl \"KEEPDIZ\" akzeptiert entweder \"YES\" oder \"NO\".");
    EXPECT_STREQ(TXT(cfg_out_of_range),
                 "Der Wert %i liegt au\xE1"
                 "erhalb des Bereichs f\x81r \"%s\".");
}

}  // namespace
}  // namespace kavrin
