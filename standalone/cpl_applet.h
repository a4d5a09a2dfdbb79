#pragma once
// The Control Panel entry point the program file exports beside being a
// program, and the applet list behind it. The list is made at program start
// and freed at its end; nothing adds an applet to it, so the entry reports
// none.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QDialog;

namespace zemlar_program {

// The Control Panel's messages.
enum CplMessage : uint32_t {
    CPL_INIT = 1,
    CPL_GETCOUNT = 2,
    CPL_INQUIRE = 3,
    CPL_SELECT = 4,
    CPL_DBLCLK = 5,
    CPL_STOP = 6,
    CPL_EXIT = 7,
    CPL_NEWINQUIRE = 8,
};

// The record CPL_NEWINQUIRE fills, laid out as the Control Panel reads it:
// handles and the application data are held in 4 bytes; texts are
// Windows-1251 and end with a zero byte.
struct NEWCPLINFO {
    int32_t dwSize;
    int32_t dwFlags;
    int32_t dwHelpContext;
    int32_t lData;
    uint32_t hIcon;
    char szName[32];
    char szInfo[64];
    char szHelpFile[128];
};
static_assert(sizeof(NEWCPLINFO) == 244);
static_assert(offsetof(NEWCPLINFO, szName) == 20);
static_assert(offsetof(NEWCPLINFO, szInfo) == 52);
static_assert(offsetof(NEWCPLINFO, szHelpFile) == 116);

// One applet: the window it shows, its icon, help context and texts (UTF-8).
class TApplet {
public:
    virtual ~TApplet() = default;
    QDialog *Window = nullptr;
    bool HasWindow = false;
    uint32_t Icon = 0;
    int32_t HelpContext = 0;
    std::string Name, Description, HelpFile;
    // What selecting and stopping the applet do; nothing of their own here.
    virtual void Select() {}
    virtual void Stop() {}
    void FillNewInfo(NEWCPLINFO &info) const;
};

// The applet list of the run: made before the window, freed at the end.
void CreateAppletList();
void FreeAppletList();
// The list itself (null outside the run); tests put applets into it.
std::vector<std::unique_ptr<TApplet>> *AppletList();

} // namespace zemlar_program

// The entry point: window of the Control Panel (unused), message, applet
// index, address of the record to fill. Returns the message's result; any
// failure (an unknown applet index among them) returns 0.
extern "C" int32_t CPlApplet(intptr_t hwndCPl, uint32_t uMsg, intptr_t lParam1, intptr_t lParam2);
