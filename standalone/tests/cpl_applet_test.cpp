// The Control Panel entry point: its answer to every message, with the
// empty applet list of the program and with an applet put into it.
#include "standalone/cpl_applet.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace zemlar_program;

namespace {

// Records how many times Select and Stop run, so the test can tell which messages reached the
// applet.
struct CountingApplet : TApplet {
    int selected = 0, stopped = 0;
    void Select() override { ++selected; }
    void Stop() override { ++stopped; }
};

// Gives the record's address as the integer the entry point takes for its last argument.
intptr_t Address(NEWCPLINFO &info)
{
    return reinterpret_cast<intptr_t>(&info);
}

} // namespace

TEST(CPlApplet, AnswersEveryMessageWithTheEmptyList)
{
    // The first pass runs before any list exists and the second with an empty list; both must give
    // the same answers.
    for (bool listMade : {false, true}) {
        if (listMade)
            CreateAppletList();
        NEWCPLINFO info;
        // The repeated byte fill makes any write into the record show up afterwards.
        std::memset(&info, 0x5a, sizeof info);
        const struct {
            uint32_t message;
            intptr_t index;
            int32_t result;
        } cases[] = {
            {CPL_INIT, 0, 1},      {CPL_GETCOUNT, 0, 0}, {CPL_INQUIRE, 0, 0}, {CPL_SELECT, 0, 0},
            {CPL_DBLCLK, 0, 0},    {CPL_STOP, 0, 0},     {CPL_EXIT, 0, 0},    {CPL_NEWINQUIRE, 0, 0},
            {CPL_NEWINQUIRE, -1, 0}, {0, 0, 0},          {9, 0, 0},           {0xffffffffu, 0, 0},
        };
        for (const auto &c : cases)
            EXPECT_EQ(CPlApplet(0, c.message, c.index, Address(info)), c.result) << c.message;
        // The failed index check filled nothing.
        EXPECT_EQ(info.dwSize, 0x5a5a5a5a);
        // This also runs on the first pass, where no list was made.
        FreeAppletList();
    }
}

TEST(CPlApplet, ServesAnAppletInTheList)
{
    CreateAppletList();
    auto applet = std::make_unique<CountingApplet>();
    CountingApplet *a = applet.get();
    a->Name = "Землар";
    a->Description = std::string(100, 'd');
    a->HelpFile = "zemlar.hlp";
    a->HelpContext = 7;
    a->Icon = 0x1234;
    // The list now owns the applet, and a stays valid only until FreeAppletList.
    AppletList()->push_back(std::move(applet));

    NEWCPLINFO info;
    std::memset(&info, 0x5a, sizeof info);
    EXPECT_EQ(CPlApplet(0, CPL_NEWINQUIRE, 0, Address(info)), 0);
    EXPECT_EQ(info.dwSize, 244);
    EXPECT_EQ(info.dwFlags, 0);
    EXPECT_EQ(info.dwHelpContext, 7);
    EXPECT_EQ(info.lData, 0);
    EXPECT_EQ(info.hIcon, 0x1234u);
    EXPECT_STREQ(info.szName, "\xc7\xe5\xec\xeb\xe0\xf0"); // Windows-1251
    // The 100-character description is cut to 63, leaving room for the terminator in the 64-byte
    // field.
    EXPECT_EQ(std::strlen(info.szInfo), 63u);
    EXPECT_STREQ(info.szHelpFile, "zemlar.hlp");

    EXPECT_EQ(CPlApplet(0, CPL_SELECT, 0, 0), 0);
    EXPECT_EQ(CPlApplet(0, CPL_STOP, 0, 0), 0);
    // Index 1 is past the one-entry list, so no applet is called and selected stays 1.
    EXPECT_EQ(CPlApplet(0, CPL_SELECT, 1, 0), 0); // beyond the list
    EXPECT_EQ(a->selected, 1);
    EXPECT_EQ(a->stopped, 1);
    // The count is the program's: nothing changes it.
    EXPECT_EQ(CPlApplet(0, CPL_GETCOUNT, 0, 0), 0);
    FreeAppletList();
}
