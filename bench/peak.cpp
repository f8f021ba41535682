// A go-between that runs one program and prints, on its own standard output, how long it took
// and its peak resident memory: "SECONDS MAXRSS_KIB PAGE_FAULTS EXIT_STATUS".
// Usage: bench_peak PROGRAM [ARGUMENTS...]; the program's own output goes to /dev/null.
//
// Why a program of its own: a child's ru_maxrss counts the memory its parent had at the fork
// (a spawn shares the parent's pages until the exec), so measured straight from a benchmark that
// holds hundreds of MiB, a small program reads as large as the benchmark. This one links libc
// alone and holds about a MiB, below anything it measures.
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: bench_peak PROGRAM [ARGUMENTS...]\n", stderr);
        return 2;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[1], &actions, nullptr, argv + 1, environ) != 0) {
        std::printf("0 0 0 127\n");
        return 1;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return 1;
    clock_gettime(CLOCK_MONOTONIC, &end);
    const double seconds = double(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
    const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("%.6f %ld %ld %d\n", seconds, usage.ru_maxrss, usage.ru_minflt + usage.ru_majflt,
                exitStatus);
    return 0;
}
