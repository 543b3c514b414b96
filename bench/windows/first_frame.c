/* Starts a program and watches the screen for its window: the time from the start to the
 * first frame of the title picture (the first time the window's picture area is mostly
 * colour, where before it was black, white or grey), then the CPU the program uses while it
 * sits idle on that title for a while, then it closes the window as a window manager would
 * and waits for the program to end. The CPU is that of every process whose environment
 * holds the marker given (a Wine program's server and helpers count, as they work for it).
 *   zorvik-first-frame <idle seconds> <marker NAME=VALUE> <program> [args...] */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static int named(Display* d, Window w, const char* want) {
    char* name = NULL;
    int ok = 0;
    if (XFetchName(d, w, &name) && name) {
        ok = strcmp(name, want) == 0;
        XFree(name);
    }
    return ok;
}

static Window find(Display* d, Window w, const char* want) {
    if (named(d, w, want)) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
    }
    Window root, parent, *kids = NULL;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &kids, &n)) {
        for (unsigned i = 0; i < n && !found; ++i) found = find(d, kids[i], want);
        if (kids) XFree(kids);
    }
    return found;
}

/* Share of strongly coloured pixels in the picture area (below any menu bar). */
static double colourShare(Display* d, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.width < 400 || a.height < 300) return 0;
    XImage* img = XGetImage(d, w, 0, 30, 400, 260, AllPlanes, ZPixmap);
    if (!img) return 0;
    long coloured = 0, total = 0;
    for (int y = 0; y < 260; y += 4)
        for (int x = 0; x < 400; x += 4) {
            unsigned long p = XGetPixel(img, x, y);
            int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            int hi = r > g ? (r > b ? r : b) : (g > b ? g : b);
            int lo = r < g ? (r < b ? r : b) : (g < b ? g : b);
            coloured += hi - lo > 60;
            ++total;
        }
    XDestroyImage(img);
    return (double)coloured / (double)total;
}

/* Clock ticks of CPU used by every process whose environment holds `marker`. */
static long long cpuTicks(const char* marker) {
    long long sum = 0;
    DIR* proc = opendir("/proc");
    struct dirent* e;
    while (proc && (e = readdir(proc))) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        char path[64], buf[65536];
        snprintf(path, sizeof path, "/proc/%s/environ", e->d_name);
        FILE* f = fopen(path, "rb");
        if (!f) continue;
        size_t n = fread(buf, 1, sizeof buf - 1, f);
        fclose(f);
        int has = 0;
        for (size_t i = 0; i < n; i += strlen(buf + i) + 1) {
            buf[n] = 0;
            if (strcmp(buf + i, marker) == 0) has = 1;
        }
        if (!has) continue;
        snprintf(path, sizeof path, "/proc/%s/stat", e->d_name);
        f = fopen(path, "r");
        if (!f) continue;
        n = fread(buf, 1, sizeof buf - 1, f);
        fclose(f);
        buf[n] = 0;
        char* p = strrchr(buf, ')');
        unsigned long long ut = 0, st = 0;
        if (p &&
            sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &ut, &st) == 2)
            sum += (long long)(ut + st);
    }
    if (proc) closedir(proc);
    return sum;
}

int main(int argc, char** argv) {
    if (argc < 4 || !strchr(argv[2], '=')) {
        fprintf(
            stderr,
            "usage: zorvik-first-frame <idle seconds> <marker NAME=VALUE> <program> [args...]\n");
        return 2;
    }
    double idle = atof(argv[1]);
    const char* marker = argv[2];
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "zorvik-first-frame: no display\n");
        return 1;
    }
    char* eq = strchr(marker, '=');
    char name[256];
    snprintf(name, sizeof name, "%.*s", (int)(eq - marker), marker);
    setenv(name, eq + 1, 1);

    double t0 = now();
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    Window w = 0;
    double mapped = 0, first = 0;
    while (now() - t0 < 60) {
        if (!w) {
            w = find(d, DefaultRootWindow(d), "Zorvik");
            if (w) mapped = now() - t0;
        }
        if (w && colourShare(d, w) > 0.2) {
            first = now() - t0;
            break;
        }
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            fprintf(stderr, "zorvik-first-frame: the program ended before its first frame\n");
            return 1;
        }
        usleep(2000);
    }
    if (!first) {
        fprintf(stderr, "zorvik-first-frame: no title frame within 60 s\n");
        kill(pid, SIGKILL);
        return 1;
    }
    sleep(1); /* start-up is not idle */
    long long c0 = cpuTicks(marker);
    double w0 = now();
    usleep((useconds_t)(idle * 1e6));
    long long c1 = cpuTicks(marker);
    double wall = now() - w0;
    double cpu = (double)(c1 - c0) / (double)sysconf(_SC_CLK_TCK);
    printf(
        "window mapped %.0f ms, first title frame %.0f ms, idle %.1f s: %.3f s CPU = %.2f %% of "
        "one core\n",
        mapped * 1000, first * 1000, wall, cpu, 100 * cpu / wall);

    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.format = 32;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XSync(d, False);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) != pid; ++i) usleep(100000);
    if (kill(pid, 0) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    return 0;
}
