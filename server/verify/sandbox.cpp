#include "verify/sandbox.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace zorvik::server {
namespace {

#ifdef ZORVIK_ASAN
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The network and other processes' memory stay closed to the verifier from its first
// instruction on: these calls fail with EPERM, and so does every call of another ABI.
std::vector<sock_filter> networkFilter() {
    static const int denied[] = {
        SYS_socket,           SYS_socketpair,       SYS_connect, SYS_bind,
        SYS_listen,           SYS_accept,           SYS_accept4, SYS_ptrace,
        SYS_process_vm_readv, SYS_process_vm_writev};
    std::vector<sock_filter> f;
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0));
    f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    // x32 calls share the architecture tag and carry this bit.
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000u, 0, 1));
    f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM));
    for (int nr : denied) {
        f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unsigned(nr), 0, 1));
        f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM));
    }
    f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    return f;
}

// Between fork and exec only async-signal-safe calls: everything is prepared before.
[[noreturn]] void child(int in, int out, int devnull, const char* dir, const SandboxLimits& l,
                        const sigset_t* mask, const sock_fprog* filter, const char* path,
                        char* const* argv, char* const* envp) {
    sigprocmask(SIG_SETMASK, mask, nullptr);
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(devnull, 2) < 0) _exit(126);
    // Nothing of the server's: no database file, no listening socket, no log.
    if (syscall(SYS_close_range, 3u, ~0u, 0u) != 0)
        for (int fd = 3; fd < 65536; ++fd) close(fd);
    if (chdir(dir) != 0) _exit(126);
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    setrlimit(RLIMIT_FSIZE, &none);
    // CPU time as a second line behind the deadline, in case the server stalls.
    const rlim_t cpu = static_cast<rlim_t>(l.timeLimitMs) / 1000 + 2;
    rlimit cpuLimit{cpu, cpu + 1};
    setrlimit(RLIMIT_CPU, &cpuLimit);
    if (l.memoryMiB > 0 && !kSanitized) {
        // A sanitizer build's verifier reserves terabytes of shadow memory; it goes without.
        const rlim_t bytes = static_cast<rlim_t>(l.memoryMiB) << 20;
        rlimit as{bytes, bytes};
        setrlimit(RLIMIT_AS, &as);
    }
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) _exit(126);
    if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, filter) != 0) _exit(126);
    execve(path, argv, envp);
    _exit(127);
}

void setNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

SandboxRun runSandboxed(const std::string& program, const std::vector<std::string>& args,
                        const std::string& input, const SandboxLimits& limits) {
    SandboxRun run;
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The sanitizers' settings only; nothing else of the server's environment.
    std::vector<std::string> envStore;
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* v = std::getenv(name)) envStore.push_back(std::string(name) + "=" + v);
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<sock_filter> filter = networkFilter();
    const sock_fprog prog{static_cast<unsigned short>(filter.size()), filter.data()};

    // Close-on-exec everywhere, so that a verifier started by another thread at the same
    // moment inherits none of these.
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0) {
        run.detail = std::string("pipe: ") + std::strerror(errno);
        return run;
    }
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        run.detail = std::string("pipe: ") + std::strerror(errno);
        close(toChild[0]), close(toChild[1]);
        return run;
    }
    const int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // A verifier that stops reading makes our writes fail; that must not raise SIGPIPE in
    // the server. The signal a write raises goes to the writing thread: blocked here, and
    // taken back below.
    sigset_t pipeSignal, mask;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &mask);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = devnull < 0 ? -1 : fork();
    if (pid == 0)
        child(toChild[0], fromChild[1], devnull, limits.emptyDir.c_str(), limits, &mask, &prog,
              program.c_str(), argv.data(), envp.data());
    struct RestoreMask {
        sigset_t* set;
        sigset_t* old;
        ~RestoreMask() {
            const timespec now{0, 0};
            while (sigtimedwait(set, nullptr, &now) > 0) {}
            pthread_sigmask(SIG_SETMASK, old, nullptr);
        }
    } restore{&pipeSignal, &mask};
    close(toChild[0]);
    close(fromChild[1]);
    if (devnull >= 0) close(devnull);
    if (pid < 0) {
        run.detail = std::string("cannot start the verifier: ") + std::strerror(errno);
        close(toChild[1]), close(fromChild[0]);
        return run;
    }
    setpgid(pid, pid);  // the child does the same; whichever runs first
    setNonBlocking(toChild[1]);
    setNonBlocking(fromChild[0]);

    const auto deadline = start + std::chrono::milliseconds(limits.timeLimitMs);
    std::size_t written = 0;
    int inFd = toChild[1], outFd = fromChild[0];
    if (input.empty()) close(inFd), inFd = -1;
    std::string out;
    bool timedOut = false;
    while (outFd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p[2] = {{outFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
        const int n = poll(p, inFd >= 0 ? 2 : 1, static_cast<int>(left));
        if (n < 0 && errno != EINTR) break;
        if (n <= 0) continue;
        if (inFd >= 0 && (p[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t w = write(inFd, input.data() + written, input.size() - written);
            if (w > 0) written += static_cast<std::size_t>(w);
            // A verifier that stops reading (it refused early) closes the pipe: fine.
            if ((w < 0 && errno != EAGAIN && errno != EINTR) || written == input.size())
                close(inFd), inFd = -1;
        }
        if (p[0].revents & (POLLIN | POLLERR | POLLHUP)) {
            char buf[4096];
            const ssize_t r = read(outFd, buf, sizeof buf);
            if (r > 0) {
                // Enough for a line; the rest is read and dropped so the child never blocks.
                if (out.size() < 4096) out.append(buf, static_cast<std::size_t>(r));
            } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
                close(outFd), outFd = -1;
            }
        }
    }
    if (inFd >= 0) close(inFd);
    if (outFd >= 0) close(outFd);

    int status = 0;
    for (;;) {
        if (timedOut) {
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
            break;
        }
        const pid_t w = waitpid(pid, &status, WNOHANG);
        if (w == pid || (w < 0 && errno != EINTR)) break;
        if (std::chrono::steady_clock::now() >= deadline)
            timedOut = true;
        else
            poll(nullptr, 0, 1);
    }
    if (timedOut) {
        kill(-pid, SIGKILL);  // anything the verifier left in its group goes too
        run.end = SandboxRun::End::TimedOut;
        run.detail = "killed after " + std::to_string(limits.timeLimitMs) + " ms";
        return run;
    }
    kill(-pid, SIGKILL);
    if (WIFSIGNALED(status)) {
        run.end = SandboxRun::End::Crashed;
        run.signal = WTERMSIG(status);
        // The CPU limit ends it with SIGXCPU (then SIGKILL): that is the time limit too.
        if (run.signal == SIGXCPU) {
            run.end = SandboxRun::End::TimedOut;
            run.detail = "over its CPU time";
        } else {
            run.detail = std::string("ended by signal ") + std::to_string(run.signal);
        }
        return run;
    }
    run.exitStatus = WEXITSTATUS(status);
    const std::size_t nl = out.find('\n');
    if ((run.exitStatus != 0 && run.exitStatus != 1) || nl == std::string::npos) {
        run.end = run.exitStatus == 127 ? SandboxRun::End::NotRun : SandboxRun::End::Crashed;
        run.detail = "exit status " + std::to_string(run.exitStatus) +
                     (nl == std::string::npos ? " without an answer" : "");
        return run;
    }
    run.end = SandboxRun::End::Answered;
    run.line = out.substr(0, nl);
    return run;
}

}  // namespace zorvik::server
