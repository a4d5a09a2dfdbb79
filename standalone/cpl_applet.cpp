/*
 * Answers the Control Panel's calls into the program file. CPlApplet hands each message to
 * Dispatch, which finds the applet by its index in the list that CreateAppletList makes and
 * FreeAppletList drops, then shows or hides its window, runs its Select or Stop, or fills its
 * record. An index the list lacks, or a call while there is no list, throws from CheckedApplet,
 * and the entry point turns that into 0.
 */
#include "standalone/cpl_applet.h"

#include "platform/cp1251.h"
#include "platform/geo_error.h"

#include <QDialog>
#include <algorithm>
#include <cstring>

namespace zemlar_program {

namespace {

std::unique_ptr<std::vector<std::unique_ptr<TApplet>>> g_applets;
// Nothing ever changes it: the list stays empty for the whole run.
const int32_t AppletCount = 0;

// A text into a fixed field: Windows-1251, cut to size - 1, zero-terminated.
template <std::size_t N>
void CopyField(char (&field)[N], const std::string &utf8)
{
    // Only the first N - 1 converted bytes are copied and the rest of the field is zeroed, so the
    // text always ends in a zero byte: a 40-byte name in szName[32] keeps 31 bytes and byte 31 is
    // 0.
    const std::string bytes = plat::Utf8ToCp1251(utf8);
    const std::size_t n = std::min(bytes.size(), N - 1);
    std::memcpy(field, bytes.data(), n);
    std::memset(field + n, 0, N - n);
}

TApplet &CheckedApplet(intptr_t index)
{
    // A missing list, a negative index and an index past the end all end here, before the vector
    // is indexed.
    if (!g_applets || index < 0 || std::size_t(index) >= g_applets->size())
        throw plat::GeoError("Unknown Control Panel ID received.");
    return *(*g_applets)[std::size_t(index)];
}

int32_t Dispatch(uint32_t message, intptr_t index, intptr_t record)
{
    switch (message) {
    // CPL_INIT is the one message answered with 1; every other handled message answers 0.
    case CPL_INIT:
        return 1;
    case CPL_GETCOUNT:
        return AppletCount;
    case CPL_SELECT:
        CheckedApplet(index).Select();
        return 0;
    case CPL_DBLCLK: {
        TApplet &applet = CheckedApplet(index);
        if (applet.HasWindow && applet.Window)
            applet.Window->exec();
        return 0;
    }
    case CPL_STOP: {
        TApplet &applet = CheckedApplet(index);
        if (applet.HasWindow && applet.Window)
            applet.Window->hide();
        applet.Stop();
        return 0;
    }
    case CPL_NEWINQUIRE: {
        TApplet &applet = CheckedApplet(index);
        // A zero record address leaves nothing filled but still checks the index.
        if (record)
            applet.FillNewInfo(*reinterpret_cast<NEWCPLINFO *>(record));
        return 0;
    }
    default: // CPL_INQUIRE, CPL_EXIT and anything else
        return 0;
    }
}

} // namespace

void TApplet::FillNewInfo(NEWCPLINFO &info) const
{
    // dwSize is 244, the size the static_asserts in the header fix.
    info.dwSize = sizeof(NEWCPLINFO);
    info.dwFlags = 0;
    info.dwHelpContext = HelpContext;
    info.lData = 0;
    info.hIcon = Icon;
    CopyField(info.szName, Name);
    CopyField(info.szInfo, Description);
    CopyField(info.szHelpFile, HelpFile);
}

void CreateAppletList()
{
    g_applets = std::make_unique<std::vector<std::unique_ptr<TApplet>>>();
}

void FreeAppletList()
{
    g_applets.reset();
}

std::vector<std::unique_ptr<TApplet>> *AppletList()
{
    return g_applets.get();
}

} // namespace zemlar_program

extern "C" __attribute__((visibility("default"))) int32_t CPlApplet(intptr_t /*hwndCPl*/, uint32_t uMsg,
                                                                     intptr_t lParam1, intptr_t lParam2)
{
    // The caller is outside the program: no error and no exception reaches it.
    try {
        return zemlar_program::Dispatch(uMsg, lParam1, lParam2);
    } catch (...) {
        return 0;
    }
}
