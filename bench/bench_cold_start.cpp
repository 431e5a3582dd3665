// Cold start: a fresh `tailwag --headless` process up to its first frame of a small
// scene and out again, timed from outside (fork, exec, wait).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

// POSIX leaves it to the program to declare this. It is handed to posix_spawn so that the child
// runs with the benchmark's own environment.
extern char** environ;

namespace {

// Each iteration spawns one process and waits for it to exit, so runs never overlap. The
// arguments, the data folder path and the redirections are prepared once, outside the timed loop,
// and every iteration reuses them.
void BM_ColdStart(benchmark::State& state) {
    std::filesystem::path data = std::filesystem::path(TAILWAG_BENCH_DIR) / "cold-start-data";
    std::vector<std::string> args = {
        TAILWAG_EXE,     "--headless", "--data", data.string(), "--assets", TAILWAG_FIXTURE_ASSETS, "--scene",
        "ScriptFixture", "--frames",   "1"};
    // posix_spawn wants a null-terminated array of mutable C strings. The pointers lead into the
    // strings of args, so args must stay alive and unchanged until the last spawn.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Sends the child's stdout and stderr to /dev/null, which keeps its output out of the
    // benchmark report and the cost of a terminal out of the timing.
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start tailwag");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by a signal has no exit code, so WIFEXITED is tested first. Either
        // failure ends the benchmark with an error instead of timing a run that did not finish
        // properly.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("tailwag failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&fa);
}
// Real time is what counts because the work happens in the child, and this process's CPU time
// would show little more than the spawn and the wait. The iteration count is fixed at 20 rather
// than left to the library to choose.
BENCHMARK(BM_ColdStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
