/* cpl_loader PROGRAM: loads the program file as a Control Panel loads its
 * entries (dlopen, then the entry point by name) and sends CPlApplet the
 * Control Panel's messages, checking every answer. Exit status 0 when all
 * answers are right; otherwise each wrong one is reported on standard error.
 */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

typedef int32_t (*cpl_applet_fn)(intptr_t window, uint32_t message, intptr_t index, intptr_t record);

/* The record CPL_NEWINQUIRE fills: 244 bytes. */
struct new_cpl_info {
    int32_t size, flags, help_context, data;
    uint32_t icon;
    char name[32], info[64], help_file[128];
};

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: cpl_loader PROGRAM\n");
        return 2;
    }
    /* The file stays mapped after dlclose: the leak checker would otherwise
     * take what the file's own data still points to for leaks. */
    void *program = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!program) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    cpl_applet_fn entry;
    /* The one way from a data pointer to a function pointer that C allows. */
    void *symbol = dlsym(program, "CPlApplet");
    memcpy(&entry, &symbol, sizeof entry);
    if (!entry) {
        fprintf(stderr, "dlsym CPlApplet: %s\n", dlerror());
        return 1;
    }

    struct new_cpl_info info;
    memset(&info, 0x5a, sizeof info);
    const intptr_t record = (intptr_t)&info;
    /* In the order a Control Panel sends them, then the applet messages it
     * would not send with a count of 0, and messages outside the table. */
    static const struct {
        uint32_t message;
        intptr_t index;
        int32_t result;
    } cases[] = {
        {1, 0, 1}, /* CPL_INIT */
        {2, 0, 0}, /* CPL_GETCOUNT: no applet */
        {3, 0, 0}, /* CPL_INQUIRE */
        {8, 0, 0}, /* CPL_NEWINQUIRE: unknown applet, nothing filled */
        {4, 0, 0}, /* CPL_SELECT */
        {5, 0, 0}, /* CPL_DBLCLK */
        {6, 0, 0}, /* CPL_STOP */
        {0, 0, 0},
        {9, 0, 0},
        {2, 0, 0}, /* the count again: nothing changed it */
        {1, 0, 1}, /* CPL_INIT again */
        {7, 0, 0}, /* CPL_EXIT */
    };
    int wrong = 0;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const int32_t got = entry(0, cases[i].message, cases[i].index, record);
        if (got != cases[i].result) {
            fprintf(stderr, "message %u: %d instead of %d\n", (unsigned)cases[i].message, (int)got,
                    (int)cases[i].result);
            ++wrong;
        }
    }
    unsigned char untouched[sizeof info];
    memset(untouched, 0x5a, sizeof untouched);
    if (memcmp(&info, untouched, sizeof info) != 0) {
        fprintf(stderr, "the record was written\n");
        ++wrong;
    }
    if (dlclose(program) != 0) {
        fprintf(stderr, "dlclose: %s\n", dlerror());
        ++wrong;
    }
    return wrong ? 1 : 0;
}
