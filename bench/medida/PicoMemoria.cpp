// Runs a command and then prints, as the last line of standard output, the
// peak resident set of that command in KiB. It is a small process of its
// own so that the figure is the command's: Linux keeps the resident set of
// the image a process was forked from in its peak across exec, and the
// benchmarks that call it are large.
// Usage: trvx_pico_memoria PROGRAM [ARGUMENT...]
// Exits with the command's status (128 + signal when a signal ended it).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    std::fflush(stdout);
    const pid_t hijo = fork();
    if (hijo < 0) {
        std::perror("fork");
        return 1;
    }
    if (hijo == 0) {
        execv(argv[1], argv + 1);
        std::perror(argv[1]);
        _exit(127);
    }
    int estado = 0;
    rusage uso{};
    if (wait4(hijo, &estado, 0, &uso) != hijo) {
        std::perror("wait4");
        return 1;
    }
    std::printf("%ld\n", uso.ru_maxrss);
    std::fflush(stdout);
    if (WIFEXITED(estado)) return WEXITSTATUS(estado);
    return WIFSIGNALED(estado) ? 128 + WTERMSIG(estado) : 1;
}
