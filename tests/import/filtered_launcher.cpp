// Runs a program with some system calls refused, as a kernel or a container might refuse them:
//
//     ostrel-test-filtered RULES PROGRAM [ARGUMENTS...]
//
// RULES is a comma-separated list of:
//   landlock-enosys   landlock_create_ruleset fails with ENOSYS (a kernel without Landlock)
//   landlock-eperm    landlock_create_ruleset fails with EPERM (a filter refusing it)
//   unshare-eperm     unshare fails with EPERM (no user namespaces for this user)
//   mount-eperm       mount fails with EPERM (a namespace is made, its mounts cannot be set)
//   none              nothing is refused
// The filter (seccomp) holds for the program and every program it starts.
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#if defined(__x86_64__)
#define OWN_ARCH AUDIT_ARCH_X86_64
#elif defined(__aarch64__)
#define OWN_ARCH AUDIT_ARCH_AARCH64
#else
#error "Unknown architecture for the system-call filter"
#endif

namespace {

struct Refusal
{
    long call;
    int err;
};

bool parse(const std::string &rules, std::vector<Refusal> &out)
{
    size_t at = 0;
    while (at <= rules.size()) {
        const size_t end = rules.find(',', at) == std::string::npos ? rules.size() : rules.find(',', at);
        const std::string rule = rules.substr(at, end - at);
        if (rule == "landlock-enosys")
            out.push_back({SYS_landlock_create_ruleset, ENOSYS});
        else if (rule == "landlock-eperm")
            out.push_back({SYS_landlock_create_ruleset, EPERM});
        else if (rule == "unshare-eperm")
            out.push_back({SYS_unshare, EPERM});
        else if (rule == "mount-eperm")
            out.push_back({SYS_mount, EPERM});
        else if (rule != "none")
            return false;
        at = end + 1;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<Refusal> refusals;
    if (argc < 3 || !parse(argv[1], refusals)) {
        std::fprintf(stderr, "usage: %s RULES PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    std::vector<sock_filter> prog;
    prog.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
    prog.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, OWN_ARCH, 1, 0));
    prog.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
    prog.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    for (const Refusal &r : refusals) {
        prog.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(r.call), 0, 1));
        prog.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (__u32(r.err) & SECCOMP_RET_DATA)));
    }
    prog.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog fprog{static_cast<unsigned short>(prog.size()), prog.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &fprog) != 0) {
        std::perror("seccomp");
        return 2;
    }
    execv(argv[2], argv + 2);
    std::perror(argv[2]);
    return 127;
}
