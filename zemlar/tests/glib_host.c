/* A host of libzemlar.so that is no Qt program, as a GIS written with GLib
 * would be: it loads the library with dlopen and makes every call from a GLib
 * main loop on its main thread, the first from an idle callback and each of
 * the others from a timeout of its own. It plays the GIS's program: once the
 * window is open it answers "GetCoordSys" and "ApplayGeo" with a plan system
 * and a triangle, then closes the polygon. Each result goes to standard
 * output. With UNLOAD_MS it then unloads the library (dlclose), runs its loop
 * on for UNLOAD_MS milliseconds, loads the library again and closes the
 * polygon once more.
 *
 * Call: glib_host LIBRARY GIS_FOLDER APP_FOLDER [UNLOAD_MS] */
#include "zemlar.h"

#include <dlfcn.h>
#include <glib.h>
#include <stdio.h>
#include <stdlib.h>

static GMainLoop *loop;
static const char *libraryPath, *gisFolder, *appFolder;
static void *library;
static int unloadMs; /* 0: the library stays loaded */

static __typeof__(OpenZemlar) *openZemlar;
static __typeof__(SetCoordSys) *setCoordSys;
static __typeof__(ApplayGeo) *applayGeo;
static __typeof__(CyrcleObj) *cyrcleObj;

static const double triangle[3][2] = {{0, 0}, {10, 0}, {10, 10}};

/* Loaded again after the pause: the polygon closed once more. */
static gboolean Reload(gpointer unused)
{
    (void)unused;
    library = dlopen(libraryPath, RTLD_NOW | RTLD_LOCAL);
    cyrcleObj = library ? (__typeof__(CyrcleObj) *)dlsym(library, "CyrcleObj") : NULL;
    if (cyrcleObj) {
        cyrcleObj();
        puts("dlopen CyrcleObj");
    } else {
        puts("dlopen failed");
    }
    fflush(stdout);
    g_main_loop_quit(loop);
    return FALSE;
}

/* One call of the GIS's program per timeout; FALSE ends the timeout. */
static gboolean Step(gpointer unused)
{
    static int step = 0;
    double x = 0, y = 0;
    (void)unused;
    switch (step++) {
    case 0:
        setCoordSys("NonEarth Units \"m\"");
        puts("SetCoordSys");
        break;
    case 1:
    case 2:
    case 3:
        x = triangle[step - 2][0];
        y = triangle[step - 2][1];
        applayGeo(1, &x, &y, 1, step - 1);
        printf("ApplayGeo 1 %g %g\n", x, y);
        break;
    case 4:
        applayGeo(0, &x, &y, 0, 0);
        puts("ApplayGeo 0");
        break;
    case 5:
        cyrcleObj();
        puts("CyrcleObj");
        break;
    default:
        if (unloadMs > 0) {
            printf("dlclose %d\n", dlclose(library));
            fflush(stdout);
            g_timeout_add((guint)unloadMs, Reload, NULL);
            return FALSE;
        }
        g_main_loop_quit(loop);
        fflush(stdout);
        return FALSE;
    }
    fflush(stdout);
    g_timeout_add(20, Step, NULL);
    return FALSE;
}

static gboolean Open(gpointer unused)
{
    const int opened = openZemlar(0, gisFolder, appFolder);
    (void)unused;
    printf("OpenZemlar %d\n", opened);
    fflush(stdout);
    if (opened == 1)
        g_timeout_add(20, Step, NULL);
    else
        g_main_loop_quit(loop);
    return FALSE;
}

int main(int argc, char **argv)
{
    if (argc != 4 && argc != 5) {
        fputs("glib_host LIBRARY GIS_FOLDER APP_FOLDER [UNLOAD_MS]\n", stderr);
        return 2;
    }
    libraryPath = argv[1];
    gisFolder = argv[2];
    appFolder = argv[3];
    unloadMs = argc == 5 ? atoi(argv[4]) : 0;
    library = dlopen(libraryPath, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    openZemlar = (__typeof__(OpenZemlar) *)dlsym(library, "OpenZemlar");
    setCoordSys = (__typeof__(SetCoordSys) *)dlsym(library, "SetCoordSys");
    applayGeo = (__typeof__(ApplayGeo) *)dlsym(library, "ApplayGeo");
    cyrcleObj = (__typeof__(CyrcleObj) *)dlsym(library, "CyrcleObj");
    if (!openZemlar || !setCoordSys || !applayGeo || !cyrcleObj) {
        fputs("an export is missing\n", stderr);
        return 2;
    }
    loop = g_main_loop_new(NULL, FALSE);
    g_idle_add(Open, NULL);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    puts("done");
    return 0;
}
