// A stand-in emulator for bench_press: writes the monotonic clock at its start, in
// nanoseconds, to the file named by BENCH_MARK, and exits.
#include <cstdio>
#include <cstdlib>
#include <ctime>

int main() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* path = std::getenv("BENCH_MARK");
    if (!path) return 1;
    FILE* file = std::fopen(path, "w");
    if (!file) return 1;
    std::fprintf(file, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    return std::fclose(file) == 0 ? 0 : 1;
}
